// Every KJV verse that uses one Strong's code, under book headings, the words carrying the code
// in bold; a tap opens the reader at the verse.
#pragma once

#include <gtkmm.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app_state.h"
#include "data/strongs.h"
#include "models/bible.h"
#include "platform/future.h"
#include "platform/scoped_connection.h"
#include "routes/screen_context.h"
#include "widgets/cv_deferred_build.h"
#include "widgets/cv_list_page.h"
#include "widgets/reference_suggestions_model.h"

namespace cv {

// Main thread only. Loads the KJV and the Strong's index when built and keeps both for its
// life, so a memory-pressure eviction never empties an open list. When both are in memory
// already, the list shows in the screen's first frame. Each entry is one list row, its book's
// heading at the top of the first.
class StrongsOccurrencesScreen : public CvListPage {
 public:
  // `codeIndex` below 0 looks the code up by `title` ("H3068") once the index has loaded.
  StrongsOccurrencesScreen(ScreenContext& context, int codeIndex, std::string title);
  ~StrongsOccurrencesScreen() override;

  bool loaded() const { return _index != nullptr; }
  const std::vector<StrongsVerse>& verses() const { return _verses; }
  int codeIndex() const { return _codeIndex; }
  Gtk::Label& countLabel() { return _count; }
  // Entry `i`'s item (heading, entry, divider) while its list row is built, else null.
  Gtk::Widget* entryWidget(int i) const { return rowWidget(i); }

 private:
  void _load();
  void _takeKjv(const Future<std::shared_ptr<const Bible>>& kjv);
  void _takeIndex(const Future<std::shared_ptr<const StrongsIndex>>& index);
  void _loaded(std::shared_ptr<const StrongsIndex> index);
  void _refresh();
  std::unique_ptr<Gtk::Widget> _buildEntry(int i);
  std::optional<CvListHeading> _headingOf(int i) const;
  // Lays out the verse of one built row that is not laid out yet; false when none is left.
  bool _prepareOne();

  ScreenContext _context;
  int _codeIndex;
  std::string _title;
  std::shared_ptr<const Bible> _kjv;
  std::shared_ptr<const StrongsIndex> _index;
  std::vector<StrongsVerse> _verses;
  BookNameLanguage _language = BookNameLanguage::english;
  std::string _typeface;
  Gtk::Label _count;
  AppState::Subscription _sub;
  CvDeferredBuild _prepare{_context, CvDeferredBuild::kStepATurn};
};

}  // namespace cv
