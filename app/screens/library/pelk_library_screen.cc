// The library catalogue.
#include "screens/library/pelk_library_screen.h"

#include "app_state.h"
#include "data/repository.h"
#include "l10n.h"
#include "platform/text.h"
#include "routes/screen_registry.h"
#include "screens/library/pelk_focus.h"
#include "widgets/cv_activatable_row.h"
#include "widgets/cv_layout.h"
#include "widgets/cv_wrap_label.h"
#include "widgets/search_header.h"

namespace cv {
namespace {

// Builds the catalogue page and keeps its list in step with the query, the category and the sort.
// A change to one of them sets its field and calls _rebuild, which filters the books again, marks
// the selected chip, updates the count and resets the rows. The list then asks _buildTile for rows
// by their index in _visible, so _visible has to be filled before the rows are reset. The sort
// menu is built anew at each opening and dropped after a choice or when the page is unmapped.
constexpr char32_t kSortGlyph = 0xE164;   // Material "sort"
constexpr char32_t kCheckGlyph = 0xE5CA;  // Material "check"
constexpr int kChipRowHeight = 44;
constexpr int kBadgeSize = 44;

// A plain function in the shape of TextLookup, so the model's label functions read the app's
// string table.
std::string lookup(std::string_view key) { return L::get(key); }

// One row of the sort menu: the order it sets, the string-table key of its label and its widget
// name.
struct SortItem {
  PelkSort sort;
  const char* key;
  const char* name;
};
constexpr SortItem kSorts[] = {
    {PelkSort::title, "byTitle", "pelkSortTitle"},
    {PelkSort::shortest, "shortest", "pelkSortShortest"},
    {PelkSort::oldest, "oldest", "pelkSortOldest"},
};

}  // namespace

// The order of the steps matters: the chips, the count and the row builder are in place before the
// header is set up, and the first _rebuild comes last because it uses all of them.
PelkLibraryScreen::PelkLibraryScreen(ScreenContext& context)
    : CvListPage(L::get("pelkLibrary")), _context(context), _sort(kSortGlyph, L::get("sort")) {
  set_name("PelkLibraryScreen");
  // Kept in the repository's order, which is also the order of the chips after "all".
  for (const std::u16string& c : _context.state.repo().pelkCategories()) _categories.push_back(c);

  _sort.set_name("pelkLibrarySort");
  _sort.signal_clicked().connect([this] { _showSortMenu(); });
  // A menu still open when the page leaves (Back pressed over it) goes with the page's mapping:
  // destroyed with the page, it was torn down after the window had dropped it and unreffed twice.
  signal_unmap().connect([this] {
    if (_menu) _menu->popdown();
    _menu.reset();
  });

  // The chip row scrolls sideways (the wheel too), its scrollbar shown.
  if (!_categories.empty()) {
    const auto addChip = [this](const std::string& label, const std::string& name, std::u16string slug) {
      auto* chip = Gtk::make_managed<Gtk::Button>(label);
      chip->set_name(name);
      chip->get_style_context()->add_class("cv-chip");
      chip->set_relief(Gtk::RELIEF_NONE);
      chip->set_valign(Gtk::ALIGN_CENTER);
      // The slug is captured by value, since the click comes long after the constructor's loop has
      // ended.
      chip->signal_clicked().connect([this, slug] { _choose(slug); });
      _chipRow.pack_start(*chip, Gtk::PACK_SHRINK);
      _chips.push_back(chip);
    };
    // The empty slug means no category filter. This chip has to be the first: _rebuild takes chip
    // 0 as "all" and pairs each later chip i with _categories[i - 1].
    addChip(L::get("all"), "pelkChip_all", u"");
    for (const std::u16string& slug : _categories) {
      addChip(pelkCategoryLabel(text::toU8(slug), lookup), "pelkChip_" + text::toU8(slug), slug);
    }
    _chipScroll.set_name("pelkLibraryChips");
    _chipScroll.set_policy(Gtk::POLICY_AUTOMATIC, Gtk::POLICY_NEVER);
    _chipScroll.set_overlay_scrolling(false);
    _chipScroll.set_size_request(-1, kChipRowHeight);
    _chipScroll.add(_chipRow);
    _below.pack_start(_chipScroll, Gtk::PACK_SHRINK);
  }
  _count.set_name("pelkLibraryCount");
  _count.set_xalign(0);
  _count.get_style_context()->add_class("cv-muted");
  _count.get_style_context()->add_class("cv-body-small");
  _count.set_margin_top(4);
  _count.set_margin_bottom(4);
  _below.pack_start(_count, Gtk::PACK_SHRINK);
  cvBindPagePadding(_below, CvInsets{16, 0, 16, 0});
  _below.show_all();

  list().set_name("pelkLibraryList");
  // The index is looked up in _visible when the row is built, so the same builder serves each new
  // result.
  setRows([this](int i) { return _buildTile(i); });
  setListInsets(0, static_cast<int>(searchListBottomInset(*this, 16)));

  SearchHeaderScaffold::Options o;
  o.title = L::get("pelkLibrary");
  o.fieldKey = "pelkLibrarySearchField";
  o.hintText = L::get("searchBooks");
  o.autofocus = false;
  o.onChanged = [this](const Glib::ustring& t) {
    _query = text::toU16(t.raw());
    _rebuild();
  };
  o.actions = [this](bool compact) {
    // The same button serves both header forms, so each call sets the icon and the size for its
    // own form: 20 in a 40 by 40 button when compact, else 24 with -1, which returns the button to
    // its natural size.
    _sort.icon().setIconSize(compact ? 20 : 24);
    _sort.set_size_request(compact ? 40 : -1, compact ? 40 : -1);
    return SearchHeaderScaffold::Views{&_sort};
  };
  // The compact header leaves out the chips and the count; a chosen category goes on filtering
  // meanwhile.
  o.below = [this](bool compact) { return compact ? SearchHeaderScaffold::Views{} : SearchHeaderScaffold::Views{&_below}; };
  useSearchHeader(std::move(o));
  pelkFocusOnMap(*this, list());
  show_all();
  _rebuild();
}

void PelkLibraryScreen::chooseSort(PelkSort sort) {
  _sortValue = sort;
  _rebuild();
}

void PelkLibraryScreen::_choose(const std::u16string& category) {
  // Choosing the selected category again clears it: "health" twice ends with all the books. "All"
  // passes an empty slug and gives an empty category either way.
  _category = category == _category ? u"" : category;
  _rebuild();
}

void PelkLibraryScreen::_rebuild() {
  // Replaced before resetRows below, so rows built from here on index the new list. The pointers
  // lead into the repository's books, which have to stay in place while the list is used.
  _visible = pelkVisibleBooks(_context.state.repo().pelkBooks(), _query, _category, _sortValue);
  for (std::size_t i = 0; i < _chips.size(); ++i) {
    // With the categories "health" and "family", chip 2 is compared with _categories[1], "family".
    const bool selected = i == 0 ? _category.empty() : _categories[i - 1] == _category;
    auto style = _chips[i]->get_style_context();
    if (selected) {
      style->add_class("cv-selected");
    } else {
      style->remove_class("cv-selected");
    }
  }
  _count.set_text(std::to_string(_visible.size()) + " " + L::get(_visible.size() == 1 ? "bookOne" : "books"));
  // Called for an empty result too, so the list keeps no rows of the earlier one behind the empty
  // view.
  resetRows(static_cast<int>(_visible.size()));
  if (_visible.empty()) {
    showEmpty(L::get("noResults"));
  } else {
    showList();
  }
}

void PelkLibraryScreen::_showSortMenu() {
  _menu = std::make_unique<Gtk::Popover>(_sort);
  _menu->set_name("pelkSortMenu");
  auto* box = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  box->set_margin_top(6);
  box->set_margin_bottom(6);
  for (const SortItem& item : kSorts) {
    auto* button = Gtk::make_managed<Gtk::Button>();
    button->set_name(item.name);
    button->set_relief(Gtk::RELIEF_NONE);
    button->get_style_context()->add_class("cv-plain-row");
    auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
    row->set_margin_start(16);
    row->set_margin_end(16);
    row->set_margin_top(8);
    row->set_margin_bottom(8);
    auto* check = Gtk::make_managed<CvIcon>(kCheckGlyph, CvIconFont::material, 18);
    // Made transparent rather than hidden, so the check keeps its width and the labels of all the
    // rows line up.
    check->set_opacity(item.sort == _sortValue ? 1 : 0);
    check->get_style_context()->add_class("cv-primary");
    auto* label = Gtk::make_managed<Gtk::Label>(L::get(item.key));
    label->set_xalign(0);
    row->pack_start(*check, Gtk::PACK_SHRINK);
    row->pack_start(*label, Gtk::PACK_EXPAND_WIDGET);
    button->add(*row);
    const PelkSort sort = item.sort;
    button->signal_clicked().connect([this, sort] {
      if (_menu) _menu->popdown();
      // The menu goes after this click's handlers.
      _menuDrop = _context.timers.idle([this] {
        _menu.reset();
        return false;
      });
      // Runs while the old menu still exists. Its check mark is not moved, as the next opening
      // builds the rows from _sortValue.
      chooseSort(sort);
    });
    box->pack_start(*button, Gtk::PACK_SHRINK);
  }
  box->show_all();
  _menu->add(*box);
  _menu->set_position(Gtk::POS_BOTTOM);
  _menu->popup();
}

std::unique_ptr<Gtk::Widget> PelkLibraryScreen::_buildTile(int index) {
  // An index outside the current result gets an empty box instead of a read past the end of
  // _visible.
  if (index < 0 || index >= static_cast<int>(_visible.size())) return std::make_unique<Gtk::Box>();
  const PelkBookRef& book = *_visible[static_cast<std::size_t>(index)];
  auto tile = std::make_unique<CvActivatableRow>();
  tile->set_name("pelkBook_" + book.code());
  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 14);
  row->set_margin_top(8);
  row->set_margin_bottom(8);

