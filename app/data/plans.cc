// Plan catalogue, plan ids and plan day arithmetic.
#include "data/plans.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <map>
#include <utility>

#include "data/vad_adoru27.h"

namespace cv {
namespace {

// Resolves plan specs against the available books, maps a plan day to the chapters to read, and
// measures progress from the set of done days. Stored progress takes the reverse path: planDefFor
// rebuilds a definition from a built-in id, or from the saved kind, days and book of a custom
// plan, so the ids and progressFor must stay in step with it. Plan days count from 1 and dates are
// epoch days; date differences are taken in 64 bits before being narrowed to int.
std::vector<int> range(int from, int to) {
  std::vector<int> out;
  for (int i = from; i <= to; ++i) out.push_back(i);
  return out;
}

// Pins a value outside the int range to the nearest limit, where a plain cast would change it to
// an unrelated number.
int saturate(std::int64_t v) {
  return static_cast<int>(std::clamp<std::int64_t>(v, INT_MIN, INT_MAX));
}

// substr shortens its length to what s holds, so a string shorter than the prefix compares
// unequal.
bool startsWith(std::string_view s, std::string_view prefix) {
  return s.substr(0, prefix.size()) == prefix;
}

// The result points into a global table, so callers may keep it without owning it.
const BiblePlanSpec* specById(std::string_view id) {
  for (const auto* list : {&kBiblePlans, &kVadAdoru27BiblePlans}) {
    for (const BiblePlanSpec& spec : *list) {
      if (spec.id == id) return &spec;
    }
  }
  return nullptr;
}

// Decimal integer with an optional sign; none on anything else or beyond int64.
std::optional<std::int64_t> parseDecimal(std::string_view s) {
  bool negative = false;
  if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
    negative = s[0] == '-';
    s.remove_prefix(1);
  }
  // This also rejects a lone sign.
  if (s.empty()) return std::nullopt;
  std::int64_t v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return std::nullopt;
    const int digit = c - '0';
    // The check comes before the multiplication because signed overflow is undefined. The
    // magnitude is built before the sign is applied, so INT64_MAX is the limit for both signs.
    if (v > (INT64_MAX - digit) / 10) return std::nullopt;
    v = v * 10 + digit;
  }
  return negative ? -v : v;
}

// Done days d with lo <= d <= hi.
int countDone(const std::set<int>& done, std::int64_t lo, std::int64_t hi) {
  if (hi < lo) return 0;
  int n = 0;
  // The set is sorted, so the walk starts at the first day in range and stops after the last; done
  // days outside the range do not count.
  for (auto it = done.lower_bound(saturate(lo)); it != done.end() && *it <= hi; ++it) ++n;
  return n;
}

// Days d with lo <= d <= hi that are not done.
int countUndone(const std::set<int>& done, std::int64_t lo, std::int64_t hi) {
  if (hi < lo) return 0;
  // For days 1 to 5 with 2, 4 and 9 done, this is 5 - 2 = 3.
  return saturate(hi - lo + 1 - countDone(done, lo, hi));
}

// Takes the half-open range [from, to) of chapters counted from 0 across the whole track and adds
// one run for each book it overlaps, with chapters counted from 1. With books of 50 and 40
// chapters, from 48 to 53 gives chapters 49-50 of the first and 1-3 of the second.
void appendBibleRuns(const PlanTrack& track, std::int64_t from, std::int64_t to,
                     std::vector<ChapterRun>& runs) {
  std::int64_t d = 0;
  const std::size_t n = std::min(track.books.size(), track.chapterCounts.size());
  for (std::size_t i = 0; i < n && d < to; ++i) {
    // d is the number of chapters in the books before this one.
    const std::int64_t count = track.chapterCounts[i];
    if (from < d + count) {
      ChapterRun run;
      run.book = track.books[i];
      run.fromChapter = saturate(std::max(from, d) - d + 1);
      run.toChapter = saturate(std::min(to, d + count) - d);
      runs.push_back(run);
    }
    d += count;
  }
}

}  // namespace

