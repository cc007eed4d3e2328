// The folder sheet and dialogs of saved items: file a key in a folder, create, rename and
// confirm the deletion of a folder. They ask the user and call AppState's folder operations.
#pragma once

#include <gtkmm.h>

#include <optional>
#include <string>

#include "models/records.h"
#include "platform/future.h"
#include "platform/timer.h"
#include "routes/screen_context.h"
#include "widgets/cv_bottom_sheet.h"
#include "widgets/cv_dialog.h"

namespace cv {

// Lets the user file `key` in a folder, take it out of its folder, or file it in a new folder.
// `title` names the item under the heading. The new-folder dialog opens only while the page
// that was on top of `context.navigator` is still shown.
Future<void> showFolderPicker(ScreenContext& context, const std::string& key, const std::string& title);
// Asks for a name and creates the folder; nothing at once (no dialog) at the folder cap.
Future<std::optional<Folder>> showCreateFolderDialog(ScreenContext& context);
Future<void> showRenameFolderDialog(ScreenContext& context, const Folder& folder);
// True only when the user confirms; deletes nothing itself.
Future<bool> confirmDeleteFolder(ScreenContext& context, const Folder& folder);

// The picker sheet: closes with "" (no folder), "+" (a new folder) or a folder's id.
class FolderPickerSheet : public CvBottomSheet {
 public:
  FolderPickerSheet(const AppState& state, const std::string& key, const std::string& title);
};

// The name dialog: a 40-character field with its counter and error line; Save (or Enter)
// closes it with the trimmed name unless that is blank or clashes with another folder's name.
class FolderNameDialog : public CvDialog {
 public:
  FolderNameDialog(const AppState& state, const std::string& titleKey, const std::string& initial,
                   std::optional<std::string> excludeId);

  Gtk::Entry& field() { return _field; }
  Gtk::Label& counter() { return _counter; }
  Gtk::Label& error() { return _error; }
  void submit();

 protected:
  void on_map() override;

 private:
  void _changed();

  const AppState& _state;
  std::optional<std::string> _excludeId;
  Gtk::Box _column{Gtk::ORIENTATION_VERTICAL};
  Gtk::Label _label;
  Gtk::Entry _field;
  Gtk::Box _under{Gtk::ORIENTATION_HORIZONTAL};
  Gtk::Label _error;
  Gtk::Label _counter;
  Timer _focusSoon;
};

}  // namespace cv
