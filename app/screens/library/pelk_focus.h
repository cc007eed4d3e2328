// The focus the library's long pages take when they open, so the keyboard reaches them.
#pragma once

#include <gtkmm.h>

namespace cv {

// When `page` is mapped and the window's focus is outside it (left on a page below), `focus`
// takes it. Main thread only; `focus` is `page` or inside it.
void pelkFocusOnMap(Gtk::Widget& page, Gtk::Widget& focus);

}  // namespace cv
