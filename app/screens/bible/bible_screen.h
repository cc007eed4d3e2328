// The Bible tab's root: the books under Old and New Testament headings, filtered by the search
// field, which also reads its text as a reference; the version chip and full-text search.
#pragma once

#include <gtkmm.h>

#include <memory>
#include <string>
#include <vector>

#include "app_state.h"
#include "data/bible_reference.h"
#include "routes/screen_context.h"
#include "widgets/reference_suggestions.h"
#include "widgets/search_header.h"

namespace cv {

class BibleVersionChip;
class CvIconButton;

// Main thread only. Starts the study data's load once, when made. Every notification and
// every keystroke updates the rows it already has (shown, hidden, renamed): the field keeps
// its focus, cursor and text.
class BibleScreen : public Gtk::Box {
 public:
  explicit BibleScreen(ScreenContext& context);
  ~BibleScreen() override;

  Gtk::Entry& field() { return _scaffold->field(); }
  SearchHeaderScaffold& scaffold() { return *_scaffold; }
  Gtk::Button& searchButton();
  BibleVersionChip& chip() { return *_chip; }
  // The row of book `number`, or nullptr.
  Gtk::Button* bookRow(int number) const;
  // The name the row of book `number` shows (empty for no such row).
  std::string bookTitle(int number) const;
  // Whether the row of book `number` shows now.
  bool bookShown(int number) const;
  Gtk::Label& oldTestamentHeader() { return _oldHeader; }
  Gtk::Label& newTestamentHeader() { return _newHeader; }
  Gtk::Label& noResultsLabel() { return _noResults; }
  // The reference card's rows, in order (empty while it shows none).
  std::vector<Gtk::Button*> suggestionRows() const;
  bool notFoundShown() const;
  // Opens what the field's text names when it has exactly one candidate (what Enter does).
  void submit();

 private:
  class BookRow;
  void _refresh();
  void _openMatch(const RefMatch& match);

  ScreenContext _context;
  CvIconButton* _searchButton = nullptr;  // managed, made again when the header changes mode
  Gtk::ScrolledWindow _scroll;
  Gtk::Box _list{Gtk::ORIENTATION_VERTICAL};
  BibleVersionChip* _chip = nullptr;
  Gtk::Label _noResults;
  // Holds the reference card; hidden while "No results" shows alone.
  Gtk::Box _suggestionsSlot{Gtk::ORIENTATION_VERTICAL};
  std::unique_ptr<ReferenceSuggestions> _suggestions;
  Gtk::Label _oldHeader;
  Gtk::Box _oldRows{Gtk::ORIENTATION_VERTICAL};
  Gtk::Label _newHeader;
  Gtk::Box _newRows{Gtk::ORIENTATION_VERTICAL};
  // Ends the list with the space the floating tab bar covers, so the last book scrolls clear
  // of it.
  Gtk::Box _end{Gtk::ORIENTATION_VERTICAL};
  std::vector<BookRow*> _rows;  // managed, in book-number order
  std::unique_ptr<SearchHeaderScaffold> _scaffold;
  AppState::Subscription _sub;
};

}  // namespace cv
