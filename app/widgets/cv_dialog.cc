// In-window dialogs.
#include "widgets/cv_dialog.h"

#include <algorithm>

#include "widgets/cv_navigator.h"
#include "widgets/cv_wrap_label.h"

namespace cv {

// Builds a panel of title, scrolling body and end-aligned buttons, and sizes it to its content
// within outer insets. Both constructors end in build(), which leaves title or body hidden when
// there is none. The compact layout moves the one action row from the panel into the scrolling
// content and back. When a rule is set, placement() asks it about the height on offer and leaves
// any switch to an idle turn, which calls setCompact().
CvDialog::CvDialog(const std::string& title, const std::string& body) : CvModal(Kind::dialog) {
  Gtk::Label* label = nullptr;
  if (!body.empty()) {
    label = Gtk::make_managed<CvWrapLabel>(body);
    label->get_style_context()->add_class("cv-dialog-body");
    label->set_line_wrap(true);
    label->set_line_wrap_mode(Pango::WRAP_WORD_CHAR);
    label->set_xalign(0);
    label->set_max_width_chars(52);
    label->set_selectable(false);
  }
  build(title, label);
}

CvDialog::CvDialog(const std::string& title, Gtk::Widget* body) : CvModal(Kind::dialog) { build(title, body); }

void CvDialog::build(const std::string& title, Gtk::Widget* body) {
  set_name("dialog");
  _panel.get_style_context()->add_class("cv-dialog");
  _title.get_style_context()->add_class("cv-dialog-title");
  _title.set_text(title);
  _title.set_xalign(0);
  _title.set_line_wrap(true);
  _title.set_margin_start(24);
  _title.set_margin_end(24);
  _title.set_margin_top(24);
  _title.set_margin_bottom(16);
  // Keeps an empty title hidden through the show_all() below, so its margins of 24 and 16 leave no
  // blank band.
  _title.set_no_show_all(title.empty());
  _panel.pack_start(_title, Gtk::PACK_SHRINK);
  _scroll.set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  _scroll.set_propagate_natural_height(true);
  _content.set_margin_start(24);
  _content.set_margin_end(24);
  _scroll.add(_content);
  _panel.pack_start(_scroll, Gtk::PACK_EXPAND_WIDGET);
  if (body != nullptr) {
    _content.pack_start(*body, Gtk::PACK_EXPAND_WIDGET);
  } else {
    // Without a body the scroller stays hidden until setBody() or the compact layout needs it.
    _scroll.set_no_show_all(true);
  }
  _actions.set_halign(Gtk::ALIGN_END);
  _actions.set_spacing(8);
  _actions.set_margin_start(24);
  _actions.set_margin_end(24);
  _actions.set_margin_top(24);
  _actions.set_margin_bottom(24);
  _panel.pack_end(_actions, Gtk::PACK_SHRINK);
  add(_panel);
  _panel.show_all();
}

namespace {

const char* classOf(CvDialog::Style style) {
  switch (style) {
    case CvDialog::Style::filled: return "cv-filled-button";
    case CvDialog::Style::tonal: return "cv-tonal-button";
    case CvDialog::Style::text: break;
  }
  return "cv-text-button";
}

}  // namespace

Gtk::Button& CvDialog::addAction(const std::string& label, std::any result, Style style) {
  // The button keeps its own copy of the result for as long as it exists, so the caller's value
  // need not outlive this call.
  return addButton(label, style, [this, r = std::move(result)] { close(r); });
}

Gtk::Button& CvDialog::addButton(const std::string& label, Style style, std::function<void()> onClick) {
  auto* button = Gtk::make_managed<Gtk::Button>(label);
  button->get_style_context()->add_class(classOf(style));
  if (onClick) button->signal_clicked().connect(std::move(onClick));
  _actions.pack_start(*button, Gtk::PACK_SHRINK);
  button->show();
  return *button;
}

void CvDialog::setContentWidth(int width) {
  _contentWidth = std::max(0, width);
  queue_resize();
}

void CvDialog::setBody(Gtk::Widget& body) {
  // Packed from the start, so in the compact layout the body still lands above the buttons, which
  // are packed from the end.
  _content.pack_start(body, Gtk::PACK_EXPAND_WIDGET);
  _scroll.set_no_show_all(false);
  _scroll.show_all();
}

void CvDialog::setCompact(bool compact) {
  // Beyond saving work, this keeps the moves below valid: the action row is removed from the box
  // that holds it now, and the signal reports real changes only.
  if (compact == _compact) return;
  _compact = compact;
  _title.set_margin_top(compact ? 12 : 24);
  _title.set_margin_bottom(compact ? 0 : 16);
  _content.set_margin_top(compact ? 8 : 0);
  _content.set_margin_bottom(compact ? 12 : 0);
  if (compact) {
    // The buttons are about to move inside the scroller, so it has to show even in a dialog with
    // no body.
    _scroll.set_no_show_all(false);
    _panel.remove(_actions);
    // The content box already has side margins of 24; keeping the row's own would inset the
    // buttons twice.
    _actions.set_margin_start(0);
    _actions.set_margin_end(0);
    _actions.set_margin_top(12);
    _actions.set_margin_bottom(0);
    _content.pack_end(_actions, Gtk::PACK_SHRINK);
    _scroll.show();
    _content.show();
  } else {
    _content.remove(_actions);
    _actions.set_margin_start(24);
    _actions.set_margin_end(24);
    _actions.set_margin_top(24);
    _actions.set_margin_bottom(24);
    _panel.pack_end(_actions, Gtk::PACK_SHRINK);
  }
  _actions.show();
  queue_resize();
  _compactChanged.emit(compact);
}

void CvDialog::setOuterInsets(int horizontal, int vertical) {
  _insetH = std::max(0, horizontal);
  _insetV = std::max(0, vertical);
  queue_resize();
}

Gdk::Rectangle CvDialog::placement(int width, int height) {
  // Switching here would move widgets while they are being measured. The active() test keeps
  // repeated measurements from restarting a switch already waiting.
  if (_compactRule && _compactRule(height) != _compact && !_compactSoon.active()) {
    _compactSoon = Timer::idle([this] {
      // By the time the idle turn comes the rule may be gone or the dialog taken out of its
      // parent; the height is also read afresh, as it may have changed since.
      if (!_compactRule || !get_parent()) return false;
      const int h = get_parent()->get_allocated_height();
      setCompact(_compactRule(h));
      return false;
    });
  }
  const int insetH = _compact ? 40 : _insetH;
  const int insetV = _compact ? 8 : _insetV;
  const int room = std::max(0, width - 2 * insetH);
  int minW = 0, natW = 0;
  get_preferred_width(minW, natW);
  // A set content width excludes the side margins: 400 asks for 448 in all, and in a window 400
  // wide with insets of 40 it is cut to 320. Without one, a natural width of 200 is raised to 280.
  const int wanted = _contentWidth > 0 ? _contentWidth + _content.get_margin_start() + _content.get_margin_end()
                                       : std::clamp(natW, 280, 560);
  const int w = std::min(room, wanted);
  int minH = 0, natH = 0;
  get_preferred_height_for_width(w, minH, natH);
  // In a height of 600 with insets of 24 the dialog gets at most 552. One that wants 300 gets it
  // and starts at 150; a taller one is cut, and its content scrolls.
  const int h = std::min(std::max(0, height - 2 * insetV), natH);
  return Gdk::Rectangle((width - w) / 2, (height - h) / 2, w, h);
}

Future<std::any> cvShowDialog(Gtk::Widget& context, CvDialog& dialog) {
  if (CvNavigator* nav = CvNavigator::rootOf(context)) return nav->present(dialog);
  // With no navigator to show it, the dialog is deleted and the future completes empty at once, so
  // the caller must not use the dialog afterwards.
  delete &dialog;
  return Future<std::any>::ready(std::any{});
}

}  // namespace cv
