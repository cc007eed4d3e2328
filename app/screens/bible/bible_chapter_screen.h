// The chapter grid of one book: a cell per chapter with highlight and commentary badges; a
// cell opens that chapter's verse grid.
#pragma once

#include <gtkmm.h>

#include "app_state.h"
#include "models/bible.h"
#include "routes/screen_context.h"
#include "widgets/cv_app_bar.h"
#include "screens/bible/verse_grid.h"

namespace cv {

// Main thread only. The title follows the primary version's names language and the badges
// follow the state (commentary badges appear once the study data is loaded); loads nothing.
class BibleChapterScreen : public Gtk::Box {
 public:
  BibleChapterScreen(ScreenContext& context, BibleBook book);
  ~BibleChapterScreen() override;

  CvAppBar& appBar() { return _bar; }
  VerseGrid& grid() { return _grid; }

 protected:
  void on_map() override;

 private:
  void _refreshTitle();

  ScreenContext _context;
  BibleBook _book;
  CvAppBar _bar;
  // The grid is declared first so it outlives the scrolled window, which clears the grid's
  // adjustments when it lets go of it.
  VerseGrid _grid;
  Gtk::ScrolledWindow _scroll;
  AppState::Subscription _sub;
};

}  // namespace cv
