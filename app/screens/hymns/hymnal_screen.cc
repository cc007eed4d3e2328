// The hymn lists and the language picker.
#include "screens/hymns/hymnal_screen.h"

#include "data/repository.h"
#include "l10n.h"
#include "platform/text.h"
#include "routes/screen_registry.h"
#include "screens/hymns/hymn_views.h"
#include "theme.h"
#include "widgets/cv_activatable_row.h"
#include "widgets/cv_bottom_sheet.h"
#include "widgets/cv_icon.h"
#include "widgets/cv_navigator.h"
#include "widgets/cv_theme_host.h"
#include "widgets/search_header.h"

namespace cv {
namespace {

// A row's padding and the gap after its badge; the dividers start at the text's left edge.
constexpr int kRowPad = 16;
// Used both as the row's box spacing and in _textStart, so a change moves the text and the divider
// together.
constexpr int kBadgeGap = 16;

// One hymn row: badge, title and preview on one line each, the favourite mark; the divider
// above every row but the first.
class HymnRow : public CvActivatableRow {
 public:
  // `scale`: the text scale the badge is sized for (the list rebuilds its rows when it changes).
  HymnRow(int number, bool divider, double scale)
      : _divider(divider), _textStart(kRowPad + HymnNumberBadge::diameterAt(scale) + kBadgeGap) {
    set_name("hymnRow_" + std::to_string(number));
    auto* line = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, kBadgeGap);
    line->set_margin_start(kRowPad);
    line->set_margin_end(kRowPad);
    line->set_margin_top(10);
    line->set_margin_bottom(10);
    line->pack_start(*Gtk::make_managed<HymnNumberBadge>(number, scale), Gtk::PACK_SHRINK);
    auto* texts = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
    texts->set_valign(Gtk::ALIGN_CENTER);
    for (Gtk::Label* label : {&title, &preview}) {
      label->set_xalign(0);
      // Long text ends in an ellipsis instead of widening the row, and single line mode takes the
      // label's height from the font rather than from the text.
      label->set_ellipsize(Pango::ELLIPSIZE_END);
      label->set_single_line_mode(true);
      texts->pack_start(*label, Gtk::PACK_SHRINK);
    }
    title.set_name("hymnRowTitle");
    title.get_style_context()->add_class("cv-row-title");
    preview.set_name("hymnRowPreview");
    preview.get_style_context()->add_class("cv-row-subtitle");
    line->pack_start(*texts, Gtk::PACK_EXPAND_WIDGET);
    mark.set_name("hymnRowFavourite");
    mark.get_style_context()->add_class("cv-secondary");
    // The show_all() below, and later ones from a parent, must not reveal the mark; _updateRow
    // alone decides whether it shows.
    mark.set_no_show_all(true);
    line->pack_start(mark, Gtk::PACK_SHRINK);
    add(*line);
    show_all();
  }

  // Public so that HymnListScreen::_updateRow can change a built row in place.
  Gtk::Label title;
  Gtk::Label preview;
  CvIcon mark{hymn_glyph::kBookmark, CvIconFont::material, 18};

 protected:
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override {
    // The row paints itself first, so the divider lies on top of its background.
    const bool handled = CvActivatableRow::on_draw(cr);
    if (_divider) {
      const Rgb c = cvThemeOf(*this).colors.outlineVariant;
      cvSetSource(cr, c);
      // One pixel along the top edge, from the text to the right end. With a badge 40 wide, it
      // starts at 16 + 40 + 16 = 72.
      cr->rectangle(_textStart, 0, get_allocated_width() - _textStart, 1);
      cr->fill();
    }
    return handled;
  }

 private:
  bool _divider;
  int _textStart;
};

// Looks the setting up afresh on each call, so a new pick is seen at the next refresh. Callers
// must handle null, which stands for a hymnal without languages.
const CisLang* shownLanguage(const AppState& state) {
  return state.repo().cisHymnal()->lang(state.cisHymnLang());
}

}  // namespace

