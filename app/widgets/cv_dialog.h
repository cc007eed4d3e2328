// A modal dialog in the window: title, body and a row of actions, centred over a scrim.
#pragma once

#include <gtkmm.h>

#include <any>
#include <functional>
#include <string>

#include "platform/timer.h"
#include "widgets/cv_modal.h"

namespace cv {

class CvDialog : public CvModal {
 public:
  enum class Style { text, filled, tonal };

  // A dialog whose body is a wrapped text.
  CvDialog(const std::string& title, const std::string& body);
  // A dialog whose body is any managed widget (nullptr for none).
  CvDialog(const std::string& title, Gtk::Widget* body);

  // Adds a button at the end of the action row that closes the dialog with `result`.
  Gtk::Button& addAction(const std::string& label, std::any result, Style style = Style::text);
  // Adds a button that runs `onClick` and leaves the dialog open (it may close it).
  Gtk::Button& addButton(const std::string& label, Style style, std::function<void()> onClick);
  // The width the body asks for inside its insets (0: its natural width), within the window.
  void setContentWidth(int width);
  // Puts `body` (a member or managed widget) in a dialog built without one.
  void setBody(Gtk::Widget& body);
  Gtk::Label& titleLabel() { return _title; }
  Gtk::Box& actionRow() { return _actions; }

  // Outer insets kept free around the dialog (40 at the sides and 24 above and below by default).
  void setOuterInsets(int horizontal, int vertical);

  // The compact layout for little height: the buttons move under the body (after a gap of 12,
  // aligned to the end), there is no action row, the outer inset is 40 by 8, the title inset
  // (24, 12, 24, 0) and the body inset (24, 8, 24, 12).
  void setCompact(bool compact);
  bool compact() const { return _compact; }
  // Decides the layout from the height the dialog is shown in, whenever that is measured; a
  // change is applied right after the allocation.
  void setCompactRule(std::function<bool(int height)> rule) { _compactRule = std::move(rule); }
  sigc::signal<void(bool)>& signal_compact_changed() { return _compactChanged; }

 protected:
  Gdk::Rectangle placement(int width, int height) override;

 private:
  void build(const std::string& title, Gtk::Widget* body);

  Gtk::Box _panel{Gtk::ORIENTATION_VERTICAL};
  Gtk::Label _title;
  Gtk::ScrolledWindow _scroll;
  Gtk::Box _content{Gtk::ORIENTATION_VERTICAL};
  Gtk::Box _actions{Gtk::ORIENTATION_HORIZONTAL};
  int _insetH = 40;
  int _insetV = 24;
  int _contentWidth = 0;
  bool _compact = false;
  Timer _compactSoon;  // the relayout outside the allocation that measured the height
  std::function<bool(int)> _compactRule;
  sigc::signal<void(bool)> _compactChanged;
};

// Shows `dialog` (managed) on the outermost navigator above `context`.
Future<std::any> cvShowDialog(Gtk::Widget& context, CvDialog& dialog);

}  // namespace cv
