// The search inside one library book: paragraphs holding every word of the query, each shown
// as a snippet around its first match with the matches tinted; a tap opens the chapter there.
#pragma once

#include <gtkmm.h>

#include <memory>
#include <optional>
#include <string>

#include "routes/screen_context.h"
#include "screens/pelk_book_search_model.h"
#include "widgets/cv_list_page.h"

namespace cv {

// Main thread only. The search runs on the main loop in batches of chapters (see
// PelkBookSearch); closing the screen stops it.
class PelkBookSearchScreen : public CvListPage {
 public:
  PelkBookSearchScreen(ScreenContext& context, std::string code, std::optional<std::u16string> query);

  const PelkBookSearch& search() const { return *_search; }
  Gtk::Entry& field() { return searchHeader()->field(); }
  // Hit `i` opens its chapter as a tap does.
  void openHit(int i);
  // Whether every hit has its row in the list: new results come in over a few frames.
  bool allRowsListed() const;

  // The tiles the first frame of new results holds, and those each of the next frames adds,
  // before the rest join at once (a window of the usual height builds none of them then).
  static constexpr int kFirstTiles = 2;
  static constexpr int kTilesPerFrame = 2;
  static constexpr int kStagedFrames = 3;

 private:
  void _changed();
  void _listMore(int generation, int frame);
  void _warmGlyphs(int step);
  std::unique_ptr<Gtk::Widget> _buildRow(int index);
  std::unique_ptr<Gtk::Widget> _countRow();

  ScreenContext _context;
  std::string _code;
  // Counts published results, so a frame's step for older ones adds nothing.
  int _generation = 0;
  // Built after the page, so a run never outlives what it reports to.
  std::unique_ptr<PelkBookSearch> _search;
};

}  // namespace cv
