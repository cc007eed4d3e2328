// The Sabbath School week screen's rows and texts.
#include "screens/sabbath_school/ss_week_model.h"

#include "l10n.h"
#include "models/sabbath_school.h"
#include "platform/text.h"
#include "screens/sabbath_school/ss_day_model.h"
#include "screens/sabbath_school/ss_quarter_model.h"

namespace cv {

// Turns a week's stored data into display strings. ssWeekModel formats the header texts, then
// walks the days in order, passing each through ssDaySubtitle before the "today" tag is added, so
// a row's position in the model equals its day index. ssShareWeek builds its text on its own and
// takes the range already formatted, so a caller can hand it the model's range. Nothing is stored
// between calls.
std::string ssDaySubtitle(const std::vector<std::string>& months, const SsDay& day, const std::string& extra) {
  const std::string date = ssFormatDate(months, day.date());
  std::string line = text::u8(day.title());
  // The joining word appears only between two texts: an empty title with an extra gives the extra
  // alone.
  if (!extra.empty()) line = line.empty() ? extra : line + " " + L::get("andJoin") + " " + extra;
  if (date.empty()) return line;
  return line.empty() ? date : date + " \u00B7 " + line;
}

SsWeekModel ssWeekModel(const SsWeek& week, CivilDate today) {
  SsWeekModel m;
  const std::vector<std::string> months = ssMonths();
  m.range = ssFormatRange(months, week.startDate(), week.endDate());
  m.barTitle = L::get("week") + " " + std::to_string(week.number());
  m.kicker = text::u8(text::toUpper(text::u16(m.barTitle)));
  m.storyDay = ssInsideStoryDay(week);
  m.currentDay = ssCurrentDay(week, today);
  const std::string story = L::get("insideStory");
  const std::string tag = L::get("todayTag");
  const int count = static_cast<int>(week.days().size());
  for (int i = 0; i < count; ++i) {
    const SsDay& day = week.days()[std::size_t(i)];
    SsDayRowModel row;
    row.number = day.number();
    row.title = text::u8(day.dayName());
    row.when = ssWhen(today, day.date(), day.date());
    // The story text goes to the one row whose index matches. A storyDay of -1 matches no row,
    // since i starts at 0.
    row.subtitle = ssRowSubtitle(ssDaySubtitle(months, day, i == m.storyDay ? story : std::string()), tag, row.when);
    row.divider = ssRowDivider(i, count, m.currentDay);
    m.rows.push_back(std::move(row));
  }
  return m;
}

std::string ssShareWeek(const SsWeek& week, const std::string& range) {
  std::vector<std::string> lines{L::get("week") + " " + std::to_string(week.number()) + " \u2014 " +
                                 text::u8(week.title())};
  if (!range.empty()) lines.push_back(range);
  // The reference depends on the verse: without memory text neither is written, even if a
  // reference is stored. The empty entry pushed first sets the verse apart from the title and
  // range.
  if (!week.memoryText().empty()) {
    lines.emplace_back();
    lines.push_back(L::get("memoryVerse") + ": " + text::u8(week.memoryText()));
    if (!week.memoryRef().empty()) lines.push_back(text::u8(week.memoryRef()));
  }
  lines.emplace_back();
  lines.push_back(ssCreditParagraph());
  return ssJoinTrimmed(lines);
}

}  // namespace cv
