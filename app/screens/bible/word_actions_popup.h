// The small dark pill of word actions shown next to a selected word, and its placement over
// the reading area by WordPopupLayout.
#pragma once

#include <gtkmm.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/scoped_connection.h"
#include "theme.h"
#include "widgets/cv_row_box.h"
#include "screens/bible/word_popup_layout.h"

namespace cv {

struct WordAction {
  char32_t icon = 0;  // a Material icon code point
  std::string label;
  std::function<void()> onTap;
};

// Main thread only. Added to an overlay over the reading area; shows nothing while `actions`
// is empty or there is no anchor. It is laid out again only when its anchor changes.
class WordActionsPopup : public Gtk::EventBox {
 public:
  explicit WordActionsPopup(Gtk::Overlay& host);
  ~WordActionsPopup() override;

  void setActions(std::vector<WordAction> actions, const Theme& theme, double textScale);
  // The selected word's rectangle in the overlay's coordinates; none hides the popup.
  void setAnchor(std::optional<CvRect> anchor);
  const std::vector<Gtk::Button*>& entries() const { return _entries; }
  // Where it was last placed, in the overlay's coordinates.
  const std::optional<CvRect>& placed() const { return _placed; }

 private:
  bool position(Gtk::Widget* child, Gdk::Rectangle& rect);
  void updateVisibility();

  Gtk::Overlay& _host;
  CvRowBox _row{Gtk::ORIENTATION_HORIZONTAL, 2};
  Glib::RefPtr<Gtk::CssProvider> _css;
  std::vector<WordAction> _actions;
  std::vector<Gtk::Button*> _entries;
  std::optional<CvRect> _anchor;
  std::optional<CvRect> _placed;
  ScopedConnection _positionWatch;
};

}  // namespace cv
