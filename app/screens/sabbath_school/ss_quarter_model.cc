// The Sabbath School quarter screen's rows and texts.
#include "screens/sabbath_school/ss_quarter_model.h"

#include <algorithm>

#include "data/repository.h"
#include "l10n.h"
#include "models/sabbath_school.h"
#include "platform/text.h"
#include "screens/sabbath_school/ss_backdrop_model.h"

namespace cv {
namespace {

// Turns the repository's quarter for a given day into the plain strings, flags and colours that a
// screen can show. ssQuarterModel settles the language first, looks up that language's quarter,
// then derives the current week, the day and the rows from it, each step needing the one before.
// The model points at the quarter instead of copying it. The list band and its ink are worked out
// apart from this, from a palette and the page's colours, and the share text from a quarter alone.
bool endsWith(std::string_view s, std::string_view tail) {
  return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

}  // namespace

std::string ssJoinTrimmed(const std::vector<std::string>& lines) {
  std::string out;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i) out += '\n';
    out += lines[i];
  }
  // Only the ends are trimmed, so an empty line between two paragraphs stays: "A", "", "B" gives
  // A, a blank line, then B.
  return std::string(text::trim(std::string_view(out)));
}

const std::string& ssCreditParagraph() {
  static const std::string credit =
      "Lesson text: sample content written for this app and free to use with it, for personal "
      "and group study; it is not a published study guide. Corvella is an independent app: it is "
      "not an official publication of any study guide's publisher, nor endorsed by one.";
  return credit;
}

std::vector<std::string> ssLanguages(const ContentRepository& repository) {
  const std::vector<std::string> all = repository.ssLangs();
  std::vector<std::string> out;
  for (const std::string& lang : all) {
    if (!endsWith(lang, "-teacher")) out.push_back(lang);
  }
  return out.empty() ? all : out;
}

std::string ssLanguageOf(const ContentRepository& repository, std::string_view stored) {
  const std::vector<std::string> langs = ssLanguages(repository);
  // The match is against the filtered list, so a stored teacher edition falls back to the first
  // offered language as long as a plain edition exists.
  if (std::find(langs.begin(), langs.end(), stored) != langs.end()) return std::string(stored);
  return langs.empty() ? "en" : langs.front();
}

std::string ssRowSubtitle(const std::string& subtitle, const std::string& tag, SsWhen when) {
  // An empty date range gives an empty line even on a current row, so the tag never stands alone.
  if (subtitle.empty()) return {};
  if (when == SsWhen::current && !tag.empty()) return subtitle + " \u00B7 " + tag;
  return subtitle;
}

bool ssRowDivider(int index, int count, int current) {
  if (index == count - 1) return false;
  // With 13 rows and current 4, rows 3, 4 and 12 have no divider. With current 0 there is no row
  // above to match, and -1 leaves only the last row without one.
  if (current >= 0 && (index == current || index == current - 1)) return false;
  return true;
}

SsQuarterModel ssQuarterModel(const ContentRepository& repository, std::string_view storedLang, CivilDate today) {
  SsQuarterModel m;
  m.language = ssLanguageOf(repository, storedLang);
  m.quarter = ssQuarterOn(repository, m.language, today);
  // Without a quarter only the language is set and the rest keeps its defaults, so callers must
  // test the pointer before using the palette or the rows.
  if (!m.quarter) return m;
  const SsQuarter& q = *m.quarter;
  m.palette = ssHeroPalette(q);
  m.currentWeek = ssCurrentWeek(q, today);
  // The test keeps -1 from becoming a huge index; outside the quarter's weeks the day stays -1
  // too.
  if (m.currentWeek >= 0) m.currentDay = ssCurrentDay(q.weeks()[std::size_t(m.currentWeek)], today);
  m.title = text::u8(q.title());
  m.dateText = text::u8(q.humanDate());
  m.description = text::u8(q.description());
  m.quarterKicker = ssQuarterKicker(q.id());
  m.weeksKicker = ssWeeksKicker(static_cast<int>(q.weeks().size()));
  m.plate = ssQuarterPlate(q.id());
  const std::vector<std::string> months = ssMonths();
  const std::string tag = L::get("thisWeekTag");
  const int count = static_cast<int>(q.weeks().size());
  for (int i = 0; i < count; ++i) {
    const SsWeek& week = q.weeks()[std::size_t(i)];
    SsWeekRowModel row;
    row.number = week.number();
    row.title = text::u8(week.title());
    // The tag follows this date comparison, while the highlight and the dividers follow the index
    // found above.
    row.when = ssWhen(today, week.startDate(), week.endDate());
    row.subtitle = ssRowSubtitle(ssFormatRange(months, week.startDate(), week.endDate()), tag, row.when);
    row.current = i == m.currentWeek;
    row.divider = ssRowDivider(i, count, m.currentWeek);
    m.rows.push_back(std::move(row));
  }
  return m;
}

std::string ssShareQuarter(const SsQuarter& quarter) {
  std::vector<std::string> lines{text::u8(quarter.title()), text::u8(quarter.humanDate())};
  // The blank line goes in together with the description, so a quarter without one still has a
  // single gap before the credit.
  if (!quarter.description().empty()) {
    lines.emplace_back();
    lines.push_back(text::u8(quarter.description()));
  }
  lines.emplace_back();
  lines.push_back(ssCreditParagraph());
  return ssJoinTrimmed(lines);
}

}  // namespace cv

namespace cv {

Rgb SsListBand::at(double y) const {
  // A zero height would divide by zero below; written this way, the test catches NaN as well.
  if (!(height > 0)) return to;
  // For a height of 200, y = 50 is a quarter of the way to the page colour; a y above the list's
  // top keeps the starting colour.
  return from.lerp(to, std::clamp(y / height, 0.0, 1.0));
}

SsListBand ssListBand(const SsHeroPalette& palette, Rgb surface, bool dark) {
  return SsListBand{palette.primary.lerp(palette.primaryDark, 0.75), surface, dark ? 200.0 : 120.0};
}

Rgb ssInkOverBand(const SsListBand& band, double top, double bottom, Rgb onSurface, Rgb foreground) {
  const auto weakest = [&](const Rgb& ink) {
    double worst = 21;
    // The band changes down the line's height, so the ink is judged at three points: a line from
    // 10 to 30 is tested at 10, 20 and 30.
    for (const double y : {top, (top + bottom) / 2, bottom}) worst = std::min(worst, ssContrastRatio(ink, band.at(y)));
    return worst;
  };
  const double page = weakest(onSurface);
  if (page >= 4.5) return onSurface;
  // The foreground wins only when strictly better, and need not reach 4.5 itself: 4.0 against the
  // page ink's 3.1 is enough. A tie keeps the page's ink.
  return weakest(foreground) > page ? foreground : onSurface;
}

}  // namespace cv
