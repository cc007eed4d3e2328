// The hymn lists: the main hymnal, and the multilingual hymnal one language at a time, both
// searched by number or words and narrowed to the favourites; and the language picker.
#pragma once

#include <gtkmm.h>

#include <memory>
#include <string>
#include <vector>

#include "app_state.h"
#include "routes/screen_context.h"
#include "screens/hymns/hymnal_model.h"
#include "widgets/cv_icon_button.h"
#include "widgets/cv_list_page.h"

namespace cv {

// Main thread only. The query and the favourites flag start afresh on every opening. A notify
// updates the rows in place (titles, previews, favourite marks) and rebuilds the list only when
// the hymns it keeps change, so the query, the flag, the focus and the scroll stay.
class HymnListScreen : public CvListPage {
 public:

  Gtk::Entry& field() { return searchHeader()->field(); }
  CvIconButton& favouritesToggle() { return _favToggle; }
  bool favouritesOnly() const { return _favOnly; }
  const std::string& hymnalId() const { return _hymnalId; }
  const std::vector<const Hymn*>& shown() const { return _shown; }
  // Opens row `index`'s hymn as a click on it does.
  void openRow(int index);

 protected:
  // `multilingual`: the hymns follow the language setting and a header chip names the
  // language; else `hymns` of "new" under `title`.
  HymnListScreen(ScreenContext& context, bool multilingual, std::string title);

  ScreenContext _context;

  // The multilingual list's language chip and message, in the list's header; null otherwise.
  Gtk::Button* _chip = nullptr;
  Gtk::Label* _chipLabel = nullptr;
  Gtk::Label* _headerMessage = nullptr;

 private:
  void _refresh();
  void _updateRow(Gtk::Widget& row, const Hymn& hymn);
  std::unique_ptr<Gtk::Widget> _buildRow(int index);
  void _updateToggle();

  bool _multilingual;
  std::string _hymnalId;
  HymnList _hymns;
  std::u16string _query;
  bool _favOnly = false;
  std::vector<const Hymn*> _shown;
  CvIconButton _favToggle;
  CvIconButton _langButton;
  AppState::Subscription _sub;
};

// The main hymnal ("new").
class HymnalScreen : public HymnListScreen {
 public:
  explicit HymnalScreen(ScreenContext& context);
};

// The multilingual hymnal in the language of the setting (its first language when the setting
// names none; nothing is written back). Without languages: a "No results" page.
class CisHymnalScreen : public HymnListScreen {
 public:
  explicit CisHymnalScreen(ScreenContext& context);
  Gtk::Button* languageChip() { return _chip; }
  Gtk::Label* headerMessage() { return _headerMessage; }
};

// The language picker of the multilingual hymnal: a row per language, the shown one ticked; a
// pick stores the language and closes the sheet.
void showCisLanguagePicker(ScreenContext& context);

}  // namespace cv
