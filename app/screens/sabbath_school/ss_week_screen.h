// One week of a Sabbath School quarter: the dark hero with the week's picture, the memory verse
// and one row per lesson day.
#pragma once

#include <gtkmm.h>

#include "app_state.h"
#include "routes/screen_context.h"
#include "screens/sabbath_school/ss_views.h"
#include "screens/sabbath_school/ss_week_model.h"
#include "widgets/cv_list_page.h"

namespace cv {

class SsQuarter;
class SsWeek;

// Main thread only; a managed page. The quarter and week are the repository's (kept for the
// app's life).
class SsWeekScreen : public CvListPage {
 public:
  SsWeekScreen(const ScreenContext& context, const SsQuarter& quarter, const SsWeek& week);
  ~SsWeekScreen() override;

  const SsWeekModel& model() const { return _model; }
  // The list row of day index `i`, or -1.
  int rowOfDay(int i) const { return i < 0 || i >= int(_model.rows.size()) ? -1 : i + _firstDayRow; }

 protected:
  void on_size_allocate(Gtk::Allocation& allocation) override;

 private:
  void _refresh();
  std::unique_ptr<Gtk::Widget> _buildRow(int index);

  ScreenContext _context;
  const SsQuarter& _quarter;
  const SsWeek& _week;
  SsWeekModel _model;
  int _firstDayRow = 0;
  std::string _typeface = _context.state.typeface();  // the memory verse's
  SsHero* _hero = nullptr;
  SsBarOver _barOver;
  AppState::Subscription _listener;
};

}  // namespace cv
