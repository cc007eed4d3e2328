// The teacher comments of one lesson week on one selectable page: every section of the teacher
// edition's week, in order, with the closing parts folded.
#pragma once

#include <gtkmm.h>

#include <map>
#include <string>

#include "app_state.h"
#include "routes/screen_context.h"
#include "screens/sabbath_school/ss_views.h"
#include "widgets/cv_app_bar.h"
#include "widgets/passage_host_page.h"

namespace cv {

class SsQuarter;
class SsWeek;

// Main thread only; a managed page. `quarter` and `week` are the teacher edition's, from the
// repository (kept for the app's life). It records no history and no read fraction.
class SsTeacherScreen : public PassageHostPage {
 public:
  SsTeacherScreen(const ScreenContext& context, const SsQuarter& quarter, const SsWeek& week);

  CvAppBar& appBar() { return _bar; }

 private:
  static Setup _setupFor(const ScreenContext& context, const SsQuarter& quarter,
                         const SsWeek& week);
  static std::map<int, std::u16string> _textsFor(const SsWeek& week);

  const SsQuarter& _quarter;
  const SsWeek& _week;
  CvAppBar _bar;
  SsReadingTexts _inReading{context().state.typeface()};
  AppState::Subscription _listener;
};

}  // namespace cv
