// The Bible book list page.
#include "screens/bible/bible_screen.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "data/repository.h"
#include "l10n.h"
#include "platform/text.h"
#include "screens/bible/bible_chapter_model.h"
#include "screens/bible/bible_screen_model.h"
#include "screens/bible/bible_verse_model.h"
#include "routes/screen_registry.h"
#include "screens/bible/bible_version_chip.h"
#include "widgets/cv_icon_button.h"
#include "widgets/cv_layout.h"
#include "widgets/cv_page_keys.h"
#include "widgets/cv_theme_host.h"
#include "widgets/reference_suggestions_model.h"
#include "widgets/verse_grid_model.h"

namespace cv {
namespace {

// Builds one row for each book in the constructor and from then on only shows, hides and renames
// those rows. App notifications and edits to the search field both end in _refresh, which gets a
// plain view of the query from bibleScreenView and applies it to the widgets. Enter goes through
// submit instead, which parses the field again and opens a sole match. The field and the
// suggestions card must exist before the first _refresh, so the constructor subscribes to the app
// state last.
constexpr char32_t kSearchGlyph = 0xE8B6;  // Material "search"

// Glib::ustring changes case by Unicode character, where a byte-by-byte change would miss the
// accented letters of UTF-8 text.
Glib::ustring upper(const std::string& text) { return Glib::ustring(text).uppercase(); }

// The small circle holding a book's number.
class NumberBadge : public Gtk::DrawingArea {
 public:
  NumberBadge() { set_size_request(28, 28); }
  void setNumber(int number) {
    if (number == _number) return;
    _number = number;
    queue_draw();
  }

 protected:
  // Colours and text scale are read at each draw, so a redraw is enough to pick up a new theme.
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override {
    const ColorScheme& c = cvThemeOf(*this).colors;
    const double w = get_allocated_width(), h = get_allocated_height();
    // Half the shorter side keeps the circle whole when the badge gets a box that is not square.
    const double r = std::min(w, h) / 2.0;
    Gdk::RGBA fill = cvRgba(c.primaryContainer);
    cr->set_source_rgba(fill.get_red(), fill.get_green(), fill.get_blue(), fill.get_alpha());
    cr->arc(w / 2, h / 2, r, 0, 2 * M_PI);
    cr->fill();
    auto layout = create_pango_layout(std::to_string(_number));
    Pango::FontDescription font = get_style_context()->get_font(get_state_flags());
    // The size is in pixels times PANGO_SCALE. Text scale counts up to 1.4 so the digits stay
    // within the circle: scale 1 gives 11 pixels, scale 2 gives 15.4, and scale 0.5 would give 5.5
    // but is raised to 6.
    font.set_absolute_size(std::max(6.0, 11.0 * std::min(1.4, cvTextScaleOf(*this))) * PANGO_SCALE);
    font.set_weight(Pango::WEIGHT_SEMIBOLD);
    layout->set_font_description(font);
    int tw = 0, th = 0;
    layout->get_pixel_size(tw, th);
    Gdk::RGBA ink = cvRgba(c.onPrimaryContainer);
    cr->set_source_rgba(ink.get_red(), ink.get_green(), ink.get_blue(), ink.get_alpha());
    // Centres the measured text: in a badge 28 wide, digits 13 wide start at 7.5.
    cr->move_to((w - tw) / 2.0, (h - th) / 2.0);
    layout->show_in_cairo_context(cr);
    return true;
  }

 private:
  int _number = 0;
};

// The heading text is looked up once here; _refresh later changes only whether the heading shows.
void styleSectionHeader(Gtk::Label& label, const std::string& key) {
  label.set_text(upper(L::get(key)));
  label.set_xalign(0);
  label.get_style_context()->add_class("cv-section-label");
  label.set_margin_start(16);
  label.set_margin_end(16);
  label.set_margin_top(16);
  label.set_margin_bottom(6);
}

}  // namespace

// One dense book row: the number in a circle, the name, the chapter count.
class BibleScreen::BookRow : public Gtk::Button {
 public:
  // The name label starts empty and is filled by the first setName, which comes from _refresh.
  explicit BookRow(const BibleBook& book) : _book(book) {
    set_relief(Gtk::RELIEF_NONE);
    set_name("bibleBook" + std::to_string(book.number()));
    get_style_context()->add_class("cv-list-row");
    _badge.setNumber(book.number());
    _badge.set_valign(Gtk::ALIGN_CENTER);
    _name.set_xalign(0);
    _name.set_ellipsize(Pango::ELLIPSIZE_END);
    _name.get_style_context()->add_class("cv-row-title");
    _chapters.set_text(std::to_string(book.chapters()));
    _chapters.get_style_context()->add_class("cv-muted");
    _box.pack_start(_badge, Gtk::PACK_SHRINK);
    _box.pack_start(_name, Gtk::PACK_EXPAND_WIDGET);
    _box.pack_start(_chapters, Gtk::PACK_SHRINK);
    _box.set_margin_top(2);
    _box.set_margin_bottom(2);
    add(_box);
    // The contents are shown here because the page marks the row itself as no_show_all, and its
    // show_all then skips the row with everything inside it.
    _box.show_all();
  }
  const BibleBook& book() const { return _book; }
  const std::u16string& name() const { return _shown; }
  // _refresh calls this for each row at each keystroke, so an unchanged name returns before the
  // label is laid out again.
  void setName(const std::u16string& name) {
    if (name == _shown) return;
    _shown = name;
    // The weight is set through markup, so the name must be escaped: a bare "&" or "<" in it would
    // make the markup invalid.
    _name.set_markup("<span weight=\"600\">" + Glib::Markup::escape_text(text::toU8(name)) + "</span>");
  }

