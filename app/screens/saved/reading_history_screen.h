// Everything the user opened lately, newest first: a click opens it again, a row's close button
// removes it, and the app bar's action clears the whole history after a confirmation.
#pragma once

#include <gtkmm.h>

#include <memory>
#include <optional>
#include <vector>

#include "app_state.h"
#include "platform/future.h"
#include "routes/screen_context.h"
#include "screens/entry_opener.h"
#include "widgets/cv_icon.h"
#include "widgets/cv_list_page.h"

namespace cv {

class SavedEntryRow;

// Main thread only. Resolves the history again on every AppState notification; rows whose
// entries stay the same are updated in place.
class ReadingHistoryScreen : public CvListPage {
 public:
  explicit ReadingHistoryScreen(ScreenContext& context, EntryOpener opener = openEntryRoute);

  const std::vector<SavedEntry>& entries() const { return _entries; }
  CvIconButton& clearButton() { return *_clear; }
  SavedEntryRow* entryRow(int i) const;
  void openRow(int i);
  // Asks, and clears the history only when the answer is yes.
  Future<bool> clear();

 private:
  void _refresh();
  std::unique_ptr<Gtk::Widget> _buildRow(int i);
  int _indexOf(const SavedEntryRow& row) const;

  ScreenContext _context;
  EntryOpener _opener;
  std::vector<SavedEntry> _entries;
  std::vector<std::string> _keys;
  CvIconButton* _clear = nullptr;
  CvIcon _emptyIcon;
  AppState::Subscription _sub;
};

}  // namespace cv
