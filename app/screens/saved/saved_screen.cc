// The saved screen.
#include "screens/saved/saved_screen.h"

#include "l10n.h"
#include "platform/text.h"
#include "screens/saved/folder_picker.h"
#include "screens/saved/saved_entry_row.h"
#include "screens/saved/saved_glyphs.h"
#include "widgets/cv_navigator.h"
#include "widgets/cv_theme_host.h"

namespace cv {
namespace {

namespace g = saved_glyphs;

// Shows the saved items with a row of type chips and a row of folder chips above the list. A chip
// or a state notification leads to _refresh, which computes a new SavedView and then brings rows,
// chips, empty state and folder menu in line with it. List positions are indexes into _view.shown,
// which in turn holds indexes into _view.entries. _shownKeys remembers the keys on display, both
// to tell whether the rows can stay and to let a row find its current position. _syncing marks
// chip changes made by the code, so their handlers don't take them for clicks.
constexpr char32_t kTypeGlyphs[] = {g::kApps, g::kBookmark, g::kStickyNote, g::kHighlighter};

const TextLookup kText = [](std::string_view key) { return L::get(key); };

// A chip: icon and label in a toggle button that scrolls sideways with its row.
Gtk::ToggleButton& makeChip(char32_t glyph, Gtk::Label*& label) {
  // The chip and its contents are managed widgets owned by their parents; `label` gives the caller
  // a borrowed pointer for later text changes, valid as long as the chip.
  auto* chip = Gtk::make_managed<Gtk::ToggleButton>();
  chip->get_style_context()->add_class("cv-chip");
  chip->get_style_context()->add_class("cv-filter-chip");
  auto* line = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 4);
  line->set_margin_start(4);
  line->pack_start(*Gtk::make_managed<CvIcon>(glyph, CvIconFont::material, 18), Gtk::PACK_SHRINK);
  label = Gtk::make_managed<Gtk::Label>();
  label->get_style_context()->add_class("cv-chip-label");
  line->pack_start(*label, Gtk::PACK_SHRINK);
  chip->add(*line);
  chip->show_all();
  return *chip;
}

void setupBar(Gtk::ScrolledWindow& scroll, Gtk::Widget& row) {
  // The row scrolls sideways when it is too wide and takes its natural height. The scrollbar is
  // not an overlay, so it gets its own space below the chips, with the margin of 6 between them.
  scroll.set_policy(Gtk::POLICY_AUTOMATIC, Gtk::POLICY_NEVER);
  scroll.set_overlay_scrolling(false);
  scroll.set_propagate_natural_height(true);
  row.set_margin_bottom(6);
  scroll.add(row);
}

// "Notes" with 3 becomes "Notes · 3".
std::string counted(const std::string& name, int count) { return name + " · " + std::to_string(count); }

// A new text resizes the label, so an unchanged one is left alone (every notification syncs the
// chips).
void setChanged(Gtk::Label& label, const std::string& text) {
  if (label.get_text() != text) label.set_text(text);
}

struct EmptyLook {
  char32_t glyph;
  const char* key;
};

// `nothing` and `all` share the general look; they differ in _syncEmpty, which hides the chip rows
// only for `nothing`.
EmptyLook emptyLook(SavedEmptyKind kind) {
  switch (kind) {
    case SavedEmptyKind::bookmarks:
      return {g::kBookmark, "savedEmptyBookmarks"};
    case SavedEmptyKind::notes:
      return {g::kStickyNote, "savedEmptyNotes"};
    case SavedEmptyKind::highlights:
      return {g::kHighlighter, "savedEmptyHighlights"};
    case SavedEmptyKind::folder:
      return {g::kFolderOff, "savedEmptyFolder"};
    case SavedEmptyKind::nothing:
    case SavedEmptyKind::all:
      break;
  }
  return {g::kBookmarks, "savedEmpty"};
}

}  // namespace

