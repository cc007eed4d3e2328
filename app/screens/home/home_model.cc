// What the Home dashboard shows, as pure functions of the state, a date-time and the strings.
#include "screens/home/home_model.h"

#include <algorithm>
#include <cmath>

#include "app_state.h"
#include "data/bible_reference.h"
#include "data/devotionals.h"
#include "data/plans.h"
#include "data/prefs_codec.h"
#include "data/reminders.h"
#include "data/ss_calendar.h"
#include "data/repository.h"
#include "data/vad_adoru27.h"
#include "data/verse_links.h"
#include "platform/text.h"
#include "screens/devotion/devotional_day_model.h"
#include "screens/plans/plan_labels.h"
#include "models/sabbath_school.h"
#include "screens/home/cv_home_model.h"
#include "text/reading_fonts_model.h"

namespace cv {
namespace {

// Empty pieces are kept: "a,,b" gives three parts, and an empty string gives one empty part.
// homeWeek relies on this when it counts the letters, since a blank entry still takes its place
// among the seven.
std::vector<std::string> splitCommas(const std::string& s) {
  std::vector<std::string> parts;
  std::size_t from = 0;
  while (true) {
    const std::size_t at = s.find(',', from);
    parts.push_back(s.substr(from, at == std::string::npos ? std::string::npos : at - from));
    if (at == std::string::npos) break;
    from = at + 1;
  }
  return parts;
}

// The result may be null, when the state holds no progress for the plan's id. Code that reads it
// must test for that first, as holdsDayIn does for its callers.
const PlanProgress* progressOf(const AppState& state, const PlanDef& plan) { return state.planById(plan.id); }

// One ordered look-up is enough: lower_bound finds the smallest done day not below `lo`, and if
// that one is past `hi` no other can fit. With done days {0, 40} and the range 1 to 27 it lands on
// 40, so the answer is false. Null progress holds no day.
bool holdsDayIn(const PlanProgress* progress, int lo, int hi) {
  if (progress == nullptr) return false;
  auto it = progress->done.lower_bound(lo);
  return it != progress->done.end() && *it <= hi;
}

// A day without runs gives no value. The plan card then has no Resume button, and the programme
// card's read button opens nothing.
std::optional<ChapterRun> firstRun(const PlanDef& plan, int day) {
  PlanDay d = planDayFor(plan, day);
  if (d.runs.empty()) return std::nullopt;
  return d.runs.front();
}

// `plan.paged` must be set, because it is dereferenced at once. The card is filled for both the
// joined and the not joined look, and the screen picks the fields it needs.
HomeProgrammeCard programmeCard(const AppState& state, const PlanDef& plan, const LocalDateTime& now,
                                const TextLookup& text, const std::string& time530) {
  const PagedPlan& paged = *plan.paged;
  HomeProgrammeCard card;
  card.plan = plan;
  // Programme days count from 1, so the start day itself is day 1: with a start day of 100, epoch
  // day 104 gives 104 - 100 + 1 = 5.
  card.day = epochDayOf(now) - paged.startDay + 1;
  const PlanProgress* progress = progressOf(state, plan);
  // Joining means having finished at least one day inside the plan's range. Stored progress with
  // no such day still shows the invitation.
  card.joined = holdsDayIn(progress, 1, plan.days);
  card.doneToday = progress != nullptr && progress->done.count(card.day) > 0;
  // Without progress each day before today counts as missed, and today does not: day 5 gives 4 and
  // day 1 gives 0. The cap stops the count from passing the plan's length.
  card.behind = progress != nullptr ? programmeDaysBehind(*progress, card.day, plan.days) : std::min(card.day - 1, plan.days);
  card.title = planTitle(plan, text);
  card.pages = pagedDayPagesText(paged, card.day, text);
  if (card.joined) {
    card.kicker = text("todaysReading") + " · " + planDayDate(paged, card.day, text);
    card.subtitle = text("blockDay") + " " + std::to_string(card.day) + " · " + card.pages;
  } else {
    card.kicker = text("churchProgramme");
    card.subtitle = std::to_string(paged.pagesPerDay) + " " + text("pagesPerDay") + ", " + text("together");
  }
  card.todayLine = text("todayColon");
  card.doneText = text("blockDay") + " " + std::to_string(card.day) + " " + text("completeWord");
  // On the last day there are no further pages to name, so `tomorrow` stays empty and the screen
  // can append it to the done text unconditionally.
  if (card.day < plan.days) {
    card.tomorrow = " · " + text("tomorrowColon") + " " + pagedDayPagesText(paged, card.day + 1, text);
  }
  if (card.behind > 0) card.behindLabel = planBehindLabel(card.behind, text);
  card.run = firstRun(plan, card.day);
  // The reminder prompt also needs a joined reader; someone still seeing the invitation is not
  // asked.
  card.reminderPrompt = card.joined && state.showReminderPrompt();
  card.promptBody = text("reminderPromptBody");
  // Only the first placeholder is filled; 6 is the length of "{time}". A translation without the
  // placeholder passes through unchanged.
  if (const std::size_t at = card.promptBody.find("{time}"); at != std::string::npos) {
    card.promptBody.replace(at, 6, time530);
  }
  return card;
}

}  // namespace


HomeHeaderView homeHeader(const LocalDateTime& now, const TextLookup& text) {
  return {cvHomeDateLine(now, text), text(cvGreetingKey(now))};
}

ThemeMode homeToggleTarget(Brightness inForce) {
  return inForce == Brightness::dark ? ThemeMode::light : ThemeMode::dark;
}

char32_t homeToggleIcon(Brightness inForce) { return inForce == Brightness::dark ? 58484 : 58160; }

// The week strip, the reading card and the module grid all ask this function, so for the same
// `now` they agree on whether the programme runs. No value means either that the books yield no
// plan or that the plan does not cover the day.
std::optional<PlanDef> runningProgramme(const AppState& state, const LocalDateTime& now) {
  std::optional<PlanDef> plan = vadAdoru27Plan(state.repo().pelkBooks());
  if (plan && programmeRunsOn(*plan, epochDayOf(now))) return plan;
  return std::nullopt;
}

std::optional<HomeWeekView> homeWeek(const AppState& state, const LocalDateTime& now, const TextLookup& text) {
  HomeWeekView view;
  view.letters = splitCommas(text("weekLettersSundayFirst"));
  // The check must come before anything is drawn from the letters, since the arrays below are
  // fixed at seven slots that pair with them by index.
  if (view.letters.size() != 7) return std::nullopt;
  // The week's first day by civil arithmetic: its local midnight (a time zone look-up) is not
  // needed for the date.
  const int first = epochDayOf(addDays(now.date, -cvWeekIndex(now)));
  const std::set<int>& active = state.activeDays();
  // Slot i stands for epoch day first + i. If today is epoch day 1003 with week index 3, `first`
  // is 1000 and slot 3 tests 1003, which is today.
  for (int i = 0; i < 7; ++i) view.read[static_cast<std::size_t>(i)] = active.count(first + i) > 0;
  view.today = cvWeekIndex(now);
  if (std::optional<PlanDef> programme = runningProgramme(state, now)) {
    const int start = programme->paged->startDay;
    const PlanProgress* progress = progressOf(state, *programme);
    // Flags start as false and are stored even when the user has no progress. A running programme
    // nobody joined therefore differs from no programme at all, where the optional stays empty and
    // the screen shows no legend.
    std::array<bool, 7> flags{};
    for (int i = 0; i < 7; ++i) {
      // The same one-based day as in programmeCard. In the week the programme starts, earlier
      // slots fall to 0 or below: with first 1000 and start 1002, slot 0 is day -1 and slot 2 is
      // day 1.
      const int day = first + i - start + 1;
      flags[static_cast<std::size_t>(i)] = progress != nullptr && progress->done.count(day) > 0;
    }
    view.programme = flags;
  }
  view.sabbathLabel = cvSabbathLabel(now, text);
  return view;
}

std::string homeWithLink(const AppState& state, const std::string& shareText, std::u16string_view reference) {
  const std::vector<RefMatch> matches = parseBibleReference(state.repo().bibleBooks(), reference);
  // No match and several matches are treated alike: the text goes out without a link rather than
  // with one to a guessed passage.
  if (matches.size() != 1) return shareText;
  const RefMatch& m = matches.front();
  return withVerseLink(shareText, verseLink(m.book, m.chapter, m.verse, m.endVerse));
}

std::optional<HomeVerseView> homeVerse(const AppState& state) {
  const std::u16string* verse = nullptr;
  const std::u16string* reference = nullptr;
  // The source is chosen by presence, not by content. If today's devotion exists but its verse is
  // empty, the function returns nothing and does not turn to the daily verse. Both pointers borrow
  // from the state's objects and are set together, so testing `verse` also covers `reference`.
  if (const DevotionalDay* day = state.todayDevotion()) {
    verse = &day->verse();
    reference = &day->reference();
  } else if (const DailyVerse* daily = state.dailyVerse()) {
    verse = &daily->text();
    reference = &daily->reference();
  }
  if (verse == nullptr || verse->empty()) return std::nullopt;
  HomeVerseView view;
  view.text = *verse;
  view.reference = text::toU8(*reference);
  view.family = readingFontFamily(state.typeface());
  // Fallback fonts are filled in only beside a chosen family; without one the screen passes
  // neither to the card.
  if (view.family) view.fallback = readingFontFallback(state.typeface());
  view.shareText =
      homeWithLink(state, "\u201C" + text::toU8(*verse) + "\u201D \u2014 " + view.reference, *reference);
  return view;
}

std::optional<HomeExcerpt> homeExcerpt(std::u16string_view paragraph) {
  const std::u16string_view trimmed = text::trim(paragraph);
  if (trimmed.empty()) return std::nullopt;
  // Looking at one UTF-16 unit is enough, because an ASCII letter is exactly one. " Grace" gives
  // "G" and "race", while text opening with a quotation mark or a digit stays whole, and a
  // surrogate pair is never cut.
  const char16_t c = trimmed.front();
  if ((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z')) {
    return HomeExcerpt{std::u16string(trimmed.substr(0, 1)), std::u16string(trimmed.substr(1))};
  }
  return HomeExcerpt{u"", std::u16string(trimmed)};
}

int homeDevotionMinutes(const std::vector<std::u16string>& paragraphs) {
  const int words = cvCountWords(paragraphs);
  // Adding 199 before the integer division rounds up: 200 words give 399 / 200 = 1 and 201 give
  // 400 / 200 = 2.
  return words > 0 ? (words + 199) / 200 : 1;
}

std::optional<HomeDevotionView> homeDevotion(const AppState& state, const TextLookup& text) {
  const DevotionalDay* day = state.todayDevotion();
  if (day == nullptr) return std::nullopt;
  HomeDevotionView view;
  view.code = state.devotionalCode();
  view.kicker = text("dailyDevotion") + " · " + std::to_string(homeDevotionMinutes(day->paragraphs())) + " " +
                text("minsShort");
  if (auto devotional = state.repo().devotional(view.code)) view.devotionalTitle = text::toU8(devotional->title());
  view.title = day->title();
  // The comparison uses the state's own today, not a passed-in date, so it matches the day
  // todayDevotion was taken from.
  if (auto chosen = state.devotional(); chosen && devotionIsSubstitute(*chosen, state.today().date)) {
    view.shownDayNote = devotionDateLine(day->month(), day->day()) + " · " + text("leapDayNote");
  }
  if (!day->paragraphs().empty()) view.excerpt = homeExcerpt(day->paragraphs().front());
  // The key is made from the month and day of the devotion shown. When an earlier day stands in
  // for today, the bookmark therefore marks that earlier day.
  view.bookmarkKey = devotionItemKey(view.code, day->month(), day->day());
  view.bookmarked = state.isBookmarked(view.bookmarkKey);
  return view;
}

HomeTodaysReading homeTodaysReading(const AppState& state, const LocalDateTime& now, const TextLookup& text,
                                    const std::string& time530) {
  // A running programme takes precedence over the user's own plans, which are not looked at in
  // that case.
  if (std::optional<PlanDef> programme = runningProgramme(state, now)) {
    return programmeCard(state, *programme, now, text, time530);
  }
  const ContentRepository& repo = state.repo();
  for (const PlanProgress& progress : state.plans()) {
    std::optional<PlanDef> def = planDefFor(progress, repo.bibleBooks(), repo.pelkBooks());
    // Progress whose plan can no longer be resolved is skipped. The first that resolves ends the
    // loop with its card, even if that plan is complete.
    if (!def) continue;
    HomePlanCard card;
    card.plan = *def;
    card.title = planTitle(*def, text);
    card.day = planNextDay(*def, progress, epochDayOf(now));
    if (card.day) {
      card.run = firstRun(*def, *card.day);
      card.line = text("blockDay") + " " + std::to_string(*card.day) + " " + text("dayOf") + " " +
                  std::to_string(def->days) + " · " + planDayLabel(*def, *card.day, planBookNamesOf(state), text);
    } else {
      card.line = text("planComplete");
    }
    return card;
  }
  return std::monostate{};
}

std::optional<double> cvResumeProgress(const AppState& state, std::string_view key, std::optional<int> verse) {
  // A stored fraction wins and is returned as it is; the verse estimate below is only a substitute
  // for it.
  if (std::optional<double> stored = state.readingProgressFor(std::string(key))) return stored;
  if (!verse || *verse <= 0) return std::nullopt;
  std::vector<std::string_view> parts;
  std::size_t from = 0;
  while (true) {
    const std::size_t at = key.find(':', from);
    parts.push_back(key.substr(from, at == std::string_view::npos ? std::string_view::npos : at - from));
    if (at == std::string_view::npos) break;
    from = at + 1;
  }
  // The expected shape is "bible:book:chapter", for example "bible:43:3". Parts after the third
  // are ignored, and other kinds of key get no estimate.
  if (parts.size() < 3 || parts[0] != "bible") return std::nullopt;
  const auto integer = [](std::string_view s) -> std::optional<int> {
    // Only digits pass, so signs and blanks are refused, and the limit of six keeps std::stoi from
    // throwing on a value too large for an int.
    if (s.empty() || s.size() > 6 || !std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; })) {
      return std::nullopt;
    }
    return std::stoi(std::string(s));
  };
  const std::optional<int> book = integer(parts[1]);
  const std::optional<int> chapter = integer(parts[2]);
  if (!book || !chapter) return std::nullopt;
  const auto bible = state.repo().bibleIfLoaded(state.bibleLang());
  if (!bible) return std::nullopt;
  const auto& verses = bible->chapter(*book, *chapter);
  // An empty chapter would otherwise make the division below divide by zero.
  if (verses.empty()) return std::nullopt;
  // Verse 9 of 36 gives 0.25. A verse beyond the chapter's count, such as 40 of 36, is held at
  // 1.0.
  return std::clamp(static_cast<double>(*verse) / static_cast<double>(verses.size()), 0.0, 1.0);
}

