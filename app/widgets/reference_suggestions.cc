// The go-to-reference card and openBibleRef.
#include "widgets/reference_suggestions.h"

#include <string>

#include "data/repository.h"
#include "l10n.h"
#include "platform/text.h"
#include "routes/screen_registry.h"
#include "widgets/cv_icon.h"
#include "widgets/verse_grid_model.h"

namespace cv {

namespace {
// Shows parsed reference candidates as tappable rows and opens the Bible reader at the one tapped.
// A new query or a change in the app state leads to _refresh, which has the model build a view,
// compares it with the one on screen and rebuilds the rows only when they differ. A tap goes
// through openBibleRef, which turns the match into screen arguments, using the same kind of verse
// count lookup as the rows.
constexpr char32_t kInfoGlyph = 0xE88E;      // Material "info"
constexpr char32_t kBookGlyph = 0xEA19;      // Material "menu_book"
constexpr char32_t kChevronGlyph = 0xE5CC;   // Material "chevron_right"

std::vector<std::string> availableKeys(const AppState& app) {
  std::vector<std::string> keys;
  for (const BibleVersion& v : app.repo().versions()) keys.push_back(v.key());
  return keys;
}
}  // namespace

VerseCountFn verseCountIn(const AppState& app) {
  // The returned function holds a reference, so app must outlive it.
  return [&app](int book, int chapter) { return bibleVerseCount(app, book, chapter); };
}

ScreenArgs bibleRefArgs(const VerseCountFn& verseCount, const RefMatch& m) {
  ScreenArgs args{{"book", std::to_string(m.book.number())}, {"chapter", std::to_string(m.chapter)}};
  // If the chapter has 36 verses, a typed verse 40 gives "36". Verse 1 gives no argument at all.
  if (const std::optional<int> verse = openVerseFor(verseCount, m)) args.set("verse", std::to_string(*verse));
  return args;
}

Gtk::Widget* openBibleRef(ScreenContext& context, const RefMatch& m) {
  return openScreen("BibleReaderScreen", context, bibleRefArgs(verseCountIn(context.state), m));
}

ReferenceSuggestions::ReferenceSuggestions(ScreenContext& context, bool showNotFound)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL), _context(context), _showNotFound(showNotFound) {
  set_name("referenceSuggestions");
  auto* info = Gtk::make_managed<CvIcon>(kInfoGlyph, CvIconFont::material, 16);
  info->get_style_context()->add_class("cv-muted");
  _notFound.pack_start(*info, Gtk::PACK_SHRINK);
  auto* notFound = Gtk::make_managed<Gtk::Label>(L::get("refNotFound"));
  notFound->set_name("refNotFound");
  notFound->get_style_context()->add_class("cv-hint");
  notFound->set_xalign(0);
  _notFound.pack_start(*notFound, Gtk::PACK_EXPAND_WIDGET);
  _notFound.set_margin_top(4);
  _notFound.set_margin_bottom(4);
  pack_start(_notFound, Gtk::PACK_SHRINK);

  _card.set_name("referenceCard");
  _card.get_style_context()->add_class("cv-ref-card");
  _header.get_style_context()->add_class("cv-search-kicker");
  _header.set_xalign(0);
  _header.set_margin_start(16);
  _header.set_margin_top(12);
  _header.set_margin_bottom(4);
  _card.pack_start(_header, Gtk::PACK_SHRINK);
  _card.pack_start(_rows, Gtk::PACK_SHRINK);
  auto* gap = Gtk::make_managed<Gtk::Box>();
  gap->set_size_request(-1, 4);
  _card.pack_start(*gap, Gtk::PACK_SHRINK);
  _card.set_margin_bottom(8);
  pack_start(_card, Gtk::PACK_SHRINK);
  show_all();
  // The show_all above has made the inner widgets visible. From here on, a show_all on a parent
  // must not undo the visibility that _refresh chooses for the line, the card and the whole box.
  _notFound.set_no_show_all(true);
  _card.set_no_show_all(true);
  set_no_show_all(true);
  _refresh();
  _sub = _context.state.listen([this] { _refresh(); });
}