SavedScreen::SavedScreen(ScreenContext& context, EntryOpener opener)
    : CvListPage(L::get("saved")), _context(context), _opener(std::move(opener)) {
  set_name("SavedScreen");
  list().set_name("savedList");

  // The chosen folder's menu, then the history.
  _menu.set_name("savedFolderMenu");
  _menu.set_relief(Gtk::RELIEF_NONE);
  _menu.get_style_context()->add_class("cv-icon-button");
  // The button is shown and hidden with the chosen folder; its icon is shown once, here, since
  // no-show-all keeps a show() of the button from reaching it.
  auto* menuIcon = Gtk::make_managed<CvIcon>(g::kFolder, CvIconFont::material, CvAppBar::kIconSize);
  menuIcon->show();
  _menu.add(*menuIcon);
  _menu.set_popover(_popover);
  auto menuItem = [](Gtk::Button& item, char32_t glyph, const std::string& text, const char* name) {
    item.set_name(name);
    item.set_relief(Gtk::RELIEF_NONE);
    auto* line = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
    line->pack_start(*Gtk::make_managed<CvIcon>(glyph, CvIconFont::material, 20), Gtk::PACK_SHRINK);
    auto* label = Gtk::make_managed<Gtk::Label>(text);
    label->set_xalign(0);
    line->pack_start(*label, Gtk::PACK_EXPAND_WIDGET);
    item.add(*line);
  };
  menuItem(_rename, g::kRename, L::get("renameFolder"), "renameFolder");
  menuItem(_delete, g::kFolderDelete, L::get("deleteFolder"), "deleteFolder");
  _rename.signal_clicked().connect([this] { _renameFolder(); });
  _delete.signal_clicked().connect([this] { _deleteFolder(); });
  _menuBox.set_margin_top(6);
  _menuBox.set_margin_bottom(6);
  _menuBox.pack_start(_rename, Gtk::PACK_SHRINK);
  _menuBox.pack_start(_delete, Gtk::PACK_SHRINK);
  _menuBox.show_all();
  _popover.add(_menuBox);
  // Keeps a show_all() from above from revealing the button; _refresh alone decides whether it is
  // visible.
  _menu.set_no_show_all(true);
  appBar().addAction(_menu);
  // The history goes through the same opener as the rows, so an opener passed to the constructor
  // receives both.
  _history = &appBar().addIconAction(g::kHistory, L::get("readingHistory"), [this] {
    _opener(_context, {"ReadingHistoryScreen", {}});
  });
  _history->set_name("savedHistory");

  // The two chip rows stay above the list.
  for (std::size_t i = 0; i < kSavedFilters.size(); ++i) {
    // Glyph, label, chip and count of a type are matched by index alone, so kTypeGlyphs must keep
    // the order of kSavedFilters.
    Gtk::ToggleButton& chip = makeChip(kTypeGlyphs[i], _typeLabels[i]);
    chip.set_name(std::string("savedType_") + std::string(savedFilterKey(kSavedFilters[i])));
    const SavedFilter f = kSavedFilters[i];
    // set_active() emits this signal just as a click does, hence the check of _syncing. A click on
    // the selected chip arrives here with the chip already off, and the sync turns it on again, so
    // the toggle buttons act like a radio group.
    chip.signal_toggled().connect([this, f, &chip] {
      if (_syncing) return;
      if (chip.get_active()) {
        setFilter(f);
      } else {
        _syncTypeChips();  // the selected chip stays selected
      }
    });
    _typeChips[i] = &chip;
    _typeRow.pack_start(chip, Gtk::PACK_SHRINK);
  }
  _typeRow.set_spacing(8);
  setupBar(_typeScroll, _typeRow);
  _typeScroll.set_name("savedTypeBar");
  setupBar(_folderScroll, _folderRow);
  _folderScroll.set_name("savedFolderBar");
  _bars.pack_start(_typeScroll, Gtk::PACK_SHRINK);
  _bars.pack_start(_folderScroll, Gtk::PACK_SHRINK);
  _bars.show_all();
  // Set after show_all(), which has to reach the chips inside; from here on _syncTypeChips decides
  // about the bar.
  _typeScroll.set_no_show_all(true);
  setHeader(_bars);

  _emptyIcon.set_name("savedEmptyIcon");
  _emptyIcon.get_style_context()->add_class("cv-muted");
  _emptyIcon.set_no_show_all(true);
  stateView().pack_start(_emptyIcon, Gtk::PACK_SHRINK);
  // Puts the icon ahead of what the state view already holds.
  stateView().reorder_child(_emptyIcon, 0);

  // Both callbacks read _view by row index, so _view must be up to date before resetRows runs.
  setRows([this](int i) { return _buildRow(i); }, [this](int i) { return _headingOf(i); });
  setListInsets(0, 16);
  // A row sets its icon color only when it is mapped, so filling it in place would leave the old
  // theme's color; all rows are built anew instead. track_obj drops the connection when the screen
  // is destroyed.
  _context.theme.signal_changed().connect(sigc::track_obj([this] { resetRows(rowCount()); }, *this));
  _refresh();
  _sub = _context.state.listen([this] { _refresh(); });
}

