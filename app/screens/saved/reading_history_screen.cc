// The reading history screen.
#include "screens/saved/reading_history_screen.h"

#include "l10n.h"
#include "screens/saved/saved_entry_row.h"
#include "screens/saved/saved_glyphs.h"
#include "widgets/cv_dialog.h"
#include "widgets/cv_navigator.h"
#include "widgets/cv_theme_host.h"

namespace cv {
namespace {

namespace g = saved_glyphs;

// Lists the reading history and keeps it in step with the app state. _refresh runs once in the
// constructor and again on each state notification: it resolves the stored readings into _entries,
// then updates built rows in place or resets the list. The row and bar actions change only the
// state and leave the list to the listener. _entries and _keys have the same length and order,
// which lets a row find its entry by key.
const TextLookup kText = [](std::string_view key) { return L::get(key); };

}  // namespace

ReadingHistoryScreen::ReadingHistoryScreen(ScreenContext& context, EntryOpener opener)
    : CvListPage(L::get("readingHistory")),
      _context(context),
      _opener(std::move(opener)),
      _emptyIcon(g::kHistory, CvIconFont::material, 56) {
  set_name("ReadingHistoryScreen");
  list().set_name("historyList");
  _clear = &appBar().addIconAction(g::kSweep, L::get("clearHistory"), [this] { clear(); });
  _clear->set_name("historyClear");
  // Visibility belongs to _refresh, so a show_all on the bar must not bring the button back over
  // an empty history.
  _clear->set_no_show_all(true);

  _emptyIcon.set_name("historyEmptyIcon");
  _emptyIcon.get_style_context()->add_class("cv-muted");
  stateView().pack_start(_emptyIcon, Gtk::PACK_SHRINK);
  stateView().reorder_child(_emptyIcon, 0);
  _emptyIcon.set_no_show_all(true);

  setRows([this](int i) { return _buildRow(i); });
  setListInsets(8, 16);
  // A theme change rebuilds the rows with the count unchanged. track_obj ties the connection to
  // this screen, so the handler can't run after it is destroyed.
  _context.theme.signal_changed().connect(sigc::track_obj([this] { resetRows(rowCount()); }, *this));
  _refresh();
  _sub = _context.state.listen([this] { _refresh(); });
}

SavedEntryRow* ReadingHistoryScreen::entryRow(int i) const {
  Gtk::Widget* item = rowWidget(i);
  return item ? SavedEntryRow::of(*item) : nullptr;
}

void ReadingHistoryScreen::openRow(int i) {
  // The range check also takes care of the -1 that _indexOf gives for a row whose key is no longer
  // listed.
  if (i >= 0 && static_cast<std::size_t>(i) < _entries.size()) _opener(_context, _entries[static_cast<std::size_t>(i)].target);
}

Future<bool> ReadingHistoryScreen::clear() {
  auto* dialog = Gtk::make_managed<CvDialog>(L::get("clearHistory"), L::get("clearHistoryWarn"));
  dialog->set_name("clearHistoryDialog");
  dialog->addAction(L::get("cancel"), false).set_name("clearHistoryCancel");
  dialog->addAction(L::get("clearHistory"), true, CvDialog::Style::filled).set_name("clearHistoryConfirm");
  AppState& state = _context.state;
  return _context.outermostNavigator()
      .presentFor<bool>(*dialog)
      .then(whileAlive(*this, [&state](const std::optional<bool>& yes) {
        if (yes.value_or(false)) state.clearReadingHistory();
        return yes.value_or(false);
      }));
}

void ReadingHistoryScreen::_refresh() {
  const AppState& state = _context.state;
  std::vector<SavedEntry> entries;
  for (const ReadingEntry& e : state.readingHistory()) {
    // A reading that no longer resolves is skipped but stays stored, so the list can be shorter
    // than the history: 5 readings with 1 unresolved give 4 rows.
    if (auto entry = resolveItem(state, e.key, kText, e.verse)) entries.push_back(std::move(*entry));
  }
  std::vector<std::string> keys;
  for (const SavedEntry& e : entries) keys.push_back(e.key);
  // Replaced before the branch below, because setEntry and _buildRow both read the new entries.
  _entries = std::move(entries);
  // The same keys in the same order mean that at most details such as the verse have changed, so
  // built rows get new contents and keep their widgets. Rows not yet built pick up the new entry
  // in _buildRow. An added, removed or moved key resets the list.
  if (keys == _keys) {
    list().forEachBuilt([this](int i, Gtk::Widget& item) {
      if (SavedEntryRow* row = SavedEntryRow::of(item)) row->setEntry(_entries[static_cast<std::size_t>(i)], _entries[static_cast<std::size_t>(i)].detail);
    });
  } else {
    _keys = std::move(keys);
    resetRows(static_cast<int>(_keys.size()));
  }
  // The action stays while anything is stored, also when nothing of it resolves.
  _clear->set_visible(!state.readingHistory().empty());
  if (_entries.empty()) {
    _emptyIcon.show();
    showEmpty(L::get("historyEmpty"));
  } else {
    _emptyIcon.hide();
    showList();
  }
}

// Looks up the row's present position by its key, so a click doesn't depend on the index the row
// was built with.
int ReadingHistoryScreen::_indexOf(const SavedEntryRow& row) const {
  for (std::size_t k = 0; k < _keys.size(); ++k) {
    if (_keys[k] == row.key()) return static_cast<int>(k);
  }
  return -1;
}

std::unique_ptr<Gtk::Widget> ReadingHistoryScreen::_buildRow(int i) {
  // An index outside the entries yields an empty box, not null.
  if (i < 0 || static_cast<std::size_t>(i) >= _entries.size()) return std::make_unique<Gtk::Box>();
  auto row = std::make_unique<SavedEntryRow>(i > 0);
  SavedEntryRow& r = *row;
  const SavedEntry& e = _entries[static_cast<std::size_t>(i)];
  r.setEntry(e, e.detail);
  auto* remove = Gtk::make_managed<CvIconButton>(g::kClose, L::get("delete"), CvIconFont::material, 20);
  remove->set_name("historyRemove");
  // Capturing r by reference works because the button sits inside that row and can't outlive it.
  // The key is read at the click, so it is that of the entry the row shows then.
  remove->signal_clicked().connect([this, &r] { _context.state.removeFromHistory(r.key()); });
  r.trailing().pack_start(*remove, Gtk::PACK_SHRINK);
  r.trailing().show_all();
  r.area().signal_activated().connect([this, &r] { openRow(_indexOf(r)); });
  return row;
}

}  // namespace cv