std::vector<HomeRailCard> homeRail(const AppState& state, const TextLookup& text) {
  constexpr std::size_t kMaxCards = 10;
  std::vector<HomeRailCard> cards;
  for (const ReadingEntry& e : state.readingHistory()) {
    std::optional<SavedEntry> entry = resolveItem(state, e.key, text, e.verse);
    // Skipped entries do not use up one of the ten places, so the loop reads further into the
    // history to fill them.
    if (!entry) continue;
    HomeRailCard card;
    // The kicker has to be read before `entry` is moved into the card two lines below.
    card.kicker = entry->extra.value_or(cvResumeKicker(entry->detail));
    card.progress = cvResumeProgress(state, e.key, e.verse);
    card.entry = std::move(*entry);
    cards.push_back(std::move(card));
    if (cards.size() == kMaxCards) break;
  }
  return cards;
}

std::optional<std::string> homeQuarterDate(const AppState& state, const LocalDateTime& now) {
  const SsQuarter* quarter = ssQuarterOn(state.repo(), "en", now.date);
  // A blank date counts as missing, so homeModules falls back to its language line instead of
  // showing an empty subtitle.
  if (quarter == nullptr || text::trim(quarter->humanDate()).empty()) return std::nullopt;
  return text::toU8(quarter->humanDate());
}

