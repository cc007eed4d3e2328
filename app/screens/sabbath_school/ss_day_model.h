// What the Sabbath School day reader and the teacher comments page show and select: the
// passage units of their blocks, the texts of those units, the day strip and pager labels, the
// titles, the share text, and the teacher edition of a lesson week.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/ss_calendar.h"
#include "routes/screen_args.h"

namespace cv {

class ContentRepository;
class LessonBlock;
class SsDay;
class SsQuarter;
class SsWeek;

// The index of the day that carries the week's mission story, or -1: none without a story with
// blocks or without days, the last day for an undated story or one dated like no day.
int ssInsideStoryDay(const SsWeek& week);

// Each day's name, title and every block (the closing section included), then the credit
// paragraph; trimmed.
std::string ssShareText(const std::vector<const SsDay*>& days);

// Passage units. A day block at position p is unit p + 1 and story block k unit 10001 + k;
// teacher block j of section i is unit i × 1000 + j + 1. A block whose unit would reach the
// next range (day position 10000 and on, teacher block 1000 and on) has no unit: it is shown,
// but neither listed nor selectable.
inline constexpr int kSsStoryUnitBase = 10001;
inline constexpr int kSsTeacherSectionUnits = 1000;
std::optional<int> ssDayBlockUnit(int position);
std::optional<int> ssTeacherBlockUnit(int section, int block);

// The day's listed units: the blocks before the closing heading, the closing paragraphs while
// the section is open, then the story's blocks when the day has the story.
std::vector<int> ssDayUnits(const SsDay& day, bool trailingOpen, const std::vector<LessonBlock>* story);
// A guess of a paragraph's height in px that stays below what it takes: `chars` characters of
// `fontPx` type in a column `width` wide (a page builds the parts that fill its first screen by it).
double ssBlockHeightLow(std::size_t chars, double width, double fontPx);

// The block a unit of the day shows (the day's own, or the story's); null for none.
const LessonBlock* ssDayBlockOf(const SsDay& day, const std::vector<LessonBlock>* story, int unit);
// The text a unit of the day shows and copies; none for a unit without a block.
std::optional<std::u16string> ssDayTextOf(const SsDay& day, const std::vector<LessonBlock>* story, int unit);
// The block highlight index of a day unit: unit − 1 for a day block, none otherwise.
std::optional<int> ssDayHighlightIndex(const SsDay& day, int unit);

// Every section's units except each closing heading's, the closing paragraphs included.
std::vector<int> ssTeacherUnits(const SsWeek& teacherWeek);
const LessonBlock* ssTeacherBlockOf(const SsWeek& teacherWeek, int unit);
std::optional<std::u16string> ssTeacherTextOf(const SsWeek& teacherWeek, int unit);

struct SsStripCell {
  std::string label;   // "TUE", or the day name cut to three characters, in capitals
  std::string number;  // day of the month, or the stored day number
  bool selected = false;
  SsWhen when = SsWhen::future;
};
std::vector<SsStripCell> ssDayStrip(const SsWeek& week, int selectedIndex, CivilDate today);

struct SsPagerSide {
  std::string label;  // the day name; empty: a blank half
  std::string date;
};
struct SsDayPagerModel {
  SsPagerSide prev, next;
};
SsDayPagerModel ssDayPager(const SsWeek& week, int dayIndex);

struct SsDayTexts {
  std::string weekLine;     // "WEEK 3 · TITLE"
  std::string kicker;       // "SUNDAY · APR 04"
  std::string barTitle;     // "Sunday · Week 3"
  std::string scopeTitle;   // "Quarter, Week 3 · Sunday: Title"
  std::string noteKey;      // ssday:<lang>:<id>:<week>:<day>
};
SsDayTexts ssDayTexts(const SsQuarter& quarter, const SsWeek& week, const SsDay& day);

// The screen registry's arguments that open `week` of `quarter` on a week or teacher screen
// ("lang", "quarter", "week"), and its day `dayIndex` (into the week's days) on a day screen.
ScreenArgs ssWeekArgs(const SsQuarter& quarter, const SsWeek& week);
ScreenArgs ssDayArgs(const SsQuarter& quarter, const SsWeek& week, int dayIndex);

// The teacher edition of a lesson quarter, and its week of the same number with sections; none
// for a quarter that is itself a teacher edition.
const SsQuarter* ssTeacherQuarter(const ContentRepository& repository, const SsQuarter& quarter);
const SsWeek* ssTeacherWeek(const ContentRepository& repository, const SsQuarter& quarter, const SsWeek& week);
// "ssteach:" + the teacher quarter's own language ("en-teacher") + ":" + id + ":" + week.
std::string ssTeacherKey(const SsQuarter& teacherQuarter, const SsWeek& teacherWeek);
// "Teacher Comments · Week 3".
std::string ssTeacherBarTitle(const SsWeek& teacherWeek);
std::string ssTeacherScopeTitle(const SsQuarter& teacherQuarter, const SsWeek& teacherWeek);

}  // namespace cv
