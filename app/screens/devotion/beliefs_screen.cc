// The statements of belief: list and page.
#include "screens/devotion/beliefs_screen.h"

#include "data/item_keys.h"
#include "data/repository.h"
#include "l10n.h"
#include "platform/text.h"
#include "routes/screen_registry.h"
#include "screens/devotion/beliefs_model.h"
#include "share_gtk.h"
#include "widgets/cv_activatable_row.h"
#include "widgets/cv_navigator.h"
#include "widgets/cv_theme_host.h"
#include "widgets/note_action.h"
#include "widgets/note_card.h"
#include "widgets/search_header.h"

namespace cv {
// Shows the beliefs as a searchable list and, one at a time, as a page. In the list, a changed
// query is filtered into pointers to the repository's beliefs, and rows are built from these by
// index; activating a row opens the page by number. On the page, state notices and the language
// switch both go through _refresh, which rebuilds the column only when the language or text shown
// has changed. Stepping to a neighbour replaces the page, so a page keeps its number for life.
BeliefsScreen::BeliefsScreen(ScreenContext& context) : DevotionListPage(), _context(context) {
  set_name("BeliefsScreen");
  list().set_name("beliefsList");
  setRows([this](int index) { return _buildRow(index); });
  SearchHeaderScaffold::Options o;
  o.title = L::get("fundamentalBeliefsBilingual");
  o.fieldKey = "beliefsSearchField";
  o.hintText = L::get("search");
  o.autofocus = false;
  o.onChanged = [this](const Glib::ustring& t) { setQuery(t); };
  useSearchHeader(std::move(o));
  setListInsets(0, static_cast<int>(searchListBottomInset(*this, 16)));
  show_all();
  _apply();
  // A theme change leaves the filter result alone, so the current count is passed again. track_obj
  // ends the connection when the screen is destroyed, which keeps the lambda from running on a
  // dead `this`.
  _context.theme.signal_changed().connect(sigc::track_obj([this] { resetRows(rowCount()); }, *this));
}

void BeliefsScreen::setQuery(const std::string& query) {
  const std::u16string next = text::u16(query);
  if (next == _query) return;
  _query = next;
  _apply();
}

std::vector<int> BeliefsScreen::shownNumbers() const {
  std::vector<int> out;
  for (const Belief* b : _shown) out.push_back(b->number());
  return out;
}

void BeliefsScreen::_apply() {
  // These point into the repository's English list and are not copies, so they are good only while
  // that list stays in place. They are assigned before resetRows because _buildRow indexes them.
  _shown = beliefsMatching(_context.state.repo().beliefsEn(), _query);
  resetRows(static_cast<int>(_shown.size()));
  if (_shown.empty()) {
    showEmpty(L::get("noResults"));
  } else {
    showList();
  }
}

std::unique_ptr<Gtk::Widget> BeliefsScreen::_buildRow(int index) {
  // `index` must be below _shown.size(), as the subscript does not check it.
  const Belief belief = *_shown[static_cast<std::size_t>(index)];
  auto row = std::make_unique<CvActivatableRow>();
  row->set_name("belief_" + std::to_string(belief.number()));
  auto& outer = *Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 0);
  auto& line = *Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 16);
  line.set_margin_top(12);
  line.set_margin_bottom(12);
  auto& badge = *Gtk::make_managed<Gtk::Label>(std::to_string(belief.number()));
  badge.get_style_context()->add_class("cv-version-badge");
  badge.set_size_request(40, 40);
  badge.set_valign(Gtk::ALIGN_START);
  line.pack_start(badge, Gtk::PACK_SHRINK);
  auto& texts = *Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
  // The title goes in as markup, so it is escaped first: a bare & or < would make Pango reject the
  // whole string.
  auto& title = devotionMarkupLabel("<span weight=\"600\">" + Glib::Markup::escape_text(text::u8(belief.title())) + "</span>",
                                    {"cv-row-title"});
  texts.pack_start(title, Gtk::PACK_SHRINK);
  auto& statement = devotionLabel(text::u8(belief.statement()), {"cv-row-subtitle", "cv-variant"});
  statement.set_lines(2);
  statement.set_ellipsize(Pango::ELLIPSIZE_END);
  texts.pack_start(statement, Gtk::PACK_SHRINK);
  texts.set_hexpand(true);
  line.pack_start(texts, Gtk::PACK_EXPAND_WIDGET);
  outer.pack_start(line, Gtk::PACK_SHRINK);
  // The last row gets no divider: with 3 matches, index 2 gives 3 < 3, which is false.
  if (index + 1 < static_cast<int>(_shown.size())) {
    auto& divider = *Gtk::make_managed<Gtk::Separator>(Gtk::ORIENTATION_HORIZONTAL);
    divider.set_margin_start(56);
    outer.pack_start(divider, Gtk::PACK_SHRINK);
  }
  row->add(outer);
  // Captures the number and not the index, which would mean another belief once a new query has
  // replaced _shown.
  row->signal_activated().connect([this, number = belief.number()] {
    openScreen("BeliefDetailScreen", _context, {{"number", std::to_string(number)}});
  });
  row->show_all();
  return row;
}

