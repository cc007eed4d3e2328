// Short floating messages.
#include "widgets/cv_toast_host.h"

#include <algorithm>

#include <sigc++/adaptors/track_obj.h>

namespace cv {
namespace {

// Shows one message at a time by filling a single label and button and cross-fading their box
// through a revealer. Two timers end it: the first starts the fade-out when the display time is
// over, the second hides the whole host once the fade has run. A change of hierarchy stores the
// host's pointer in the data of its topmost ancestor, where of() finds it from other widgets in
// the window. The bottom margin is worked out from the inset and the registered bars before a
// message appears.
constexpr const char* kHostKey = "cv-toast-host";
constexpr int kFadeMs = 150;

}  // namespace

CvToastHost::CvToastHost() : Gtk::Box(Gtk::ORIENTATION_VERTICAL) {
  set_name("toastHost");
  set_halign(Gtk::ALIGN_CENTER);
  set_valign(Gtk::ALIGN_END);
  set_margin_bottom(16);
  set_margin_start(16);
  set_margin_end(16);
  _box.get_style_context()->add_class("cv-toast");
  _box.set_name("toast");
  _label.set_line_wrap(true);
  _label.set_xalign(0);
  _label.set_max_width_chars(60);
  _label.set_margin_top(10);
  _label.set_margin_bottom(10);
  _box.pack_start(_label, Gtk::PACK_EXPAND_WIDGET);
  _action.get_style_context()->add_class("cv-toast-action");
  _action.set_valign(Gtk::ALIGN_CENTER);
  _action.set_margin_start(8);
  _action.set_no_show_all(true);
  _action.signal_clicked().connect([this] {
    // Copied first because hideCurrent() clears _onAction; run last, it can show a message of its
    // own without that being hidden.
    auto fn = _onAction;
    hideCurrent();
    if (fn) fn();
  });
  _box.pack_start(_action, Gtk::PACK_SHRINK);
  _box.set_size_request(288, -1);
  _revealer.set_transition_type(Gtk::REVEALER_TRANSITION_TYPE_CROSSFADE);
  _revealer.set_transition_duration(kFadeMs);
  _revealer.add(_box);
  pack_start(_revealer, Gtk::PACK_SHRINK);
  _box.show_all();
  _revealer.show();
  set_no_show_all(true);  // shown only while a message is up, so it never takes clicks otherwise
}

// Takes the pointer off the toplevel, so of() cannot return a destroyed host.
CvToastHost::~CvToastHost() { registerWith(nullptr); }

void CvToastHost::show(const std::string& text, std::chrono::milliseconds duration,
                       std::optional<CvToastAction> action) {
  hideCurrent();
  // hideCurrent() has just started this timer if a message was up; its hide belongs to the old
  // message, not the new one.
  _unmapTimer.cancel();
  _label.set_text(text);
  if (action) {
    _action.set_label(action->label);
    _onAction = std::move(action->onPressed);
    _action.show();
  } else {
    _onAction = nullptr;
    _action.hide();
  }
  _place();
  Gtk::Box::show();
  _revealer.set_reveal_child(true);
  _showing = true;
  ++_shown;
  _hideTimer = Timer::once(std::max(duration, std::chrono::milliseconds(1)), [this] { hideCurrent(); });
}

void CvToastHost::hideCurrent() {
  _hideTimer.cancel();
  if (!_showing) return;
  _showing = false;
  _onAction = nullptr;
  _revealer.set_reveal_child(false);
  // 150 + 20 = 170 ms: hiding sooner would cut the fade short.
  _unmapTimer = Timer::once(std::chrono::milliseconds(kFadeMs + 20), [this] {
    if (!_showing) Gtk::Box::hide();
  });
}

void CvToastHost::setBottomInset(int inset) {
  _inset = std::max(0, inset);
  _place();
}

sigc::slot<void()> CvToastHost::keepClearOf(Gtk::Widget& bar) {
  // A bar given twice is listed once, so the first slot called frees it for both callers.
  if (std::find(_clearOf.begin(), _clearOf.end(), &bar) == _clearOf.end()) _clearOf.push_back(&bar);
  if (_showing) _place();
  return sigc::track_obj(
      [this, &bar] {
        std::erase(_clearOf, &bar);
        if (_showing) _place();
      },
      *this);
}

void CvToastHost::_place() {
  int clearance = _inset;
  if (Gtk::Widget* parent = get_parent()) {
    for (Gtk::Widget* bar : _clearOf) {
      int x = 0, y = 0;
      // A bar not laid out yet has no top edge to keep clear of.
      if (!bar->get_mapped() || bar->get_allocated_height() <= 1 ||
          !bar->translate_coordinates(*parent, 0, 0, x, y))
        continue;
      // The largest clearance wins, they are not added up: with a parent 600 high, a bar's top at
      // 544 and an inset of 20, it is 56 and the margin 72.
      clearance = std::max(clearance, parent->get_allocated_height() - y);
    }
  }
  if (get_margin_bottom() != 16 + clearance) set_margin_bottom(16 + clearance);
}

CvToastHost* CvToastHost::of(const Gtk::Widget& context) {
  const Gtk::Widget* top = &context;
  while (top->get_parent() != nullptr) top = top->get_parent();
  return static_cast<CvToastHost*>(const_cast<Gtk::Widget*>(top)->get_data(kHostKey));
}

void CvToastHost::on_hierarchy_changed(Gtk::Widget* previous) {
  Gtk::Box::on_hierarchy_changed(previous);
  Gtk::Widget* top = this;
  while (top->get_parent() != nullptr) top = top->get_parent();
  registerWith(top == this ? nullptr : top);
}

void CvToastHost::registerWith(Gtk::Widget* toplevel) {
  if (_registeredOn == toplevel) return;
  // Another host may have registered here since; its entry stays.
  if (_registeredOn != nullptr && _registeredOn->get_data(kHostKey) == this) _registeredOn->remove_data(kHostKey);
  _registeredOn = toplevel;
  if (toplevel != nullptr) toplevel->set_data(kHostKey, this);
}

}  // namespace cv
