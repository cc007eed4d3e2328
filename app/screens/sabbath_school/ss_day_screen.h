// One day of a Sabbath School week: a header over the week's picture with the day's title and
// the strip of the week's days, the memory verse on the first day, the lesson blocks with
// linked references, the Sabbath note, the closing "Additional Reading" section, the mission
// story on its day, the pager and the teacher comments card. The text is selectable.
#pragma once

#include <gtkmm.h>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app_state.h"
#include "platform/scoped_connection.h"
#include "platform/timer.h"
#include "routes/screen_context.h"
#include "screens/sabbath_school/ss_day_model.h"
#include "screens/sabbath_school/ss_views.h"
#include "widgets/cv_app_bar.h"
#include "widgets/cv_deferred_build.h"
#include "widgets/cv_overlay_layer.h"
#include "widgets/passage_host_page.h"

namespace cv {

class CvSectionCard;
class LessonBlock;
class SsDayScreen;
class SsQuarter;
class SsWeek;
class SsDay;
class SwipeNavigator;

namespace detail {
class SsCurtain;
class SsDayBarVeil;

// The day a day page shows. A base of the page ahead of its PassageHostPage, so it is whole
// before the host's setup, which lists the units from it, is made.
class SsDayPlace {
  friend class cv::SsDayScreen;
  SsDayPlace(const SsWeek& week, int dayIndex, const SsQuarter& quarter)
      : _week(week), _dayIndex(dayIndex), _quarter(quarter) {}

  const SsWeek& _week;
  int _dayIndex;
  const SsQuarter& _quarter;
  bool _trailingOpen = false;
};
}  // namespace detail

// Main thread only; a managed page. The quarter and week are the repository's (kept for the
// app's life); `dayIndex` must be a valid index into the week's days.
class SsDayScreen : private detail::SsDayPlace, public PassageHostPage {
 public:
  SsDayScreen(const ScreenContext& context, const SsWeek& week, int dayIndex, const SsQuarter& quarter);
  ~SsDayScreen() override;

  int dayIndex() const { return _dayIndex; }
  const SsDay& day() const;
  const SsDayTexts& texts() const { return _texts; }
  // Replaces this page by the same week's day `index` (nothing for this day or none).
  void openDay(int index);

  // The scroll effects' inputs: s (clamped offset), h (header height) and r (band).
  double scrollOffset() const { return _s; }
  double headerHeight() const { return _h; }
  double band() const { return _r; }
  bool trailingOpen() const { return _trailingOpen; }
  CvAppBar& dayBar() { return _barView; }
  SwipeNavigator* swipe() const { return _swipe; }
  // The body's parts below the first screenful are built after the first frame, a few
  // milliseconds a turn; true once every part stands in the body.
  bool wholeBuilt() const { return _laterNext >= _later.size(); }
  // Parts still waiting to be built.
  std::size_t partsWaiting() const { return _later.size() - _laterNext; }

 private:
  static Setup _setupFor(const ScreenContext& context, const detail::SsDayPlace& place);
  static std::map<int, std::u16string> _textsFor(const SsWeek& week, int dayIndex);
  // The week's mission story when this day carries it, else null.
  static const std::vector<LessonBlock>* _storyOf(const detail::SsDayPlace& place);
  const std::vector<LessonBlock>* _story() const { return _storyOf(*this); }

  Gtk::Widget& _header();
  Gtk::Widget& _strip();
  Gtk::Widget& _block(const LessonBlock& block, std::optional<int> unit);
  Gtk::Widget& _noteRow();
  Gtk::Widget& _trailing(int start);
  Gtk::Widget& _insideStory();
  Gtk::Widget& _pager();
  void _scrolled();
  void _measured(int height);
  // However short the day, the page scrolls a whole band (r) past its top, so the header's and
  // the plate's fades run to their ends.
  void _fitExtent();
  void _applyEffects();
  const Cairo::RefPtr<Cairo::Surface>& _composedPlate(int width);
  void _noteChanged();
  // Builds the next part under the fold into the body.
  void _buildNextPart();

  SsDayTexts _texts;
  double _s = 0, _h = 150, _r = 150;
  int _lastMeasured = -1;
  int _viewportHeight = -1;
  // What the bar shows now, so a step that changes nothing recolours nothing.
  std::optional<Rgb> _barFg;
  double _barC = -1, _barT = -1;
  SsReadingTexts _inReading{context().state.typeface()};

  CvAppBar _barView;
  CvOverlayLayer _barLayer{_barView};
  Gtk::Grid _barTitles;
  Gtk::Label _firstTitle;
  Gtk::Label _secondTitle;
  detail::SsDayBarVeil* _veil = nullptr;
  detail::SsCurtain* _curtain = nullptr;
  Gtk::Box* _body = nullptr;
  CvTextBlock* _noteSubtitle = nullptr;
  SwipeNavigator* _swipe = nullptr;
  std::vector<std::function<Gtk::Widget&()>> _later;
  std::size_t _laterNext = 0;
  CvDeferredBuild _laterBuild{context()};
  Glib::RefPtr<Gdk::Pixbuf> _plate;
  // The plate as last composed, and what it was composed for (logical px).
  Cairo::RefPtr<Cairo::Surface> _plateSurface;
  int _plateW = 0, _plateH = 0, _plateScale = 0;
  Glib::RefPtr<Gdk::Pixbuf> _platePicture;
  Rgb _plateColour{};
  ScopedConnection _scrollWatch;
  ScopedConnection _viewportWatch;
  Timer _extentFit;
  ScopedConnection _themeWatch;
  AppState::Subscription _listener;
};

}  // namespace cv
