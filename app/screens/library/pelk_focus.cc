// The focus the library's long pages take when they open.
#include "screens/library/pelk_focus.h"

namespace cv {

void pelkFocusOnMap(Gtk::Widget& page, Gtk::Widget& focus) {
  page.signal_map().connect([&page, &focus] {
    auto* window = dynamic_cast<Gtk::Window*>(page.get_toplevel());
    if (window == nullptr) return;
    Gtk::Widget* current = window->get_focus();
    if (current != nullptr && (current == &page || current->is_ancestor(page))) return;
    focus.set_can_focus(true);
    focus.grab_focus();
  });
}

}  // namespace cv
