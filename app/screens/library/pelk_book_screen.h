// A library book's page: the summary card (read or continue, the offer to read the book as a
// plan), the chapter list with section dividers, a title filter for long books, the in-book
// search and the about sheet.
#pragma once

#include <gtkmm.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app_state.h"
#include "models/pelk_book.h"
#include "platform/future.h"
#include "routes/screen_context.h"
#include "screens/library/pelk_book_model.h"
#include "widgets/cv_icon_button.h"
#include "widgets/cv_list_page.h"

namespace cv {

// Main thread only. Asks the library for the book once; the card follows the reading history.
class PelkBookScreen : public CvListPage {
 public:
  using BookPtr = std::shared_ptr<const PelkBook>;

  PelkBookScreen(ScreenContext& context, std::string code);

  const std::string& code() const { return _code; }
  // The loaded book, or null while loading or when it could not be opened.
  const BookPtr& book() const { return _book; }
  bool loaded() const { return _done; }
  bool hasFilter() const { return _filtered; }
  const std::vector<PelkChapterRow>& rows() const { return _rows; }
  Gtk::Button& readButton() { return _read; }
  Gtk::Label& readLabel() { return _readLabel; }
  Gtk::Label& resumeLabel() { return _resume; }
  Gtk::Button& planButton() { return _plan; }
  Gtk::Label& summaryLabel() { return _summary; }
  // Opens chapter `n` in the reader; the future ends when the reader closes.
  Future<void> open(int n);
  void showAbout();

 private:
  void _loaded(BookPtr book);
  void _refreshCard();
  void _refilter();
  std::unique_ptr<Gtk::Widget> _buildRow(int index);

  ScreenContext _context;
  std::string _code;
  const PelkBookRef* _entry;
  bool _filtered;
  std::u16string _filter;
  BookPtr _book;
  bool _done = false;
  std::vector<PelkChapterRow> _rows;
  PelkReadAction _action;
  CvIconButton _search;
  CvIconButton _about;
  // The card, the list's header row.
  Gtk::Box* _card = nullptr;
  Gtk::Label _title;
  Gtk::Label _summary;
  Gtk::Button _read;
  Gtk::Label _readLabel;
  Gtk::Label _resume;
  Gtk::Button _plan;
  Gtk::Label _noResults;
  AppState::Subscription _sub;
};

}  // namespace cv