  const std::u16string code = text::toU16(book.code());
  auto* badge = Gtk::make_managed<Gtk::Label>();
  // Pango markup takes the size in units of 1/PANGO_SCALE point, so 11 becomes 11264 and 9 becomes
  // 9216. The code is escaped because it becomes part of the markup.
  badge->set_markup("<span size='" + std::to_string(static_cast<int>(pelkBadgeFontSize(code) * PANGO_SCALE)) +
                    "' weight='bold'>" + Glib::Markup::escape_text(book.code()) + "</span>");
  badge->get_style_context()->add_class("cv-pelk-badge");
  badge->set_size_request(kBadgeSize, kBadgeSize);
  badge->set_valign(Gtk::ALIGN_CENTER);
  badge->set_single_line_mode(true);
  row->pack_start(*badge, Gtk::PACK_SHRINK);

  auto* texts = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
  texts->set_valign(Gtk::ALIGN_CENTER);
  auto* title = Gtk::make_managed<CvWrapLabel>(text::toU8(book.title()));
  title->set_name("pelkBookTitle");
  title->set_xalign(0);
  title->set_line_wrap(true);
  title->get_style_context()->add_class("cv-row-title");
  auto* subtitle = Gtk::make_managed<Gtk::Label>(pelkBookTileSubtitle(book, lookup));
  subtitle->set_name("pelkBookSubtitle");
  subtitle->set_xalign(0);
  subtitle->set_ellipsize(Pango::ELLIPSIZE_END);
  subtitle->get_style_context()->add_class("cv-muted");
  subtitle->get_style_context()->add_class("cv-body-small");
  texts->pack_start(*title, Gtk::PACK_SHRINK);
  texts->pack_start(*subtitle, Gtk::PACK_SHRINK);
  row->pack_start(*texts, Gtk::PACK_EXPAND_WIDGET);
  tile->add(*row);
  // The handler keeps its own copy of the code, so a later tap does not depend on the book pointer
  // this row was built from.
  const std::string bookCode = book.code();
  tile->signal_activated().connect([this, bookCode] { openScreen("PelkBookScreen", _context, {{"code", bookCode}}); });
  tile->show_all();
  return tile;
}

}  // namespace cv
