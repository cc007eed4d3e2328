// The page frame of the devotional, belief and lesson pages: an app bar over a scrolling
// column at most 640 wide inside the page insets, wrapped in a SwipeNavigator for the
// neighbours and in RecordProgress for the read fraction; and the labels those pages build.
#pragma once

#include <gtkmm.h>

#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "app_state.h"
#include "widgets/cv_app_bar.h"
#include "widgets/cv_layout.h"
#include "widgets/cv_list_page.h"
#include "widgets/cv_row_box.h"
#include "widgets/record_read.h"
#include "widgets/swipe_navigator.h"

namespace cv {

// The icons of the devotion pages (Material code points).
namespace devotion_glyphs {
inline constexpr char32_t kShare = 0xE80D;           // share
inline constexpr char32_t kBook = 0xEA19;            // menu_book
inline constexpr char32_t kInfo = 0xE88E;            // info
inline constexpr char32_t kChevronLeft = 0xE5CB;     // chevron_left
inline constexpr char32_t kChevronRight = 0xE5CC;    // chevron_right
inline constexpr char32_t kBookmark = 0xE866;        // bookmark
inline constexpr char32_t kBookmarkBorder = 0xE867;  // bookmark_border
inline constexpr char32_t kEdit = 0xE3C9;            // edit
inline constexpr char32_t kFlag = 0xE153;            // flag
}  // namespace devotion_glyphs

// A list page that takes the focus when shown unless something inside holds it.
class DevotionListPage : public CvListPage {
 public:
  explicit DevotionListPage(const std::string& title = {});

 protected:
  void on_map() override;
};

// Main thread only; `state` outlives the page. Up and Down scroll the column while the focus
// is on the page itself (where opening it leaves it).
class DevotionPage : public Gtk::Box {
 public:
  DevotionPage(AppState& state, const std::string& title, std::string progressKey);

  CvAppBar& appBar() { return _bar; }
  // The column's rows; replaced as a whole by the screens.
  CvRowBox& column() { return _column; }
  SwipeNavigator& swipe() { return *_swipe; }
  RecordProgress& progress() { return *_progress; }
  Gtk::ScrolledWindow& scroller() { return _scroller; }

 private:
  bool _onKey(GdkEventKey* event);

  CvAppBar _bar;
  Gtk::ScrolledWindow _scroller;
  Gtk::Box _inset{Gtk::ORIENTATION_VERTICAL};  // holds the bottom inset, the column the padding
  CvRowBox _column{Gtk::ORIENTATION_VERTICAL, 12};
  SwipeNavigator* _swipe = nullptr;
  RecordProgress* _progress = nullptr;
};

// Gives `page` the focus unless something inside it holds it, so the scroll keys reach it.
void focusPageUnlessInside(Gtk::Widget& page);

// A wrapping label, start-aligned, with the style classes given.
Gtk::Label& devotionLabel(const std::string& markupFree, std::initializer_list<const char*> classes = {});
// The same, its text given as Pango markup.
Gtk::Label& devotionMarkupLabel(const std::string& markup, std::initializer_list<const char*> classes = {});
// The attributes that set a label in the reading typeface (`typeface` as AppState stores it), a
// little larger than the body text, in italics when asked; made once for a page's labels.
Pango::AttrList readingAttributes(const std::string& typeface, bool italic = false);
// A two-segment English / Shona switch with `lang` selected; `onChoose` gets the segment's value.
Gtk::Box& languageSwitch(const std::string& lang, std::function<void(const std::string&)> onChoose);

}  // namespace cv
