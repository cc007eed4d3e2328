// The Lessons tab's root: the Sabbath School quarter current today, its hero with the shortcut
// to today's lesson, its description and its weeks marked past, current or future.
#pragma once

#include <gtkmm.h>

#include <optional>
#include <string>

#include "app_state.h"
#include "platform/timer.h"
#include "routes/screen_context.h"
#include "screens/sabbath_school/ss_quarter_model.h"
#include "screens/sabbath_school/ss_views.h"
#include "widgets/cv_list_page.h"

namespace cv {

class CvIconButton;

// Main thread only; a managed page on the Lessons tab.
class SabbathSchoolScreen : public CvListPage {
 public:
  explicit SabbathSchoolScreen(const ScreenContext& context);
  ~SabbathSchoolScreen() override;

  const SsQuarterModel& model() const { return _model; }
  // Scrolls the current week's row to 0.12 of the viewport over 320 ms; nothing without one.
  void jumpToThisWeek();
  // The list row of week index `i` (its number in list order), or -1.
  int rowOfWeek(int i) const;

 protected:
  void on_size_allocate(Gtk::Allocation& allocation) override;

 private:
  enum class Row { heading, description, kicker, week, credit };
  void _rebuild();
  void _stateChanged();
  void _updateBookmark();
  std::unique_ptr<Gtk::Widget> _buildRow(int index);
  SsHero& _makeHero();
  Gtk::Widget& _todayPill();
  bool _drawBand(const Cairo::RefPtr<Cairo::Context>& cr);
  Gtk::Widget* _bandHost = nullptr;  // the list's parent, full width, that the band is painted on
  bool _tick(double frameMs);

  ScreenContext _context;
  SsQuarterModel _model;
  std::vector<std::pair<Row, int>> _rows;  // kind and week index
  CvIconButton* _bookmark = nullptr;
  SsHero* _hero = nullptr;
  SsBarOver _barOver;
  // The jump's animation.
  Timer _jump;
  double _jumpStart = -1;  // frame time, ms; negative until the first tick
  double _jumpFrom = 0, _jumpTo = 0;
  AppState::Subscription _listener;
};

}  // namespace cv
