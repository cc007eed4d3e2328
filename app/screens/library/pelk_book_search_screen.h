// The search inside one library book: paragraphs holding every word of the query, each shown
// as a snippet around its first match with the matches tinted; a tap opens the chapter there.
#pragma once

#include <gtkmm.h>

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/timer.h"
#include "routes/screen_context.h"
#include "screens/library/pelk_book_search_model.h"
#include "widgets/cv_deferred_build.h"
#include "widgets/cv_list_page.h"

namespace cv {

// Main thread only. The search runs on the main loop in batches of chapters (see
// PelkBookSearch); closing the screen stops it.
class PelkBookSearchScreen : public CvListPage {
 public:
  PelkBookSearchScreen(ScreenContext& context, std::string code, std::optional<std::u16string> query);
  ~PelkBookSearchScreen() override;

  const PelkBookSearch& search() const { return *_search; }
  Gtk::Entry& field() { return searchHeader()->field(); }
  // Hit `i` opens its chapter as a tap does.
  void openHit(int i);
  // Whether every hit has its row in the list: new results come in over a few frames.
  bool allRowsListed() const;

  // The tiles of new results listed in each frame, after the one that shows their count.
  static constexpr int kTilesPerFrame = 2;

 private:
  void _changed();
  // Makes the count row of new results before the frame that lists it.
  void _prepareCount(int generation);
  // Makes the next tile of the first screenful between frames, laid out at the rows' width, and
  // lists it; once the page is full, lists the rest for the list to build as they come near.
  // False once nothing is left to make.
  bool _prepareNext(int generation);
  // Makes kTilesPerFrame tiles after each frame, from the next one on.
  void _prepareAfterFrame(int generation);
  // Renders the glyphs of one of the tiles' fonts, `step` 0 to kWarmSteps - 1.
  void _warmGlyphs(int step);
  static constexpr int kWarmSteps = 6;
  std::unique_ptr<Gtk::Widget> _buildRow(int index);
  std::unique_ptr<Gtk::Widget> _buildTile(int index);
  std::unique_ptr<Gtk::Widget> _countRow();
  // Lets go of the rows made ahead that the list never took.
  void _dropReady();

  ScreenContext _context;
  std::string _code;
  // Counts published results, so a frame's step for older ones adds nothing.
  int _generation = 0;
  // Rows made ahead (the count row in the turn with new results, tiles between frames) that the
  // list has not asked for yet, by row.
  std::map<int, std::unique_ptr<Gtk::Widget>> _ready;
  // The rows' width at the last layout, pixels; 0 before the list has laid out a row.
  int _rowWidth = 0;
  // How far down the page the listed rows reach while tiles are prepared, pixels.
  double _filled = 0;
  Timer _countSoon;
  CvDeferredBuild _tiles{_context, CvDeferredBuild::kStepATurn};
  CvDeferredBuild _warmup{_context, CvDeferredBuild::kStepATurn};
  // Built after the page, so a run never outlives what it reports to.
  std::unique_ptr<PelkBookSearch> _search;
};

}  // namespace cv
