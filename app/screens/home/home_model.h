// What the Home dashboard shows: the header, the week, the verse of the day, the devotion card,
// today's reading (a plan card or the church programme card), the continue-reading progress and
// the module grid. Each is a pure function of the app state, a local date-time and the string
// table, so the dashboard can stand on any date.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "data/home_clock.h"
#include "models/plan.h"
#include "platform/clock.h"
#include "routes/screen_args.h"
#include "screens/item_resolver.h"
#include "theme.h"

namespace cv {

class AppState;

// The header: the date line and the greeting of the hour.
struct HomeHeaderView {
  std::string dateLine;
  std::string greeting;
};
HomeHeaderView homeHeader(const LocalDateTime& now, const TextLookup& text);

// The theme toggle: the mode a tap stores (the opposite of the brightness in force) and its
// Phosphor glyph.
ThemeMode homeToggleTarget(Brightness inForce);
char32_t homeToggleIcon(Brightness inForce);

// The church programme, when it runs on now's day.
std::optional<PlanDef> runningProgramme(const AppState& state, const LocalDateTime& now);

// The week strip.
struct HomeWeekView {
  std::vector<std::string> letters;  // 7, Sunday first
  std::array<bool, 7> read{};
  int today = 0;  // 0 Sunday .. 6 Saturday
  // Whether each day's programme day is done; none when no programme runs.
  std::optional<std::array<bool, 7>> programme;
  std::string sabbathLabel;
};
// Nothing when the day letters do not split into exactly 7.
std::optional<HomeWeekView> homeWeek(const AppState& state, const LocalDateTime& now, const TextLookup& text);

// The verse of the day: the devotion's verse while today's devotion is loaded, else the daily
// verse.
struct HomeVerseView {
  std::u16string text;
  std::string reference;  // as stored (the card shows it in upper case)
  std::optional<std::string> family;
  std::vector<std::string> fallback;
  std::string shareText;  // quoted verse, " — ", reference, and the passage link when one
};
std::optional<HomeVerseView> homeVerse(const AppState& state);
// `text` with the verse link of `reference` when it names exactly one passage.
std::string homeWithLink(const AppState& state, const std::string& text, std::u16string_view reference);

// The drop-cap excerpt of a paragraph: the trimmed text split after its first unit when that is
// an ASCII letter (cap empty otherwise).
struct HomeExcerpt {
  std::u16string cap;
  std::u16string rest;
};
std::optional<HomeExcerpt> homeExcerpt(std::u16string_view paragraph);
// Reading minutes at 200 words a minute, rounded up; 1 for no words.
int homeDevotionMinutes(const std::vector<std::u16string>& paragraphs);

struct HomeDevotionView {
  std::string kicker;           // "Daily devotion · 3 min" (shown in upper case)
  std::string devotionalTitle;  // empty when the devotional is not loaded
  std::u16string title;
  // On a date the devotional lacks: "JAN 31 · " and the devotional screen's note that the
  // nearest earlier day is shown; empty when the day shown is today's.
  std::string shownDayNote;
  std::optional<HomeExcerpt> excerpt;
  std::string bookmarkKey;
  bool bookmarked = false;
  std::string code;
};
std::optional<HomeDevotionView> homeDevotion(const AppState& state, const TextLookup& text);

// The card of the user's first plan that still resolves.
struct HomePlanCard {
  PlanDef plan;
  std::optional<int> day;  // the next day not done; none when the plan is complete
  std::optional<ChapterRun> run;  // the first run of that day (the Resume button)
  std::string title;
  std::string line;  // "Day 12 of 365 · Genesis 34–35" or "Plan complete"
};

// The church programme card.
struct HomeProgrammeCard {
  PlanDef plan;
  int day = 1;  // today's programme day
  bool joined = false;
  bool doneToday = false;
  int behind = 0;
  std::string title;
  std::string kicker;    // joined: "Today's reading · Mon 5 Oct"; else "Church programme"
  std::string subtitle;  // joined: "Day 5 · Pages 17–18"; else "2 pages a day, together"
  std::string pages;     // "Pages 17–18"
  std::string todayLine;  // not joined: "Today:"
  std::string doneText;   // "Day 5 complete"
  std::string tomorrow;   // " · Tomorrow: Pages 19–20", empty on the last day
  std::string behindLabel;  // empty when behind is 0
  std::optional<ChapterRun> run;  // today's first run
  bool reminderPrompt = false;
  std::string promptBody;  // with "{time}" filled
};

using HomeTodaysReading = std::variant<std::monostate, HomePlanCard, HomeProgrammeCard>;
// `time530` is 5:30 in the locale's time-of-day form.
HomeTodaysReading homeTodaysReading(const AppState& state, const LocalDateTime& now, const TextLookup& text,
                                    const std::string& time530);

// The fraction a resume card fills: the stored read fraction, else for a Bible chapter the
// verse over the chapter's verse count of the primary Bible when it is already loaded.
std::optional<double> cvResumeProgress(const AppState& state, std::string_view key, std::optional<int> verse);

// One card of the continue-reading rail: a history entry that still resolves, its kicker (the
// entry's own, else the detail's first part) and the progress its bar shows.
struct HomeRailCard {
  SavedEntry entry;
  std::string kicker;
  std::optional<double> progress;
};
// The newest history entries that still resolve, at most 10, in history order; empty when none
// does.
std::vector<HomeRailCard> homeRail(const AppState& state, const TextLookup& text);

// The "humanDate" of today's English Sabbath School quarter, when one is loaded.
std::optional<std::string> homeQuarterDate(const AppState& state, const LocalDateTime& now);

// One module of the grid.
struct HomeModule {
  char32_t icon = 0;
  std::string labelKey;
  std::string subtitle;
  std::string screen;
  ScreenArgs args;
  std::optional<std::string> badge;
  bool operator==(const HomeModule&) const = default;
};
struct HomeModulesView {
  std::vector<HomeModule> modules;
  std::string count;  // "8 modules"
};
// `quarterDate`: the "humanDate" of today's English Sabbath School quarter, when there is one.
HomeModulesView homeModules(const AppState& state, const LocalDateTime& now, const TextLookup& text,
                            const std::optional<std::string>& quarterDate);
// The reading-plans module while the programme runs.
HomeModule homeProgrammeTile(const AppState& state, const PlanDef& programme, const LocalDateTime& now,
                             const TextLookup& text);

}  // namespace cv
