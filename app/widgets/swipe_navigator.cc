// Swipe and arrow-key page turns.
#include "widgets/swipe_navigator.h"

#include <gdk/gdkkeysyms.h>

namespace cv {

SwipeNavigator::SwipeNavigator(Gtk::Widget& child, std::function<void()> onNext, std::function<void()> onPrev)
    : _onNext(std::move(onNext)), _onPrev(std::move(onPrev)) {
  set_name("swipeNavigator");
  set_visible_window(false);
  set_can_focus(true);
  add_events(Gdk::BUTTON_PRESS_MASK | Gdk::BUTTON_RELEASE_MASK | Gdk::POINTER_MOTION_MASK | Gdk::KEY_PRESS_MASK |
             Gdk::KEY_RELEASE_MASK | Gdk::TOUCH_MASK);
  add(child);

  // Both gestures watch the events before the children get them and claim nothing, so a
  // drag still scrolls or selects in the child.
  _longPress = Gtk::GestureLongPress::create(*this);
  _longPress->set_touch_only(false);
  _longPress->set_propagation_phase(Gtk::PHASE_CAPTURE);
  _longPress->signal_pressed().connect([this](double, double) { _longPressed = true; });

  _swipe = Gtk::GestureSwipe::create(*this);
  _swipe->set_touch_only(false);
  _swipe->set_propagation_phase(Gtk::PHASE_CAPTURE);
  _swipe->signal_begin().connect([this](GdkEventSequence*) { _longPressed = false; });
  _swipe->signal_swipe().connect([this](double vx, double vy) { handleSwipe(vx, vy); });
}

void SwipeNavigator::setActions(std::function<void()> onNext, std::function<void()> onPrev) {
  _onNext = std::move(onNext);
  _onPrev = std::move(onPrev);
}

PageTurn SwipeNavigator::handleSwipe(double vx, double vy) {
  const bool afterLongPress = _longPressed;
  _longPressed = false;
  if (afterLongPress) return PageTurn::none;
  const PageTurn turn = swipeTurn(vx, vy);
  return _run(turn) ? turn : PageTurn::none;
}

bool SwipeNavigator::_run(PageTurn turn) {
  const std::function<void()>& action = turn == PageTurn::next       ? _onNext
                                        : turn == PageTurn::previous ? _onPrev
                                                                     : std::function<void()>{};
  if (turn == PageTurn::none || !action) return false;
  const std::function<void()> copy = action;  // the action may replace the actions
  copy();
  return true;
}

void SwipeNavigator::on_map() {
  // Ask for focus unless something inside already holds it, before the children are mapped:
  // the focus changes this widget's state, and taken after, everything inside would be styled
  // once more in the first frame.
  auto* top = dynamic_cast<Gtk::Window*>(get_toplevel());
  Gtk::Widget* focus = top != nullptr ? top->get_focus() : nullptr;
  if (focus == nullptr || !focus->is_ancestor(*this)) grab_focus();
  Gtk::EventBox::on_map();
  // The arrow keys are watched at the window, before its focus widget gets them: a button
  // clicked inside the screen holds the focus then, and a focus left on a page that is no
  // longer shown would otherwise take them. A release may reach the window after focus left
  // this view, so releases are watched there too.
  _pressWatch.disconnect();
  _releaseWatch.disconnect();
  if (top != nullptr) {
    _pressWatch = top->signal_key_press_event().connect([this](GdkEventKey* ev) { return _onWindowKey(ev); },
                                                        false);
    _releaseWatch = top->signal_key_release_event().connect(
        [this](GdkEventKey* ev) {
          _held.erase(ev->keyval);
          return false;
        },
        false);
  }
}

void SwipeNavigator::on_unmap() {
  _pressWatch.disconnect();
  _releaseWatch.disconnect();
  _held.clear();
  Gtk::EventBox::on_unmap();
}

bool SwipeNavigator::_focusLetsKeys() const {
  auto* top = dynamic_cast<const Gtk::Window*>(get_toplevel());
  const Gtk::Widget* focus = top != nullptr ? top->get_focus() : nullptr;
  // A focus on a widget no longer shown (the page below, a closed sheet) counts as none.
  if (focus == nullptr || !focus->get_is_drawable()) return true;
  // The cursor moves in an editable field.
  if (dynamic_cast<const Gtk::Editable*>(focus) != nullptr) return false;
  if (const auto* view = dynamic_cast<const Gtk::TextView*>(focus)) {
    if (view->get_editable()) return false;
  }
  // Outside the scope (a sheet or dialog over the screen, another pane) the keys stay there.
  return focus == _keyScope || focus->is_ancestor(*_keyScope);
}

bool SwipeNavigator::on_focus(Gtk::DirectionType direction) {
  // Left and Right turn pages here: one with no page to turn must not walk the focus out of
  // the page (GTK's default in an active window), or the other arrow no longer reaches it.
  if ((direction == Gtk::DIR_LEFT || direction == Gtk::DIR_RIGHT) && is_focus()) return true;
  return Gtk::EventBox::on_focus(direction);
}

bool SwipeNavigator::_onWindowKey(GdkEventKey* event) {
  const guint key = event->keyval;
  if (key != GDK_KEY_Left && key != GDK_KEY_Right) return false;
  const bool repeat = !_held.insert(key).second;
  if ((event->state & gtk_accelerator_get_default_mod_mask()) != 0 || !get_is_drawable() || !_focusLetsKeys()) {
    return false;
  }
  // Left to GTK, an arrow with no page to turn would move the focus out of the page (to the tab
  // bar, say), and the other arrow would no longer reach it.
  if (!repeat) _run(arrowTurn(key == GDK_KEY_Right ? ArrowKey::right : ArrowKey::left));
  return true;
}

}  // namespace cv
