// The chapter grid page.
#include "screens/bible/bible_chapter_screen.h"

#include "screens/bible/bible_chapter_model.h"
#include "routes/screen_registry.h"
#include "widgets/cv_layout.h"

namespace cv {

BibleChapterScreen::BibleChapterScreen(ScreenContext& context, BibleBook book)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
      _context(context),
      _book(std::move(book)),
      _grid(0, [this](int chapter) {
        // Runs when a chapter is chosen, reading the members through `this`; the verse grid goes
        // on the stack this page lives on.
        openScreen("BibleVerseScreen", _context, verseScreenArgs(_book.number(), chapter));
      }, std::nullopt, CvInsets{16, 16, 16, 16}) {
  set_name("BibleChapterScreen");
  get_style_context()->add_class("cv-page");
  _grid.set_name("chapterGrid");
  _grid.followChapters(_context.state, _book.number(), _book.chapters());
  // The last row clears what floats over the page's bottom (the tab bar) by 16.
  cvFollowBottomInset(_grid, [this](int inset) { _grid.setPadding(CvInsets{16, 16, 16, 16.0 + inset}); });
  _scroll.set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  _scroll.add(_grid);
  pack_start(_bar, Gtk::PACK_SHRINK);
  pack_start(_scroll, Gtk::PACK_EXPAND_WIDGET);
  // Sets the first title at once instead of waiting for a state change.
  _refreshTitle();
  _sub = _context.state.listen([this] { _refreshTitle(); });
  show_all();
}

// The listener captures `this` and writes to the title bar, so it is dropped before any member is
// destroyed.
BibleChapterScreen::~BibleChapterScreen() { _sub.reset(); }

void BibleChapterScreen::on_map() {
  Gtk::Box::on_map();
  // Comes after the base class has mapped the box, and again each time the page is mapped anew.
  _grid.focusUnlessWithin(*this);
}

void BibleChapterScreen::_refreshTitle() {
  const std::string title = bibleChapterTitle(_book, _context.state.bibleLang());
  // Any state change leads here, so the bar is touched only when the title differs.
  if (_bar.title() != title) _bar.setTitle(title);
}

}  // namespace cv
