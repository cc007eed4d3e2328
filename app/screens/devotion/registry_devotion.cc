// The registry entries of the devotional, the statements of belief and the doctrine course.
#include <cstdio>
#include <string>

#include "app_state.h"
#include "data/repository.h"
#include "platform/clock.h"
#include "screens/devotion/beliefs_screen.h"
#include "screens/devotion/devotional_day_screen.h"
#include "screens/devotion/lesson_edit_screen.h"
#include "screens/devotion/lessons_model.h"
#include "screens/devotion/lessons_screen.h"
#include "screens/registry_areas.h"

namespace cv::registry {
namespace {

// Numbered statements and lessons stay far below this.
constexpr int kMaxNumber = 9999;

int numberOr(const ScreenArgs& args, int fallback) { return args.intOr("number", fallback, 1, kMaxNumber); }

// "YYYY-MM-DD" as a real calendar date, else none.
std::optional<CivilDate> dateArg(const ScreenArgs& args) {
  const std::optional<std::string> value = args.text("date");
  if (!value || value->size() != 10 || (*value)[4] != '-' || (*value)[7] != '-') return std::nullopt;
  for (std::size_t i : {0, 1, 2, 3, 5, 6, 8, 9}) {
    if ((*value)[i] < '0' || (*value)[i] > '9') return std::nullopt;
  }
  const CivilDate date{std::stoi(value->substr(0, 4)), std::stoi(value->substr(5, 2)), std::stoi(value->substr(8, 2))};
  if (date.month < 1 || date.month > 12 || date.day < 1 || civilFromDays(daysFromCivil(date)) != date) {
    return std::nullopt;
  }
  return date;
}

// "code": the devotional (the chosen one by default); "date": YYYY-MM-DD (today by default).
Gtk::Widget& devotionalDayScreen(ScreenContext& context, const ScreenArgs& args) {
  return *Gtk::make_managed<DevotionalDayScreen>(context, args.text("code").value_or(context.state.devotionalCode()),
                                                 dateArg(args).value_or(context.clock.today()));
}

Gtk::Widget& beliefsScreen(ScreenContext& context, const ScreenArgs&) {
  return *Gtk::make_managed<BeliefsScreen>(context);
}

// "number": the statement, looked up in English, then Shona.
Gtk::Widget& beliefDetailScreen(ScreenContext& context, const ScreenArgs& args) {
  const int number = numberOr(args, 1);
  const ContentRepository& repo = context.state.repo();
  const Belief* belief = ContentRepository::lessonByNumber(repo.beliefsEn(), number);
  if (belief == nullptr) belief = ContentRepository::lessonByNumber(repo.beliefsSn(), number);
  return *Gtk::make_managed<BeliefDetailScreen>(context, belief != nullptr ? *belief : Belief(number, u"", u"", u""));
}

Gtk::Widget& lessonsScreen(ScreenContext& context, const ScreenArgs&) {
  return *Gtk::make_managed<LessonsScreen>(context);
}

Gtk::Widget& lessonDetailScreen(ScreenContext& context, const ScreenArgs& args) {
  return *Gtk::make_managed<LessonDetailScreen>(context, numberOr(args, 1));
}

// "number" and "lang" ("en" or "sn"): the editor on the built-in lesson; the lesson page's
// "not found" for a number neither list has.
Gtk::Widget& lessonEditScreen(ScreenContext& context, const ScreenArgs& args) {
  const int number = numberOr(args, 1);
  const std::string lang = args.text("lang").value_or("en") == "sn" ? "sn" : "en";
  const std::optional<LessonShown> lesson = lessonShown(context.state, number, lang);
  if (!lesson) return *Gtk::make_managed<LessonDetailScreen>(context, number);
  return *Gtk::make_managed<LessonEditScreen>(context, number, lang, lesson->builtIn);
}

}  // namespace

void addDevotionScreens(std::vector<ScreenEntry>& entries) {
  entries.push_back({"DevotionalDayScreen", devotionalDayScreen, {{"code", "OHC"}, {"date", "2026-01-15"}}});
  entries.push_back({"BeliefsScreen", beliefsScreen, {}});
  entries.push_back({"BeliefDetailScreen", beliefDetailScreen, {{"number", "1"}}});
  entries.push_back({"LessonsScreen", lessonsScreen, {}});
  entries.push_back({"LessonDetailScreen", lessonDetailScreen, {{"number", "1"}}});
  entries.push_back({"LessonEditScreen", lessonEditScreen, {{"number", "1"}, {"lang", "en"}}});
}

void addDevotionSheets(std::vector<SheetEntry>& /*sheets*/) {}

}  // namespace cv::registry
