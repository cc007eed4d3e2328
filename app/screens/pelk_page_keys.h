// Page Up, Page Down, Home and End on the library's long pages, whose lazy lists take no keys
// themselves; and the focus such a page takes when it opens, so those keys reach it.
#pragma once

#include <gtkmm.h>

#include <functional>

namespace cv {

// While `page` is shown the keys move the adjustment `adjustment` gives (none: no list yet) by
// nine tenths of a page, or to an end. When `page` is mapped and the window's focus is outside
// it (left on a page below), `focus` takes it. Main thread only; both widgets are `page` or
// inside it.
void pelkBindPageKeys(Gtk::Widget& page, Gtk::Widget& focus,
                      std::function<Glib::RefPtr<Gtk::Adjustment>()> adjustment);

}  // namespace cv
