// Everything the user kept (bookmarks, favourites, notes, highlights), in sections by kind, with a
// type filter, a folder filter, filing into folders and the chosen folder's rename and delete.
#pragma once

#include <gtkmm.h>

#include <array>
#include <memory>
#include <vector>

#include "app_state.h"
#include "routes/screen_context.h"
#include "screens/entry_opener.h"
#include "screens/saved/saved_model.h"
#include "widgets/cv_icon.h"
#include "widgets/cv_list_page.h"
#include "widgets/cv_row_box.h"

namespace cv {

class SavedEntryRow;

// Main thread only. Recomputes its view on every AppState notification and updates the built
// rows in place when the shown entries are the same; otherwise the rows are built again at the
// same scroll position. The filters live as long as the screen.
class SavedScreen : public CvListPage {
 public:
  explicit SavedScreen(ScreenContext& context, EntryOpener opener = openEntryRoute);

  const SavedView& view() const { return _view; }
  SavedFilter filter() const { return _filter; }
  const FolderFilter& folderFilter() const { return _folder; }
  void setFilter(SavedFilter filter);
  void setFolderFilter(FolderFilter folder);

  Gtk::ToggleButton& typeChip(SavedFilter filter) { return *_typeChips[static_cast<std::size_t>(filter)]; }
  Gtk::ScrolledWindow& typeBar() { return _typeScroll; }
  Gtk::ScrolledWindow& folderBar() { return _folderScroll; }
  // The folder chips in bar order (all folders, unfiled, each folder), and the new-folder chip
  // (null when hidden).
  const std::vector<Gtk::ToggleButton*>& folderChips() const { return _folderChips; }
  Gtk::Button* newFolderChip() const { return _newFolder; }
  Gtk::MenuButton& folderMenu() { return _menu; }
  Gtk::Button& renameItem() { return _rename; }
  Gtk::Button& deleteItem() { return _delete; }
  Gtk::Button& historyButton() { return *_history; }
  // Shown row `i` while it is built, else null.
  SavedEntryRow* entryRow(int i) const;

  // What a click, a long press, a right click or the Menu key on row `i` do.
  void openRow(int i);
  void pickFolderFor(int i);

 private:
  void _refresh();
  void _syncTypeChips();
  void _syncFolderChips();
  void _syncEmpty();
  std::unique_ptr<Gtk::Widget> _buildRow(int i);
  std::optional<CvListHeading> _headingOf(int i) const;
  void _fillRow(SavedEntryRow& row, int i);
  void _renameFolder();
  void _deleteFolder();

  ScreenContext _context;
  EntryOpener _opener;
  SavedFilter _filter = SavedFilter::all;
  FolderFilter _folder;
  SavedView _view;
  std::vector<std::string> _shownKeys;
  std::vector<std::string> _chipIds;  // folder ids behind the folder chips, to rebuild on change
  bool _syncing = false;

  Gtk::Box _bars{Gtk::ORIENTATION_VERTICAL};
  Gtk::ScrolledWindow _typeScroll;
  Gtk::Box _typeRow{Gtk::ORIENTATION_HORIZONTAL};
  std::array<Gtk::ToggleButton*, 4> _typeChips{};
  std::array<Gtk::Label*, 4> _typeLabels{};
  Gtk::ScrolledWindow _folderScroll;
  CvRowBox _folderRow{Gtk::ORIENTATION_HORIZONTAL, 8};
  std::vector<Gtk::ToggleButton*> _folderChips;
  std::vector<Gtk::Label*> _folderLabels;
  Gtk::Button* _newFolder = nullptr;
  Gtk::MenuButton _menu;
  Gtk::Popover _popover;
  Gtk::Box _menuBox{Gtk::ORIENTATION_VERTICAL};
  Gtk::Button _rename;
  Gtk::Button _delete;
  CvIconButton* _history = nullptr;
  CvIcon _emptyIcon{0, CvIconFont::material, 56};
  AppState::Subscription _sub;
};

}  // namespace cv
