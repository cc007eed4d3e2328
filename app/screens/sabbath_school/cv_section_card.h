// A tappable outlined card with an icon, a title, an optional subtitle and a trailing mark that
// reads as expand or collapse for a card that opens something, else as a forward chevron.
#pragma once

#include <gtkmm.h>

#include <string>

#include "widgets/cv_activatable_row.h"
#include "widgets/cv_icon.h"

namespace cv {

// Main thread only. Click, Enter or Space emits signal_activated().
class CvSectionCard : public CvActivatableRow {
 public:
  // `glyph` is a Material icon.
  CvSectionCard(char32_t glyph, const std::string& title, const std::string& subtitle, bool expandable,
                bool expanded = false);

  void setExpanded(bool expanded);
  bool expanded() const { return _expanded; }
  const CvIcon& indicator() const { return _indicator; }

 private:
  bool _expandable;
  bool _expanded;
  Gtk::Box _row{Gtk::ORIENTATION_HORIZONTAL, 12};
  CvIcon _icon;
  Gtk::Box _texts{Gtk::ORIENTATION_VERTICAL, 2};
  Gtk::Label _title;
  Gtk::Label _subtitle;
  CvIcon _indicator;
};

}  // namespace cv
