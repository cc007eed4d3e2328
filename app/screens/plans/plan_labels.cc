// Plan texts.
#include "screens/plans/plan_labels.h"

#include <algorithm>

#include "app_state.h"
#include "data/plans.h"
#include "data/reminders.h"
#include "data/repository.h"
#include "data/vad_adoru27.h"
#include "platform/clock.h"
#include "platform/text.h"
#include "screens/library/pelk_chapter_model.h"
#include "widgets/passage_sheet_model.h"

namespace cv {
namespace {

// Builds the display strings for reading plans from plan definitions, chapter runs and epoch-day
// numbers, looking wording up through the caller's `tr` on each call and keeping no state between
// calls. A day's label comes from planDayFor's runs, each passed to planRunLabel, which formats
// either a Bible range or a range of the plan's first track. Dates go through civilFromDays and
// use name lists split from one translated string, turning numeric when a list has the wrong
// length.
constexpr std::string_view kDot = " \u00b7 ";

// Splits on commas without trimming or dropping empty pieces, so an empty string yields one empty
// name and a trailing comma adds one. Callers check the size before they index.
std::vector<std::string> namesOf(const TextLookup& tr, std::string_view key) {
  std::vector<std::string> names;
  const std::string list = tr(key);
  std::size_t from = 0;
  for (std::size_t comma = list.find(','); ; comma = list.find(',', from)) {
    names.push_back(list.substr(from, comma == std::string::npos ? std::string::npos : comma - from));
    if (comma == std::string::npos) break;
    from = comma + 1;
  }
  return names;
}

std::string slashDate(const CivilDate& d) {
  return std::to_string(d.day) + "/" + std::to_string(d.month) + "/" + std::to_string(d.year);
}

// "1 Oct 2026", or "1/10/2026" without twelve month names.
std::string dayMonthYear(std::int64_t epochDay, const std::vector<std::string>& months) {
  const CivilDate d = civilFromDays(epochDay);
  // This check guards the index below: months count from 1, so October (10) reads entry 9.
  if (months.size() != 12) return slashDate(d);
  return std::to_string(d.day) + " " + months[static_cast<std::size_t>(d.month - 1)] + " " + std::to_string(d.year);
}

bool isProgrammeBibleId(std::string_view id) {
  return std::any_of(kVadAdoru27BiblePlans.begin(), kVadAdoru27BiblePlans.end(),
                     [&](const BiblePlanSpec& spec) { return spec.id == id; });
}

}  // namespace

// The result holds a span, not a copy of the books, so it must not outlive the list it views.
PlanBookNames planBookNamesOf(const AppState& state) {
  const ContentRepository& repo = state.repo();
  const std::optional<BibleVersion> version = repo.versionFor(state.bibleLang());
  return PlanBookNames{repo.bibleBooks(), passageNameLanguage(version ? version->language() : "en")};
}

std::string planTitle(const PlanDef& plan, const TextLookup& tr) {
  // Only the key's presence is tested; an empty translation is returned as it is, without trying
  // the literal title.
  if (plan.titleKey) return tr(*plan.titleKey);
  if (plan.title) return text::toU8(*plan.title);
  return plan.id;
}

std::vector<std::string> planFacts(const PlanDef& plan, const TextLookup& tr) {
  std::vector<std::string> facts;
  facts.push_back(std::to_string(plan.days) + " " + tr("planDuration"));
  if (plan.paged) {
    facts.push_back(std::to_string(plan.paged->pagesPerDay) + " " + tr("pagesPerDay"));
  } else {
    facts.push_back(std::to_string(plan.units()) + " " + tr("chapters"));
  }
  if (const int minutes = plan.minutesPerDay(); minutes > 0) {
    facts.push_back("~" + std::to_string(minutes) + " " + tr("minutesPerDay"));
  }
  return facts;
}

std::string planFactsLine(const PlanDef& plan, const TextLookup& tr) {
  std::string line;
  for (const std::string& fact : planFacts(plan, tr)) {
    if (!line.empty()) line += kDot;
    line += fact;
  }
  return line;
}

// `to` counts only when it is above `from`: 49 to 50 gives both numbers, while 23 to 23 gives just
// 23.
std::string chapterRangeLabel(std::u16string_view name, int from, int to) {
  const std::string range = from < to ? std::to_string(from) + "\u2013" + std::to_string(to) : std::to_string(from);
  const std::u16string_view trimmed = text::trim(name);
  return trimmed.empty() ? range : text::toU8(trimmed) + " " + range;
}

std::string planRunLabel(const PlanDef& plan, const ChapterRun& run, const PlanBookNames& names,
                         const TextLookup& tr) {
  // Book 0 marks a run that is not from the Bible; its total comes from the first track, or is 0
  // without tracks.
  if (run.book != 0) {
    const auto book = std::find_if(names.books.begin(), names.books.end(),
                                   [&](const BibleBook& b) { return b.number() == run.book; });
    if (book == names.books.end()) return {};
    return chapterRangeLabel(bookName(*book, names.language), run.fromChapter, run.toChapter);
  }
  const int total = plan.tracks.empty() ? 0 : plan.tracks.front().units;
  return pelkRangeLabel(run.fromChapter, run.toChapter, total, tr);
}

std::string planDayLabel(const PlanDef& plan, int day, const PlanBookNames& names, const TextLookup& tr) {
  if (plan.paged) return pagedDayPagesText(*plan.paged, day, tr);
  std::string label;
  for (const ChapterRun& run : planDayFor(plan, day).runs) {
    const std::string part = planRunLabel(plan, run, names, tr);
    // A run whose book is not found gives an empty part; skipping it avoids a stray separator.
    if (part.empty()) continue;
    if (!label.empty()) label += kDot;
    label += part;
  }
  return label;
}

std::string planBehindLabel(int n, const TextLookup& tr) {
  // Only 1 takes the singular key, so 0 reads as plural.
  return std::to_string(n) + " " + tr(n == 1 ? "dayBehind" : "daysBehind");
}

std::string planDateOn(std::int64_t start, std::int64_t day, bool year, const TextLookup& tr) {
  // Plan days count from 1, so day 1 is `start` itself and day 3 is `start` + 2.
  const CivilDate d = civilFromDays(start + day - 1);
  const std::vector<std::string> weekdays = namesOf(tr, "daysShort");
  const std::vector<std::string> months = namesOf(tr, "monthsShort");
  // The numeric fallback keeps the year even when `year` is false.
  if (weekdays.size() != 7 || months.size() != 12) return slashDate(d);
  std::string out = weekdays[static_cast<std::size_t>(weekdayOf(d) - 1)] + " " + std::to_string(d.day) + " " +
                    months[static_cast<std::size_t>(d.month - 1)];
  if (year) out += " " + std::to_string(d.year);
  return out;
}

std::string planDayDate(const PagedPlan& paged, int day, const TextLookup& tr) {
  return planDateOn(paged.startDay, day, false, tr);
}

std::string calendarSpanLabel(std::int64_t start, std::int64_t days, const TextLookup& tr) {
  const std::vector<std::string> months = namesOf(tr, "monthsShort");
  // Both ends are included: 7 days from epoch day 100 end on 106, and a one-day span shows the
  // same date twice.
  return dayMonthYear(start, months) + " \u2013 " + dayMonthYear(start + days - 1, months);
}

std::string programmeSpanLabel(const PagedPlan& paged, int days, const TextLookup& tr) {
  return calendarSpanLabel(paged.startDay, days, tr);
}

std::string planGroupLabel(const PlanDef& plan, const TextLookup& tr) {
  if (isBhpId(plan.id)) return "Believe His Prophets";
  if (isProgrammeId(plan.id) || isProgrammeBibleId(plan.id)) return "VadAdoru27";
  // Tested before the kind, so this id gets the joined kicker even when the plan's kind is pelk.
  if (plan.id == "pelk-GC") return "VadAdoru27" + std::string(kDot) + tr("pelkAuthor");
  if (plan.kind == PlanKind::pelk) return tr("pelkAuthor");
  return tr("bible");
}

}  // namespace cv