void SavedScreen::setFilter(SavedFilter filter) {
  // Nothing to compute, but the chips are set again in case a click has left one in the wrong
  // state.
  if (_filter == filter) {
    _syncTypeChips();
    return;
  }
  _filter = filter;
  _refresh();
}

void SavedScreen::setFolderFilter(FolderFilter folder) {
  // Compares with the chosen filter, not the effective one. After a chosen folder is gone, _folder
  // still names it while the view falls back to all folders, so choosing all then does go through
  // _refresh.
  if (_folder == folder) {
    _syncFolderChips();
    return;
  }
  _folder = std::move(folder);
  _refresh();
}

SavedEntryRow* SavedScreen::entryRow(int i) const {
  Gtk::Widget* item = rowWidget(i);
  return item ? SavedEntryRow::of(*item) : nullptr;
}

void SavedScreen::openRow(int i) {
  // Also catches the -1 that a row's lookup gives when its key is no longer shown. With shown {2,
  // 5}, row 1 opens entries[5].
  if (i < 0 || static_cast<std::size_t>(i) >= _view.shown.size()) return;
  _opener(_context, _view.entries[static_cast<std::size_t>(_view.shown[static_cast<std::size_t>(i)])].target);
}

void SavedScreen::pickFolderFor(int i) {
  if (i < 0 || static_cast<std::size_t>(i) >= _view.shown.size()) return;
  const SavedEntry& e = _view.entries[static_cast<std::size_t>(_view.shown[static_cast<std::size_t>(i)])];
  showFolderPicker(_context, e.key, e.title);
}

void SavedScreen::_refresh() {
  // Replaces the whole view, so references and indexes into the earlier one must not be kept
  // across this call.
  _view = savedView(_context.state, _filter, _folder, kText);
  std::vector<std::string> keys;
  for (int i : _view.shown) keys.push_back(_view.entries[static_cast<std::size_t>(i)].key);
  const int count = static_cast<int>(keys.size());
  // Compares keys and their order only. Removing the bookmark of an item that also has a note
  // leaves the keys equal under the all filter, so just its mark changes; under the bookmarks
  // filter the item drops out and the rows are reset.
  if (keys == _shownKeys) {
    // Same rows: new texts and marks in place, scroll and focus kept.
    list().forEachBuilt([this](int i, Gtk::Widget& item) {
      if (SavedEntryRow* row = SavedEntryRow::of(item)) _fillRow(*row, i);
    });
  } else {
    // `count` was taken earlier because `keys` is empty of meaning after the move.
    _shownKeys = std::move(keys);
    resetRows(count);
  }
  _syncTypeChips();
  _syncFolderChips();
  _syncEmpty();

  const bool hasMenu = _view.menuFolder.has_value();
  _menu.set_visible(hasMenu);
  if (hasMenu) {
    if (_menu.get_tooltip_text() != _view.menuFolder->name) _menu.set_tooltip_text(_view.menuFolder->name);
  } else {
    // Closes a menu left open for a folder that is no longer the effective one.
    _popover.hide();
  }
}

