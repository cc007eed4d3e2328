// AppState over time: the reminder hooks behind a scheduler (start-up, taps, debounce,
// permission), the day watch at greeting boundaries and on resume, content triggers,
// selective listening and disposal.
#include "data/devotionals.h"
#include "data/vad_adoru27.h"
#include "fixtures/app_state/harness.h"

namespace cv::test {
namespace {

using namespace std::chrono_literals;

// AppState is observed over time with a scheduler, clock, frames and lifecycle that the test
// controls. The fake scheduler is given over before start() and records each list of reminders it
// receives, so the size of _fake.replaced tells how often AppState rescheduled. _clock moves only
// when told to, while timers such as the debounce run in real time, which is why tests pump the
// loop. _notified counts listener calls and is often reset just before the step under test.
class AppStateWatch : public AppStateHarness {
 protected:
  FakeScheduler _fake;
  void useScheduler() { _scheduler = &_fake; }
};

TEST_F(AppStateWatch, ReminderStartupTakesTheLaunchPayloadAndSchedulesOnce) {
  useScheduler();
  _fake.granted = true;
  _fake.launch = "devotion";
  AppState& s = start();
  // The first replace marks the end of the reminder start-up, so init, permission and launch
  // payload can be checked after it.
  ASSERT_TRUE(pumpUntil([&] { return _fake.replaced.size() == 1; }));
  EXPECT_EQ(_fake.inits, 1);
  EXPECT_TRUE(s.reminderPermission());
  EXPECT_EQ(s.pendingReminder(), "devotion");
  EXPECT_GE(_notified, 1);
  EXPECT_FALSE(_fake.replaced[0].empty()) << "devotion reminders for the coming days";
  for (const auto& r : _fake.replaced[0]) EXPECT_EQ(r.payload, "devotion") << "the fixture has no programme book";

  const int before = _notified;
  EXPECT_EQ(s.takePendingReminder(), "devotion");
  // Taking clears the payload, so a reminder is acted on once.
  EXPECT_EQ(s.takePendingReminder(), std::nullopt);
  EXPECT_EQ(_notified, before) << "taking does not notify";

  // A tap while the app runs takes the same path as a launch payload, but it notifies, as
  // listeners are already there to react.
  _fake.onTap("zi27");
  EXPECT_EQ(s.pendingReminder(), "zi27");
  EXPECT_EQ(_notified, before + 1);
}

// Each change asks for a reschedule, but requests that come close together are collected into one,
// which uses the values held when it runs.
TEST_F(AppStateWatch, RescheduleRequestsWithinTheDebounceGiveOneReplace) {
  useScheduler();
  _fake.granted = true;
  AppState& s = start();
  ASSERT_TRUE(pumpUntil([&] { return _fake.replaced.size() == 1; }));
  s.setDevotionReminderTime(300);
  s.setProgrammeReminderTime(310);
  s.setDevotionReminderTime(320);
  // Still inside the debounce: the count stays at the one from start-up.
  pumpFor(200ms);
  EXPECT_EQ(_fake.replaced.size(), 1u);
  ASSERT_TRUE(pumpUntil([&] { return _fake.replaced.size() == 2; }));
  // Further waiting would reveal a second replace that a request had left behind.
  pumpFor(500ms);
  EXPECT_EQ(_fake.replaced.size(), 2u);
  ASSERT_FALSE(_fake.replaced[1].empty());
  // 320 minutes is 5:20, the last time set; the earlier 300 leaves no trace.
  EXPECT_EQ(_fake.replaced[1][0].when.hour * 60 + _fake.replaced[1][0].when.minute, 320);
}

TEST_F(AppStateWatch, ReadingTodaysDevotionLeavesTodayOutOfTheReminders) {
  useScheduler();
  _fake.granted = true;
  // Four in the morning is before the default reminder time of 5:30, so today's reminder is still
  // to come and heads the first list.
  _clock.setLocal(CivilDate{2026, 3, 10}, 4, 0);
  AppState& s = start();
  ASSERT_TRUE(pumpUntil([&] { return _fake.replaced.size() == 1; }));
  EXPECT_EQ(_fake.replaced[0].front().when.date, (CivilDate{2026, 3, 10}));
  EXPECT_FALSE(s.reminderInputs().devotionReadToday);
  s.recordRead(devotionItemKey("OHC", 3, 10), devotionCollapsePrefix("OHC"));
  const ReminderInputs in = s.reminderInputs();
  EXPECT_TRUE(in.devotionReadToday);
  EXPECT_TRUE(in.devotionOn);
  EXPECT_EQ(in.devotional, s.devotional());
  ASSERT_TRUE(pumpUntil([&] { return _fake.replaced.size() >= 2; })) << "a devotion read asks for a reschedule";
  // With today read, the first reminder left falls on a later date.
  EXPECT_GT(_fake.replaced.back().front().when.date, (CivilDate{2026, 3, 10}));
}

TEST_F(AppStateWatch, ReminderSwitchesAskForPermission) {
  struct Case {
    const char* name;
    bool withScheduler;
    bool grant;
    bool expected;
  };
  const Case cases[] = {{"no scheduler", false, false, false},
                        {"refused", true, false, false},
                        {"granted", true, true, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    // Set after SetUp, so that the fixture's own set-up cannot undo the choice.
    _scheduler = c.withScheduler ? &_fake : nullptr;
    // Assigning a new value in place clears flags and records from the last row while the pointer
    // to _fake stays valid.
    _fake = FakeScheduler();
    _fake.grantOnRequest = c.grant;
    AppState& s = start();
    pumpFor(20ms);
    // Turned off first, so that turning it on afterwards is a real change in each row.
    auto off = s.setProgrammeReminder(false);
    ASSERT_TRUE(waitFor(off));
    EXPECT_TRUE(off.value()) << "turning off always works";
    auto on = s.setProgrammeReminder(true);
    ASSERT_TRUE(waitFor(on));
    EXPECT_EQ(on.value(), c.expected);
    EXPECT_EQ(s.reminderProgramme(), c.expected);
    // The prompt needs a scheduler to ask and a permission still missing; without a scheduler
    // there is nothing to offer.
    EXPECT_EQ(s.showReminderPrompt(), c.withScheduler && !c.grant);
    // A refused switch must be stored as off too, or the next start would show it on.
    EXPECT_EQ(restart().reminderProgramme(), c.expected);
  }
}

TEST_F(AppStateWatch, AcceptingThePromptTurnsBothRemindersOn) {
  useScheduler();
  // Both switches start off, so finding them on later is the work of the prompt.
  seed({{"reminderDevotion", PrefsStore::Value(false)}, {"reminderProgramme", PrefsStore::Value(false)}});
  AppState& s = start();
  pumpFor(20ms);
  EXPECT_TRUE(s.showReminderPrompt());
  auto accepted = s.acceptReminderPrompt();
  ASSERT_TRUE(waitFor(accepted));
  EXPECT_TRUE(accepted.value());
  EXPECT_FALSE(s.showReminderPrompt());
  AppState& again = restart();
  EXPECT_TRUE(again.reminderDevotion());
  EXPECT_TRUE(again.reminderProgramme());
  EXPECT_TRUE(again.reminderPromptDone());
}

// Permission can change in the system settings while the app is in the background, so it is asked
// for again on resume. A change notifies once and leads to a new schedule.
TEST_F(AppStateWatch, ResumeRefreshesAChangedPermission) {
  useScheduler();
  AppState& s = start();
  // Start-up hands over a list even without permission, so the second replace below is due to the
  // resume.
  ASSERT_TRUE(pumpUntil([&] { return _fake.replaced.size() == 1; }));
  EXPECT_FALSE(s.reminderPermission());
  _fake.granted = true;
  _notified = 0;
  _lifecycle.resume();
  ASSERT_TRUE(pumpUntil([&] { return s.reminderPermission(); }));
  EXPECT_EQ(_notified, 1);
  ASSERT_TRUE(pumpUntil([&] { return _fake.replaced.size() == 2; }));
}

TEST_F(AppStateWatch, DayWatchNotifiesAtEachGreetingBoundaryAndOnResume) {
  AppState& s = start();
  // Re-listen so the timer is armed from a moment just before noon.
  _sub.reset();
  _clock.setLocal(CivilDate{2026, 3, 10}, 11, 59, 59);
  // The clock now reads 11:59:59.9, so the timer armed by listen() has 100 ms to run. Moving on by
  // 200 ms puts the clock past noon before it fires; at a clock still before noon there would be
  // no new greeting to report.
  _clock.advance(900ms);
  _sub = s.listen([this] { ++_notified; });
  _notified = 0;
  _clock.advance(200ms);  // 12:00:00.1 by the time the timer fires
  ASSERT_TRUE(pumpUntil([&] { return _notified == 1; }, 3s)) << "the afternoon began";

  struct Boundary {
    const char* name;
    CivilDate date;
    int hour, minute, second;
  };
  // The evening begins at 17:00 and the new day at 0:00; each row starts one second before and
  // moves on 900 ms, as for noon.
  const Boundary boundaries[] = {{"evening", {2026, 3, 10}, 16, 59, 59}, {"midnight", {2026, 3, 10}, 23, 59, 59}};
  for (const auto& b : boundaries) {
    SCOPED_TRACE(b.name);
    _clock.setLocal(b.date, b.hour, b.minute, b.second);
    _clock.advance(900ms);
    _lifecycle.resume();  // nothing changed yet: re-arms the timer from now
    EXPECT_EQ(_notified, 1);
    _clock.advance(200ms);
    ASSERT_TRUE(pumpUntil([&] { return _notified == 2; }, 3s));
    // Put back to 1, the count that the next row expects before its boundary.
    _notified = 1;
  }

  // The machine slept across midnight: one notification on resume.
  _notified = 0;
  _clock.setLocal(CivilDate{2026, 3, 12}, 0, 30);
  _lifecycle.resume();
  EXPECT_EQ(_notified, 1);
  pumpFor(100ms);
  EXPECT_EQ(_notified, 1);
  // From 0:30 the next boundary is noon, 11 hours and 30 minutes away.
  EXPECT_EQ(s.delayUntilNextRefresh(), std::chrono::microseconds(std::chrono::hours(11) + std::chrono::minutes(30)));

  // With no listener left the watch stops.
  _sub.reset();
  _clock.setLocal(CivilDate{2026, 3, 13}, 9);
  int seen = 0;
  // A selection counts as a listener of its own, so releasing it must bring the count back to 0.
  auto other = s.select<int>([](const AppState& a) { return a.textScale() > 1.0 ? 1 : 0; }, [&](const int&) { ++seen; });
  other.reset();
  EXPECT_EQ(s.listenerCount(), 0u);
}

// The starting value is not reported. Setting "sans" twice gives one call, and the text scale and
// the highlight give none, as the selected value stays equal.
TEST_F(AppStateWatch, SelectFiresOnlyWhenTheSelectedValueChanges) {
  AppState& s = start();
  std::vector<std::string> seen;
  auto sub = s.select<std::string>([](const AppState& a) { return a.typeface(); },
                                   [&](const std::string& v) { seen.push_back(v); });
  s.setTextScale(1.2);
  s.setTypeface("sans");
  s.setTypeface("sans");
  s.setHighlight("bible:1:1", 0);
  s.setTypeface("serif");
  EXPECT_EQ(seen, (std::vector<std::string>{"sans", "serif"}));
  sub.reset();
  s.setTypeface("readable");
  EXPECT_EQ(seen.size(), 2u);
}

// Selectors run again on each notification, so a lookup that added the missing entry would change
// the state, and perhaps the store, just by reading.
TEST_F(AppStateWatch, SelectOverLookupsOfMissingEntriesChangesNothingHeldOrStored) {
  AppState& s = start();
  // Stored before the keys are listed, so that the later change to "serif" rewrites a key and adds
  // none.
  s.setTypeface("sans");
  settle();
  const std::string programme(kVadAdoru27Id);
  std::vector<std::string> hymnals;
  for (const auto& [id, _] : s.favHymnals()) hymnals.push_back(id);
  const auto keys = s.prefs()->keys();

  using Picked = std::tuple<bool, bool, bool, bool, std::size_t>;
  auto pick = [&programme](const AppState& a) {
    return Picked{a.isBookmarked("hymn:unheard:3"), a.isFavHymnal("another", 4), a.planById("c9") != nullptr,
                  a.isEnrolled(programme), a.planById(programme)->done.size()};
  };
  int changes = 0;
  auto sub = s.select<Picked>(pick, [&](const Picked&) { ++changes; });
  // Any notification will do here; it makes the selector run again over the missing entries.
  s.setTypeface("serif");
  settle();

  // The programme counts as enrolled and has a plan with no days done, although nothing is held
  // for it.
  EXPECT_EQ(pick(s), (Picked{false, false, false, true, 0}));
  EXPECT_EQ(changes, 0);
  std::vector<std::string> after;
  for (const auto& [id, _] : s.favHymnals()) after.push_back(id);
  EXPECT_EQ(after, hymnals);
  EXPECT_TRUE(s.programmes().empty()) << "the programme's progress is held from its first change only";
  EXPECT_TRUE(s.plans().empty());
  EXPECT_EQ(s.prefs()->keys(), keys);
}

TEST_F(AppStateWatch, ContentTriggersNotifyOnceLoaded) {
  AppState& s = start();
  s.setBibleLang("web");
  // The first notification comes at once with the new choice, and the second when the text has
  // been loaded, so a view can show the change before the text is there.
  EXPECT_EQ(_notified, 1);
  EXPECT_EQ(s.repo().primaryKey(), "web");
  ASSERT_TRUE(pumpUntil([&] { return _notified == 2; })) << "again when the version is in memory";
  EXPECT_TRUE(s.repo().bibleIfLoaded("web"));
  auto again = s.ensureBibleLoaded("web");
  ASSERT_TRUE(waitFor(again));
  // The version is already in memory, so asking for it again completes without a notification.
  EXPECT_EQ(_notified, 2) << "nothing to load";
  auto study = s.ensureStudyData();
  ASSERT_TRUE(waitFor(study));
  EXPECT_EQ(_notified, 3);
}

TEST_F(AppStateWatch, DisposalSilencesPendingCallbacks) {
  useScheduler();
  _fake.granted = true;
  AppState& s = start();
  ASSERT_TRUE(pumpUntil([&] { return _fake.replaced.size() == 1; }));
  // Reading and changing the reminder time leave work pending, which dispose() must cancel.
  s.recordRead("bible:1:1");
  s.setDevotionReminderTime(100);
  _notified = 0;
  s.dispose();
  _frames.frameDrawn();
  // A drawn frame and 600 ms give that work its chance to run, so silence here means it was
  // cancelled and not just late.
  pumpFor(600ms);
  EXPECT_EQ(_notified, 0);
  EXPECT_EQ(_fake.replaced.size(), 1u) << "the debounce was cancelled";
  // A resume after disposal must not reach the AppState either.
  _lifecycle.resume();
  EXPECT_EQ(_notified, 0);
}

}  // namespace
}  // namespace cv::test