HomeModule homeProgrammeTile(const AppState& state, const PlanDef& programme, const LocalDateTime& now,
                             const TextLookup& text) {
  HomeModule tile{59154, "readingPlans", "", "PlansScreen", {}, std::nullopt};
  const PlanProgress* progress = progressOf(state, programme);
  // The same joined test as in programmeCard, so tile and card cannot disagree. Joined readers get
  // the current day in the badge and no subtitle; others get the name as subtitle and the call to
  // start as badge.
  if (holdsDayIn(progress, 1, programme.days)) {
    const int day = epochDayOf(now) - programme.paged->startDay + 1;
    tile.badge = "VadAdoru27 · " + text("blockDay") + " " + std::to_string(day);
  } else {
    tile.subtitle = "VadAdoru27 · ";
    tile.badge = text("startToday");
  }
  return tile;
}

HomeModulesView homeModules(const AppState& state, const LocalDateTime& now, const TextLookup& text,
                            const std::optional<std::string>& quarterDate) {
  const ContentRepository& repo = state.repo();
  // A language line names Shona only where the content holds Shona.
  const auto languages = [&](bool shona) { return shona ? text("enShona") : text("english"); };
  bool shonaQuarters = false;
  // One Shona quarter is enough to set the flag, and later quarters cannot clear it.
  for (const SsQuarterRef& ref : repo.ssQuarterRefs()) shonaQuarters = shonaQuarters || ref.lang() == "sn";

  // "1 language", "2 languages": the word agrees with its count.
  const auto counted = [&](std::size_t n, std::string_view one, std::string_view many) {
    return std::to_string(n) + " " + text(n == 1 ? one : many);
  };
  HomeModulesView view;
  // The order of the push_back calls is the order of the grid, which the screen fills row by row.
  auto& m = view.modules;
  m.push_back({57572, "bible",
               std::to_string(repo.versions().size()) + " " + text("versions") + " · " +
                   std::to_string(repo.bibleBooks().size()),
               "BibleScreen", {}, std::nullopt});
  // A missing hymnal is shown as zero languages, and the tile stays in the grid.
  m.push_back({58530, "christInSong",
               counted(repo.cisHymnal() ? repo.cisHymnal()->languages().size() : 0, "languageOne", "languages"),
               "CisHymnalScreen", {}, std::nullopt});
  m.push_back({58176, "sdaHymnal",
               text::toU8(text::toLower(text::toU16(counted(repo.hymns().size(), "hymnOne", "hymns")))),
               "HymnalScreen", {{"title", text("sdaHymnal")}, {"hymnal", "new"}}, std::nullopt});
  m.push_back({58924, "bibleDoctrines",
               languages(repo.hasShonaLessons()) + " · " + std::to_string(repo.lessonsEn().size()), "LessonsScreen",
               {}, std::nullopt});
  // This tile and the library tile appear only when their content exists, so the positions of
  // later tiles can shift.
  if (repo.hasSabbathSchool()) {
    m.push_back({58482, "sabbathSchool", quarterDate.value_or(languages(shonaQuarters)), "SabbathSchoolScreen", {},
                 std::nullopt});
  }
  m.push_back({59042, "fundamentalBeliefs",
               languages(repo.hasShonaBeliefs()) + " · " + std::to_string(repo.beliefsEn().size()), "BeliefsScreen",
               {}, std::nullopt});
  if (repo.hasPelkLibrary()) {
    m.push_back({59224, "pelkLibrary", counted(repo.pelkBooks().size(), "bookOne", "books"),
                 "PelkLibraryScreen", {}, std::nullopt});
  }
  if (std::optional<PlanDef> programme = runningProgramme(state, now)) {
    m.push_back(homeProgrammeTile(state, *programme, now, text));
  } else {
    // This counts every stored plan, including any that homeTodaysReading would skip as
    // unresolvable.
    const std::size_t plans = state.plans().size();
    m.push_back({59154, "readingPlans",
                 plans > 0 ? std::to_string(plans) + " · " + text("myPlans") : text("planNoneYet"), "PlansScreen", {},
                 std::nullopt});
  }
  // Taken last, once the optional tiles are settled: six tiles are always there, and the two
  // optional ones bring the total to at most 8.
  view.count = std::to_string(m.size()) + " " + text("modulesWord");
  return view;
}

}  // namespace cv
