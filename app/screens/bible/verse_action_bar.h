// The reader's bar for a selection of whole verses: the reference, the highlight swatches and
// the row of verse actions (copy, study, share, image, note, bookmark, Strong's).
#pragma once

#include <gtkmm.h>

#include <functional>
#include <string>
#include <vector>

#include "widgets/verse_action_bar_model.h"
#include "theme.h"
#include "widgets/cv_icon.h"

namespace cv {

class ActionBarButton;
class CvContentWidth;
class HighlightColorSwatch;
class HighlightRemoveSwatch;
class HighlightStyleSwatch;

namespace detail {

// Material icon code points of the verse actions.
namespace verse_bar_icons {
inline constexpr char32_t kBrush = 0xE3AE;
inline constexpr char32_t kStudy = 0xEA19;           // open book
inline constexpr char32_t kImage = 0xE3F4;
inline constexpr char32_t kBookmarkFilled = 0xE866;
inline constexpr char32_t kBookmarkAdd = 0xE598;     // some verses bookmarked
inline constexpr char32_t kBookmarkEmpty = 0xE867;
inline constexpr char32_t kTranslate = 0xE8E2;
}  // namespace verse_bar_icons

// The bookmark button's icon: filled when every verse is bookmarked, "add" when some are.
char32_t bookmarkIcon(const VerseBarInputs& values);

// The action row's scroller. A row wider than the bar scrolls sideways under a classic scroll
// bar, and then the bar's height includes it: left to the toolkit, the bar would take its room
// from the row and cover the buttons' second label lines.
class ActionRowScroll : public Gtk::ScrolledWindow {
 protected:
  void get_preferred_height_for_width_vfunc(int width, int& minimum, int& natural) const override;
};

// What the bar shows and calls. `onStrongs` empty: no Strong's button.
struct VerseActionBarInputs {
  VerseBarInputs values;
  std::function<void(const std::string& color)> onColor;
  std::function<void()> onStyle, onRemove, onCopy, onStudy, onShare, onImage, onNote, onBookmark;
  std::function<void()> onStrongs;
  std::function<void()> onClose;
};

// Main thread only. A raised sheet with rounded top corners whose content is capped at 640
// wide. It keeps no state: the reader hands it fresh inputs on every rebuild and it updates
// only what changed. The action row scrolls sideways when it does not fit, by its scrollbar
// or by the mouse wheel.
class VerseActionBar : public Gtk::Box {
 public:
  VerseActionBar(VerseActionBarInputs inputs, const Theme& theme, double textScale);
  void update(VerseActionBarInputs inputs, const Theme& theme, double textScale);

  Gtk::Label& referenceLabel() { return _reference; }
  Gtk::Label& hintLabel() { return _hint; }
  Gtk::Button& closeButton() { return _close; }
  const std::vector<HighlightColorSwatch*>& colorSwatches() const { return _colors; }
  HighlightStyleSwatch& styleSwatch() { return *_style; }
  HighlightRemoveSwatch& removeSwatch() { return *_remove; }
  // Copy, Study, Share, Image, Note, Bookmark, then Strong's while it is offered.
  std::vector<ActionBarButton*> actionButtons() const;
  ActionBarButton& copyButton() { return *_copy; }
  ActionBarButton& studyButton() { return *_study; }
  ActionBarButton& shareButton() { return *_share; }
  ActionBarButton& imageButton() { return *_image; }
  ActionBarButton& noteButton() { return *_note; }
  ActionBarButton& bookmarkButton() { return *_bookmark; }
  ActionBarButton& strongsButton() { return *_strongs; }
  bool strongsShown() const;
  Gtk::ScrolledWindow& actionScroll() { return _actionScroll; }

 private:
  void apply(const Theme& theme, double textScale);
  bool onActionWheel(GdkEventScroll* event);

  VerseActionBarInputs _in;
  Glib::RefPtr<Gtk::CssProvider> _css;
  CvContentWidth* _width = nullptr;  // managed
  Gtk::Box _column{Gtk::ORIENTATION_VERTICAL, 6};
  Gtk::Box _header{Gtk::ORIENTATION_HORIZONTAL, 10};
  CvIcon _brush;
  Gtk::Box _texts{Gtk::ORIENTATION_VERTICAL, 2};
  Gtk::Label _reference, _hint;
  Gtk::Button _close;
  CvIcon _closeIcon;
  Gtk::Box _swatches{Gtk::ORIENTATION_HORIZONTAL};
  std::vector<HighlightColorSwatch*> _colors;
  HighlightStyleSwatch* _style = nullptr;
  HighlightRemoveSwatch* _remove = nullptr;
  ActionRowScroll _actionScroll;
  Gtk::Box _actions{Gtk::ORIENTATION_HORIZONTAL, 4};
  ActionBarButton* _copy = nullptr;
  ActionBarButton* _study = nullptr;
  ActionBarButton* _share = nullptr;
  ActionBarButton* _image = nullptr;
  ActionBarButton* _note = nullptr;
  ActionBarButton* _bookmark = nullptr;
  ActionBarButton* _strongs = nullptr;
  std::string _cssText;
};

}  // namespace detail
}  // namespace cv