HymnListScreen::HymnListScreen(ScreenContext& context, bool multilingual, std::string title)
    : CvListPage(title),
      _context(context),
      _multilingual(multilingual),
      _favToggle(hymn_glyph::kBookmarkOff, L::get("bookmarks"), CvIconFont::material, 22),
      _langButton(hymn_glyph::kTranslate, L::get("chooseLanguage"), CvIconFont::material, 22) {
  // The order below matters: the chip and message labels must exist before the first _refresh(),
  // which writes to them without a null check when _multilingual is set.
  const AppState& state = _context.state;
  // Leaving here skips the listener, the search header and the toggle's handler, so no later
  // refresh runs on this page. The chip and message pointers stay null.
  if (_multilingual && shownLanguage(state) == nullptr) {
    showEmpty(L::get("noResults"));
    show_all();
    return;
  }
  _favToggle.set_name("hymnFavouritesToggle");
  _favToggle.get_style_context()->add_class("cv-tonal-button");
  _favToggle.set_valign(Gtk::ALIGN_CENTER);
  // The handler only flips the flag; _refresh() filters again and also redraws the toggle, so both
  // stay in step.
  _favToggle.signal_clicked().connect([this] {
    _favOnly = !_favOnly;
    _refresh();
  });
  _langButton.set_name("hymnLanguageButton");
  _langButton.set_valign(Gtk::ALIGN_CENTER);
  _langButton.signal_clicked().connect([this] { showCisLanguagePicker(_context); });

  if (_multilingual) {
    // The header goes to the list at setListHeader below. Its children are managed widgets owned
    // by their containers, so _chip, _chipLabel and _headerMessage are plain pointers that must
    // not be deleted here.
    auto header = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 0);
    header->set_name("cisHeader");
    _chip = Gtk::make_managed<Gtk::Button>();
    _chip->set_name("cisLanguageChip");
    _chip->set_relief(Gtk::RELIEF_NONE);
    _chip->get_style_context()->add_class("cv-chip");
    _chip->set_halign(Gtk::ALIGN_START);
    _chip->set_margin_top(4);
    _chip->set_margin_bottom(8);
    auto* chipLine = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 0);
    auto* globe = Gtk::make_managed<CvIcon>(hymn_glyph::kGlobe, CvIconFont::material, 16);
    globe->get_style_context()->add_class("cv-primary");
    globe->set_margin_start(8);
    chipLine->pack_start(*globe, Gtk::PACK_SHRINK);
    _chipLabel = Gtk::make_managed<Gtk::Label>();
    _chipLabel->set_name("cisLanguageChipLabel");
    _chipLabel->set_ellipsize(Pango::ELLIPSIZE_END);
    chipLine->pack_start(*_chipLabel, Gtk::PACK_SHRINK);
    _chip->add(*chipLine);
    _chip->signal_clicked().connect([this] { showCisLanguagePicker(_context); });
    header->pack_start(*_chip, Gtk::PACK_SHRINK);
    _headerMessage = Gtk::make_managed<Gtk::Label>();
    _headerMessage->set_name("cisEmptyMessage");
    _headerMessage->get_style_context()->add_class("cv-muted");
    _headerMessage->set_margin_top(48);
    // Keeps the show_all() calls from revealing the message before _refresh() knows whether the
    // list is empty.
    _headerMessage->set_no_show_all(true);
    header->pack_start(*_headerMessage, Gtk::PACK_SHRINK);
    header->show_all();
    setListHeader(std::move(header));
  }

  list().set_name(_multilingual ? "cisHymnList" : "hymnList");
  // Rows are built from an index into _shown, so _shown must be up to date before the list is told
  // to reset.
  setRows([this](int index) { return _buildRow(index); });
  setListInsets(0, static_cast<int>(searchListBottomInset(*this, 16)));

  SearchHeaderScaffold::Options o;
  o.title = std::move(title);
  o.fieldKey = _multilingual ? "cisSearchField" : "hymnalSearchField";
  o.hintText = L::get("searchHymns");
  o.autofocus = false;
  o.onChanged = [this](const Glib::ustring& t) {
    // The entry holds UTF-8, while the filter works on UTF-16. The query is stored untrimmed, as
    // filterHymns trims it.
    _query = text::toU16(t.raw());
    _refresh();
  };
  // The same button is handed back for both layouts, and just its icon size changes, so its
  // handler and selected look carry over.
  o.trailing = [this](bool compact) {
    _favToggle.icon().setIconSize(compact ? 18 : 22);
    return SearchHeaderScaffold::Views{&_favToggle};
  };
  if (_multilingual) {
    o.actions = [this](bool compact) {
      _langButton.icon().setIconSize(compact ? 18 : 22);
      return SearchHeaderScaffold::Views{&_langButton};
    };
  }
  useSearchHeader(std::move(o));
  show_all();

  // _hymns is still null at this point, so this first call loads the hymnal and builds the rows.
  _refresh();
  // _sub is the last member declared, so it is destroyed before the other members of this class
  // that the listener uses.
  _sub = _context.state.listen([this] { _refresh(); });
  // A row takes the text scale when it is built, so a theme change needs new rows and not just new
  // texts. track_obj drops the connection when this screen is destroyed.
  _context.theme.signal_changed().connect(sigc::track_obj([this] { resetRows(rowCount()); }, *this));
}