void SavedScreen::_syncTypeChips() {
  // The set_active() calls below would otherwise run the toggled handlers, which call setFilter or
  // this method again.
  _syncing = true;
  for (std::size_t i = 0; i < kSavedFilters.size(); ++i) {
    setChanged(*_typeLabels[i], counted(L::get(savedFilterKey(kSavedFilters[i])), _view.typeCounts[i]));
    _typeChips[i]->set_active(kSavedFilters[i] == _filter);
  }
  _syncing = false;
  _typeScroll.set_visible(_view.showTypeBar);
}

void SavedScreen::_syncFolderChips() {
  // The ids describe which chips exist, not what they say. One folder f1 gives {"", "", "f1",
  // "+"}: all, unfiled, the folder and the new-folder button. A changed name or count leaves the
  // ids equal, so only the labels at the end are updated and the chips stay.
  std::vector<std::string> ids;
  for (const FolderChip& c : _view.folderChips) ids.push_back(c.filter.kind == FolderFilter::Kind::folder ? c.filter.id : "");
  ids.push_back(_view.canCreateFolder ? "+" : "");
  if (ids != _chipIds || _folderChips.size() != _view.folderChips.size()) {
    _chipIds = ids;
    _folderRow.clear();
    // These vectors point to the chips of the row just cleared, so they are emptied with it and
    // filled again in the order of _view.folderChips.
    _folderChips.clear();
    _folderLabels.clear();
    _newFolder = nullptr;
    for (std::size_t i = 0; i < _view.folderChips.size(); ++i) {
      const FolderChip& c = _view.folderChips[i];
      const char32_t glyph = c.filter.kind == FolderFilter::Kind::all       ? g::kFolderCopy
                             : c.filter.kind == FolderFilter::Kind::unfiled ? g::kFolderOff
                                                                            : g::kFolder;
      Gtk::Label* label = nullptr;
      Gtk::ToggleButton& chip = makeChip(glyph, label);
      chip.set_name(c.filter.kind == FolderFilter::Kind::all       ? "savedFolder_all"
                    : c.filter.kind == FolderFilter::Kind::unfiled ? "savedFolder_unfiled"
                                                                   : "savedFolder_" + c.filter.id);
      // A copy, since `c` refers into _view, which the next refresh replaces while the chip lives
      // on.
      const FolderFilter stands = c.filter;
      chip.signal_toggled().connect([this, stands, &chip] {
        if (_syncing) return;
        if (chip.get_active()) {
          setFolderFilter(stands);
        } else {
          _syncFolderChips();
        }
      });
      _folderChips.push_back(&chip);
      _folderLabels.push_back(label);
      _folderRow.append(chip);
    }
    if (_view.canCreateFolder) {
      auto* add = Gtk::make_managed<Gtk::Button>();
      add->set_name("savedNewFolder");
      add->get_style_context()->add_class("cv-chip");
      auto* line = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 4);
      line->set_margin_start(4);
      line->pack_start(*Gtk::make_managed<CvIcon>(g::kNewFolder, CvIconFont::material, 18), Gtk::PACK_SHRINK);
      auto* label = Gtk::make_managed<Gtk::Label>(L::get("newFolder"));
      label->get_style_context()->add_class("cv-chip-label");
      line->pack_start(*label, Gtk::PACK_SHRINK);
      add->add(*line);
      add->show_all();
      // The new folder is neither chosen nor given an entry.
      add->signal_clicked().connect([this] { showCreateFolderDialog(_context); });
      _newFolder = add;
      _folderRow.append(*add);
    }
  }
  _syncing = true;
  for (std::size_t i = 0; i < _view.folderChips.size(); ++i) {
    const FolderChip& c = _view.folderChips[i];
    setChanged(*_folderLabels[i], counted(c.name, c.count));
    // Follows the effective filter, so the chip for all folders lights up when the chosen folder
    // is gone.
    _folderChips[i]->set_active(c.filter == _view.effective);
  }
  _syncing = false;
}

