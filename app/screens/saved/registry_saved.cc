// The registry entries of saved items, their folders and the reading history.
#include "app_state.h"
#include "screens/saved/folder_picker.h"
#include "screens/saved/reading_history_screen.h"
#include "screens/registry_areas.h"
#include "screens/saved/saved_screen.h"

namespace cv::registry {
namespace {

// The folder named by "id", or one of that id and the "name" given when none exists (the
// dialogs then change nothing).
Folder folderArg(ScreenContext& context, const ScreenArgs& args) {
  const std::string id = args.text("id").value_or("f1");
  if (const Folder* f = context.state.folderById(id)) return *f;
  return Folder{id, args.text("name").value_or("Sermons")};
}

}  // namespace

void addSavedScreens(std::vector<ScreenEntry>& entries) {
  entries.push_back({"SavedScreen",
                     [](ScreenContext& context, const ScreenArgs&) -> Gtk::Widget& {
                       return *Gtk::make_managed<SavedScreen>(context);
                     },
                     {}});
  entries.push_back({"ReadingHistoryScreen",
                     [](ScreenContext& context, const ScreenArgs&) -> Gtk::Widget& {
                       return *Gtk::make_managed<ReadingHistoryScreen>(context);
                     },
                     {}});
}

void addSavedSheets(std::vector<SheetEntry>& sheets) {
  // "key": the item key to file; "title": the item's title under the heading.
  sheets.push_back({"FolderPickerSheet",
                    [](ScreenContext& c, const ScreenArgs& a) {
                      showFolderPicker(c, a.text("key").value_or("bible:43:3"), a.text("title").value_or("John 3"));
                    },
                    {{"key", "bible:43:3"}, {"title", "John 3"}}});
  sheets.push_back({"CreateFolderDialog", [](ScreenContext& c, const ScreenArgs&) { showCreateFolderDialog(c); }, {}});
  sheets.push_back({"RenameFolderDialog",
                    [](ScreenContext& c, const ScreenArgs& a) { showRenameFolderDialog(c, folderArg(c, a)); },
                    {{"id", "f1"}}});
  sheets.push_back({"DeleteFolderDialog",
                    [](ScreenContext& c, const ScreenArgs& a) { confirmDeleteFolder(c, folderArg(c, a)); },
                    {{"id", "f1"}}});
}

}  // namespace cv::registry
