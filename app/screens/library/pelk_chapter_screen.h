// One chapter of a library book as selectable paragraphs, on a lazy list: citations, search
// tints, notes, highlights, sharing, the reading history and progress, and chapter navigation
// by footer, swipe and arrow keys. In plan-day mode it shows the day's paragraph span and the
// plan's footer: the day's next run, marking the day done, or the whole chapter.
#pragma once

#include <gtkmm.h>

#include <memory>
#include <optional>
#include <string>

#include "app_state.h"
#include "data/bible_search.h"
#include "models/pelk_book.h"
#include "models/plan.h"
#include "platform/future.h"
#include "platform/scoped_connection.h"
#include "routes/screen_context.h"
#include "screens/library/pelk_chapter_model.h"
#include "widgets/cv_app_bar.h"
#include "widgets/cv_icon_button.h"
#include "widgets/cv_navigator.h"
#include "widgets/cv_row_box.h"
#include "widgets/cv_state_view.h"

namespace cv {

class PassageHostPage;
class SwipeNavigator;

// Main thread only. Asks the library for the book once. The reading is recorded once the
// chapter is known to exist, and again for each run the day moves on to.
class PelkChapterScreen : public Gtk::Box, public CvBackVeto {
 public:
  using BookPtr = std::shared_ptr<const PelkBook>;
  struct Options {
    std::string code;
    int chapter = 1;
    // The paragraph (0-based) brought 12 % down the view; 0 or out of range scrolls nowhere.
    std::optional<int> paragraph;
    // Its words are tinted where a paragraph holds all of them.
    std::optional<std::u16string> query;
    // A plan day: the reader shows its current run's span.
    std::optional<PlanReading> reading;
  };

  PelkChapterScreen(ScreenContext& context, Options options);
  ~PelkChapterScreen() override;

  bool consumeBack() override;

  const std::string& code() const { return _code; }
  int chapter() const { return _ch; }
  const std::optional<PlanReading>& reading() const { return _reading; }
  bool loaded() const { return _done; }
  // The chapter's page, once the book has loaded and has the chapter; else null.
  PassageHostPage* host() const { return _host; }
  PelkParagraphSpan span() const { return _span; }
  CvAppBar& appBar() { return _bar; }
  CvStateView& stateView() { return _state; }
  SwipeNavigator& swipe() { return *_swipe; }
  Gtk::Button& shareButton() { return _share; }
  Gtk::Label* kicker() const { return _kicker; }
  // The footer's buttons while shown, else null.
  Gtk::Button* previousButton() const { return _prev; }
  Gtk::Button* nextButton() const { return _next; }
  Gtk::Button* continueButton() const { return _continue; }
  Gtk::Button* markButton() const { return _mark; }
  Gtk::Button* wholeChapterButton() const { return _whole; }
  Gtk::Widget* dayDoneMark() const { return _dayDone; }
  // How many scroll attempts the paragraph reveal made (for tests).
  int revealAttempts() const { return _attempts; }

  // The previous or next chapter in this screen's place (chapter mode).
  void go(int n);
  // Moves a plan day on to its next run.
  void continueDay();
  std::string shareText() const;

 private:
  void _loaded(BookPtr book);
  const PelkChapter* _chapterOf() const;
  void _showChapter();
  std::unique_ptr<Gtk::Widget> _header(const std::string& label);
  void _fillFooter();
  std::string _footerKey() const;
  void _stateChanged();
  void _reveal(int paragraph);
  void _revealStep(int unit);
  // How far below the view's top to scroll for the unit whose view is `top` px below it: the
  // unit 12 % down the view, or its first search match there when that would leave the match
  // under the view's covered bottom.
  double _revealOffset(int unit, int top, double page);

  ScreenContext _context;
  std::string _code;
  int _ch;
  std::optional<int> _paragraph;
  std::optional<std::u16string> _query;
  std::optional<PlanReading> _reading;
  BibleSearchTerms _terms;
  BookPtr _book;
  bool _done = false;
  bool _revealed = false;
  int _attempts = 0;
  PelkParagraphSpan _span;
  std::string _typeface;
  std::string _shownFooter;
  CvAppBar _bar;
  Gtk::Box _actions{Gtk::ORIENTATION_HORIZONTAL};
  CvIconButton _search;
  CvRowBox _noteSlot{Gtk::ORIENTATION_HORIZONTAL};
  CvIconButton _display;
  CvIconButton _share;
  Gtk::Stack _stack;
  CvStateView _state;
  CvRowBox _hostBox{Gtk::ORIENTATION_VERTICAL};
  SwipeNavigator* _swipe = nullptr;  // managed, in the stack
  PassageHostPage* _host = nullptr;  // managed, in _hostBox
  CvRowBox* _footer = nullptr;       // in the host's list footer
  Gtk::Label* _kicker = nullptr;
  Gtk::Button* _prev = nullptr;
  Gtk::Button* _next = nullptr;
  Gtk::Button* _continue = nullptr;
  Gtk::Button* _mark = nullptr;
  Gtk::Button* _whole = nullptr;
  Gtk::Widget* _dayDone = nullptr;
  AppState::Subscription _sub;
  ScopedConnection _themeWatch;
};

}  // namespace cv
