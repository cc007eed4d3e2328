// The Bible version sheet: header, language groups, ticks or check boxes, and the pickers.
#include "widgets/version_sheet.h"
#include "widgets/cv_wrap_label.h"

#include <algorithm>

#include "data/repository.h"
#include "l10n.h"
#include "routes/screen_context.h"
#include "widgets/cv_icon.h"
#include "widgets/cv_navigator.h"

namespace cv {

namespace {
// Shows Bible versions as tappable rows in a bottom sheet and opens that sheet in three
// configurations. Display changes run through one refresh, which asks the options for the current
// versions, turns them and the ticked keys into row data, and writes the result onto the widgets.
// The constructor refreshes once, then again on each state notification. A tap either hands its
// key to the single-choice callback or toggles the selection, refreshes and reports the ticked
// keys.
constexpr char32_t kBookOpenGlyph = 0xE0E6;  // open book outline (Phosphor)
constexpr char32_t kCheckGlyph = 0xE5CA;     // Material "check"
constexpr char32_t kBoxOnGlyph = 0xE834;     // Material "check_box"
constexpr char32_t kBoxOffGlyph = 0xE835;    // Material "check_box_outline_blank"

Gtk::Box& makeBody() { return *Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL); }
}  // namespace

VersionSheet::VersionSheet(AppState& app, std::set<std::string> selected, Options options)
    : CvBottomSheet(makeBody(), false),
      _app(app),
      _options(std::move(options)),
      _selected(std::move(selected)),
      _body(static_cast<Gtk::Box&>(content())) {
  // The base class receives the body box before any member exists, so _body is fetched back
  // through content(). The cast holds only while content() is that Gtk::Box.
  set_name("versionSheet");
  setMaxHeightFraction(kMaxHeight);

  auto* header = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
  header->set_margin_start(20);
  header->set_margin_end(20);
  header->set_margin_bottom(12);
  auto* icon = Gtk::make_managed<CvIcon>(kBookOpenGlyph, CvIconFont::phosphorRegular, 24);
  icon->get_style_context()->add_class("cv-primary");
  icon->set_valign(Gtk::ALIGN_START);
  header->pack_start(*icon, Gtk::PACK_SHRINK);
  auto* texts = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
  auto* title = Gtk::make_managed<Gtk::Label>();
  title->set_name("versionSheetTitle");
  title->set_markup("<b>" + Glib::Markup::escape_text(L::get(_options.titleKey)) + "</b>");
  title->set_xalign(0);
  title->get_style_context()->add_class("cv-title-medium");
  texts->pack_start(*title, Gtk::PACK_SHRINK);
  if (_options.noteKey) {
    auto* note = Gtk::make_managed<CvWrapLabel>(L::get(*_options.noteKey));
    note->set_name("versionSheetNote");
    note->set_xalign(0);
    note->set_line_wrap(true);
    note->get_style_context()->add_class("cv-body-small");
    note->get_style_context()->add_class("cv-muted");
    texts->pack_start(*note, Gtk::PACK_SHRINK);
  }
  header->pack_start(*texts, Gtk::PACK_EXPAND_WIDGET);
  _body.pack_start(*header, Gtk::PACK_SHRINK);
  _body.pack_start(*Gtk::make_managed<Gtk::Separator>(Gtk::ORIENTATION_HORIZONTAL), Gtk::PACK_SHRINK);

  // The list scrolls only vertically. Passing on its natural height lets a short list make a short
  // sheet, while a long one scrolls within the height limit.
  _scroll.set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  _scroll.set_propagate_natural_height(true);
  _rows.set_margin_bottom(12);
  _scroll.add(_rows);
  _body.pack_start(_scroll, Gtk::PACK_EXPAND_WIDGET);
  _body.show_all();

  // The first refresh needs _rows already packed. Listening starts last, so a notification finds a
  // finished sheet.
  _refresh();
  _sub = _app.listen([this] { _refresh(); });
}

// The pointer is good only until the next rebuild, which deletes the buttons.
Gtk::Button* VersionSheet::row(const std::string& key) const {
  auto it = _rowWidgets.find(key);
  return it == _rowWidgets.end() ? nullptr : it->second.button;
}

