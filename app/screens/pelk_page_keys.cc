// Page keys of the library's long pages.
#include "screens/pelk_page_keys.h"

#include <algorithm>

namespace cv {

// Connects two handlers that work together: one turns a paging key into a new scroll value and
// reports it handled, while other keys pass on; the other brings the focus into the page on
// mapping, so that key presses reach it.
void pelkBindPageKeys(Gtk::Widget& page, Gtk::Widget& focus,
                      std::function<Glib::RefPtr<Gtk::Adjustment>()> adjustment) {
  page.signal_key_press_event().connect(
      [adjustment](GdkEventKey* event) {
        if ((event->state & (GDK_CONTROL_MASK | GDK_MOD1_MASK | GDK_SHIFT_MASK)) != 0) return false;
        const Glib::RefPtr<Gtk::Adjustment> adj = adjustment();
        if (!adj) return false;
        const double step = adj->get_page_size();
        // The last value that still fills the view: upper 1000 and page 200 give 800. Content
        // shorter than the page gives 0, which keeps the clamp's bounds in order.
        const double end = std::max(0.0, adj->get_upper() - step);
        double to = adj->get_value();
        switch (event->keyval) {
          case GDK_KEY_Page_Down: case GDK_KEY_KP_Page_Down: to += 0.9 * step; break;
          case GDK_KEY_Page_Up: case GDK_KEY_KP_Page_Up: to -= 0.9 * step; break;
          case GDK_KEY_Home: case GDK_KEY_KP_Home: to = 0; break;
          case GDK_KEY_End: case GDK_KEY_KP_End: to = end; break;
          default: return false;
        }
        adj->set_value(std::clamp(to, 0.0, end));
        return true;
      },
      false);
  page.signal_map().connect([&page, &focus] {
    auto* window = dynamic_cast<Gtk::Window*>(page.get_toplevel());
    if (window == nullptr) return;
    Gtk::Widget* current = window->get_focus();
    // Focus already on the page or inside it stays where it is.
    if (current != nullptr && (current == &page || current->is_ancestor(page))) return;
    focus.set_can_focus(true);
    focus.grab_focus();
  });
}

}  // namespace cv
