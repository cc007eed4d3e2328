// The verse grid page.
#include "screens/bible/bible_verse_screen.h"

#include "l10n.h"
#include "screens/bible/bible_verse_model.h"
#include "routes/screen_registry.h"
#include "widgets/cv_layout.h"
#include "widgets/cv_icon.h"

namespace cv {
namespace {
// Lays out a chapter page: the title bar, whole-chapter button and hint stay fixed above a
// scrolling grid of verses. Both the button and the grid cells open the same reader screen through
// readerArgs, and only a cell adds a verse. The constructor sets the title once, then a state
// listener recomputes it on later changes until the destructor drops the subscription.
constexpr char32_t kBookOpenGlyph = 0xE0E6;  // open book (Phosphor)
}

BibleVerseScreen::BibleVerseScreen(ScreenContext& context, BibleBook book, int chapter)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
      _context(context),
      _book(std::move(book)),
      _chapter(chapter),
      _grid(0, [this](int verse) {
        // Runs on a later click, so it reads the members and not the moved-from parameter: verse
        // 16 of chapter 3 in book 43 passes "43", "3" and "16".
        openScreen("BibleReaderScreen", _context, readerArgs(_book.number(), _chapter, verse));
      }, std::nullopt, CvInsets{16, 16, 16, 16}) {
  set_name("BibleVerseScreen");
  get_style_context()->add_class("cv-page");

  auto* content = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  content->set_halign(Gtk::ALIGN_CENTER);
  content->pack_start(*Gtk::make_managed<CvIcon>(kBookOpenGlyph, CvIconFont::phosphorRegular, 18), Gtk::PACK_SHRINK);
  content->pack_start(*Gtk::make_managed<Gtk::Label>(L::get("wholeChapter")), Gtk::PACK_SHRINK);
  _whole.add(*content);
  _whole.set_name("wholeChapter");
  _whole.get_style_context()->add_class("cv-filled-button");
  _whole.set_margin_start(16);
  _whole.set_margin_top(14);
  _whole.set_margin_end(16);
  _whole.set_margin_bottom(6);
  _whole.signal_clicked().connect(
      [this] { openScreen("BibleReaderScreen", _context, readerArgs(_book.number(), _chapter)); });

  _hint.set_text(L::get("selectVerse"));
  _hint.set_xalign(0);
  _hint.get_style_context()->add_class("cv-muted");
  _hint.set_margin_start(16);
  _hint.set_margin_top(6);
  _hint.set_margin_end(16);
  _hint.set_margin_bottom(4);

  _grid.followVerses(_context.state, _book.number(), _chapter);
  // The last row clears what floats over the page's bottom (the tab bar) by 16.
  cvFollowBottomInset(_grid, [this](int inset) { _grid.setPadding(CvInsets{16, 16, 16, 16.0 + inset}); });
  // With horizontal scrolling off, the grid must fit the page's width and can only overflow
  // downwards.
  _scroll.set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  _scroll.add(_grid);

  pack_start(_bar, Gtk::PACK_SHRINK);
  pack_start(_whole, Gtk::PACK_SHRINK);
  pack_start(_hint, Gtk::PACK_SHRINK);
  pack_start(_scroll, Gtk::PACK_EXPAND_WIDGET);
  _refreshTitle();
  _sub = _context.state.listen([this] { _refreshTitle(); });
  show_all();
}

// Ends the subscription while the members that _refreshTitle uses still exist.
BibleVerseScreen::~BibleVerseScreen() { _sub.reset(); }

void BibleVerseScreen::on_map() {
  Gtk::Box::on_map();
  // The base call comes first, so the page is mapped before the grid is asked to take focus.
  _grid.focusUnlessWithin(*this);
}

void BibleVerseScreen::_refreshTitle() {
  const std::string title = bibleVerseTitle(_book, _chapter, _context.state.bibleLang());
  // The listener is not told what changed, so a title that is still right is left alone.
  if (_bar.title() != title) _bar.setTitle(title);
}

}  // namespace cv
