// The reader's action bars and word popup.
#include "screens/bible/reader_bars.h"

#include <algorithm>
#include <chrono>

#include "app_state.h"
#include "data/bible_reference.h"
#include "data/repository.h"
#include "data/verse_links.h"
#include "l10n.h"
#include "platform/text.h"
#include "screens/bible/bible_reader_screen.h"
#include "screens/bible/reader_copy.h"
#include "screens/bible/reader_layout_gtk.h"
#include "screens/bible/reader_selection.h"
#include "screens/bible/verse_action_bar.h"
#include "share_gtk.h"
#include "widgets/cv_theme_host.h"
#include "widgets/cv_toast_host.h"
#include "widgets/note_editor.h"
#include "screens/bible/verse_image_sheet.h"
#include "widgets/verse_study_model.h"
#include "screens/bible/verse_study_sheet.h"
#include "widgets/word_action_bar.h"
#include "screens/bible/word_actions_popup.h"

namespace cv {
namespace {

// Turns the reader's page and selection into what the bottom bars and the word popup show, and
// wires their buttons. update() works out the word fragments and selected verses, picks and fills
// one bar, then places the popup; restyle() takes the same path but forces the popup's buttons to
// be made anew. Each bar is built once and later refilled with fresh inputs, whose callbacks hold
// copies of the selection they were filled for. Copy and image instead read the reader's selection
// when clicked. _style carries the last chosen highlight style from one fill to the next.
constexpr char32_t kTranslateIcon = 0xE8E2;
constexpr char32_t kLinkIcon = 0xE157;

// Gives one verse number per fragment, in fragment order.
std::vector<int> fragmentVerses(const std::vector<WordFragment>& fragments) {
  std::vector<int> out;
  out.reserve(fragments.size());
  for (const WordFragment& f : fragments) out.push_back(f.verse);
  return out;
}

// Realizes the parent before its children, as a GTK child needs its parent's window. forall() also
// reaches a container's internal children, which foreach() would skip.
void realizeTree(Gtk::Widget& widget) {
  gtk_widget_realize(widget.gobj());
  if (auto* container = dynamic_cast<Gtk::Container*>(&widget)) {
    container->forall([](Gtk::Widget& child) { realizeTree(child); });
  }
}

// Null both when the verse has no entry and when its entry holds no list. The pointer is borrowed
// from the map, so it must not outlive it.
const std::vector<TaggedRange>* spansAt(const SpanMap& map, int verse) {
  const auto it = map.find(verse);
  return it != map.end() && it->second ? it->second.get() : nullptr;
}

}  // namespace

// The popup is made at once over the reader's list overlay, while the two bars wait until update()
// or prepare() needs them.
ReaderBars::ReaderBars(BibleReaderScreen& reader, ScreenContext& context)
    : _reader(reader), _context(context), _popup(std::make_unique<WordActionsPopup>(reader.listOverlay())) {}

// Defined here because the unique_ptr needs the complete WordActionsPopup to delete it, and the
// header only declares that class.
ReaderBars::~ReaderBars() = default;

// ---- page values ----

std::vector<int> ReaderBars::selectedVerses() const { return restrictedSelection(_reader.selected(), listCount()); }

// Counts list rows, which is kept apart from the page's verseCount(): updateVerseBar() hands both
// to the study range.
int ReaderBars::listCount() const { return _reader.page().rowCount; }

// The repository's book gives the name in the page's language; a book it does not know falls back
// to the name the page carries.
std::u16string ReaderBars::bookName() const {
  if (const BibleBook* book = _context.state.repo().bibleBook(_reader.book())) {
    return bookNameIn(*book, _reader.page().language);
  }
  return text::toU16(_reader.page().bookName);
}

// The primary text is described first and the second only while the split view is active.
// readerEditions() then needs the book record to make the references.
std::vector<ReaderEdition> ReaderBars::editions(const std::set<int>& selected) const {
  const ReaderPage& page = _reader.page();
  const EditionSource primary{text::toU16(page.abbreviation), page.language, _reader.verses()};
  std::optional<EditionSource> second;
  if (page.splitActive()) {
    second = EditionSource{text::toU16(page.secondAbbreviation), page.secondLanguage, page.secondVerses};
  }
  if (const BibleBook* book = _context.state.repo().bibleBook(_reader.book())) {
    return readerEditions(*book, _reader.chapter(), selected, primary, second);
  }
  // Without a book record only the primary edition is given, even in split view. The set iterates
  // in ascending order, so the verse numbers are listed sorted.
  const std::vector<int> listed(selected.begin(), selected.end());
  return {ReaderEdition{primary.abbrev, formatVerseSet(bookName(), _reader.chapter(), listed), primary.verses}};
}

std::u16string ReaderBars::verseCopyText() const {
  // The same restricted set goes into both the editions and the final text, so the references and
  // the verses cannot disagree.
  const std::vector<int> verses = selectedVerses();
  const std::set<int> selected(verses.begin(), verses.end());
  return shareText(editions(selected), selected);
}

std::u16string ReaderBars::wordCopyText() const {
  const auto& word = _reader.wordSelection();
  // No word selection gives an empty text. Otherwise the words come from the primary verses alone,
  // with that version's abbreviation, even in split view.
  if (!word) return {};
  const std::vector<WordFragment> fragments = wordFragments(*word, *_reader.verses());
  const std::u16string ref = formatVerseSet(bookName(), _reader.chapter(), fragmentVerses(fragments));
  return wordShareText(*word, *_reader.verses(), ref, text::toU16(_reader.page().abbreviation));
}

// ---- building ----

void ReaderBars::restyle() {
  // A new theme or text scale changes neither the popup's word nor its entries, so without this
  // flag updatePopup() would keep the old buttons.
  _restyle = true;
  update();
}

void ReaderBars::update() {
  // A page still loading has no verses to act on, so the chapter bar shows and the popup goes.
  // This return leaves _restyle set, and the next full update still redraws the popup's buttons.
  if (_reader.loading()) {
    showBottom(Bottom::chapter);
    _popup->setAnchor(std::nullopt);
    return;
  }
  const auto& word = _reader.wordSelection();
  std::vector<WordFragment> fragments;
  if (word) fragments = wordFragments(*word, *_reader.verses());
  const bool verses = !selectedVerses().empty();
  // Words win over verses, and verses over the chapter bar. A word selection that yields no
  // fragments counts as none here.
  Bottom bottom = !fragments.empty() ? Bottom::words : verses ? Bottom::verses : Bottom::chapter;
  // Another bar has another height, which would move the list's bottom edge (and its auto-scroll
  // zone) under a held press: the bottom area changes when the drag ends.
  if (_reader.selection().dragMode() != DragMode::none) bottom = _bottom;
  // During a drag `bottom` is held over from before it and may name a bar whose selection is gone
  // by now. The second test then leaves that bar's content alone rather than filling it from
  // nothing.
  if (bottom == Bottom::words && !fragments.empty()) updateWordBar(*word, fragments);
  if (bottom == Bottom::verses && verses) updateVerseBar(selectedVerses());
  showBottom(bottom);
  // Has to run while _restyle is still set, since it reads the flag; only then is the flag
  // cleared.
  updatePopup();
  _restyle = false;
}

void ReaderBars::showBottom(Bottom bottom) {
  // Either bar may not be built yet. Visibility is set on every call, while the reader is told
  // only when the kind of bar changes.
  if (_verseBar != nullptr) _verseBar->set_visible(bottom == Bottom::verses);
  if (_wordBar != nullptr) _wordBar->set_visible(bottom == Bottom::words);
  if (bottom == _bottom) return;
  _bottom = bottom;
  _reader.setBottomBar(bottom != Bottom::chapter);
}

void ReaderBars::prepare() {
  // Waits for at least one row because the bar is first filled as if verse 1 were selected.
  if (_verseBar != nullptr || _reader.loading() || listCount() < 1) return;
  // Verse 1 only gives the bar real content to measure; update() fills it again with the true
  // selection before showing it.
  updateVerseBar({1});
  // Its windows, styles and texts are made now, not under the first tap: realized here, its
  // widgets are only mapped when it shows, and they keep the sizes asked here (as the overlay
  // over the list asks them) until their content changes. It is shown while it is measured,
  // as styles are worked out for shown widgets only, and hidden again before any frame.
  if (_reader.get_realized()) {
    _verseBar->show();
    realizeTree(*_verseBar);
    Gtk::Requisition minimum, natural;
    _verseBar->get_preferred_size(minimum, natural);
    int low = 0, high = 0;
    // Asks for the height at the width of the slot's parent; the lower bound keeps that width
    // positive.
    _verseBar->get_preferred_height_for_width(
        std::max(1, _reader.selectionBarSlot().get_parent()->get_allocated_width()), low, high);
  }
  _verseBar->set_visible(_bottom == Bottom::verses);
}

// `verses` must not be empty and must be in ascending order, since the note callback takes its
// first and last entries as the ends of the range.
void ReaderBars::updateVerseBar(const std::vector<int>& verses) {
  AppState& app = _context.state;
  const ReaderPage& page = _reader.page();
  VerseBarSelection sel;
  sel.itemKey = page.itemKey;
  sel.bookName = bookName();
  sel.chapter = _reader.chapter();
  sel.verses = verses;
  sel.versionKey = page.versionKey;
  sel.lastStyle = _style;

  detail::VerseActionBarInputs in;
  in.values = verseBarInputs(sel, app);
  // Style and reference are copied out because `in` is moved into the bar below, while the
  // callbacks still need both.
  const HighlightStyle barStyle = in.values.style;
  const std::u16string reference = in.values.reference;
  const int primaryCount = page.verseCount();
  const int rows = listCount();
  in.onColor = [this, sel, barStyle](const std::string& color) {
    applyVerseBarColor(_context.state, sel, color, barStyle);
  };
  // The style the bar showed is passed on to the highlights, and _style steps to the one after it.
  // The refresh comes last so that the bar is filled again with the new _style.
  in.onStyle = [this, sel, barStyle] {
    _style = nextHighlightStyle(barStyle);
    applyVerseBarStyle(_context.state, sel, barStyle);
    _reader.refresh();
  };
  // Removing highlights here also ends the selection, unlike the word bar's remove.
  in.onRemove = [this, sel] {
    removeVerseBarHighlights(_context.state, sel);
    _reader.clearSel();
  };
  in.onCopy = [this] { _copySelection(verseCopyText()); };
  in.onShare = [this, sel, reference] {
    const BibleBook* book = _context.state.repo().bibleBook(_reader.book());
    std::string out = text::toU8(verseCopyText());
    // The link is added only when the book is known; otherwise the text is shared as it is.
    if (book != nullptr) out = withVerseLink(out, verseLinkForSelection(*book, sel.chapter, sel.verses));
    shareFrom(_context, out, text::toU8(reference));
  };
  in.onImage = [this] { _shareImage(); };
  in.onNote = [this, sel, reference] {
    // The editor takes zero-based ends: verses 3, 4 and 7 give 2 and 6, and the gap between them
    // is not passed on.
    showVerseNoteEditor(_reader, _context.state, sel.itemKey, text::toU8(reference), sel.verses.front() - 1,
                        sel.verses.back() - 1);
  };
  in.onBookmark = [this, sel] { toggleVerseBarBookmarks(_context.state, sel); };
  in.onStudy = [this, sel, primaryCount, rows] {
    const VerseStudyRange r = verseBarStudyRange(sel.verses, primaryCount, rows);
    _reader.openStudy(r.from, r.to);
  };
  // The callback stays unset when the bar's values report no Strong's data for this selection.
  if (in.values.strongs) {
    in.onStrongs = [this, sel, primaryCount, rows] {
      _reader.openStrongs(verseBarStudyRange(sel.verses, primaryCount, rows).from);
    };
  }
  in.onClose = [this] { _reader.clearSel(); };

  const Theme& theme = _context.theme.theme();
  const double scale = _context.theme.textScale();
  // The slot owns the managed widget, so the pointer is kept and later fills reuse it.
  // set_no_show_all keeps a show_all() on a parent from revealing a bar that showBottom() has
  // hidden.
  if (_verseBar == nullptr) {
    _verseBar = Gtk::make_managed<detail::VerseActionBar>(std::move(in), theme, scale);
    _verseBar->set_no_show_all(true);
    _reader.selectionBarSlot().pack_start(*_verseBar, Gtk::PACK_SHRINK);
  } else {
    _verseBar->update(std::move(in), theme, scale);
  }
}

// `fragments` must come from this same `selection`: the ranges to highlight are taken from the
// selection, the title and quote from the fragments.
void ReaderBars::updateWordBar(const WordSelection& selection, const std::vector<WordFragment>& fragments) {
  AppState& app = _context.state;
  const ReaderPage& page = _reader.page();
  const std::string itemKey = page.itemKey;
  const std::string version = page.versionKey;
  const std::vector<UnitRange> ranges = ReaderSelection::selRanges(selection, *_reader.verses());
  const std::vector<int> verses = fragmentVerses(fragments);
  const std::u16string reference = formatVerseSet(bookName(), _reader.chapter(), verses);
  const WordBarValues values = wordBarValues(app.wordMarksIn(itemKey), version, ranges, _style);

  WordActionBarInputs in;
  in.title = text::toU8(reference);
  // Fragments are joined by one space. Testing the quote rather than the index avoids a leading
  // space when the first fragment is empty.
  for (const WordFragment& f : fragments) {
    if (!in.quote.empty()) in.quote += ' ';
    in.quote += text::toU8(f.text);
  }
  in.style = values.style;
  // Holds its own copy of the selected colours, so its answer stands until the next fill.
  in.colorSelected = [selected = values.selectedColors](const std::string& color) {
    return selected.contains(color);
  };
  in.canRemove = values.canRemove;
  in.onColor = [this, itemKey, version, ranges, style = values.style](const std::string& color) {
    _context.state.setWordHighlights(itemKey, version, ranges, color, style);
  };
  // All of `values` is captured, because applyWordBarStyle() works from the state the bar showed
  // before _style moved on.
  in.onStyle = [this, itemKey, version, ranges, values] {
    _style = nextHighlightStyle(values.style);
    _reader.refresh();
    applyWordBarStyle(_context.state, itemKey, version, ranges, values);
  };
  // The words stay selected, so another colour can be chosen straight away.
  in.onRemove = [this, itemKey, version, ranges] {
    _context.state.removeWordHighlights(itemKey, version, ranges);
  };
  in.onCopy = [this] { _copySelection(wordCopyText()); };
  in.onShare = [this, verses, reference] {
    std::string out = text::toU8(wordCopyText());
    if (const BibleBook* book = _context.state.repo().bibleBook(_reader.book())) {
      out = withVerseLink(out, verseLinkForSelection(*book, _reader.chapter(), verses));
    }
    shareFrom(_context, out, text::toU8(reference));
  };
  // The selection is captured by value: the note belongs to the words the bar was filled for.
  in.onNote = [this, itemKey, reference, selection] {
    showWordNoteEditor(_reader, _context.state, itemKey, text::toU8(reference), selection);
  };
  in.onClose = [this] { _reader.clearSel(); };

  const Theme& theme = _context.theme.theme();
  const double scale = _context.theme.textScale();
  if (_wordBar == nullptr) {
    _wordBar = Gtk::make_managed<WordActionBar>(std::move(in), theme, scale);
    _wordBar->set_no_show_all(true);
    _reader.selectionBarSlot().pack_start(*_wordBar, Gtk::PACK_SHRINK);
  } else {
    _wordBar->update(std::move(in), theme, scale);
  }
}

void ReaderBars::updatePopup() {
  ReaderSelection& sel = _reader.selection();
  const auto& word = _reader.wordSelection();
  const std::optional<CvRect>& rect = sel.popupRect();
  std::vector<WordPopupEntry> entries;
  // The popup needs a selection of exactly one word, not yet dismissed, with a known rectangle. If
  // any of these fails the entries stay empty and the popup is hidden below.
  if (word && word->isWord() && !sel.popupDismissed() && rect) {
    const WordSpan& w = word->anchor;
    entries = wordPopupEntries(_reader.page().versionKey, w, spansAt(_reader.strongsSpans(), w.verse),
                               spansAt(_reader.crossRefSpans(), w.verse));
  }
  if (entries.empty()) {
    // The buttons stay as they are: one of them may be running its own click right now.
    _popup->setAnchor(std::nullopt);
    return;
  }
  const WordSpan w = word->anchor;
  // The word is compared as well as the entries, because the callbacks capture it: two words with
  // equal entries still need different buttons. When nothing changed, only the anchor moves.
  if (_restyle || entries != _popupEntries || w != _popupWord) {
    _popupEntries = entries;
    _popupWord = w;
    std::vector<WordAction> actions;
    // Captured by value, so a button opens the chapter its word was taken from.
    const int book = _reader.book();
    const int chapter = _reader.chapter();
    for (const WordPopupEntry& e : entries) {
      if (e.kind == WordActionKind::lookUp) {
        // A look-up entry must carry at least one code; only the first is opened.
        const int code = e.codes.front();
        actions.push_back({kTranslateIcon, L::get("lookUp"), [this, w, code] {
                             // Dismissed before the sheet opens. The rebuild this causes hides the
                             // popup but leaves its buttons alive, so this callback can finish.
                             _reader.selection().dismissPopup();
                             _reader.openStrongs(w.verse, code);
                           }});
      } else {
        actions.push_back({kLinkIcon, L::get("crossRefAction"), [this, w, book, chapter] {
                             _reader.selection().dismissPopup();
                             showVerseStudySheet(_context, book, chapter, StudyTab::crossRefs, w.verse);
                           }});
      }
    }
    _popup->setActions(std::move(actions), _context.theme.theme(), _context.theme.textScale());
  }
  // The selection's rectangle is in the list's space; the popup is laid out over the overlay.
  CvRect anchor = *rect;
  const auto list = sel.listRect();
  const auto overlay = ReaderLayoutGtk::toplevelOrigin(_reader.listOverlay());
  if (list && overlay) {
    // With the list at y 120 and the overlay at y 100, a rectangle at y 40 in the list lies at y
    // 60 in the overlay. If either has no origin yet, the rectangle is used unshifted.
    anchor.x += list->x - overlay->x;
    anchor.y += list->y - overlay->y;
  }
  _popup->setAnchor(anchor);
}

// ---- copy, share and image ----

void ReaderBars::_copySelection(std::u16string_view text) {
  copyReaderText(_context.clipboard, _context.toasts, text);
}

void ReaderBars::_shareImage() {
  const ReaderPage& page = _reader.page();
  const VerseList& verses = *_reader.verses();
  std::vector<int> indexes;
  // Verse numbers count from 1, the card's indexes from 0.
  for (int v : selectedVerses()) indexes.push_back(v - 1);
  const std::vector<CardVerse> card = cardVerses(verses, indexes);
  // None of the selected verses has text for a card, so a short message replaces any toast
  // showing.
  if (card.empty()) {
    _context.toasts.hideCurrent();
    _context.toasts.show(L::get("verseOmitted"), std::chrono::seconds(2));
    return;
  }
  // Taken from the card rather than the selection: if 3, 4 and 5 are selected and 4 is not on the
  // card, the reference and link name 3 and 5.
  std::vector<int> numbers;
  for (const CardVerse& c : card) numbers.push_back(c.verse);
  const int book = _reader.book();
  const int chapter = _reader.chapter();
  const std::u16string reference = formatVerseSet(bookName(), chapter, numbers);
  const auto italics =
      cardItalics(page.versionKey, _context.state.repo().italicsFor(page.versionKey), book, chapter, verses, card);
  // Stays empty when the book is unknown, and the image is then shared without a link.
  std::string link;
  if (const BibleBook* b = _context.state.repo().bibleBook(book)) link = verseLinkForSelection(*b, chapter, numbers);
  const std::string name = page.versionName.empty() ? L::get("holyBible") : page.versionName;
  shareVerseImage(_context, italics, link, reference, card, page.abbreviation, name);
}

}  // namespace cv