// The single path for a changed query, flag, language or state: it finds the hymnal, filters it,
// then either rebuilds the rows or updates them in place, and last sets the message and the
// toggle.
void HymnListScreen::_refresh() {
  const AppState& state = _context.state;
  std::string id = "new";
  if (_multilingual) {
    const CisLang* lang = shownLanguage(state);
    if (lang == nullptr) return;
    id = cisHymnalId(lang->key());
    _chipLabel->set_text(text::toU8(lang->language()) + " \u2014 " + text::toU8(lang->title()));
  }
  // True on the first call and after a change of language; otherwise the loaded list is used
  // again.
  const bool newHymnal = id != _hymnalId || !_hymns;
  if (newHymnal) {
    _hymnalId = id;
    _hymns = hymnalHymns(state.repo(), _hymnalId);
  }
  std::vector<const Hymn*> kept = filterHymns(state, _hymnalId, *_hymns, _query, _favOnly);
  // The vectors are compared by pointer, so the same hymns in the same order count as unchanged
  // even if a title was edited. A new hymnal is tested first, which avoids comparing with pointers
  // into the former list.
  if (newHymnal || kept != _shown) {
    // Must come before resetRows, since _buildRow reads _shown.
    _shown = std::move(kept);
    resetRows(static_cast<int>(_shown.size()));
  } else {
    // Only rows that exist are touched; one built later reads the current state in _buildRow.
    list().forEachBuilt([this](int index, Gtk::Widget& row) {
      if (index < static_cast<int>(_shown.size())) _updateRow(row, *_shown[static_cast<std::size_t>(index)]);
    });
  }
  const std::string message = emptyHymnListMessage(_favOnly);
  if (_multilingual) {
    // The multilingual list stays up even when empty, because its header holds the language chip.
    // The message is therefore shown in that header rather than by showEmpty.
    _headerMessage->set_text(message);
    _headerMessage->set_visible(_shown.empty());
    showList();
  } else if (_shown.empty()) {
    showEmpty(message);
  } else {
    showList();
  }
  _updateToggle();
}

void HymnListScreen::_updateToggle() {
  _favToggle.icon().setGlyph(_favOnly ? hymn_glyph::kBookmark : hymn_glyph::kBookmarkOff);
  auto style = _favToggle.get_style_context();
  if (_favOnly) {
    style->add_class("cv-selected");
  } else {
    style->remove_class("cv-selected");
  }
}

void HymnListScreen::_updateRow(Gtk::Widget& widget, const Hymn& hymn) {
  // _buildRow can hand out a plain box for an index out of range; the cast gives null for it and
  // it is left alone.
  auto* row = dynamic_cast<HymnRow*>(&widget);
  if (row == nullptr) return;
  const AppState& state = _context.state;
  const std::string title = text::toU8(hymnRowTitle(state, _hymnalId, hymn));
  // Setting a label's text asks GTK for a new layout, so unchanged text is skipped; a state change
  // often leaves most rows as they were.
  if (row->title.get_text() != title) row->title.set_text(title);
  const std::string preview = text::toU8(hymnRowPreview(state, _hymnalId, hymn));
  if (row->preview.get_text() != preview) row->preview.set_text(preview);
  row->mark.set_visible(state.isFavHymnal(_hymnalId, hymn.number()));
}

std::unique_ptr<Gtk::Widget> HymnListScreen::_buildRow(int index) {
  // An index outside _shown gets an empty box, so the list still receives a widget.
  if (index < 0 || index >= static_cast<int>(_shown.size())) return std::make_unique<Gtk::Box>();
  const Hymn& hymn = *_shown[static_cast<std::size_t>(index)];
  auto row = std::make_unique<HymnRow>(hymn.number(), index > 0, _context.theme.textScale());
  // Filled by the same method that updates rows in place, so new and refreshed rows cannot differ.
  _updateRow(*row, hymn);
  // Holding the index is enough: when _shown changes, the rows are reset, and until then row 3
  // still means _shown[3].
  row->signal_activated().connect([this, index] { openRow(index); });
  return row;
}

void HymnListScreen::openRow(int index) {
  // The method is public, so a caller may pass an index that the current filter no longer has.
  if (index < 0 || index >= static_cast<int>(_shown.size())) return;
  // The page walks the whole hymnal, whatever the filter keeps.
  openScreen("HymnDetailScreen", _context,
             {{"hymnal", _hymnalId},
              {"number", std::to_string(_shown[static_cast<std::size_t>(index)]->number())}});
}

HymnalScreen::HymnalScreen(ScreenContext& context) : HymnListScreen(context, false, L::get("sdaHymnal")) {
  set_name("HymnalScreen");
}

