// Back and Escape handling for a window.
#include "widgets/cv_back_keys.h"

#include <gdk/gdkkeysyms.h>

#include "widgets/cv_navigator.h"

namespace cv {
namespace {

// The navigators below `w`, outermost first, in widget order.
void collectNavigators(Gtk::Widget& w, std::vector<CvNavigator*>& out) {
  if (auto* nav = dynamic_cast<CvNavigator*>(&w)) out.push_back(nav);
  if (auto* container = dynamic_cast<Gtk::Container*>(&w)) {
    for (Gtk::Widget* child : container->get_children()) {
      if (child->get_visible()) collectNavigators(*child, out);
    }
  }
}

}  // namespace

CvModal* cvTopModalIn(Gtk::Widget& toplevel) {
  std::vector<CvNavigator*> navs;
  collectNavigators(toplevel, navs);
  // Modals of the outermost navigator cover the inner ones; a page standing above them covers
  // them in turn.
  for (CvNavigator* nav : navs) {
    if (nav->pageOnTop()) return nullptr;
    if (nav->hasModal()) return nav->topModal();
  }
  return nullptr;
}

namespace {

// The outermost navigator whose top route is a page standing above its modals, or nullptr
// when a modal (or nothing) is on top.
CvNavigator* navigatorWithPageOnTop(Gtk::Widget& toplevel) {
  std::vector<CvNavigator*> navs;
  collectNavigators(toplevel, navs);
  for (CvNavigator* nav : navs) {
    if (nav->pageOnTop()) return nav;
    if (nav->hasModal()) return nullptr;
  }
  return nullptr;
}

}  // namespace

CvBackKeys::CvBackKeys(Gtk::Window& window, CvNavigator& root) : _window(window), _root(root) {
  _window.add_events(Gdk::BUTTON_PRESS_MASK | Gdk::KEY_PRESS_MASK);
  _key = _window.signal_key_press_event().connect(sigc::mem_fun(*this, &CvBackKeys::onKey), false);
  _button = _window.signal_button_press_event().connect(sigc::mem_fun(*this, &CvBackKeys::onButton), false);
}

CvBackKeys::~CvBackKeys() {
  _key.disconnect();
  _button.disconnect();
}

bool CvBackKeys::back() {
  if (CvNavigator* nav = navigatorWithPageOnTop(_window)) return nav->pop();
  if (CvModal* top = cvTopModalIn(_window)) {
    if (top->dismissible()) top->dismiss();
    return true;
  }
  return _root.handleBack();
}

bool CvBackKeys::escape() {
  CvModal* top = cvTopModalIn(_window);
  if (top == nullptr || !top->dismissible()) return false;
  top->dismiss();
  return true;
}

bool CvBackKeys::onKey(GdkEventKey* event) {
  const guint mods = event->state & gtk_accelerator_get_default_mod_mask();
  if (event->keyval == GDK_KEY_Escape && mods == 0) return escape();
  if ((event->keyval == GDK_KEY_Left || event->keyval == GDK_KEY_KP_Left) && mods == GDK_MOD1_MASK) {
    back();
    return true;
  }
  if (event->keyval == GDK_KEY_Back) {
    back();
    return true;
  }
  return false;
}

bool CvBackKeys::onButton(GdkEventButton* event) {
  if (event->type != GDK_BUTTON_PRESS || event->button != 8) return false;
  back();
  return true;
}

}  // namespace cv
