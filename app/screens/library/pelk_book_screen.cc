// A library book's page.
#include "screens/library/pelk_book_screen.h"

#include "data/plans.h"
#include "data/repository.h"
#include "l10n.h"
#include "platform/text.h"
#include "routes/screen_registry.h"
#include "screens/library/pelk_focus.h"
#include "screens/library/pelk_library_model.h"
#include "screens/plans/plan_run.h"
#include "widgets/cv_activatable_row.h"
#include "widgets/cv_bottom_sheet.h"
#include "widgets/cv_icon.h"
#include "widgets/cv_navigator.h"
#include "widgets/cv_wrap_label.h"
#include "widgets/search_header.h"

namespace cv {
namespace {

// Shows a book's page as a list whose header row is a card and whose other rows are chapters. The
// constructor builds the widgets from the catalogue entry `_entry`, which may be null, and then
// asks the library for the text. `_loaded` receives the book or a null, at once or later, and
// stores it in `_book`; until then `_refreshCard` and `_refilter` return without doing anything.
// After that, state changes lead to `_refreshCard` and filter typing leads to `_refilter`, which
// replaces `_rows` for `_buildRow` to read by index.
constexpr char32_t kSearchGlyph = 0xE8B6;    // Material "search"
constexpr char32_t kInfoGlyph = 0xE88E;      // Material "info"
constexpr char32_t kBookGlyph = 0xEA19;      // Material "menu_book"
constexpr char32_t kCalendarGlyph = 0xE878;  // Material "event"
constexpr int kNumberBadge = 32;
constexpr int kFactLabelWidth = 110;

std::string lookup(std::string_view key) { return L::get(key); }

// The box and the icon are managed, so the container they are added to owns them. The label's
// ownership stays with the caller: `_readLabel` is a member of the screen, while the plan's label
// is itself managed.
Gtk::Box& iconLabel(char32_t glyph, Gtk::Label& label) {
  auto* box = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  auto* icon = Gtk::make_managed<CvIcon>(glyph, CvIconFont::material, 18);
  box->pack_start(*icon, Gtk::PACK_SHRINK);
  box->pack_start(label, Gtk::PACK_SHRINK);
  return *box;
}

const char16_t* const kPelkCredit =
    u"The text of this book is published by the author\u2019s estate and reproduced here verbatim. Corvella is an "
    u"independent app, not affiliated with the estate nor endorsed by it.";

// A year of 0 or less drops the " in ..." part, giving "first published." instead of, say, "first
// published in 1950."
std::u16string guideCredit(const PelkBookRef& entry) {
  std::u16string year = entry.year() > 0 ? text::toU16(std::to_string(entry.year())) : u"";
  return entry.author() + u", " + entry.title() + u", first published" + (year.empty() ? u"" : u" in " + year) +
         u". The text is taken from the digital library edition of 2016 and reproduced verbatim, without its "
         u"illustrations. Corvella is an independent app, not affiliated with that library nor endorsed by it.";
}

}  // namespace

// The initializers depend on the order of the members in the header: `_code` takes over the
// string, `_entry` is looked up through `_code` because `code` has been moved from, and
// `_filtered` then reads `_entry`. Reordering those members would break the lookup.
PelkBookScreen::PelkBookScreen(ScreenContext& context, std::string code)
    : CvListPage(), _context(context), _code(std::move(code)), _entry(_context.state.repo().pelkBook(_code)),
      _filtered(_entry != nullptr && _entry->chapters() >= kPelkFilterFrom),
      _search(kSearchGlyph, L::get("searchInBook")), _about(kInfoGlyph, L::get("aboutThisBook")) {
  set_name("PelkBookScreen");
  // Without a catalogue entry the book's code stands in as the title.
  const std::string title = _entry != nullptr ? text::toU8(_entry->title()) : _code;

  _search.set_name("pelkBookSearch");
  // The handler uses `_entry` unchecked. With a null entry `actions` returns no views, so this
  // button is not put in the header.
  _search.signal_clicked().connect(
      [this] { openScreen("PelkBookSearchScreen", _context, {{"code", _entry->code()}}); });
  _about.set_name("pelkBookAbout");
  _about.signal_clicked().connect([this] { showAbout(); });

  // The card: title, summary line, the read button with its resume label, the plan offer.
  auto card = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
  card->set_name("pelkBookCard");
  card->set_margin_top(12);
  card->set_margin_bottom(12);
  // Ownership of the card moves to the list in `setListHeader`, so this plain pointer is kept for
  // adding children and must not be deleted.
  _card = card.get();
  _title.set_name("pelkBookCardTitle");
  _title.set_xalign(0);
  _title.set_line_wrap(true);
  _title.get_style_context()->add_class("cv-pelk-book-title");
  _summary.set_name("pelkBookSummary");
  _summary.set_xalign(0);
  _summary.set_line_wrap(true);
  _summary.get_style_context()->add_class("cv-muted");
  _summary.get_style_context()->add_class("cv-body-small");
  _card->pack_start(_title, Gtk::PACK_SHRINK);
  _card->pack_start(_summary, Gtk::PACK_SHRINK);
  auto* buttons = Gtk::make_managed<Gtk::FlowBox>();
  buttons->set_selection_mode(Gtk::SELECTION_NONE);
  buttons->set_homogeneous(false);
  buttons->set_column_spacing(12);
  buttons->set_row_spacing(6);
  buttons->set_max_children_per_line(2);
  buttons->set_min_children_per_line(1);
  buttons->set_halign(Gtk::ALIGN_START);
  _read.set_name("pelkBookRead");
  _read.get_style_context()->add_class("cv-filled-button");
  _read.add(iconLabel(kBookGlyph, _readLabel));
  // `_action` is read when the button is clicked, so the chapter opened is the one from the latest
  // `_refreshCard`.
  _read.signal_clicked().connect([this] { open(_action.chapter); });
  _resume.set_name("pelkBookResume");
  _resume.set_ellipsize(Pango::ELLIPSIZE_END);
  _resume.set_max_width_chars(40);
  _resume.set_valign(Gtk::ALIGN_CENTER);
  _resume.get_style_context()->add_class("cv-muted");
  _resume.get_style_context()->add_class("cv-body-small");
  // Keeps the `show_all` calls below from revealing the label; `_refreshCard` alone decides
  // whether it is visible.
  _resume.set_no_show_all(true);
  buttons->add(_read);
  buttons->add(_resume);
  // The flow box wraps each widget added to it in a child of its own, and these wrappers are what
  // `get_children` returns. They give up keyboard focus so that it goes to the button inside.
  for (Gtk::Widget* child : buttons->get_children()) {
    child->set_can_focus(false);
    child->set_halign(Gtk::ALIGN_START);
  }
  _card->pack_start(*buttons, Gtk::PACK_SHRINK);
  // A plan is offered for a known entry that is not a guide, and then only if `pelkPlanFor` yields
  // one. The click handler below can therefore dereference `_entry` without a check.
  const std::optional<PlanDef> plan =
      _entry != nullptr && !_entry->isGuide() ? pelkPlanFor(*_entry) : std::nullopt;
  if (plan) {
    _plan.set_name("pelkBookPlan");
    _plan.get_style_context()->add_class("cv-text-button");
    _plan.set_relief(Gtk::RELIEF_NONE);
    _plan.set_halign(Gtk::ALIGN_START);
    auto* label = Gtk::make_managed<Gtk::Label>(L::get("readAsPlan") + " \u00B7 " + std::to_string(plan->days) + " " +
                                                L::get("planDuration"));
    label->set_single_line_mode(true);
    _plan.add(iconLabel(kCalendarGlyph, *label));
    _plan.signal_clicked().connect([this] { startPelkBookPlan(_context, *_entry); });
    _card->pack_start(_plan, Gtk::PACK_SHRINK);
  }
  // The message sits in the card, not among the rows, so it has a place to appear when the filter
  // leaves no rows. `_refilter` sets its visibility.
  _noResults.set_name("pelkBookNoResults");
  _noResults.set_text(L::get("noResults"));
  _noResults.get_style_context()->add_class("cv-muted");
  _noResults.set_margin_top(24);
  _noResults.set_no_show_all(true);
  _card->pack_start(_noResults, Gtk::PACK_SHRINK);
  _card->show_all();

  list().set_name("pelkChapterList");
  setRows([this](int i) { return _buildRow(i); });
  setListInsets(0, static_cast<int>(searchListBottomInset(*this, 16)));
  setListHeader(std::move(card));

  // Serves both headers: the compact form uses a 20 px icon in a 40 px square, the other a 24 px
  // icon, with -1 restoring the natural size. Both actions need the entry, so a null one gives
  // none.
  const auto actions = [this](bool compact) {
    if (_entry == nullptr) return SearchHeaderScaffold::Views{};
    for (CvIconButton* b : {&_search, &_about}) {
      b->icon().setIconSize(compact ? 20 : 24);
      b->set_size_request(compact ? 40 : -1, compact ? 40 : -1);
    }
    return SearchHeaderScaffold::Views{&_search, &_about};
  };
  if (_filtered) {
    SearchHeaderScaffold::Options o;
    o.title = title;
    o.fieldKey = "pelkChapterFilterField";
    o.hintText = L::get("search");
    o.autofocus = false;
    // Text typed before the book arrives is kept in `_filter`; `_refilter` returns early then, and
    // the call in `_loaded` applies it.
    o.onChanged = [this](const Glib::ustring& t) {
      _filter = text::toU16(t.raw());
      _refilter();
    };
    o.actions = actions;
    useSearchHeader(std::move(o)).appBar().titleLabel().set_ellipsize(Pango::ELLIPSIZE_END);
  } else {
    appBar().setTitle(title);
    appBar().titleLabel().set_ellipsize(Pango::ELLIPSIZE_END);
    for (Gtk::Widget* action : actions(false)) appBar().addAction(*action);
  }
  show_all();
  stateView().showLoading(L::get("loading"));
  showLoading();

  const Future<BookPtr> future = _context.state.repo().pelkLibrary().book(_code);
  // A book that is already there is handled within the constructor, without waiting for a
  // callback. A failed future becomes a null book, which `_loaded` turns into the error state.
  if (future.isReady()) {
    _loaded(future.hasValue() ? future.value() : nullptr);
  } else {
    future.onComplete(*this, [this](const Future<BookPtr>& f) { _loaded(f.hasValue() ? f.value() : nullptr); });
  }
  pelkFocusOnMap(*this, list());
  // Changes that arrive during the load are harmless, since `_refreshCard` needs `_book`. The
  // subscription is the last member declared, so it is destroyed before the labels that the
  // callback writes to.
  _sub = _context.state.listen([this] { _refreshCard(); });
}

// `_done` means that the load has ended, not that it succeeded: a null book or one without
// chapters also sets it, but leaves `_book` null. A non-null `_book` thus has at least one
// chapter.
void PelkBookScreen::_loaded(BookPtr book) {
  _done = true;
  if (!book || book->chapters().empty()) {
    showError(L::get("bookUnavailable"));
    return;
  }
  _book = std::move(book);
  _title.set_text(text::toU8(_book->title()));
  _summary.set_text(pelkBookSummaryLine(*_book, _entry != nullptr ? _entry->category() : u"", lookup));
  // Both calls need `_book` to be set, and both run before `showList` so that the list appears
  // with its card and rows filled.
  _refreshCard();
  _refilter();
  showList();
}

// The button's label, its target chapter and the resume text all come from one `_action`, so they
// cannot disagree after the history changes.
void PelkBookScreen::_refreshCard() {
  if (!_book) return;
  _action = pelkReadAction(*_book, pelkLastRead(_context.state.readingHistory(), _code), lookup);
  _readLabel.set_text(L::get(_action.continues ? "continueReading" : "readChapter"));
  _resume.set_text(_action.resumeLabel);
  _resume.set_visible(_action.continues);
}

void PelkBookScreen::_refilter() {
  if (!_book) return;
  // A single chapter shows the card alone.
  _rows = _book->chapters().size() == 1 ? std::vector<PelkChapterRow>{} : pelkChapterRows(*_book, _filter, lookup);
  // A one-chapter book has empty `_rows` by design, which is not a failed search, so the message
  // needs more than one chapter. With 40 chapters and a filter matching none, it shows.
  _noResults.set_visible(_book->chapters().size() > 1 && _rows.empty());
  // Comes after `_rows` is replaced, because the list builds its rows by index from that vector.
  resetRows(static_cast<int>(_rows.size()));
}

Future<void> PelkBookScreen::open(int n) {
  Gtk::Widget* page = buildScreen("PelkChapterScreen", _context, {{"code", _code}, {"chapter", std::to_string(n)}});
  // If no page could be built, the caller gets a future that is already complete, so nothing waits
  // for a reader that never opened.
  if (page == nullptr) return Future<void>::ready();
  return _context.navigator.pushUntilPopped(*page);
}

std::unique_ptr<Gtk::Widget> PelkBookScreen::_buildRow(int index) {
  // An index outside `_rows` gets an empty box instead of a read past the vector.
  if (index < 0 || index >= static_cast<int>(_rows.size())) return std::make_unique<Gtk::Box>();
  const PelkChapterRow& chapter = _rows[static_cast<std::size_t>(index)];
  auto row = std::make_unique<CvActivatableRow>();
  // Named by chapter number, not by row index: if the filter leaves chapter 12 as row 0, the row
  // is still `pelkChapter_12`.
  row->set_name("pelkChapter_" + std::to_string(chapter.number));
  auto* box = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
  box->set_margin_top(6);
  box->set_margin_bottom(6);
  box->set_margin_end(12);
  auto* badge = Gtk::make_managed<Gtk::Label>(std::to_string(chapter.number));
  badge->get_style_context()->add_class("cv-pelk-number");
  if (chapter.divider) badge->get_style_context()->add_class("cv-muted");
  badge->set_size_request(kNumberBadge, kNumberBadge);
  badge->set_valign(Gtk::ALIGN_CENTER);
  auto* title = Gtk::make_managed<CvWrapLabel>(chapter.title);
  title->set_name("pelkChapterTitle");
  title->set_xalign(0);
  title->set_line_wrap(true);
  if (chapter.divider) title->get_style_context()->add_class("cv-pelk-section-title");
  auto* trailing = Gtk::make_managed<Gtk::Label>(chapter.trailing);
  trailing->set_name("pelkChapterTrailing");
  trailing->get_style_context()->add_class("cv-muted");
  trailing->get_style_context()->add_class("cv-body-small");
  box->pack_start(*badge, Gtk::PACK_SHRINK);
  box->pack_start(*title, Gtk::PACK_EXPAND_WIDGET);
  box->pack_start(*trailing, Gtk::PACK_SHRINK);
  row->add(*box);
  // The number is copied because `chapter` refers into `_rows`, which the next `_refilter`
  // replaces; a captured reference would dangle.
  const int n = chapter.number;
  row->signal_activated().connect([this, n] { open(n); });
  row->show_all();
  return row;
}

// Reads the catalogue entry and not `_book`, so the sheet also works while the book is loading or
// after the load has failed.
void PelkBookScreen::showAbout() {
  if (_entry == nullptr) return;
  auto* content = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
  content->set_name("pelkAboutSheet");
  content->set_margin_start(20);
  content->set_margin_end(20);
  content->set_margin_bottom(24);
  auto* title = Gtk::make_managed<CvWrapLabel>();
  // Titles are plain text, so they are escaped before being parsed as markup: an "&" in one would
  // otherwise make the markup invalid.
  title->set_markup("<b>" + Glib::Markup::escape_text(text::toU8(_entry->title())) + "</b>");
  title->set_xalign(0);
  title->set_line_wrap(true);
  title->get_style_context()->add_class("cv-sheet-title");
  auto* author = Gtk::make_managed<Gtk::Label>(_entry->isGuide() ? text::toU8(_entry->author()) : "Pelk");
  author->set_xalign(0);
  author->get_style_context()->add_class("cv-muted");
  content->pack_start(*title, Gtk::PACK_SHRINK);
  content->pack_start(*author, Gtk::PACK_SHRINK);
  // Adds one label and value pair. The fixed label width lines up the values of successive rows as
  // a column, and values are escaped for the same reason as the title.
  const auto fact = [content](const std::string& label, const std::string& value) {
    auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    auto* l = Gtk::make_managed<Gtk::Label>(label);
    l->set_xalign(0);
    l->set_size_request(kFactLabelWidth, -1);
    l->get_style_context()->add_class("cv-muted");
    auto* v = Gtk::make_managed<CvWrapLabel>();
    v->set_markup("<span weight='600'>" + Glib::Markup::escape_text(value) + "</span>");
    v->set_xalign(0);
    v->set_line_wrap(true);
    row->pack_start(*l, Gtk::PACK_SHRINK);
    row->pack_start(*v, Gtk::PACK_EXPAND_WIDGET);
    content->pack_start(*row, Gtk::PACK_SHRINK);
  };
  fact(L::get("chapters"), std::to_string(_entry->chapters()));
  fact(L::get("wordsLabel"), std::to_string(_entry->words()));
  // The string table has no word for a year; the label is the year's own heading.
  if (_entry->year() >= 1) fact(L::get("pelkYearLabel"), std::to_string(_entry->year()));
  // An entry without a category gets no row, rather than a label with nothing beside it.
  if (!_entry->category().empty()) fact(L::get("categories"), pelkCategoryLabel(text::toU8(_entry->category()), lookup));
  auto* credit = Gtk::make_managed<CvWrapLabel>(text::toU8(_entry->isGuide() ? guideCredit(*_entry) : kPelkCredit));
  credit->set_name("pelkAboutCredit");
  credit->set_xalign(0);
  credit->set_line_wrap(true);
  credit->set_margin_top(8);
  credit->get_style_context()->add_class("cv-muted");
  credit->get_style_context()->add_class("cv-body-small");
  content->pack_start(*credit, Gtk::PACK_SHRINK);
  content->show_all();
  auto* sheet = Gtk::make_managed<CvBottomSheet>(*content);
  sheet->set_name("pelkAbout");
  cvShowBottomSheet(*this, *sheet);
}

}  // namespace cv
