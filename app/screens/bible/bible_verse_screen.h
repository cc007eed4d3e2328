// The verse grid of one chapter: "Read whole chapter", then a cell per verse (commented verses
// badged); a cell opens the reader at that verse.
#pragma once

#include <gtkmm.h>

#include "app_state.h"
#include "models/bible.h"
#include "routes/screen_context.h"
#include "widgets/cv_app_bar.h"
#include "screens/bible/verse_grid.h"

namespace cv {

// Main thread only. The count comes from the Bibles already in memory (an empty grid when none
// has the chapter) and follows the state, as do the title and the badges; loads nothing.
class BibleVerseScreen : public Gtk::Box {
 public:
  BibleVerseScreen(ScreenContext& context, BibleBook book, int chapter);
  ~BibleVerseScreen() override;

  CvAppBar& appBar() { return _bar; }
  Gtk::Button& wholeChapterButton() { return _whole; }
  VerseGrid& grid() { return _grid; }

 protected:
  void on_map() override;

 private:
  void _refreshTitle();

  ScreenContext _context;
  BibleBook _book;
  int _chapter;
  CvAppBar _bar;
  Gtk::Button _whole;
  Gtk::Label _hint;
  // The grid is declared first so it outlives the scrolled window, which clears the grid's
  // adjustments when it lets go of it.
  VerseGrid _grid;
  Gtk::ScrolledWindow _scroll;
  AppState::Subscription _sub;
};

}  // namespace cv
