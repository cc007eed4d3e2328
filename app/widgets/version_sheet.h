// The Bible version sheet and the three pickers built on it: the primary version, the second
// version of split view, and the versions a search covers.
#pragma once

#include <gtkmm.h>

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app_state.h"
#include "platform/future.h"
#include "widgets/cv_bottom_sheet.h"
#include "widgets/version_sheet_model.h"

namespace cv {

struct ScreenContext;

// Main thread only. Lists versions grouped by language as single or capped multiple choice.
// The selection starts as `selected` and lives as long as the sheet. It follows `app`: when
// the available versions change while it is open, its rows change in place.
class VersionSheet : public CvBottomSheet {
 public:
  static constexpr double kMaxHeight = 0.75;

  struct Options {
    std::string titleKey = "chooseVersion";
    std::optional<std::string> noteKey;
    bool multiSelect = false;
    int maxSelected = 0;
    // The rows to show, from the state (called again on every notification).
    std::function<std::vector<BibleVersion>(const AppState&)> versions;
    // Single choice: a row was picked.
    std::function<void(VersionSheet&, const std::string& key)> onPick;
    // Multiple choice: the ticked keys in row order, after every tap.
    std::function<void(const std::vector<std::string>& keys)> onSelectionChanged;
  };

  VersionSheet(AppState& app, std::set<std::string> selected, Options options);

  const std::set<std::string>& selection() const { return _selected; }
  // The row button of `key`, or nullptr when it is not listed.
  Gtk::Button* row(const std::string& key) const;

 private:
  void _refresh();
  void _rebuildRows(const std::vector<VersionSheetRow>& rows);
  void _tap(const std::string& key);

  AppState& _app;
  Options _options;
  std::set<std::string> _selected;
  std::vector<BibleVersion> _versions;
  Gtk::Box& _body;
  Gtk::ScrolledWindow _scroll;
  Gtk::Box _rows{Gtk::ORIENTATION_VERTICAL};
  struct RowWidgets {
    Gtk::Button* button;
    Gtk::Label* mark;
  };
  std::map<std::string, RowWidgets> _rowWidgets;
  std::vector<std::string> _rowKeys;
  AppState::Subscription _sub;
};

// Primary version: every available version, ticked at the primary; a pick sets the primary
// and closes. Completes when the sheet closes.
Future<void> showBibleVersionPicker(ScreenContext& context);
// Second version of split view: every version but the primary; a pick closes the sheet with
// its key. Changes nothing; nullopt when dismissed.
Future<std::optional<std::string>> showBibleSecondVersionPicker(ScreenContext& context);
// Search versions: up to three ticked, stored on every tap; stays open until dismissed.
Future<void> showBibleSearchVersionPicker(ScreenContext& context);

}  // namespace cv
