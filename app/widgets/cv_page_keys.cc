// Page Up, Page Down, Home and End for a page's main scrollable, wherever the focus is.
#include "widgets/cv_page_keys.h"

#include <gdk/gdkkeysyms.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "platform/scoped_connection.h"
#include "widgets/cv_modal.h"

namespace cv {
namespace {

struct Binding {
  Gtk::Widget* page = nullptr;
  CvPageScroll scroll;
  ScopedConnection key;  // on the page's window while the page is mapped
  unsigned long mappedAt = 0;
};

// The bound pages now mapped, in no order. Main thread only.
std::vector<Binding*>& mappedPages() {
  static std::vector<Binding*> pages;
  return pages;
}

unsigned long nextMapOrder() {
  static unsigned long order = 0;
  return ++order;
}

bool insideOrIs(const Gtk::Widget* widget, Gtk::Widget& page) {
  return widget != nullptr && (widget == &page || widget->is_ancestor(page));
}

// The binding that takes a key in `window`: the innermost mapped page holding the focus, else
// the page mapped last.
Binding* chosenIn(Gtk::Window& window) {
  const Gtk::Widget* focus = window.get_focus();
  Binding* holding = nullptr;
  Binding* latest = nullptr;
  for (Binding* b : mappedPages()) {
    if (b->page->get_toplevel() != &window || !b->page->get_is_drawable()) continue;
    if (insideOrIs(focus, *b->page) && (holding == nullptr || b->page->is_ancestor(*holding->page))) holding = b;
    if (latest == nullptr || b->mappedAt > latest->mappedAt) latest = b;
  }
  return holding != nullptr ? holding : latest;
}

// True while the focus sits in a sheet or dialog that is not part of `page`.
bool focusInForeignModal(Gtk::Window& window, Gtk::Widget& page) {
  for (Gtk::Widget* w = window.get_focus(); w != nullptr; w = w->get_parent()) {
    if (w == &page) return false;
    if (dynamic_cast<CvModal*>(w) != nullptr) return true;
  }
  return false;
}

void unbind(Binding& b) {
  b.key.disconnect();
  auto& pages = mappedPages();
  pages.erase(std::remove(pages.begin(), pages.end(), &b), pages.end());
}

}  // namespace

bool cvScrollForPageKey(Gtk::Adjustment& adj, guint keyval) {
  const double lower = adj.get_lower();
  const double end = std::max(lower, adj.get_upper() - adj.get_page_size());
  double to = adj.get_value();
  switch (keyval) {
    case GDK_KEY_Page_Down: case GDK_KEY_KP_Page_Down: to += adj.get_page_size() * 0.9; break;
    case GDK_KEY_Page_Up: case GDK_KEY_KP_Page_Up: to -= adj.get_page_size() * 0.9; break;
    case GDK_KEY_Home: case GDK_KEY_KP_Home: to = lower; break;
    case GDK_KEY_End: case GDK_KEY_KP_End: to = end; break;
    default: return false;
  }
  adj.set_value(std::clamp(to, lower, end));
  return true;
}

void cvBindPageKeys(Gtk::Widget& page, CvPageScroll scroll) {
  auto binding = std::make_shared<Binding>();
  binding->page = &page;
  binding->scroll = std::move(scroll);
  page.signal_map().connect([binding] {
    unbind(*binding);
    auto* window = dynamic_cast<Gtk::Window*>(binding->page->get_toplevel());
    if (window == nullptr) return;
    binding->mappedAt = nextMapOrder();
    mappedPages().push_back(binding.get());
    Binding* self = binding.get();
    // After the window's own handling: the focus chain had the key first and left it.
    binding->key = window->signal_key_press_event().connect(
        [self, window](GdkEventKey* event) {
          if ((event->state & gtk_accelerator_get_default_mod_mask()) != 0) return false;
          if (chosenIn(*window) != self || focusInForeignModal(*window, *self->page)) return false;
          const Glib::RefPtr<Gtk::Adjustment> adj = self->scroll ? self->scroll() : Glib::RefPtr<Gtk::Adjustment>();
          return adj && cvScrollForPageKey(*adj.get(), event->keyval);
        },
        true);
  });
  // A page destroyed while mapped is unmapped first.
  page.signal_unmap().connect([binding] { unbind(*binding); });
}

}  // namespace cv
