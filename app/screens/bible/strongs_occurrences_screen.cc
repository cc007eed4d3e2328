// The Strong's occurrences screen.
#include "screens/bible/strongs_occurrences_screen.h"

#include "data/repository.h"
#include "data/verse_spans.h"
#include "l10n.h"
#include "platform/text.h"
#include "screens/bible/bible_search_model.h"
#include "routes/screen_registry.h"
#include "screens/bible/strongs_occurrences_model.h"
#include "theme.h"
#include "widgets/cv_activatable_row.h"
#include "widgets/cv_rich_text.h"
#include "widgets/cv_theme_host.h"
#include "text/reading_fonts_model.h"

namespace cv {
namespace {

// The verse text of a built row: the entry's item, alone or below its book's heading.
CvRichText* verseOf(Gtk::Widget& row) {
  if (auto* entry = dynamic_cast<CvActivatableRow*>(&row)) return dynamic_cast<CvRichText*>(entry->get_child());
  auto* box = dynamic_cast<Gtk::Box*>(&row);
  if (box == nullptr) return nullptr;
  for (Gtk::Widget* child : box->get_children()) {
    if (CvRichText* text = verseOf(*child)) return text;
  }
  return nullptr;
}

}  // namespace

StrongsOccurrencesScreen::StrongsOccurrencesScreen(ScreenContext& context, int codeIndex, std::string title)
    : CvListPage(title), _context(context), _codeIndex(codeIndex), _title(std::move(title)) {
  set_name("StrongsOccurrencesScreen");
  _count.set_name("strongsOccurrencesCount");
  _count.get_style_context()->add_class("cv-muted");
  _count.get_style_context()->add_class("cv-body-small");
  _count.set_xalign(0);
  _count.set_text(occurrencesCountLine(0));
  setHeader(_count);
  list().set_name("strongsOccurrences");
  setRows([this](int i) { return _buildEntry(i); }, [this](int i) { return _headingOf(i); });
  setListInsets(0, 16);
  showLoading();

  _refresh();
  _sub = _context.state.listen([this] { _refresh(); });
  _context.theme.signal_changed().connect(sigc::track_obj([this] { resetRows(rowCount()); }, *this));
  _load();
}

StrongsOccurrencesScreen::~StrongsOccurrencesScreen() { _prepare.clear(); }

void StrongsOccurrencesScreen::_load() {
  // Futures already done (the Strong's sheet that opens this screen has both in memory) are
  // taken at once, so the list is in the first frame instead of the spinner.
  const Future<ContentRepository::BiblePtr> kjv = _context.state.repo().ensureBible("kjv");
  if (kjv.isReady()) {
    _takeKjv(kjv);
  } else {
    kjv.onComplete(*this, [this](const Future<ContentRepository::BiblePtr>& f) { _takeKjv(f); });
  }
}

void StrongsOccurrencesScreen::_takeKjv(const Future<ContentRepository::BiblePtr>& kjv) {
  _kjv = kjv.hasValue() && kjv.value() ? kjv.value() : Bible::empty();
  const Future<ContentRepository::StrongsPtr> index = _context.state.repo().strongs();
  if (index.isReady()) {
    _takeIndex(index);
  } else {
    index.onComplete(*this, [this](const Future<ContentRepository::StrongsPtr>& f) { _takeIndex(f); });
  }
}

void StrongsOccurrencesScreen::_takeIndex(const Future<ContentRepository::StrongsPtr>& index) {
  _loaded(index.hasValue() && index.value() ? index.value() : StrongsIndex::empty());
}

void StrongsOccurrencesScreen::_loaded(std::shared_ptr<const StrongsIndex> index) {
  _index = std::move(index);
  if (_codeIndex < 0) _codeIndex = strongsCodeIndex(*_index, _title);
  _verses = _codeIndex >= 0 ? _index->versesFor(_codeIndex) : std::vector<StrongsVerse>{};
  _count.set_text(occurrencesCountLine(_verses.size()));
  resetRows(static_cast<int>(_verses.size()));
  showList();
}

void StrongsOccurrencesScreen::_refresh() {
  const AppState& app = _context.state;
  const BookNameLanguage language = versionNameLanguage(app.bibleLang(), app.repo().versions());
  if (language == _language && app.typeface() == _typeface) return;
  _language = language;
  _typeface = app.typeface();
  if (_index) resetRows(rowCount());
}

std::optional<CvListHeading> StrongsOccurrencesScreen::_headingOf(int i) const {
  if (i < 0 || static_cast<std::size_t>(i) >= _verses.size() || !occurrenceStartsBook(_verses, static_cast<std::size_t>(i))) {
    return std::nullopt;
  }
  const int book = _verses[static_cast<std::size_t>(i)].book;
  return CvListHeading{text::toU8(occurrenceBookName(_context.state.repo().bibleBooks(), book, _language)),
                       "occurrenceBook"};
}

std::unique_ptr<Gtk::Widget> StrongsOccurrencesScreen::_buildEntry(int i) {
  if (i < 0 || static_cast<std::size_t>(i) >= _verses.size() || !_index) return std::make_unique<Gtk::Box>();
  const StrongsVerse& v = _verses[static_cast<std::size_t>(i)];
  const auto& books = _context.state.repo().bibleBooks();
  const Theme& theme = cvThemeOf(*this);

  auto* entry = Gtk::make_managed<CvActivatableRow>();
  entry->set_name("occurrence");

  // The reference line and the verse are one text, and the divider is the item's border: each
  // widget an entry holds costs its own style and size work, which is most of building a row.
  RichStyle refStyle;
  refStyle.families = {"Lato"};
  refStyle.size = 12;
  refStyle.weight = 700;
  refStyle.color = Rgba{theme.colors.onSurface};
  RichText rich;
  rich.runs.push_back(RichRun{occurrenceReference(books, v, _language) + u"\n", refStyle, nullptr, RichCursor::inherit});

  RichStyle base;
  if (auto family = readingFontFamily(_typeface)) base.families = {*family};
  base.size = 15.5;
  base.lineHeight = 1.5;
  base.color = Rgba{theme.colors.onSurface};
  RichStyle bold = base;
  bold.weight = 800;
  bold.color = Rgba{theme.colors.primary};
  std::vector<TextRange> italics;
  for (const auto& [s, e] : _context.state.repo().italicsFor("kjv").verse(v.book, v.chapter, v.verse)) {
    italics.push_back({s, e});
  }
  const std::u16string& verseText = occurrenceVerseText(*_kjv, v);
  for (const EmphasisRun& run :
       emphasise(verseText, occurrenceEmphasis(*_index, _codeIndex, v), italics)) {
    RichStyle style = run.emphasised ? bold : base;
    style.italic = run.italic;
    rich.runs.push_back(RichRun{run.text, style, nullptr, RichCursor::inherit});
  }
  auto* text = Gtk::make_managed<CvRichText>();
  text->set_name("occurrenceText");
  text->setText(std::move(rich), cvTextScaleOf(*this));
  text->set_margin_top(8);
  text->set_margin_bottom(8);
  entry->add(*text);
  const bool listed = std::any_of(books.begin(), books.end(), [&](const BibleBook& b) { return b.number() == v.book; });
  if (listed) {
    entry->signal_activated().connect([this, v] {
      openScreen("BibleReaderScreen", _context,
                 {{"book", std::to_string(v.book)}, {"chapter", std::to_string(v.chapter)},
                  {"verse", std::to_string(v.verse)}});
    });
  } else {
    entry->set_can_focus(false);
  }
  // The item draws the divider as its border (an activatable row has no window to draw one).
  auto item = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  item->pack_start(*entry, Gtk::PACK_SHRINK);
  item->get_style_context()->add_class("cv-occurrence");
  item->show_all();
  // Rows built ahead of the viewport are mapped when they come into view, not when the list
  // adopts them; their verse is laid out while the main loop idles.
  if (!_prepare.pending())
    _prepare.queue([this] { return _prepareOne() ? CvStep::again : CvStep::done; });
  return item;
}

bool StrongsOccurrencesScreen::_prepareOne() {
  CvRichText* next = nullptr;
  list().forEachBuilt([&](int, Gtk::Widget& row) {
    if (next != nullptr) return;
    if (CvRichText* text = verseOf(row); text && !text->isLaidOut()) next = text;
  });
  if (next == nullptr) return false;
  (void)next->layout().lineCount();
  return true;
}

}  // namespace cv