void VersionSheet::_refresh() {
  // Without a versions callback the list is empty and the sheet shows no rows.
  _versions = _options.versions ? _options.versions(_app) : std::vector<BibleVersion>{};
  // A key whose version left the list no longer counts toward the cap or the last tick.
  if (_options.multiSelect) {
    // With a cap of 3 and A, B, C ticked, losing C leaves two ticks, so the unticked rows become
    // enabled again in this same pass.
    std::erase_if(_selected, [this](const std::string& key) {
      return std::none_of(_versions.begin(), _versions.end(), [&](const BibleVersion& v) { return v.key() == key; });
    });
  }
  const auto rows = versionSheetRows(_versions, _selected, {_options.multiSelect, _options.maxSelected});
  std::vector<std::string> keys;
  for (const auto& r : rows) keys.push_back(r.key);
  // Keys are compared in order, so an added, removed or moved version rebuilds the rows. When only
  // ticks change the buttons stay, which matters because a tap refreshes from inside its own
  // button's clicked handler.
  if (keys != _rowKeys) _rebuildRows(rows);
  for (const VersionSheetRow& r : rows) {
    // at() finds an entry for each row, since a differing key list has just been rebuilt.
    const RowWidgets& w = _rowWidgets.at(r.key);
    w.button->set_sensitive(r.enabled);
    auto style = w.button->get_style_context();
    if (r.ticked) {
      style->add_class("cv-selected");
    } else {
      style->remove_class("cv-selected");
    }
    // The map stores the mark as a Gtk::Label. The downcast is valid because _rebuildRows creates
    // each mark as a CvIcon.
    auto* mark = static_cast<CvIcon*>(w.mark);
    auto markStyle = mark->get_style_context();
    if (_options.multiSelect) {
      mark->setGlyph(r.ticked ? kBoxOnGlyph : kBoxOffGlyph);
      if (r.ticked) {
        // Icons outlive a refresh, so adding one class must go with removing the other, or both
        // would apply after a toggle.
        markStyle->add_class("cv-primary");
        markStyle->remove_class("cv-muted");
      } else {
        markStyle->add_class("cv-muted");
        markStyle->remove_class("cv-primary");
      }
    } else {
      mark->setGlyph(r.ticked ? kCheckGlyph : 0);
      markStyle->add_class("cv-primary");
    }
  }
}

void VersionSheet::_rebuildRows(const std::vector<VersionSheetRow>& rows) {
  // get_children() returns a separate list of pointers, so deleting a child does not disturb the
  // loop. The map and key list point to the same widgets and are emptied with them.
  for (Gtk::Widget* child : _rows.get_children()) delete child;
  _rowWidgets.clear();
  _rowKeys.clear();
  for (const VersionSheetRow& r : rows) {
    if (!r.header.empty()) {
      auto* h = Gtk::make_managed<Gtk::Label>(r.header);
      h->set_name("versionGroup_" + r.header);
      h->set_xalign(0);
      h->set_margin_start(20);
      h->set_margin_top(14);
      h->set_margin_bottom(4);
      h->get_style_context()->add_class("cv-kicker");
      h->get_style_context()->add_class("cv-primary");
      _rows.pack_start(*h, Gtk::PACK_SHRINK);
    }
    auto* button = Gtk::make_managed<Gtk::Button>();
    button->set_name("versionRow_" + r.key);
    button->set_relief(Gtk::RELIEF_NONE);
    button->get_style_context()->add_class("cv-list-row");
    auto* line = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
    auto* mark = Gtk::make_managed<CvIcon>(0, CvIconFont::material, 22);
    // A fixed width keeps the names aligned in single choice, where unticked rows carry glyph 0.
    mark->set_size_request(24, -1);
    line->pack_start(*mark, Gtk::PACK_SHRINK);
    auto* texts = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 0);
    auto* title = Gtk::make_managed<Gtk::Label>();
    // The name goes into markup, so a character such as & has to be escaped.
    title->set_markup("<span weight='600'>" + Glib::Markup::escape_text(r.name) + "</span>");
    title->set_xalign(0);
    title->get_style_context()->add_class("cv-row-title");
    auto* subtitle = Gtk::make_managed<Gtk::Label>(r.abbreviation);
    subtitle->set_xalign(0);
    subtitle->get_style_context()->add_class("cv-row-subtitle");
    texts->pack_start(*title, Gtk::PACK_SHRINK);
    texts->pack_start(*subtitle, Gtk::PACK_SHRINK);
    line->pack_start(*texts, Gtk::PACK_EXPAND_WIDGET);
    button->add(*line);
    // The handler needs its own copy of the key: r belongs to a vector that is gone once _refresh
    // returns.
    const std::string key = r.key;
    button->signal_clicked().connect([this, key] { _tap(key); });
    _rows.pack_start(*button, Gtk::PACK_SHRINK);
    _rowWidgets[r.key] = {button, mark};
    _rowKeys.push_back(r.key);
  }
  // Rows rebuilt later are not covered by the constructor's show_all and would stay hidden without
  // this.
  _rows.show_all();
}