 private:
  // The row's own copy, so the reference from book() lasts as long as the row.
  BibleBook _book;
  std::u16string _shown;
  Gtk::Box _box{Gtk::ORIENTATION_HORIZONTAL, 12};
  NumberBadge _badge;
  Gtk::Label _name;
  Gtk::Label _chapters;
};

BibleScreen::BibleScreen(ScreenContext& context) : Gtk::Box(Gtk::ORIENTATION_VERTICAL), _context(context) {
  set_name("BibleScreen");
  get_style_context()->add_class("cv-page");
  AppState& app = _context.state;

  _chip = Gtk::make_managed<BibleVersionChip>(_context);
  _chip->set_halign(Gtk::ALIGN_START);
  _chip->set_margin_start(16);
  _chip->set_margin_top(8);
  _chip->set_margin_end(16);
  _list.pack_start(*_chip, Gtk::PACK_SHRINK);

  _noResults.set_name("bibleNoResults");
  _noResults.set_text(L::get("noResults"));
  _noResults.get_style_context()->add_class("cv-muted");
  _noResults.set_margin_top(40);
  _noResults.set_margin_bottom(40);
  _noResults.set_halign(Gtk::ALIGN_CENTER);
  _list.pack_start(_noResults, Gtk::PACK_SHRINK);

  _suggestions = std::make_unique<ReferenceSuggestions>(_context, true);
  _suggestions->set_margin_start(16);
  _suggestions->set_margin_end(16);
  _suggestions->set_margin_top(8);
  _suggestionsSlot.pack_start(*_suggestions, Gtk::PACK_SHRINK);
  _list.pack_start(_suggestionsSlot, Gtk::PACK_SHRINK);

  styleSectionHeader(_oldHeader, "oldTestament");
  _oldHeader.set_name("oldTestamentHeader");
  styleSectionHeader(_newHeader, "newTestament");
  _newHeader.set_name("newTestamentHeader");
  _list.pack_start(_oldHeader, Gtk::PACK_SHRINK);
  _list.pack_start(_oldRows, Gtk::PACK_SHRINK);
  _list.pack_start(_newHeader, Gtk::PACK_SHRINK);
  _list.pack_start(_newRows, Gtk::PACK_SHRINK);
  // This is the only place that makes rows. A testament other than "N" puts the book under the old
  // heading, the same rule bibleScreenView uses to split its numbers.
  for (const BibleBook& book : app.repo().bibleBooks()) {
    auto* row = Gtk::make_managed<BookRow>(book);
    row->signal_clicked().connect([this, row] {
      // The book is looked up again at the click, and nothing opens if the repository has none
      // with that number.
      if (const BibleBook* b = _context.state.repo().bibleBook(row->book().number()))
        openScreen("BibleChapterScreen", _context, {{"book", std::to_string(b->number())}});
    });
    (book.testament() == "N" ? _newRows : _oldRows).pack_start(*row, Gtk::PACK_SHRINK);
    _rows.push_back(row);
  }
  _list.pack_start(_end, Gtk::PACK_SHRINK);
  cvBindPagePadding(_list, CvInsets{0, 0, 0, 16});
  cvBindBottomInset(_end);

  // What _refresh shows and hides stays as it says when an ancestor calls show_all.
  for (Gtk::Widget* w : std::initializer_list<Gtk::Widget*>{_chip, &_noResults, &_suggestionsSlot, &_oldHeader,
                                                            &_oldRows, &_newHeader, &_newRows}) {
    w->set_no_show_all(true);
  }
  for (BookRow* row : _rows) row->set_no_show_all(true);
  _chip->show_all();

  // With sideways scrolling off, the list must fit the page's width, and a long book name is cut
  // with an ellipsis.
  _scroll.set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  _scroll.add(_list);
  cvBindPageKeys(*this, [this] { return _scroll.get_vadjustment(); });

  SearchHeaderScaffold::Options o;
  o.title = L::get("bibleBilingual");
  o.fieldKey = "bibleBookSearchField";
  o.hintText = L::get("searchOrReference");
  o.autofocus = false;
  // The text argument is ignored because _refresh reads the field itself, which lets notifications
  // without any text share the same path. These callbacks need _scaffold to be set, since field()
  // goes through it.
  o.onChanged = [this](const Glib::ustring&) { _refresh(); };
  o.onSubmitted = [this](const Glib::ustring&) { submit(); };
  o.actions = [this](bool compact) {
    auto* button = Gtk::make_managed<CvIconButton>(kSearchGlyph, L::get("searchBible"), CvIconFont::material,
                                                   compact ? 20 : 24);
    button->set_name("bibleSearchAction");
    if (compact) {
      button->get_style_context()->add_class("cv-dense");
      button->set_size_request(40, 40);
    }
    button->signal_clicked().connect([this] { openScreen("BibleSearchScreen", _context); });
    // Each call makes a new button, so the pointer moves to the latest one for searchButton().
    _searchButton = button;
    return SearchHeaderScaffold::Views{button};
  };
  // Unlike the action button, the body is a member handed back each time, so the rows are not
  // built again.
  o.body = [this](bool) -> Gtk::Widget* { return &_scroll; };
  _scaffold = std::make_unique<SearchHeaderScaffold>(std::move(o));
  pack_start(*_scaffold, Gtk::PACK_EXPAND_WIDGET);
  show_all();

  // The grids badge commented chapters and verses once this lands; nothing waits for it.
  app.ensureStudyData();
  _refresh();
  // Subscribing comes last, when everything _refresh touches has been made.
  _sub = app.listen([this] { _refresh(); });
}

// Ends the notifications before any member is destroyed, as the callback uses this screen.
BibleScreen::~BibleScreen() { _sub.reset(); }

// Needs the header to have asked for its actions at least once; until then the pointer is null.
Gtk::Button& BibleScreen::searchButton() { return *_searchButton; }

// Finds hidden rows too, so a result other than nullptr does not mean that the book passes the
// filter.
Gtk::Button* BibleScreen::bookRow(int number) const {
  for (BookRow* row : _rows) {
    if (row->book().number() == number) return row;
  }
  return nullptr;
}

std::string BibleScreen::bookTitle(int number) const {
  for (BookRow* row : _rows) {
    if (row->book().number() == number) return text::toU8(row->name());
  }
  return {};
}

// Reads the row's own flag, not that of the box around it. _refresh sets both from the same view,
// so they agree.
bool BibleScreen::bookShown(int number) const {
  const Gtk::Button* row = bookRow(number);
  return row != nullptr && row->get_visible();
}

std::vector<Gtk::Button*> BibleScreen::suggestionRows() const {
  // The card keeps its last view while the slot is hidden, so the slot has to be tested as well as
  // the kind.
  if (!_suggestionsSlot.get_visible() || _suggestions->view().kind != ReferenceSuggestionsView::Kind::card) return {};
  return _suggestions->rowButtons();
}

bool BibleScreen::notFoundShown() const {
  return _suggestionsSlot.get_visible() && _suggestions->view().kind == ReferenceSuggestionsView::Kind::notFound;
}

// Works everything out afresh from the field and the app state and keeps nothing from the previous
// call, so it can run after any change.
void BibleScreen::_refresh() {
  AppState& app = _context.state;
  const ContentRepository& repo = app.repo();
  const Glib::ustring raw = field().get_text();
  const std::u16string query = text::toU16(raw.raw());
  const BibleScreenView view = bibleScreenView(repo.bibleBooks(), repo.versions().size(), query);
  const BookNameLanguage language = bibleScreenNamesLanguage(repo, app.bibleLang());

  _chip->set_visible(view.showChip);
  _noResults.set_visible(view.noResults);
  // The binary search needs both lists in ascending order. bibleScreenView fills them in the order
  // of the repository's books, so books out of number order would make rows vanish.
  auto shown = [&](int number) {
    return std::binary_search(view.oldTestament.begin(), view.oldTestament.end(), number) ||
           std::binary_search(view.newTestament.begin(), view.newTestament.end(), number);
  };
  // Hidden rows are renamed too, so a row that comes back already has the right name and bookTitle
  // is right for all of them.
  for (BookRow* row : _rows) {
    row->setName(bookName(row->book(), language));
    row->set_visible(shown(row->book().number()));
  }
  // A heading and its box go together: when only Old Testament books pass, the New Testament
  // heading disappears with its rows.
  _oldHeader.set_visible(!view.noResults && !view.oldTestament.empty());
  _oldRows.set_visible(!view.noResults && !view.oldTestament.empty());
  _newHeader.set_visible(!view.noResults && !view.newTestament.empty());
  _newRows.set_visible(!view.noResults && !view.newTestament.empty());

  _suggestionsSlot.set_visible(!view.noResults);
  // The card is updated even while its slot is hidden, so it holds the current query when the slot
  // shows again.
  _suggestions->setQuery(view.candidates, raw);
}

// Parses the field's current text rather than relying on what the card shows. Books that pass only
// the name filter play no part, so with no candidate or several, Enter does nothing.
void BibleScreen::submit() {
  const std::u16string text = text::toU16(field().get_text().raw());
  if (const std::optional<RefMatch> match = bibleScreenSubmit(_context.state.repo().bibleBooks(), text))
    _openMatch(*match);
}

void BibleScreen::_openMatch(const RefMatch& match) { openBibleRef(_context, match); }

}  // namespace cv