int epochDayOf(const CivilDate& date) { return saturate(daysFromCivil(date)); }

int epochDayOf(const LocalDateTime& t) { return epochDayOf(t.date); }

// Each inner list is one track, and planDayFor gives every track its own share of a day. The four
// gospels are therefore read one after another, while psalms-proverbs-31 reads from both books
// side by side. The last number is an upper limit on the days, and biblePlanDefs keeps this order.
const std::vector<BiblePlanSpec> kBiblePlans = {
    {"bible-year", "planBibleYear", {range(1, 66)}, 365},
    {"bible-2y", "planBible2Y", {range(1, 66)}, 730},
    {"ot-year", "planOtYear", {range(1, 39)}, 365},
    {"nt-90", "planNt90", {range(40, 66)}, 90},
    {"nt-180", "planNt180", {range(40, 66)}, 180},
    {"gospels-40", "planGospels40", {{40, 41, 42, 43}}, 40},
    {"psalms-30", "planPsalms30", {{19}}, 30},
    {"proverbs-31", "planProverbs31", {{20}}, 31},
    {"psalms-proverbs-31", "planPsalmsProverbs31", {{19}, {20}}, 31},
    {"john-21", "planJohn21", {{43}}, 21},
    {"acts-28", "planActs28", {{44}}, 28},
};

const std::vector<BiblePlanSpec> kVadAdoru27BiblePlans = {
    {"zi27-daniel", "planZi27Daniel", {{27}}, 12},
    {"zi27-revelation", "planZi27Revelation", {{66}}, 22},
};

// Sets both which books get a plan in pelkPlanDefs and the order of those plans.
const std::vector<std::string> kPelkPlanOrder = {"SC", "SL", "FW", "Pr", "Ed",  "COL",
                                                 "MH", "DA", "GC", "PP", "PK",  "AA",
                                                 "LDE", "Te", "CH", "MYP", "AH", "CG"};

bool isProgrammeId(std::string_view id) { return id == kVadAdoru27Id; }

bool isBhpId(std::string_view id) { return startsWith(id, "bhp-"); }

bool isBuiltInPlanId(std::string_view id) {
  // progressFor relies on this test to decide what to store, so a custom plan's id must not match
  // any of these forms.
  return specById(id) != nullptr || isProgrammeId(id) || startsWith(id, "pelk-") || isBhpId(id);
}

std::optional<PlanDef> biblePlanFor(const BiblePlanSpec& spec, std::span<const BibleBook> books) {
  std::map<int, int> counts;
  for (const BibleBook& b : books) counts[b.number()] = b.chapters();
  PlanDef plan;
  plan.id = spec.id;
  plan.kind = PlanKind::bible;
  plan.titleKey = spec.titleKey;
  int days = spec.days;
  for (const std::vector<int>& numbers : spec.tracks) {
    if (numbers.empty()) return std::nullopt;
    std::vector<int> chapterCounts;
    for (int n : numbers) {
      const auto it = counts.find(n);
      // One missing or empty book drops the whole plan, since a shortened track would shift the
      // reading of each later day.
      if (it == counts.end() || it->second < 1) return std::nullopt;
      chapterCounts.push_back(it->second);
    }
    plan.tracks.push_back(PlanTrack::bible(numbers, std::move(chapterCounts)));
    // The shortest track limits the length, so each track has at least one chapter on every day: a
    // 30-day spec over a track of 28 units becomes 28 days.
    days = std::min(days, plan.tracks.back().units);
  }
  if (days < 1) return std::nullopt;
  plan.days = days;
  return plan;
}

std::vector<PlanDef> biblePlanDefs(std::span<const BibleBook> books) {
  std::vector<PlanDef> out;
  for (const BiblePlanSpec& spec : kBiblePlans) {
    if (auto plan = biblePlanFor(spec, books)) out.push_back(std::move(*plan));
  }
  return out;
}

