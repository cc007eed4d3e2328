// Previous/next navigation around a reading view: a horizontal fling (mouse drags count) or the
// left and right arrow keys.
#pragma once

#include <gtkmm.h>

#include <functional>
#include <set>

#include "widgets/reading_aids_model.h"

namespace cv {

// Wraps `child` (managed). A fling of 250 px/s or more to the left runs `onNext`, to the right
// `onPrev`, unless the drag began with a long press. While focus is inside it, Right runs
// `onNext` and Left `onPrev`; keys typed in an editable field stay there, and a missing action
// leaves the key to others. Asks for focus when shown. Main thread only.
class SwipeNavigator : public Gtk::EventBox {
 public:
  SwipeNavigator(Gtk::Widget& child, std::function<void()> onNext, std::function<void()> onPrev);
  ~SwipeNavigator() override { _releaseWatch.disconnect(); }

  void setActions(std::function<void()> onNext, std::function<void()> onPrev);
  // What a drag ending at velocity (vx, vy) did; exposed for tests that drive the gesture.
  PageTurn handleSwipe(double vx, double vy);
  // Whether the current press has turned into a long press (no page turn at its end).
  bool longPressed() const { return _longPressed; }

 protected:
  void on_map() override;
  void on_unmap() override;
  bool on_key_press_event(GdkEventKey* event) override;
  bool on_focus(Gtk::DirectionType direction) override;
  bool on_key_release_event(GdkEventKey* event) override;

 private:
  bool _run(PageTurn turn);
  bool _focusInEditable() const;

  std::function<void()> _onNext;
  std::function<void()> _onPrev;
  Glib::RefPtr<Gtk::GestureSwipe> _swipe;
  Glib::RefPtr<Gtk::GestureLongPress> _longPress;
  bool _longPressed = false;
  std::set<guint> _held;  // keys down, so auto-repeats are told apart
  sigc::connection _releaseWatch;
};

}  // namespace cv