void SavedScreen::_syncEmpty() {
  // An unset `empty` compares unequal, so the bars are visible whenever there are rows. Inside the
  // bars, the type row keeps the visibility set by _syncTypeChips.
  const bool nothing = _view.empty == SavedEmptyKind::nothing;
  _folderScroll.set_visible(!nothing);
  _bars.set_visible(!nothing);
  if (!_view.empty) {
    _emptyIcon.hide();
    showList();
    return;
  }
  const EmptyLook look = emptyLook(*_view.empty);
  _emptyIcon.setGlyph(look.glyph);
  _emptyIcon.show();
  showEmpty(L::get(look.key));
}

std::optional<CvListHeading> SavedScreen::_headingOf(int i) const {
  // Only the first row of a section gets a heading. The category doubles as the key of its text,
  // which is put in upper case by way of UTF-16.
  if (i < 0 || static_cast<std::size_t>(i) >= _view.shown.size()) return std::nullopt;
  if (!_view.startsSection(static_cast<std::size_t>(i))) return std::nullopt;
  const SavedEntry& e = _view.entries[static_cast<std::size_t>(_view.shown[static_cast<std::size_t>(i)])];
  return CvListHeading{text::u8(text::toUpper(text::u16(L::get(e.category)))), "savedSection"};
}

std::unique_ptr<Gtk::Widget> SavedScreen::_buildRow(int i) {
  // The caller still needs a widget for a row that is out of range; SavedEntryRow::of finds no row
  // in this empty box, so later refreshes pass over it.
  if (i < 0 || static_cast<std::size_t>(i) >= _view.shown.size()) return std::make_unique<Gtk::Box>();
  // The first row of a section has its heading above it and so gets no divider.
  auto row = std::make_unique<SavedEntryRow>(!_view.startsSection(static_cast<std::size_t>(i)));
  SavedEntryRow& r = *row;
  // Marks, then the folder button.
  for (const auto& [glyph, name] : {std::pair{g::kBookmark, "savedMarkBookmark"}, std::pair{g::kStickyNote, "savedMarkNote"},
                                    std::pair{g::kHighlighter, "savedMarkHighlight"}}) {
    auto* mark = Gtk::make_managed<CvIcon>(glyph, CvIconFont::material, 16);
    mark->set_name(name);
    mark->get_style_context()->add_class("cv-muted");
    // The marks stay hidden through any show_all(); _fillRow shows those that apply. It finds them
    // by position, so the order bookmark, note, highlight and then the folder button must match
    // its array.
    mark->set_no_show_all(true);
    r.trailing().pack_start(*mark, Gtk::PACK_SHRINK);
  }
  auto* folder = Gtk::make_managed<CvIconButton>(g::kFolderOpen, L::get("moveToFolder"), CvIconFont::material, 22);
  folder->set_name("savedEntryFolder");
  folder->signal_clicked().connect([this, &r] {
    for (std::size_t k = 0; k < _shownKeys.size(); ++k) {
      if (_shownKeys[k] == r.key()) pickFolderFor(static_cast<int>(k));
    }
  });
  r.trailing().pack_start(*folder, Gtk::PACK_SHRINK);
  folder->show_all();

  // The row is found by its key when it acts, so a row kept across a notify stays right.
  auto indexOf = [this, &r] {
    for (std::size_t k = 0; k < _shownKeys.size(); ++k) {
      if (_shownKeys[k] == r.key()) return static_cast<int>(k);
    }
    return -1;
  };
  // Shared by the handlers below, since it must outlive this method. A press sets it false,
  // holding sets it true and opens the picker, and the activation on release finds it true, clears
  // it and opens nothing. A short click leaves it false and opens the entry.
  auto longPressed = std::make_shared<bool>(false);
  r.area().signal_activated().connect([this, indexOf, longPressed] {
    if (*longPressed) {
      *longPressed = false;
      return;
    }
    openRow(indexOf());
  });
  r.area().signal_button_press_event().connect(
      [this, indexOf](GdkEventButton* event) {
        // A double click also sends events of another type; only the plain secondary press opens
        // the picker. Returning true ends the handling, and connecting with false as the last
        // argument puts this ahead of the default handler.
        if (event->type != GDK_BUTTON_PRESS || event->button != GDK_BUTTON_SECONDARY) return false;
        pickFolderFor(indexOf());
        return true;
      },
      false);
  r.area().signal_key_press_event().connect(
      [this, indexOf](GdkEventKey* event) {
        // The keyboard's way to the folder picker; other keys pass on to the row.
        if (event->keyval != GDK_KEY_Menu) return false;
        pickFolderFor(indexOf());
        return true;
      },
      false);
  auto press = Gtk::GestureLongPress::create(r.area());
  // The row answers presses itself, so the gesture looks at them on their way in.
  press->set_propagation_phase(Gtk::PHASE_CAPTURE);
  press->signal_pressed().connect([this, indexOf, longPressed](double, double) {
    *longPressed = true;
    pickFolderFor(indexOf());
  });
  press->signal_cancelled().connect([longPressed] { *longPressed = false; });
  // A long press may end without an activation, for instance when the picker takes the release.
  // The flag would then swallow the next click, so each new primary press clears it. Returning
  // false lets the row handle the press.
  r.area().signal_button_press_event().connect(
      [longPressed](GdkEventButton* event) {
        if (event->button == GDK_BUTTON_PRIMARY && event->type == GDK_BUTTON_PRESS) *longPressed = false;
        return false;
      },
      false);
  // In GTK 3 the widget does not own its gesture, which would be destroyed at the end of this
  // method without this reference.
  r.keep(press);
  // Comes last because _fillRow needs the trailing widgets in place.
  _fillRow(r, i);
  return row;
}