// Aims at 1800 words a day, but never gives more days than chapters. 90000 words give 50 days, cut
// to 20 for a book of 20 chapters; fewer than 7 chapters give 0, which pelkPlanFor turns into no
// plan.
int pelkPlanDays(std::int64_t words, int chapters) {
  if (chapters < 7) return 0;
  const double n = std::round(static_cast<double>(words) / 1800.0);
  // Clamping while the value is still a double keeps the cast within int for a very large word
  // count.
  const int days = static_cast<int>(std::clamp(n, 7.0, 365.0));
  return std::min(days, chapters);
}

std::optional<PlanDef> pelkPlanFor(const PelkBookRef& ref, std::optional<int> days,
                                   std::optional<std::string> id) {
  // Days given by the caller skip the seven-chapter minimum, so a saved custom plan can cover a
  // shorter book.
  const int count = days ? *days : pelkPlanDays(ref.words(), ref.chapters());
  if (count < 1 || ref.chapters() < 1) return std::nullopt;
  PlanDef plan;
  plan.id = id ? std::move(*id) : "pelk-" + ref.code();
  plan.kind = PlanKind::pelk;
  plan.title = ref.title();
  plan.tracks = {PlanTrack::pelk(ref.code(), ref.chapters())};
  plan.days = std::min(count, ref.chapters());
  plan.words = ref.words();
  return plan;
}

std::vector<PlanDef> pelkPlanDefs(std::span<const PelkBookRef> refs) {
  std::map<std::string, const PelkBookRef*> byCode;
  // The map points into refs, and a later ref with the same code replaces an earlier one.
  for (const PelkBookRef& ref : refs) byCode[ref.code()] = &ref;
  std::vector<PlanDef> out;
  for (const std::string& code : kPelkPlanOrder) {
    const auto it = byCode.find(code);
    if (it == byCode.end()) continue;
    if (auto plan = pelkPlanFor(*it->second)) out.push_back(std::move(*plan));
  }
  return out;
}

// The order of the pushes is the order of the result: the paged programme, its Bible plans, then
// the GC book. planGroupOf recognises these same plans by id, so an addition here needs a match
// there.
std::vector<PlanDef> programPlanDefs(std::span<const PelkBookRef> refs,
                                     std::span<const BibleBook> books) {
  std::vector<PlanDef> out;
  if (auto plan = vadAdoru27Plan(refs)) out.push_back(std::move(*plan));
  for (const BiblePlanSpec& spec : kVadAdoru27BiblePlans) {
    if (auto plan = biblePlanFor(spec, books)) out.push_back(std::move(*plan));
  }
  for (const PelkBookRef& ref : refs) {
    if (ref.code() != "GC") continue;
    if (auto plan = pelkPlanFor(ref)) out.push_back(std::move(*plan));
  }
  return out;
}

std::optional<PlanDef> customBiblePlan(const BibleBook& book, int days, std::string id) {
  if (book.chapters() < 1 || days < 1) return std::nullopt;
  PlanDef plan;
  plan.id = std::move(id);
  plan.kind = PlanKind::bible;
  plan.title = book.nameEn();
  plan.tracks = {PlanTrack::bible({book.number()}, {book.chapters()})};
  // More days than chapters would leave some days without a reading.
  plan.days = std::min(days, book.chapters());
  return plan;
}

// Offers one, two or three chapters a day, rounding the days up: 16 chapters give 16, 8 and 6.
// Repeats are dropped, so a book of one chapter gives only 1.
std::vector<int> bibleBookPresetDays(int chapters) {
  std::vector<int> out;
  if (chapters <= 0) return out;
  for (int k = 1; k <= 3; ++k) {
    const int c = static_cast<int>((static_cast<std::int64_t>(chapters) + k - 1) / k);
    if (std::find(out.begin(), out.end(), c) == out.end()) out.push_back(c);
  }
  return out;
}