void ReferenceSuggestions::setQuery(std::vector<RefMatch> matches, const Glib::ustring& query) {
  _matches = std::move(matches);
  // The query is stored because a state change runs _refresh again without a new call to setQuery.
  _query = text::toU16(query.raw());
  _refresh();
}

void ReferenceSuggestions::_refresh() {
  const AppState& app = _context.state;
  const std::vector<std::string> keys = availableKeys(app);
  // A primary key that none of the repository's versions has leads to English names.
  const BookNameLanguage language = bookNameLanguage(app.bibleLang(), keys);
  ReferenceSuggestionsView view =
      referenceSuggestionsView(_matches, _query, _showNotFound, language, verseCountIn(app));
  // The rows depend on the language and the verse counts as well as the query, so labels and
  // clamped flags are compared along with the matches. State changes that alter none of these
  // leave the existing buttons in place.
  const bool sameRows = [&] {
    if (view.kind != _view.kind || view.headerKey != _view.headerKey || view.rows.size() != _view.rows.size())
      return false;
    for (std::size_t i = 0; i < view.rows.size(); ++i) {
      if (!(view.rows[i].match == _view.rows[i].match) || view.rows[i].label != _view.rows[i].label ||
          view.rows[i].clamped != _view.rows[i].clamped)
        return false;
    }
    return true;
  }();
  // The first run must go on even when nothing changed: the initial _view is already of kind
  // nothing, and returning here would leave the widgets visible after the constructor's show_all.
  if (!_first && sameRows) return;
  _first = false;
  _view = std::move(view);

  set_visible(_view.kind != ReferenceSuggestionsView::Kind::nothing);
  _notFound.set_visible(_view.kind == ReferenceSuggestionsView::Kind::notFound);
  _card.set_visible(_view.kind == ReferenceSuggestionsView::Kind::card);
  // Cleared before the test for a card, so that rowButtons() lists no buttons from an earlier view
  // when the card goes away.
  _rows.clear();
  _rowButtons.clear();
  if (_view.kind != ReferenceSuggestionsView::Kind::card) return;
  _header.set_text(text::toU8(text::toUpper(text::toU16(L::get(_view.headerKey)))));
  for (const ReferenceSuggestionsView::Row& row : _view.rows) {
    auto* button = Gtk::make_managed<Gtk::Button>();
    button->set_name("referenceRow");
    button->set_relief(Gtk::RELIEF_NONE);
    button->get_style_context()->add_class("cv-list-row");
    auto* line = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
    auto* icon = Gtk::make_managed<CvIcon>(kBookGlyph, CvIconFont::material, 18);
    icon->get_style_context()->add_class("cv-primary");
    line->pack_start(*icon, Gtk::PACK_SHRINK);
    auto* texts = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
    auto* label = Gtk::make_managed<Gtk::Label>(text::toU8(row.label));
    label->set_name("referenceLabel");
    label->get_style_context()->add_class("cv-ref-label");
    label->set_xalign(0);
    label->set_ellipsize(Pango::ELLIPSIZE_END);
    texts->pack_start(*label, Gtk::PACK_SHRINK);
    if (row.clamped) {
      auto* clamped = Gtk::make_managed<Gtk::Label>(L::get("refClamped"));
      clamped->set_name("refClamped");
      clamped->get_style_context()->add_class("cv-ref-clamped");
      clamped->set_xalign(0);
      texts->pack_start(*clamped, Gtk::PACK_SHRINK);
    }
    line->pack_start(*texts, Gtk::PACK_EXPAND_WIDGET);
    auto* chevron = Gtk::make_managed<CvIcon>(kChevronGlyph, CvIconFont::material, 20);
    chevron->get_style_context()->add_class("cv-muted");
    line->pack_start(*chevron, Gtk::PACK_SHRINK);
    button->add(*line);
    // A copy, because row refers into _view, which a later refresh replaces. It is the match as
    // parsed, so openBibleRef resolves its verse again with the counts known at the time of the
    // tap.
    const RefMatch match = row.match;
    button->signal_clicked().connect([this, match] { openBibleRef(_context, match); });
    button->show_all();
    _rows.append(*button);
    _rowButtons.push_back(button);
  }
}

}  // namespace cv
