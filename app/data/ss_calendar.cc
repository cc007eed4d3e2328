// Sabbath School calendar rules.
#include "data/ss_calendar.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdio>

#include "data/repository.h"
#include "l10n.h"
#include "models/sabbath_school.h"
#include "platform/json.h"
#include "platform/text.h"

namespace cv {

// Turns day/month/year texts into calendar answers: whether a span is past, current or future,
// which quarter, week or day holds today, and the labels that go with them. ssParseDate accepts
// only real dates, so 31/2/2025 gives nothing, and civilOf converts its result for the comparisons
// and formatters. ssWhen is the one rule behind ssCurrentWeek, ssCurrentDay and ssQuarterOn. The
// colour functions at the end parse a quarter's brand colours and choose black or white by
// contrast.
std::optional<std::chrono::year_month_day> ssParseDate(std::string_view text) {
  std::array<std::int64_t, 3> parts{};
  std::size_t count = 0;
  std::string_view rest = text;
  // Each pass takes the part before the next slash, so "5/4/2025" fills 5, 4 and 2025. The count
  // is tested before the store, which keeps a fourth part from writing past the array.
  while (true) {
    const std::size_t slash = rest.find('/');
    if (count == parts.size()) return std::nullopt;  // more than three parts
    const auto value = cv::json::parseIntKey(rest.substr(0, slash));
    if (!value) return std::nullopt;
    parts[count++] = *value;
    if (slash == std::string_view::npos) break;
    rest = rest.substr(slash + 1);
  }
  if (count != parts.size()) return std::nullopt;
  const auto [day, month, year] = parts;
  // The ranges are tested on the 64-bit values, before the narrowing casts below could turn a huge
  // number into a plausible one.
  if (month < 1 || month > 12 || day < 1 || day > 31) return std::nullopt;
  if (year < 1 || year > static_cast<int>(std::chrono::year::max())) return std::nullopt;
  const std::chrono::year_month_day date{std::chrono::year(static_cast<int>(year)),
                                         std::chrono::month(static_cast<unsigned>(month)),
                                         std::chrono::day(static_cast<unsigned>(day))};
  // Catches days that the month lacks, such as 31/4, or 29/2 outside a leap year.
  if (!date.ok()) return std::nullopt;
  return date;
}

namespace {

std::optional<CivilDate> civilOf(std::string_view text) {
  const auto date = ssParseDate(text);
  if (!date) return std::nullopt;
  return CivilDate{static_cast<int>(date->year()), static_cast<int>(static_cast<unsigned>(date->month())),
                   static_cast<int>(static_cast<unsigned>(date->day()))};
}

}  // namespace

std::string toString(SsWhen when) {
  switch (when) {
    case SsWhen::past:
      return "SsWhen.past";
    case SsWhen::current:
      return "SsWhen.current";
    case SsWhen::future:
      break;
  }
  return "SsWhen.future";
}

// Both ends count as inside the span. When one date is unusable the other stands in for it, making
// a one-day span: a start of 1/4/2025 with an unreadable end is past on 2/4/2025. With neither
// date the answer is future.
SsWhen ssWhen(CivilDate today, std::string_view start, std::string_view end) {
  auto from = civilOf(start);
  auto to = civilOf(end);
  if (!from && !to) return SsWhen::future;
  if (!from) from = to;
  if (!to) to = from;
  if (today > *to) return SsWhen::past;
  if (today < *from) return SsWhen::future;
  return SsWhen::current;
}

// Gives the zero-based index of the first week that holds today, or -1. A week without a readable
// date counts as future and so never matches.
int ssCurrentWeek(const SsQuarter& quarter, CivilDate today) {
  const auto& weeks = quarter.weeks();
  for (std::size_t i = 0; i < weeks.size(); ++i) {
    if (ssWhen(today, weeks[i].startDate(), weeks[i].endDate()) == SsWhen::current) return static_cast<int>(i);
  }
  return -1;
}

int ssCurrentDay(const SsWeek& week, CivilDate today) {
  const auto& days = week.days();
  for (std::size_t i = 0; i < days.size(); ++i) {
    // The same date as both ends makes the span exactly one day.
    if (ssWhen(today, days[i].date(), days[i].date()) == SsWhen::current) return static_cast<int>(i);
  }
  return -1;
}

const SsQuarter* ssQuarterOn(const ContentRepository& repository, std::string_view lang, CivilDate today) {
  std::vector<const SsQuarter*> quarters;
  for (const SsQuarterRef& ref : repository.ssQuartersFor(lang)) {
    if (const SsQuarter* q = repository.ssQuarter(lang, ref.id())) quarters.push_back(q);
  }
  // Ids compare as text, which puts "2024-4" before "2025-1". The loop relies on this order to
  // make firstFuture the nearest quarter ahead and lastPast the latest one behind.
  std::stable_sort(quarters.begin(), quarters.end(),
                   [](const SsQuarter* a, const SsQuarter* b) { return a->id() < b->id(); });
  const SsQuarter* firstFuture = nullptr;
  const SsQuarter* lastPast = nullptr;
  for (const SsQuarter* q : quarters) {
    SsWhen when = SsWhen::future;
    // The span runs from the first week's start to the last week's end, so a gap between two weeks
    // still counts as current. A quarter without weeks stays future.
    if (!q->weeks().empty()) when = ssWhen(today, q->weeks().front().startDate(), q->weeks().back().endDate());
    if (when == SsWhen::current) return q;
    if (when == SsWhen::future && !firstFuture) firstFuture = q;
    if (when == SsWhen::past) lastPast = q;
  }
  // When no quarter holds today, the next one wins over the last finished one. The result is null
  // when the language has no quarters.
  return firstFuture ? firstFuture : lastPast;
}

std::vector<std::string> ssMonths() { return L::list("monthsShort"); }

std::string ssFormatDate(const std::vector<std::string>& months, std::string_view date) {
  // Exactly twelve names are required because the month, 1 to 12, indexes the list directly. The
  // date 5/4/2025 gives the fourth name followed by "05".
  if (months.size() != 12) return {};
  const auto civil = civilOf(date);
  if (!civil) return {};
  char day[8];
  std::snprintf(day, sizeof day, "%02d", civil->day);
  return months[static_cast<std::size_t>(civil->month - 1)] + " " + day;
}

std::string ssFormatRange(const std::vector<std::string>& months, std::string_view start, std::string_view end) {
  if (months.size() != 12) return {};
  const std::string from = ssFormatDate(months, start);
  const std::string to = ssFormatDate(months, end);
  if (!from.empty() && !to.empty()) return from + " \u2013 " + to;
  // With one usable date the label is that date alone, and with none it is empty.
  return from.empty() ? to : from;
}

std::string ssWeeksKicker(int count) {
  if (count < 1) return {};
  const std::vector<std::string> words = L::list("countWords");
  std::string label;
  // The first word stands for a count of 1, hence the index count - 1. A count beyond the list, or
  // a blank word, falls back to digits.
  if (static_cast<std::size_t>(count) <= words.size()) label = std::string(text::trim(words[std::size_t(count - 1)]));
  if (label.empty()) label = std::to_string(count);
  return text::u8(text::toUpper(text::u16(label + " " + L::get("weeksPlural"))));
}

// Needs exactly one dash: "2025-3" gives "QUARTER 3 · 2025". A second dash, a quarter outside 1 to
// 4 or a year below 1 gives an empty label.
std::string ssQuarterKicker(std::string_view quarterId) {
  const std::size_t dash = quarterId.find('-');
  if (dash == std::string_view::npos || quarterId.find('-', dash + 1) != std::string_view::npos) return {};
  const auto year = json::parseIntKey(quarterId.substr(0, dash));
  const auto quarter = json::parseIntKey(quarterId.substr(dash + 1));
  if (!year || !quarter || *quarter < 1 || *quarter > 4 || *year < 1) return {};
  return "QUARTER " + std::to_string(*quarter) + " \u00B7 " + std::to_string(*year);
}

std::optional<Rgb> ssBrandColor(std::string_view colour) {
  std::string_view digits = text::trim(colour);
  if (!digits.empty() && digits.front() == '#') digits.remove_prefix(1);
  if (digits.size() != 6 && digits.size() != 8) return std::nullopt;
  std::uint32_t value = 0;
  for (char c : digits) {
    // The cast matters: the character functions are undefined for negative char values, which
    // bytes beyond ASCII can have.
    if (!std::isxdigit(static_cast<unsigned char>(c))) return std::nullopt;
    const int d = std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : std::tolower(static_cast<unsigned char>(c)) - 'a' + 10;
    // Each digit adds four bits, so the eight digits allowed at most fill the 32 bits exactly.
    value = (value << 4) | static_cast<std::uint32_t>(d);
  }
  // In the eight-digit form the first two digits are alpha and must be opaque: "FF336699" passes
  // and yields 336699, while "80336699" is refused.
  if (digits.size() == 8 && (value >> 24) != 0xFF) return std::nullopt;
  return rgb(value & 0xFFFFFF);
}

namespace {

// Relative luminance as WCAG defines it: each sRGB channel is made linear, then weighted. The
// weights add up to 1, so black gives 0 and white gives 1.
double luminance(const Rgb& c) {
  const auto channel = [](std::uint8_t v) {
    const double s = v / 255.0;
    return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * channel(c.r) + 0.7152 * channel(c.g) + 0.0722 * channel(c.b);
}

}  // namespace

// The order of the arguments does not matter. The ratio runs from 1 for equal luminance to 21 for
// black on white, which is 1.05 / 0.05.
double ssContrastRatio(const Rgb& a, const Rgb& b) {
  const double la = luminance(a);
  const double lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

std::optional<SsHeroPalette> ssHeroPalette(const SsQuarter& quarter) {
  const auto primary = ssBrandColor(quarter.colorPrimary());
  const auto primaryDark = ssBrandColor(quarter.colorPrimaryDark());
  if (!primary || !primaryDark) return std::nullopt;
  constexpr Rgb black = rgb(0x000000);
  constexpr Rgb white = rgb(0xFFFFFF);
  // The same foreground must work on both shades, so each candidate is judged by its poorer
  // contrast.
  const double worstBlack = std::min(ssContrastRatio(black, *primary), ssContrastRatio(black, *primaryDark));
  const double worstWhite = std::min(ssContrastRatio(white, *primary), ssContrastRatio(white, *primaryDark));
  // 4.5 is the WCAG AA minimum for normal text. With a white primary and a black dark shade, both
  // candidates score 1 on one side, so there is no palette.
  if (std::max(worstBlack, worstWhite) < 4.5) return std::nullopt;
  // On a tie, white is chosen.
  return SsHeroPalette{*primary, *primaryDark, worstBlack <= worstWhite ? white : black};
}

}  // namespace cv