// Finds the start of the cycle that contains the day. A day before the first cycle gives a
// quotient of zero or less, which max lifts to the first cycle's start.
int bhpCycleStartOn(int day) {
  const std::int64_t q = (static_cast<std::int64_t>(day) - kBhpEpochDay) / kBhpCycleDays;
  return saturate(kBhpEpochDay + std::max<std::int64_t>(0, q) * kBhpCycleDays);
}

// The id holds only the start year, and bhpPlanForId works the exact start day out again from it.
std::string bhpIdFor(int startDay) {
  return "bhp-" + std::to_string(civilFromDays(startDay).year);
}

std::optional<PlanDef> bhpPlan(std::span<const BibleBook> books, int startDay) {
  std::vector<const BibleBook*> sorted;
  for (const BibleBook& b : books) sorted.push_back(&b);
  // Chapter positions run through the books in number order, whatever order the caller supplies.
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const BibleBook* a, const BibleBook* b) { return a->number() < b->number(); });
  std::vector<int> numbers, counts;
  for (const BibleBook* b : sorted) {
    numbers.push_back(b->number());
    counts.push_back(b->chapters());
  }
  PlanTrack track = PlanTrack::bible(std::move(numbers), std::move(counts));
  // Units equal to the cycle's days mean exactly one chapter a day; a book list with other totals
  // gives no plan.
  if (sorted.size() != 66 || track.units != kBhpCycleDays) return std::nullopt;
  PlanDef plan;
  plan.id = bhpIdFor(startDay);
  plan.kind = PlanKind::bible;
  plan.title = u"Believe His Prophets";
  plan.tracks = {std::move(track)};
  plan.days = kBhpCycleDays;
  plan.calendarStart = startDay;
  return plan;
}

std::optional<PlanDef> bhpPlanOn(std::span<const BibleBook> books, int day) {
  return bhpPlan(books, bhpCycleStartOn(day));
}

std::optional<PlanDef> bhpPlanForId(std::string_view id, std::span<const BibleBook> books) {
  // The four characters of "bhp-" are skipped without being compared here, as planDefFor has
  // already tested the prefix.
  if (id.size() < 4) return std::nullopt;
  const auto year = parseDecimal(id.substr(4));
  // Cycles start from 2018 on; far years have no start day in the epoch-day range.
  if (!year || *year < 2018 || *year > 5'000'000) return std::nullopt;
  const int y = static_cast<int>(*year);
  const std::int64_t first = daysFromCivil(CivilDate{y, 1, 1});
  const std::int64_t next = daysFromCivil(CivilDate{y + 1, 1, 1});
  // The first cycle start on or after 1 January of that year; at most one falls in a year.
  const std::int64_t k =
      std::max<std::int64_t>(0, (first - kBhpEpochDay + kBhpCycleDays - 1) / kBhpCycleDays);
  // k is rounded up, so a year that begins inside a cycle moves on to the next start, and a year
  // that begins before the first cycle uses k = 0.
  const std::int64_t start = kBhpEpochDay + k * kBhpCycleDays;
  // A year in which no cycle starts has no plan.
  if (start >= next || start > INT_MAX) return std::nullopt;
  return bhpPlan(books, static_cast<int>(start));
}

