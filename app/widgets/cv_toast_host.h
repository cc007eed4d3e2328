// The window's short floating messages at the bottom: one at a time, each new one replacing
// the one showing, closing by itself after its display time.
#pragma once

#include <gtkmm.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/timer.h"
#include "share.h"

namespace cv {

struct CvToastAction {
  std::string label;
  std::function<void()> onPressed;  // the toast hides first, then this runs
};

// One per window: put it as an overlay child above the window's root navigator. It registers
// itself with its toplevel window, so CvToastHost::of(any widget in the window) finds it.
class CvToastHost : public Gtk::Box, public MessageArea {
 public:
  // The standard display time of a short message.
  static constexpr std::chrono::milliseconds kStandard{4000};

  CvToastHost();
  ~CvToastHost() override;

  using Gtk::Box::show;
  // Hides the message showing, if any, then shows `text` for `duration`.
  void show(const std::string& text, std::chrono::milliseconds duration = kStandard,
            std::optional<CvToastAction> action = std::nullopt);
  void hideCurrent() override;
  void showMessage(const std::string& text) override { show(text); }

  bool isShowing() const { return _showing; }
  std::string text() const { return _label.get_text(); }
  // How many messages were shown since creation (tests and diagnostics).
  int shownCount() const { return _shown; }
  // Space kept below the message (e.g. above a floating tab bar), in logical pixels.
  void setBottomInset(int inset);
  // Messages shown while `bar` (a bar along the window's bottom, such as a selection's action
  // bar) is mapped and laid out stand above its top edge, until the returned slot is called.
  // The slot does nothing once this host is gone; `bar` calls it before it goes.
  sigc::slot<void()> keepClearOf(Gtk::Widget& bar);
  Gtk::Button& actionButton() { return _action; }

  // The host of the window that holds `context`, or nullptr.
  static CvToastHost* of(const Gtk::Widget& context);

 protected:
  void on_hierarchy_changed(Gtk::Widget* previous) override;

 private:
  void registerWith(Gtk::Widget* toplevel);
  // Sets the bottom margin from the inset and the bars to keep clear of.
  void _place();

  Gtk::Revealer _revealer;
  Gtk::Box _box{Gtk::ORIENTATION_HORIZONTAL};
  Gtk::Label _label;
  Gtk::Button _action;
  std::function<void()> _onAction;
  Timer _hideTimer;
  Timer _unmapTimer;
  Gtk::Widget* _registeredOn = nullptr;
  std::vector<Gtk::Widget*> _clearOf;
  int _inset = 0;
  bool _showing = false;
  int _shown = 0;
};

}  // namespace cv
