// The Home tab's dashboard: the pinned header and week, the faded rule, and the list of the
// verse of the day, the devotion, today's reading, the continue-reading rail and the modules.
#pragma once

#include <gtkmm.h>

#include <functional>
#include <string>

#include "app_state.h"
#include "models/plan.h"
#include "platform/scoped_connection.h"
#include "platform/timer.h"
#include "routes/screen_args.h"
#include "routes/screen_context.h"
#include "screens/entry_opener.h"
#include "screens/home/home_model.h"
#include "screens/home/cv_home.h"
#include "widgets/cv_deferred_build.h"
#include "widgets/cv_row_box.h"
#include "widgets/cv_text_block.h"
#include "widgets/cv_when_shown.h"

namespace cv {

// Main thread only. Listens to the app state and updates each section in place when what it
// shows changed.
class HomeScreen : public CvHomeBackground {
 public:
  // Opens a screen by registry name (tests record the calls).
  using Opener = std::function<void(const std::string& screen, const ScreenArgs& args)>;
  using PlanRunOpener = std::function<void(const PlanDef& plan, const ChapterRun& run, int day)>;

  explicit HomeScreen(ScreenContext& context);
  ~HomeScreen() override;

  void setOpener(Opener opener) { _open = std::move(opener); }
  void setPlanRunOpener(PlanRunOpener opener) { _openRun = std::move(opener); }
  // Opens a continue-reading card's route (tests record the routes).
  void setEntryOpener(EntryOpener opener) { _openEntry = std::move(opener); }

  // Scrolls the list so today's reading stands 12 below its top, animated; nothing when the
  // list cannot scroll there. Sections not built yet are built first, and the scroll is measured
  // after the frame that lays them out.
  void showTodaysReading();
  bool animating() const { return _scroll.active() || _scrollPending; }
  // Every section is built. The rail and the modules wait for the first frame when the sections
  // above them fill the list.
  bool complete() const { return _railLive && _modulesLive && _railRest.empty(); }

  // The pinned zone of the header and the week; it scrolls within (topScroll) once its content
  // is taller than half the body, and holds the content directly until then.
  Gtk::Widget& topZone() { return _top; }
  Gtk::Widget& topContent() { return _topBox; }
  Gtk::ScrolledWindow* topScroll() { return _topScroll; }
  CvScrollView& list() { return _list; }
  // The date line above the greeting (parts "dateLine" and "greeting") and the actions at the
  // end.
  Gtk::Widget& header() { return _header; }
  CvTextBlock& headerText() { return _headerText; }
  Gtk::Widget& todaySection() { return _todaySlot; }
  Gtk::Widget& railSection() { return _railSlot; }
  // The continue-reading rail; null while it does not show.
  CvResumeRail* rail() { return _rail; }
  int moduleColumns() const { return _columns; }

 protected:
  void on_size_allocate(Gtk::Allocation& allocation) override;
  void on_hierarchy_changed(Gtk::Widget* previous) override;
  // Page Up and Page Down scroll the list wherever the focus is inside the screen.
  void on_map() override;

 private:
  void _refresh();
  // The sections that follow the page's width (the module columns, the verse's fitted size),
  // at the width the page has now; nothing while it has none.
  void _buildForWidth();
  void _buildWeek();
  void _buildVerse();
  void _buildDevotion();
  void _buildToday();
  void _buildRail();
  // Packs the card of `c` at the end of the rail's row, named by `index`.
  void _appendRailCard(const HomeRailCard& c, int index);
  void _buildModules();
  // Moves the top zone's content into a scrolled window of its own.
  void _scrollTopZone();
  // Builds the rail and the modules now, if they wait.
  void _buildBelow();
  // One waiting section per call, the rail first; false once none waits.
  bool _buildBelowStep();
  // In the page's first frame, once laid out at its width and height: the sections that follow
  // the width, and below them the rail and the modules while the list has room for them; the
  // rest after that frame. False while the page has no size to build for.
  bool _buildFirstScreen();
  // The top zone's height for a page of `width` × `height`, after moving its content into a
  // scrolled window once it is taller than half the page.
  int _topZoneHeight(int width, int height);
  Gtk::Widget& _programmeCard(const HomeProgrammeCard& card);
  Gtk::Widget& _planCard(const HomePlanCard& card);
  void _openToday(const PlanDef& plan, const std::optional<ChapterRun>& run, int day);
  LocalDateTime _now() const;

  ScreenContext _context;
  Opener _open;
  PlanRunOpener _openRun;
  EntryOpener _openEntry = openEntryRoute;
  AppState::Subscription _sub;
  ScopedConnection _themeChanged;
  // Under another page or another tab, notifications and restyles wait until Home shows.
  CvWhenShown _shown{*this};

  Gtk::Box _page{Gtk::ORIENTATION_VERTICAL};
  Gtk::Box _top{Gtk::ORIENTATION_VERTICAL};
  Gtk::ScrolledWindow* _topScroll = nullptr;  // in _top once needed, holding _topBox
  Gtk::Box _topBox{Gtk::ORIENTATION_VERTICAL};
  Gtk::Box _header{Gtk::ORIENTATION_HORIZONTAL};
  CvTextBlock _headerText{std::vector<CvTextPart>{}};
  CvIconAction* _toggle = nullptr;
  CvRowBox _weekSlot;
  CvFadedRule _rule;
  CvScrollView _list;
  Gtk::Box _listBox{Gtk::ORIENTATION_VERTICAL};
  CvRowBox _verseSlot;
  CvRowBox _devotionSlot;
  CvFadedRule _homeRule;
  CvRowBox _todaySlot;
  CvRowBox _railSlot;
  CvResumeRail* _rail = nullptr;
  std::vector<HomeRailCard> _railRest;  // the cards that follow the first frame
  CvRowBox _modulesSlot;

  CvIconAction* _bookmark = nullptr;  // the devotion card's, while it shows

  // The rail and the modules are built and follow the state (until then they wait).
  bool _railLive = false, _modulesLive = false;
  bool _scrollPending = false;

  std::string _weekSig, _verseSig, _devotionSig, _todaySig, _railSig, _modulesSig;
  std::string _fitKey;  // what the verse size was fitted for
  int _fitSize = 23;
  int _columns = 0;
  int _topHeight = -1;
  int _width = -1;
  // The scroll to today's reading: frame ticks from `_scrollStart` (ms, frame time; negative
  // until the first tick).
  Timer _scroll;
  double _scrollStart = -1;
  double _from = 0, _to = 0;
  // Builds what the first layout leaves out and what a new width changes, after frames.
  CvDeferredBuild _deferred{_context, CvDeferredBuild::kStepATurn};
};

// 5:30 in the locale's time-of-day form.
std::string homeTime530();

}  // namespace cv