std::optional<PlanDef> planDefFor(const PlanProgress& progress, std::span<const BibleBook> books,
                                  std::span<const PelkBookRef> refs) {
  const std::string& id = progress.id;
  // Progress without a kind belongs to a built-in plan, whose definition comes from its id alone.
  // Progress with a kind is a custom plan and carries its own days and book.
  if (!progress.kind) {
    if (const BiblePlanSpec* spec = specById(id)) return biblePlanFor(*spec, books);
    if (isProgrammeId(id)) return vadAdoru27Plan(refs);
    if (isBhpId(id)) return bhpPlanForId(id, books);
    if (startsWith(id, "pelk-")) {
      const std::string_view code = std::string_view(id).substr(5);
      for (const PelkBookRef& ref : refs) {
        if (ref.code() == code) return pelkPlanFor(ref);
      }
    }
    return std::nullopt;
  }
  const int days = progress.days.value_or(0);
  if (days <= 0) return std::nullopt;
  if (*progress.kind == PlanKind::pelk) {
    const std::string code = progress.pelkCode.value_or("");
    for (const PelkBookRef& ref : refs) {
      // Passing the saved id keeps the plan tied to its progress; the default would be the
      // built-in "pelk-" id.
      if (ref.code() == code) return pelkPlanFor(ref, days, id);
    }
    return std::nullopt;
  }
  // customBiblePlan covers a single book, so no other number of books can be rebuilt.
  if (progress.books.size() != 1) return std::nullopt;
  for (const BibleBook& book : books) {
    if (book.number() == progress.books.front()) return customBiblePlan(book, days, id);
  }
  return std::nullopt;
}

PlanGroup planGroupOf(const PlanDef& plan) {
  bool programmeBible = false;
  for (const BiblePlanSpec& spec : kVadAdoru27BiblePlans) programmeBible |= spec.id == plan.id;
  // Tested before the kind, because programme plans also have kind bible or pelk and would
  // otherwise land in the ordinary groups.
  if (isProgrammeId(plan.id) || isBhpId(plan.id) || plan.id == "pelk-GC" || programmeBible) {
    return PlanGroup::programme;
  }
  return plan.kind == PlanKind::pelk ? PlanGroup::pelk : PlanGroup::bible;
}

PlanDay planDayFor(const PlanDef& plan, int day) {
  PlanDay out;
  out.day = day;
  // A day outside the plan returns its number with no runs.
  if (day < 1 || day > plan.days) return out;
  if (plan.paged) {
    // Only the rows the table has; a plan longer than its table reads nothing on the rest.
    const PagedPlan& paged = *plan.paged;
    if (static_cast<std::size_t>(day) > paged.rowCount()) return out;
    const auto [c1, p1, c2, p2] = (*paged.schedule)[static_cast<std::size_t>(day) - 1];
    for (std::int64_t c = c1; c <= c2; ++c) {
      ChapterRun run;
      run.book = 0;
      run.fromChapter = run.toChapter = static_cast<int>(c);
      // Only the two ends are cut. A row of 3, 4, 5, 2 gives chapter 3 from paragraph 4, all of
      // chapter 4, and chapter 5 up to paragraph 2; when c1 equals c2, one run carries both
      // limits.
      run.fromParagraph = c == c1 ? p1 : 0;
      if (c == c2) run.toParagraph = p2;
      out.runs.push_back(run);
    }
    return out;
  }
  const std::int64_t d = plan.days;
  for (const PlanTrack& track : plan.tracks) {
    const std::int64_t u = track.units;
    // Each day starts where the day before ended, so no chapter is skipped or read twice, and
    // rounding down spreads the remainder. For 10 chapters over 4 days the bounds are 0, 2, 5, 7
    // and 10, so the days hold 2, 3, 2 and 3 chapters.
    const std::int64_t from = day == 1 ? 0 : (day - 1) * u / d;
    const std::int64_t to = day >= d ? u : day * u / d;
    // A track with fewer units than the plan has days gives nothing on some of them.
    if (from >= to) continue;
    if (track.isPelk()) {
      ChapterRun run;
      run.book = 0;
      // The range is half-open from 0 and runs are inclusive from 1, so only the lower end gains
      // 1.
      run.fromChapter = saturate(from + 1);
      run.toChapter = saturate(to);
      out.runs.push_back(run);
    } else {
      appendBibleRuns(track, from, to, out.runs);
    }
  }
  return out;
}