CisHymnalScreen::CisHymnalScreen(ScreenContext& context) : HymnListScreen(context, true, L::get("christInSong")) {
  set_name("CisHymnalScreen");
}

namespace {

// The rows and the tick are fixed when the sheet is built; a pick closes the sheet, so the tick is
// not moved.
class CisLanguageSheet : public CvBottomSheet {
 public:
  explicit CisLanguageSheet(AppState& state)
      : CvBottomSheet(*Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL), false),
        _body(static_cast<Gtk::Box&>(content())) {
    set_name("cisLanguagePicker");
    setMaxHeightFraction(0.75);
    auto* head = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
    head->set_margin_start(20);
    head->set_margin_end(20);
    head->set_margin_bottom(12);
    auto* icon = Gtk::make_managed<CvIcon>(hymn_glyph::kTranslate, CvIconFont::material, 22);
    icon->get_style_context()->add_class("cv-primary");
    head->pack_start(*icon, Gtk::PACK_SHRINK);
    auto* title = Gtk::make_managed<Gtk::Label>();
    // The text is put into Pango markup, where a bare "&" or "<" would break the parsing, so it is
    // escaped first.
    title->set_markup("<b>" + Glib::Markup::escape_text(L::get("chooseLanguage")) + "</b>");
    title->set_xalign(0);
    title->get_style_context()->add_class("cv-title-medium");
    head->pack_start(*title, Gtk::PACK_EXPAND_WIDGET);
    _body.pack_start(*head, Gtk::PACK_SHRINK);
    _body.pack_start(*Gtk::make_managed<Gtk::Separator>(Gtk::ORIENTATION_HORIZONTAL), Gtk::PACK_SHRINK);

    auto* scroll = Gtk::make_managed<Gtk::ScrolledWindow>();
    scroll->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
    // With few languages the sheet is as tall as its rows; with many, the height limit of 0.75 set
    // above applies and the rows scroll.
    scroll->set_propagate_natural_height(true);
    auto* rows = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
    rows->set_margin_bottom(12);
    // Resolved in the same way as for the list, so the tick matches the language on show even when
    // the setting names none of them.
    const CisLang* current = shownLanguage(state);
    for (const CisLang& lang : state.repo().cisHymnal()->languages()) {
      auto* button = Gtk::make_managed<Gtk::Button>();
      button->set_name("cisLanguage_" + lang.key());
      button->set_relief(Gtk::RELIEF_NONE);
      button->get_style_context()->add_class("cv-list-row");
      const bool ticked = current != nullptr && current->key() == lang.key();
      if (ticked) button->get_style_context()->add_class("cv-selected");
      auto* line = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
      auto* texts = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
      auto* name = Gtk::make_managed<Gtk::Label>(text::toU8(lang.language()));
      name->set_xalign(0);
      name->get_style_context()->add_class("cv-row-title");
      auto* sub = Gtk::make_managed<Gtk::Label>(text::toU8(lang.title()) + " \u00B7 " + std::to_string(lang.count()));
      sub->set_xalign(0);
      sub->get_style_context()->add_class("cv-row-subtitle");
      texts->pack_start(*name, Gtk::PACK_SHRINK);
      texts->pack_start(*sub, Gtk::PACK_SHRINK);
      line->pack_start(*texts, Gtk::PACK_EXPAND_WIDGET);
      // A row without the tick still gets the icon, with glyph 0, so the rows share one layout.
      auto* mark = Gtk::make_managed<CvIcon>(ticked ? hymn_glyph::kCheck : 0, CvIconFont::material, 22);
      mark->set_name("cisLanguageCheck");
      mark->get_style_context()->add_class("cv-primary");
      line->pack_start(*mark, Gtk::PACK_SHRINK);
      button->add(*line);
      // The handler runs long after this loop, so it takes its own copy of the key.
      const std::string key = lang.key();
      button->signal_clicked().connect([this, &state, key] {
        // The choice is stored before the sheet closes. The sheet does not call the list, which
        // reads the setting again in its own refresh.
        state.setCisHymnLang(key);
        close(key);
      });
      rows->pack_start(*button, Gtk::PACK_SHRINK);
    }
    scroll->add(*rows);
    _body.pack_start(*scroll, Gtk::PACK_EXPAND_WIDGET);
    _body.show_all();
  }

 private:
  Gtk::Box& _body;
};

}  // namespace

void showCisLanguagePicker(ScreenContext& context) {
  // Without languages there would be no rows to pick from, so no sheet opens. The check sits here
  // because the registry's sheet entry calls this too, not just the list's buttons.
  if (!context.state.repo().hasCisHymnal()) return;
  cvShowBottomSheet(context.navigator, *Gtk::make_managed<CisLanguageSheet>(context.state));
}

}  // namespace cv