// The base class is initialised first, so it reads the number from `belief` before that is moved
// into _belief. _lang is decided once here; later only chooseLang changes it.
BeliefDetailScreen::BeliefDetailScreen(ScreenContext& context, Belief belief)
    : DevotionPage(context.state, "#" + std::to_string(belief.number()), beliefKey(belief.number())),
      _context(context), _belief(std::move(belief)),
      _lang(beliefLangFor(context.state.contentLang(), context.state.repo().hasShonaBeliefs())),
      _favourite(devotion_glyphs::kBookmarkBorder, L::get("bookmark")) {
  set_name("BeliefDetailScreen");
  _favourite.set_name("beliefFavourite");
  _favourite.signal_clicked().connect([this] { _context.state.toggleFavBelief(_belief.number()); });
  appBar().addAction(_favourite);
  // shown() reads _belief and _lang, both set by the initialisers. The action must exist before
  // the first _refresh, which uses it unchecked.
  _noteAction = Gtk::make_managed<NoteAction>(_context.state, beliefKey(_belief.number()), text::u8(shown().title()));
  appBar().addAction(*_noteAction);
  appBar().addIconAction(devotion_glyphs::kShare, L::get("share"), [this] { share(); }).set_name("beliefShare");
  const std::vector<Belief>& english = _context.state.repo().beliefsEn();
  // A null action means there is no neighbour on that side: if the list starts at number 1, the
  // page for 1 looks up 0, finds nothing and gets no backward action.
  swipe().setActions(beliefNeighbour(english, number(), +1) ? std::function<void()>([this] { moveBy(+1); }) : nullptr,
                     beliefNeighbour(english, number(), -1) ? std::function<void()>([this] { moveBy(-1); }) : nullptr);
  // Comes before listen, so a notice sent from within this call cannot reach _refresh while the
  // page is still being set up.
  _context.state.recordRead(beliefKey(_belief.number()));
  _watch = _context.state.listen([this] { _refresh(); });
  show_all();
  // _shownKey starts empty while a built key holds at least three line breaks, so the first
  // refresh cannot skip the rebuild.
  _refresh();
}

const Belief& BeliefDetailScreen::shown() const {
  const ContentRepository& repo = _context.state.repo();
  return beliefShown(repo.beliefsEn(), repo.beliefsSn(), _lang, _belief);
}

void BeliefDetailScreen::chooseLang(const std::string& lang) {
  if (lang == _lang) return;
  _lang = lang;
  // The page is redrawn before the state is told, so a refresh set off by that change finds the
  // same key and does not rebuild again.
  _refresh();
  _context.state.setContentLang(lang);
}

void BeliefDetailScreen::moveBy(int delta) {
  const Belief* next = beliefNeighbour(_context.state.repo().beliefsEn(), number(), delta);
  if (next == nullptr) return;
  replaceScreen("BeliefDetailScreen", _context, {{"number", std::to_string(next->number())}});
}

void BeliefDetailScreen::share() { shareFrom(_context, text::u8(beliefShareText(shown()))); }

void BeliefDetailScreen::_refresh() {
  // The icon is set ahead of the early return below, because toggling the favourite leaves the
  // text key as it was.
  const bool favourite = _context.state.favBeliefs().contains(_belief.number());
  _favourite.icon().setGlyph(favourite ? devotion_glyphs::kBookmark : devotion_glyphs::kBookmarkBorder);
  if (favourite) {
    _favourite.get_style_context()->add_class("cv-secondary");
  } else {
    _favourite.get_style_context()->remove_class("cv-secondary");
  }
  const Belief& b = shown();
  // The note's heading is the title shown, which the language switch changes.
  _noteAction->setTitle(text::u8(b.title()));
  // The language is part of the key although the text may be equal: for a number missing in Shona
  // both choices show the English statement, but the switch in the column has to be drawn with the
  // other segment selected.
  const std::string key = _lang + "\n" + text::u8(b.title()) + "\n" + text::u8(b.statement()) + "\n" +
                          text::u8(b.references());
  if (key == _shownKey) return;
  _shownKey = key;
  _rebuild();
}

void BeliefDetailScreen::_rebuild() {
  const Belief& b = shown();
  CvRowBox& col = column();
  col.clear();
  if (_context.state.repo().hasShonaBeliefs()) {
    col.append(languageSwitch(_lang, [this](const std::string& lang) { chooseLang(lang); }));
  }
  auto& number = devotionLabel(std::to_string(b.number()), {"cv-title-large", "cv-secondary"});
  number.set_name("beliefNumber");
  col.append(number);
  auto& title = devotionMarkupLabel("<b>" + Glib::Markup::escape_text(text::u8(b.title())) + "</b>", {"cv-title-large"});
  title.set_name("beliefTitle");
  col.append(title);
  // The key is made from the number alone, so the note is the same one in both languages and only
  // its title follows the switch.
  col.append(*Gtk::make_managed<NoteCard>(_context.state, beliefKey(b.number()), text::u8(b.title())));
  auto& statement = devotionLabel(text::u8(b.statement()));
  statement.set_name("beliefStatement");
  Pango::AttrList reading = readingAttributes(_context.state.typeface());
  statement.set_attributes(reading);
  col.append(statement);
  if (!b.references().empty()) {
    auto& box = *Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 6);
    box.set_name("beliefReferences");
    box.get_style_context()->add_class("cv-card");
    auto& head = devotionLabel(text::u8(text::toUpper(text::u16(L::get("references")))), {"cv-section-label"});
    auto& refs = devotionLabel(text::u8(b.references()));
    for (Gtk::Label* l : {&head, &refs}) {
      l->set_margin_start(14);
      l->set_margin_end(14);
    }
    head.set_margin_top(12);
    refs.set_margin_bottom(12);
    box.pack_start(head, Gtk::PACK_SHRINK);
    box.pack_start(refs, Gtk::PACK_SHRINK);
    col.append(box);
  }
  col.show_all();
}

}  // namespace cv