PlanProgress progressFor(const PlanDef& plan, int today) {
  PlanProgress p;
  p.id = plan.id;
  // A paged plan runs on fixed dates, so the day the user joins does not move its start.
  p.start = plan.paged ? plan.paged->startDay : today;
  // Id and start are enough here, as planDefFor rebuilds the rest from the current tables.
  if (isBuiltInPlanId(plan.id)) return p;
  p.kind = plan.kind;
  if (!plan.tracks.empty()) {
    const PlanTrack& first = plan.tracks.front();
    if (first.isPelk()) {
      p.pelkCode = first.pelkCode;
    } else {
      p.books = first.books;
    }
  }
  p.days = plan.days;
  return p;
}

// A calendar plan can be joined late, and days before the joining date are not expected of the
// user. Starting 10 days after calendarStart gives day 11; an earlier start gives 1 and one past
// the end gives the last day. Without progress, today stands for the start.
int planFirstDay(const PlanDef& plan, const PlanProgress* progress, int today) {
  if (!plan.calendarStart || plan.days < 1) return 1;
  const std::int64_t s = progress ? progress->start : today;
  return saturate(std::clamp<std::int64_t>(s - *plan.calendarStart + 1, 1, plan.days));
}

std::optional<int> planNextDay(const PlanDef& plan, const PlanProgress& progress, int today) {
  for (int d = planFirstDay(plan, &progress, today); d <= plan.days; ++d) {
    // The earliest gap wins even when later days are done: with 1, 2 and 4 done, the answer is 3.
    if (!progress.done.contains(d)) return d;
  }
  return std::nullopt;
}

int planDoneCount(const PlanDef& plan, const PlanProgress& progress, int today) {
  return countDone(progress.done, planFirstDay(plan, &progress, today), plan.days);
}

int planSpan(const PlanDef& plan, const PlanProgress* progress, int today) {
  // Both ends count: joining a 365-day plan on day 11 leaves 355 days.
  return plan.days - planFirstDay(plan, progress, today) + 1;
}

int planScheduledDay(int start, int today, int days) {
  if (days < 1) return 0;
  if (start < 1) return 1;
  // The start date itself is day 1, so start 100 and today 104 give day 5. Dates before the start
  // give 1, and dates past the end stay on the last day.
  return saturate(std::clamp<std::int64_t>(static_cast<std::int64_t>(today) - start + 1, 1, days));
}

int planDaysBehind(const PlanProgress& progress, int days, int today) {
  const int scheduled = planScheduledDay(progress.start, today, days);
  // Today's reading is already counted as due, so a new plan with nothing done is 1 behind. Days
  // read ahead make up for missed ones, and max stops a reader who is ahead from going negative.
  return std::max(0, scheduled - countDone(progress.done, 1, days));
}

int calendarDaysBehind(const PlanDef& plan, const PlanProgress& progress, int today) {
  const std::int64_t start = plan.calendarStart ? *plan.calendarStart : today;
  // Today is plan day today - start + 1, so this is yesterday's day and today's reading is not yet
  // late. Without a calendar start the result is 0, which leaves an empty range and nothing
  // behind.
  const std::int64_t last = std::min<std::int64_t>(today - start, plan.days);
  return countUndone(progress.done, planFirstDay(plan, &progress, today), last);
}

int programmeDaysBehind(const PlanProgress& progress, int todayDay, int days) {
  if (todayDay <= 1) return 0;
  // Counts the gaps themselves, so reading ahead does not hide a missed day. After the end, the
  // count stops at the last day.
  return countUndone(progress.done, 1, std::min(todayDay - 1, days));
}

bool programmeRunsOn(const PlanDef& plan, int day) {
  if (!plan.paged) return false;
  const std::int64_t n = static_cast<std::int64_t>(day) - plan.paged->startDay + 1;
  return n >= 1 && n <= plan.days;
}

}  // namespace cv