void VersionSheet::_tap(const std::string& key) {
  // Single choice leaves _selected alone. The callback may close the sheet, so nothing touches the
  // sheet after it returns.
  if (!_options.multiSelect) {
    if (_options.onPick) _options.onPick(*this, key);
    return;
  }
  // toggle edits _selected in place. The rows are redrawn before the callback runs, and the
  // callback runs even if the tap changed nothing.
  const auto keys = detail::toggle(_selected, key, _versions, _options.maxSelected);
  _refresh();
  if (_options.onSelectionChanged) _options.onSelectionChanged(keys);
}

// ---- the pickers ----

Future<void> showBibleVersionPicker(ScreenContext& context) {
  AppState& app = context.state;
  VersionSheet::Options o;
  o.titleKey = "chooseVersion";
  o.versions = [](const AppState& a) { return a.repo().versions(); };
  o.onPick = [&app](VersionSheet& sheet, const std::string& key) {
    // The primary is set before closing, so code waiting for the sheet continues with the new
    // choice made. The lambda holds a reference, so the state must outlive the sheet.
    app.setBibleLang(key);
    sheet.close(key);
  };
  auto* sheet = Gtk::make_managed<VersionSheet>(
      app, std::set<std::string>{ContentRepository::canonBibleKey(app.bibleLang())}, std::move(o));
  return context.outermostNavigator().present(*sheet).then([](const std::any&) {});
}

Future<std::optional<std::string>> showBibleSecondVersionPicker(ScreenContext& context) {
  AppState& app = context.state;
  VersionSheet::Options o;
  o.titleKey = "secondVersion";
  // The filter runs on each refresh, so if the primary changes while the sheet is open, the
  // version left out changes too.
  o.versions = [](const AppState& a) { return secondVersionChoices(a.repo().versions(), a.bibleLang()); };
  o.onPick = [](VersionSheet& sheet, const std::string& key) { sheet.close(key); };
  std::set<std::string> selected;
  // With no second version set, no row is ticked.
  if (app.bibleSplitLang()) selected.insert(*app.bibleSplitLang());
  auto* sheet = Gtk::make_managed<VersionSheet>(app, std::move(selected), std::move(o));
  return context.outermostNavigator().presentFor<std::string>(*sheet);
}

Future<void> showBibleSearchVersionPicker(ScreenContext& context) {
  AppState& app = context.state;
  VersionSheet::Options o;
  o.titleKey = "chooseVersion";
  o.noteKey = "searchVersionsMax";
  o.multiSelect = true;
  o.maxSelected = 3;
  o.versions = [](const AppState& a) { return a.repo().versions(); };
  o.onSelectionChanged = [&app](const std::vector<std::string>& keys) {
    // An empty list is not stored, so the previous search versions stay in force.
    if (!keys.empty()) app.setSearchVersions(keys);
  };
  auto* sheet = Gtk::make_managed<VersionSheet>(
      app, searchPickerSelection(app.searchVersions(), app.repo().versions()), std::move(o));
  return context.outermostNavigator().present(*sheet).then([](const std::any&) {});
}

}  // namespace cv
