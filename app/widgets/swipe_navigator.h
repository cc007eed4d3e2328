// Previous/next navigation around a reading view: a horizontal fling (mouse drags count) or the
// left and right arrow keys.
#pragma once

#include <gtkmm.h>

#include <functional>
#include <set>

#include "platform/scoped_connection.h"
#include "widgets/reading_aids_model.h"

namespace cv {

// Wraps `child` (managed). A fling of 250 px/s or more to the left runs `onNext`, to the right
// `onPrev`, unless the drag began with a long press. While it is shown, Right runs `onNext` and
// Left `onPrev` when the window's focus is inside its key scope (itself unless set, the whole
// screen for a reader), or on nothing shown (a page left behind): the keys are taken at the
// window before its focus sees them, so a button clicked a moment ago does not keep them. There
// an arrow is taken even with no page to turn (the last one) and while it auto-repeats, so it
// never walks the focus out of the page. Keys typed in an editable field stay there. Asks for
// focus when shown. Main thread only.
class SwipeNavigator : public Gtk::EventBox {
 public:
  SwipeNavigator(Gtk::Widget& child, std::function<void()> onNext, std::function<void()> onPrev);

  void setActions(std::function<void()> onNext, std::function<void()> onPrev);
  // The widget whose focused descendants leave the arrow keys to this view; it outlives it.
  void setKeyScope(Gtk::Widget& scope) { _keyScope = &scope; }
  // What a drag ending at velocity (vx, vy) did; exposed for tests that drive the gesture.
  PageTurn handleSwipe(double vx, double vy);
  // Whether the current press has turned into a long press (no page turn at its end).
  bool longPressed() const { return _longPressed; }

 protected:
  void on_map() override;
  void on_unmap() override;
  bool on_focus(Gtk::DirectionType direction) override;

 private:
  bool _run(PageTurn turn);
  // A key press reaching the window, before its focus widget; true when it was an arrow for
  // this view (a page turned, or none to turn).
  bool _onWindowKey(GdkEventKey* event);
  // Whether the window's focus leaves the arrow keys to this view.
  bool _focusLetsKeys() const;

  std::function<void()> _onNext;
  std::function<void()> _onPrev;
  Glib::RefPtr<Gtk::GestureSwipe> _swipe;
  Glib::RefPtr<Gtk::GestureLongPress> _longPress;
  bool _longPressed = false;
  Gtk::Widget* _keyScope = this;
  std::set<guint> _held;  // keys down, so auto-repeats are told apart
  ScopedConnection _pressWatch;
  ScopedConnection _releaseWatch;
};

}  // namespace cv