void SavedScreen::_fillRow(SavedEntryRow& row, int i) {
  if (i < 0 || static_cast<std::size_t>(i) >= _view.shown.size()) return;
  const int index = _view.shown[static_cast<std::size_t>(i)];
  const SavedEntry& e = _view.entries[static_cast<std::size_t>(index)];
  // subtitle() takes the index into entries, not the list row `i`.
  row.setEntry(e, _view.subtitle(index));
  const bool marks[] = {e.bookmarked, e.hasNote, e.highlightCount > 0};
  const std::vector<Gtk::Widget*> trailing = row.trailing().get_children();
  for (std::size_t k = 0; k < 3 && k < trailing.size(); ++k) trailing[k]->set_visible(marks[k]);
  if (trailing.size() > 3) {
    // The cast relies on _buildRow adding the folder button as the fourth trailing widget.
    auto* folder = static_cast<CvIconButton*>(trailing[3]);
    const bool filed = _view.folderNames[static_cast<std::size_t>(index)].has_value();
    folder->icon().setGlyph(filed ? g::kFolder : g::kFolderOpen);
    auto style = folder->icon().get_style_context();
    // Rows are filled repeatedly, so the class must be removed as well as added when an entry
    // leaves its folder.
    if (filed) {
      style->add_class("cv-primary");
    } else {
      style->remove_class("cv-primary");
    }
  }
}

void SavedScreen::_renameFolder() {
  _popover.hide();
  if (_view.menuFolder) showRenameFolderDialog(_context, *_view.menuFolder);
}

void SavedScreen::_deleteFolder() {
  _popover.hide();
  if (!_view.menuFolder) return;
  // Copied now, because _view may be replaced before the question is answered.
  const std::string id = _view.menuFolder->id;
  confirmDeleteFolder(_context, *_view.menuFolder).onComplete(*this, [this, id](const Future<bool>& yes) {
    // A failed future counts as a no and leaves both folder and filter alone.
    if (!yes.hasValue() || !yes.value()) return;
    // The filter is reset before the deletion, so a refresh during it no longer asks for this
    // folder. The refresh afterwards shows all folders.
    _folder = FolderFilter::everything();
    _context.state.deleteFolder(id);
    _refresh();
  });
}

}  // namespace cv
