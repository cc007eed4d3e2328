// The Sabbath School day reader's and teacher page's units, labels and texts.
#include "screens/sabbath_school/ss_day_model.h"

#include <algorithm>
#include <cmath>

#include "data/item_keys.h"
#include "data/repository.h"
#include "l10n.h"
#include "models/sabbath_school.h"
#include "platform/text.h"
#include "screens/sabbath_school/ss_blocks_model.h"
#include "screens/sabbath_school/ss_quarter_model.h"

namespace cv {
namespace {

// Numbers lesson blocks as passage units, turns units back into blocks and texts, and builds the
// labels, keys and screen arguments of the day and teacher pages. The numbering functions go from
// position to unit, the block lookups go back, and the text functions pass the block found through
// ssUnitText. Both directions must keep the same arithmetic, or a selected unit would copy another
// block's text. Nothing is stored here: returned pointers lead into the caller's content or the
// repository's and last no longer than it does.
std::string upper(std::string_view utf8) { return text::u8(text::toUpper(text::u16(utf8))); }

bool endsWith(std::string_view s, std::string_view tail) {
  return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

// The first `count` code points of `s`, never splitting a surrogate pair.
std::u16string_view firstCodePoints(std::u16string_view s, std::size_t count) {
  return s.substr(0, text::utf16OffsetOfCodePoint(s, count));
}

std::string joinTitles(const std::string& quarterTitle, const std::string& rest) {
  return quarterTitle.empty() ? rest : quarterTitle + ", " + rest;
}

}  // namespace

int ssInsideStoryDay(const SsWeek& week) {
  const auto& story = week.insideStory();
  const int count = static_cast<int>(week.days().size());
  if (!story || story->blocks().empty() || count == 0) return -1;
  if (story->date().empty()) return count - 1;
  for (int i = 0; i < count; ++i) {
    // Dates are compared as stored strings, so a story dated in another notation matches no day
    // and falls to the last one.
    if (week.days()[std::size_t(i)].date() == story->date()) return i;
  }
  return count - 1;
}

std::string ssShareText(const std::vector<const SsDay*>& days) {
  std::vector<std::string> lines;
  for (const SsDay* day : days) {
    lines.push_back(text::u8(day->dayName()) + " \u2014 " + text::u8(day->title()));
    lines.emplace_back();
    for (const LessonBlock& block : day->blocks()) {
      // The raw block text is shared, not ssUnitText, so quotations keep their sources in the
      // shared copy.
      lines.push_back(text::u8(block.text()));
      lines.emplace_back();
    }
  }
  // With the empty entry left by the last title or block, this puts two empty entries before the
  // credit.
  lines.emplace_back();
  lines.push_back(ssCreditParagraph());
  return ssJoinTrimmed(lines);
}

std::optional<int> ssDayBlockUnit(int position) {
  // Position 9999 gets unit 10000, the last one free; position 10000 would take 10001, which is
  // the story's first unit.
  if (position < 0 || position + 1 >= kSsStoryUnitBase) return std::nullopt;
  return position + 1;
}

std::optional<int> ssTeacherBlockUnit(int section, int block) {
  if (section < 0 || block < 0 || block >= kSsTeacherSectionUnits) return std::nullopt;
  // Block 4 of section 2 is 2 × 1000 + 4 + 1 = 2005. Block 999 of section 0 gets 1000, just below
  // section 1's first unit, 1001.
  return section * kSsTeacherSectionUnits + block + 1;
}

// Units keep their block's position even when some are left out. With six blocks and the closing
// heading at position 3, a closed section lists 1, 2, 3 and an open one adds 5 and 6; the
// heading's 4 is not listed.
std::vector<int> ssDayUnits(const SsDay& day, bool trailingOpen, const std::vector<LessonBlock>* story) {
  const int count = static_cast<int>(day.blocks().size());
  const int start = ssTrailingSectionStart(day.blocks());
  const int end = start < 0 ? count : start;
  std::vector<int> units;
  const auto add = [&units](std::optional<int> unit) {
    if (unit) units.push_back(*unit);
  };
  for (int p = 0; p < end; ++p) add(ssDayBlockUnit(p));
  if (start >= 0 && trailingOpen) {
    for (int p = start + 1; p < count; ++p) add(ssDayBlockUnit(p));
  }
  if (story) {
    for (std::size_t k = 0; k < story->size(); ++k) units.push_back(kSsStoryUnitBase + static_cast<int>(k));
  }
  return units;
}

const LessonBlock* ssDayBlockOf(const SsDay& day, const std::vector<LessonBlock>* story, int unit) {
  const int count = static_cast<int>(day.blocks().size());
  // Story units are tested first because they lie above the whole day range. A unit of a closed
  // section or of its heading still finds its block here, as only ssDayUnits leaves those out.
  if (unit >= kSsStoryUnitBase) {
    const std::size_t k = std::size_t(unit - kSsStoryUnitBase);
    if (!story || k >= story->size()) return nullptr;
    return &(*story)[k];
  }
  if (unit < 1 || unit > count) return nullptr;
  return &day.blocks()[std::size_t(unit - 1)];
}

std::optional<std::u16string> ssDayTextOf(const SsDay& day, const std::vector<LessonBlock>* story,
                                          int unit) {
  const LessonBlock* block = ssDayBlockOf(day, story, unit);
  // No block gives no value, which callers can tell apart from a block whose text is empty.
  if (block == nullptr) return std::nullopt;
  return ssUnitText(*block);
}

std::optional<int> ssDayHighlightIndex(const SsDay& day, int unit) {
  // Story units get no index, so the result is a valid position in the day's own blocks.
  if (unit < 1 || unit >= kSsStoryUnitBase || unit > static_cast<int>(day.blocks().size())) return std::nullopt;
  return unit - 1;
}

std::vector<int> ssTeacherUnits(const SsWeek& teacherWeek) {
  std::vector<int> units;
  const auto& sections = teacherWeek.days();
  for (std::size_t i = 0; i < sections.size(); ++i) {
    const auto& blocks = sections[i].blocks();
    const int heading = ssTrailingSectionStart(blocks);
    for (std::size_t j = 0; j < blocks.size(); ++j) {
      // The heading is skipped but its number stays taken, so the paragraphs after it keep units
      // that ssTeacherBlockOf can turn back.
      if (static_cast<int>(j) == heading) continue;
      if (auto unit = ssTeacherBlockUnit(static_cast<int>(i), static_cast<int>(j))) units.push_back(*unit);
    }
  }
  return units;
}

const LessonBlock* ssTeacherBlockOf(const SsWeek& teacherWeek, int unit) {
  if (unit <= 0) return nullptr;
  // One is taken off before dividing because units start at 1: unit 1000 is section 0, block 999,
  // where a plain division would give section 1.
  const std::size_t i = std::size_t((unit - 1) / kSsTeacherSectionUnits);
  const std::size_t j = std::size_t((unit - 1) % kSsTeacherSectionUnits);
  const auto& sections = teacherWeek.days();
  if (i >= sections.size() || j >= sections[i].blocks().size()) return nullptr;
  return &sections[i].blocks()[j];
}

std::optional<std::u16string> ssTeacherTextOf(const SsWeek& teacherWeek, int unit) {
  const LessonBlock* block = ssTeacherBlockOf(teacherWeek, unit);
  if (block == nullptr) return std::nullopt;
  return ssUnitText(*block);
}

std::vector<SsStripCell> ssDayStrip(const SsWeek& week, int selectedIndex, CivilDate today) {
  const std::vector<std::string> names = L::list("daysShort");
  std::vector<SsStripCell> cells;
  const auto& days = week.days();
  for (std::size_t i = 0; i < days.size(); ++i) {
    const SsDay& day = days[i];
    SsStripCell cell;
    const auto date = ssParseDate(day.date());
    // The weekday indexes the list directly, so a list without exactly seven names is not used and
    // the label comes from the day's own name.
    if (date && names.size() == 7) {
      const CivilDate civil{static_cast<int>(date->year()), static_cast<int>(static_cast<unsigned>(date->month())),
                            static_cast<int>(static_cast<unsigned>(date->day()))};
      cell.label = upper(names[std::size_t(weekdayOf(civil) - 1)]);
    } else {
      cell.label = text::u8(text::toUpper(firstCodePoints(text::trim(std::u16string_view(day.dayName())), 3)));
    }
    cell.number = date ? std::to_string(static_cast<unsigned>(date->day())) : std::to_string(day.number());
    cell.selected = static_cast<int>(i) == selectedIndex;
    cell.when = ssWhen(today, day.date(), day.date());
    cells.push_back(std::move(cell));
  }
  return cells;
}

SsDayPagerModel ssDayPager(const SsWeek& week, int dayIndex) {
  const std::vector<std::string> months = ssMonths();
  const auto& days = week.days();
  const auto side = [&](int index) {
    SsPagerSide s;
    // The first day asks for index -1 and the last for one past the end; both get an empty side,
    // which the pager draws as a blank half.
    if (index < 0 || index >= static_cast<int>(days.size())) return s;
    s.label = text::u8(days[std::size_t(index)].dayName());
    s.date = ssFormatDate(months, days[std::size_t(index)].date());
    return s;
  };
  return {side(dayIndex - 1), side(dayIndex + 1)};
}

SsDayTexts ssDayTexts(const SsQuarter& quarter, const SsWeek& week, const SsDay& day) {
  SsDayTexts t;
  const std::string weekLabel = L::get("week") + " " + std::to_string(week.number());
  const std::string dayName = text::u8(day.dayName());
  t.weekLine = upper(weekLabel + " \u00B7 " + text::u8(week.title()));
  const std::string date = ssFormatDate(ssMonths(), day.date());
  // Without a date the separator is dropped too, so the line does not end in a dangling dot.
  t.kicker = upper(date.empty() ? dayName : dayName + " \u00B7 " + date);
  t.barTitle = dayName + " \u00B7 " + weekLabel;
  t.scopeTitle = joinTitles(text::u8(quarter.title()), weekLabel + " \u00B7 " + dayName + ": " + text::u8(day.title()));
  // The day screen uses this key for the note, the read mark and the progress alike, so changing
  // its form would detach what is saved under it. It holds the day's stored number, whereas
  // ssDayArgs passes the index.
  t.noteKey = ssDayKey(quarter.lang(), quarter.id(), week.number(), day.number());
  return t;
}

ScreenArgs ssWeekArgs(const SsQuarter& quarter, const SsWeek& week) {
  return {
      {"lang", quarter.lang()}, {"quarter", quarter.id()}, {"week", std::to_string(week.number())}};
}

ScreenArgs ssDayArgs(const SsQuarter& quarter, const SsWeek& week, int dayIndex) {
  ScreenArgs args = ssWeekArgs(quarter, week);
  args.set("day", std::to_string(dayIndex));
  return args;
}

const SsQuarter* ssTeacherQuarter(const ContentRepository& repository, const SsQuarter& quarter) {
  // A teacher edition is turned away here; otherwise "en-teacher" would be looked up as
  // "en-teacher-teacher".
  if (endsWith(quarter.lang(), "-teacher")) return nullptr;
  return repository.ssQuarter(quarter.lang() + "-teacher", quarter.id());
}

const SsWeek* ssTeacherWeek(const ContentRepository& repository, const SsQuarter& quarter, const SsWeek& week) {
  const SsQuarter* teacher = ssTeacherQuarter(repository, quarter);
  if (!teacher) return nullptr;
  for (const SsWeek& w : teacher->weeks()) {
    // Weeks are paired by number, not by place in the list, so the two editions may hold different
    // sets of weeks. A week without sections is passed over and the search goes on.
    if (w.number() == week.number() && !w.days().empty()) return &w;
  }
  return nullptr;
}

std::string ssTeacherKey(const SsQuarter& teacherQuarter, const SsWeek& teacherWeek) {
  return "ssteach:" + teacherQuarter.lang() + ":" + teacherQuarter.id() + ":" + std::to_string(teacherWeek.number());
}

std::string ssTeacherBarTitle(const SsWeek& teacherWeek) {
  return L::get("teacherGuide") + " \u00B7 " + L::get("week") + " " + std::to_string(teacherWeek.number());
}

std::string ssTeacherScopeTitle(const SsQuarter& teacherQuarter, const SsWeek& teacherWeek) {
  return joinTitles(text::u8(teacherQuarter.title()),
                    ssTeacherBarTitle(teacherWeek) + ": " + text::u8(teacherWeek.title()));
}

double ssBlockHeightLow(std::size_t chars, double width, double fontPx) {
  // Written as negated comparisons so that a NaN width or size also gives 0.
  if (chars == 0 || !(width > 0) || !(fontPx > 0)) return 0;
  // Letters narrower and lines tighter than the reading fonts set them (their letters average
  // about 0.4 to half the size, less with many digits and stops, and a unit's line, 1.5 times
  // the font's, is nearly twice the size): the real paragraph is taller.
  const double perLine = std::max(1.0, std::floor(width / (0.38 * fontPx)));
  // For 200 characters at 17 px in 600 px: 92 letters a line, 3 lines after rounding up, and 3 ×
  // 1.6 × 17 = 81.6 px.
  return std::ceil(double(chars) / perLine) * 1.6 * fontPx;
}

}  // namespace cv
