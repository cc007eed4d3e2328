// Page Up, Page Down, Home and End for a page's main scrollable, wherever the focus is.
#pragma once

#include <gtkmm.h>

#include <functional>

namespace cv {

// What the keys scroll: the page's main adjustment, or null while nothing scrolls (a loading
// state, say).
using CvPageScroll = std::function<Glib::RefPtr<Gtk::Adjustment>()>;

// Main thread only. While `page` is mapped, the keys its window's focus chain leaves unhandled
// (a text view keeps Page Down, an entry keeps Home and End, a grid that pages its focus keeps
// its own) scroll `scroll()`: Page Up and Page Down by nine tenths of a page, Home and End to
// the ends; keypad forms too, none with Ctrl, Alt or Shift. With several bound pages mapped
// in one window (split view, a page under a sheet) the innermost one holding the focus takes
// the key, else the one mapped last; nothing scrolls while the focus is in a sheet or dialog.
// The binding ends with the page.
void cvBindPageKeys(Gtk::Widget& page, CvPageScroll scroll);

// Moves `adjustment` for `keyval` as above; false when the key is none of them.
bool cvScrollForPageKey(Gtk::Adjustment& adjustment, guint keyval);

}  // namespace cv
