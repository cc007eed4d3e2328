// The chapter grid of one book: a cell per chapter with highlight and commentary badges; a
// cell opens that chapter's verse grid.
#pragma once

#include <gtkmm.h>

#include "app_state.h"
#include "models/bible.h"
#include "screens/screen_context.h"
#include "widgets/cv_app_bar.h"
#include "widgets/verse_grid.h"

namespace cv {

// Main thread only. The title follows the primary version's names language and the badges
// follow the state (commentary badges appear once the study data is loaded); loads nothing.
class BibleChapterScreen : public Gtk::Box {
 public:
  BibleChapterScreen(ScreenContext& context, BibleBook book);
  ~BibleChapterScreen() override;

  CvAppBar& appBar() { return _bar; }
  VerseGrid& grid() { return _grid; }

 private:
  void _refreshTitle();

  ScreenContext _context;
  BibleBook _book;
  CvAppBar _bar;
  Gtk::ScrolledWindow _scroll;
  VerseGrid _grid;
  AppState::Subscription _sub;
};

}  // namespace cv
