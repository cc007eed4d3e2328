// AppState: the one change-notifying store of every setting and all user data, with its
// start-up, migrations, write rules and mutators. Owns the content repository. A façade over
// its parts in state/: the settings table, annotations, collections, the reading log, plans,
// reminder hooks, the day watch and the migrations.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <sigc++/sigc++.h>

#include "data/home_clock.h"
#include "data/user_collections.h"
#include "platform/clock.h"
#include "platform/future.h"
#include "platform/scoped_connection.h"

namespace cv {

class AssetBundle;
class ContentRepository;
class DailyVerse;
class Devotional;
class DevotionalDay;
class FrameScheduler;
class Lifecycle;
class LocalNotificationScheduler;
class MemoryPressure;
class PrefsStore;
struct StoreOpening;
class WorkerPool;
enum class ThemeMode;
struct PlanDef;
struct ReminderInputs;

class Annotations;
class Collections;
class DayWatch;
class Migrations;
class Plans;
class ReadingLog;
class ReminderHooks;
class Settings;
class StateLife;
class StateStore;

// What AppState is built on. Every reference outlives the AppState.
struct AppStateServices {
  // Opens the preference store; called once by init. Empty: the store at the default path.
  std::function<std::unique_ptr<PrefsStore>()> openPrefs;
  AssetBundle& assets;
  Clock& clock;
  FrameScheduler& frames;
  MemoryPressure& memory;
  Lifecycle& lifecycle;
  WorkerPool& workers;
  // The reminder scheduler, or none (the desktop entry point gives none).
  LocalNotificationScheduler* scheduler = nullptr;
  // UI texts for the reminder planner. Empty: the app's string table.
  TextLookup text;
};

// Main thread only. Lives as long as the app. Queries never change what is held; only the
// mutators do.
class AppState : public sigc::trackable {
 public:
  // Keeps one listener connected while it lives; moving transfers it. Safe to outlive the
  // AppState.
  class Subscription {
   public:
    Subscription() = default;
    ~Subscription() { reset(); }
    Subscription(Subscription&& other) noexcept { *this = std::move(other); }
    Subscription& operator=(Subscription&& other) noexcept;
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;
    void reset();
    bool connected() const { return _connection.connected(); }

   private:
    friend class AppState;
    ScopedConnection _connection;
    AppState* _owner = nullptr;
    LifeToken _alive;
  };

  explicit AppState(AppStateServices services);
  ~AppState();
  AppState(const AppState&) = delete;
  AppState& operator=(const AppState&) = delete;

  // ---- listening ----
  // `fn` runs on every notification. The first listener starts the day watch, removing the
  // last one stops it.
  Subscription listen(std::function<void()> fn);
  // Listens to one selected value: `onChange` runs with the new value only when a
  // notification changes what `pick` returns.
  template <typename T>
  Subscription select(std::function<T(const AppState&)> pick, std::function<void(const T&)> onChange) {
    auto last = std::make_shared<T>(pick(*this));
    return listen([this, pick = std::move(pick), onChange = std::move(onChange), last] {
      T now = pick(*this);
      if (now == *last) return;
      *last = std::move(now);
      onChange(*last);
    });
  }
  std::size_t listenerCount() const { return _listeners; }
  // Ends the day watch, the reminder timer and every pending callback for good.
  void dispose();
  bool disposed() const { return _disposed; }

  // ---- start-up ----
  // Opens the store, reads everything, migrates, loads the content, then sets ready and
  // notifies. Called once; always ends with ready set.
  Future<void> init();
  bool ready() const { return _ready; }
  const PrefsStore* prefs() const;
  // Takes in the user data another process committed to the store since the last look, and
  // notifies once when that changed anything held. Call when the window becomes active.
  Future<void> refreshFromStore();
  // How init found the store (defined in platform/prefs_store.h): the start-up notice reads it.
  StoreOpening storeOpening() const;

  ContentRepository& repo() { return *_repo; }
  const ContentRepository& repo() const { return *_repo; }

  // ---- settings ----
  const std::string& bibleLang() const;
  const std::string& hymnLang() const;
  const std::string& cisHymnLang() const;
  const std::string& ssLang() const;
  const std::string& contentLang() const;
  const std::string& typeface() const;
  ThemeMode themeMode() const;
  double textScale() const;
  bool bibleSplit() const;
  const std::optional<std::string>& bibleSplitLang() const;
  // The chosen search versions, else the primary version alone.
  std::vector<std::string> searchVersions() const;
  bool redLetter() const;
  bool strongsEnabled() const;
  const std::string& devotionalCode() const;
  // The chosen devotional when loaded, else null.
  std::shared_ptr<const Devotional> devotional() const;
  bool storageWarning() const { return _storageWarning; }

  void setBibleLang(const std::string& key);
  void setBibleSplitLang(const std::optional<std::string>& key);
  void setBibleSplit(bool on);
  void setSearchVersions(std::vector<std::string> keys);
  void setContentLang(const std::string& lang);
  void setHymnLang(const std::string& lang);
  void setCisHymnLang(const std::string& lang);
  void setTypeface(const std::string& typeface);
  void setThemeMode(ThemeMode mode);
  void setTextScale(double scale);
  void setRedLetter(bool on);
  void setStrongsMarking(bool on);
  // A code the devotional index lacks changes nothing.
  Future<void> setDevotional(const std::string& code);
  void acknowledgeStorageWarning();

  // Content triggers: each notifies once its content is in memory.
  Future<void> ensureBibleLoaded(const std::string& key);
  Future<void> ensureStudyData();
  Future<void> ensureCrossRefs();

  // ---- highlights, word marks, verse bookmarks, notes ----
  const HighlightMap& highlights() const;
  const WordMarkMap& wordHighlights() const;
  const VerseBookmarkMap& verseBookmarks() const;
  const NoteMap& notes() const;

  const Highlight* highlightAt(const std::string& key, int index) const;
  bool isHighlighted(const std::string& key, int index) const;
  bool hasHighlights(const std::string& key) const;
  int highlightCount(const std::string& key) const;
  const std::vector<WordMark>& wordMarksIn(const std::string& key) const;
  bool isVerseBookmarked(const std::string& key, int verseIndex) const;
  const RichNote* richNote(const std::string& noteKey) const;
  // The note's text (UTF-16), spans joined.
  std::optional<std::u16string> noteFor(const std::string& noteKey) const;
  bool hasNote(const std::string& noteKey) const;
  // Each note whose key starts with `prefix`, in key order, found through a sorted index.
  void forEachNoteUnder(std::string_view prefix,
                        const std::function<void(const std::string& key, const RichNote& note)>& f) const;

  void setHighlight(const std::string& key, int index);
  void toggleHighlight(const std::string& key, int index);
  void setHighlightRange(const std::string& key, const std::vector<int>& indexes,
                         std::optional<std::string> color = std::nullopt,
                         std::optional<HighlightStyle> style = std::nullopt);
  void removeHighlight(const std::string& key, int index);
  void removeHighlightRange(const std::string& key, const std::vector<int>& indexes);
  void remapHighlights(const std::string& key, const OrderedMap<int, int>& map);
  // Ranges are (verse, start, end) in UTF-16 offsets of the edition `version`.
  void setWordHighlights(const std::string& key, const std::string& version,
                         const std::vector<UnitRange>& ranges, const std::string& color,
                         HighlightStyle style);
  void removeWordHighlights(const std::string& key, const std::string& version,
                            const std::vector<UnitRange>& ranges);
  void setVerseBookmarks(const std::string& key, const std::vector<int>& verseIndexes, bool on);
  // None, or an empty note, removes the note.
  void setRichNote(const std::string& noteKey, const std::optional<RichNote>& note);

  // ---- favourites, bookmarks, folders, saved items, local edits ----
  const FavHymnalMap& favHymnals() const;
  const IntSet& favLessons() const;
  const IntSet& favBeliefs() const;
  const StringSet& ssBookmarks() const;
  const StringSet& devotionBookmarks() const;
  const std::vector<Folder>& folders() const;
  const FolderItemMap& folderItems() const;
  int folderSeq() const;
  const HymnEditMap& hymnEdits() const;
  const LessonEditMap& lessonEdits() const;

  // The hymnal's favourite set; a shared empty set when the hymnal has none (nothing is added).
  const IntSet& favHymnalSet(const std::string& hymnalId) const;
  bool isFavHymnal(const std::string& hymnalId, int number) const;
  void toggleFavHymnal(const std::string& hymnalId, int number);
  void toggleFavLesson(int number);
  void toggleFavBelief(int number);
  bool isBookmarked(const std::string& key) const;
  void toggleBookmark(const std::string& key);

  Folder createFolder(const std::string& name);
  void renameFolder(const std::string& id, const std::string& name);
  void deleteFolder(const std::string& id);
  const Folder* folderById(const std::optional<std::string>& id) const;
  std::optional<std::string> folderOf(const std::string& key) const;
  void setItemFolder(const std::string& key, const std::optional<std::string>& folderId);

  // Every saved item key, each once, in the saved-items order.
  std::vector<std::string> savedItemKeys() const;

  const HymnText* hymnEdit(const std::string& hymnalId, int number, const std::string& lang) const;
  bool hasHymnEdit(const std::string& hymnalId, int number, const std::string& lang) const;
  void setHymnEdit(const std::string& hymnalId, int number, const std::string& lang, HymnText text);
  void clearHymnEdit(const std::string& hymnalId, int number, const std::string& lang);
  const LessonEdit* lessonEdit(int number, const std::string& lang) const;
  bool hasLessonEdit(int number, const std::string& lang) const;
  void setLessonEdit(int number, const std::string& lang, LessonEdit edit);
  void clearLessonEdit(int number, const std::string& lang);

  // ---- reading history, progress, search history, the day ----
  const std::vector<ReadingEntry>& readingHistory() const;
  const std::set<int>& activeDays() const;
  const ReadingProgressMap& readingProgress() const;
  const std::vector<std::string>& searchHistory() const;

  // Called while views are built or taken down: these notify after the next frame.
  void recordRead(const std::string& key, const std::optional<std::string>& collapsePrefix = std::nullopt,
                  std::optional<int> verse = std::nullopt);
  void markActiveToday();
  void recordProgress(const std::string& key, double fraction);

  void removeFromHistory(const std::string& key);
  void clearReadingHistory();
  bool wasActiveOn(int epochDay) const;
  std::optional<double> readingProgressFor(const std::string& key) const;
  void pushSearch(const std::string& query);
  void removeSearch(const std::string& query);
  void clearSearchHistory();

  // Today's daily verse: calendar days since 1 January of this year, modulo the list.
  const DailyVerse* dailyVerse() const;
  const DevotionalDay* todayDevotion() const;
  LocalDateTime today() const;
  std::chrono::microseconds delayUntilNextRefresh() const;

  // ---- plans and reminders ----
  const std::vector<PlanProgress>& plans() const;
  const std::vector<PlanProgress>& programmes() const;
  int planSeq() const;

  // The programme's progress (nothing done before its first change) or the held plan, else null.
  const PlanProgress* planById(const std::string& id) const;
  bool isEnrolled(const std::string& id) const;
  bool startPlan(const PlanDef& def);
  void setPlanDay(const std::string& id, int day, bool done);
  void setPlanDaysUpTo(const std::string& id, int n);
  void leavePlan(const std::string& id);
  void resetPlan(const std::string& id);
  void touchPlan(const std::string& id);  // notifies after the next frame
  std::string nextCustomPlanId();

  LocalNotificationScheduler* scheduler() const;
  bool reminderPermission() const;
  bool reminderDevotion() const;
  int reminderDevotionAt() const;
  bool reminderProgramme() const;
  int reminderProgrammeAt() const;
  bool reminderPromptDone() const;
  const std::optional<std::string>& pendingReminder() const;

  std::optional<std::string> takePendingReminder();
  ReminderInputs reminderInputs() const;
  Future<void> rescheduleRemindersNow();
  bool showReminderPrompt() const;
  Future<bool> acceptReminderPrompt();
  void dismissReminderPrompt();
  Future<void> openReminderSettings();
  Future<bool> setDevotionReminder(bool on);
  Future<bool> setProgrammeReminder(bool on);
  void setDevotionReminderTime(int minutes);
  void setProgrammeReminderTime(int minutes);

  // The reminder debounce.
  static constexpr std::chrono::milliseconds kReminderDebounce{400};

 private:
  void _notify();
  // One notification after the next frame, however many changes ask for it before then.
  void _notifyAfterFrame();
  void _listenerRemoved();
  void _noteWriteFailure();
  void _scheduleReminders();
  void _validateVersionPrefs();
  void _finishInit();
  int _todayEpochDayNow() const;

  Clock& _clock;
  FrameScheduler& _frames;

  std::unique_ptr<StateLife> _life;
  std::unique_ptr<ContentRepository> _repo;
  std::unique_ptr<StateStore> _store;
  std::unique_ptr<Settings> _settings;
  std::unique_ptr<Annotations> _annotations;
  std::unique_ptr<Collections> _collections;
  std::unique_ptr<ReadingLog> _log;
  std::unique_ptr<Plans> _plans;
  std::unique_ptr<ReminderHooks> _reminders;
  std::unique_ptr<DayWatch> _dayWatch;
  std::unique_ptr<Migrations> _migrations;
  std::function<std::unique_ptr<PrefsStore>()> _openPrefs;

  bool _initStarted = false;
  bool _ready = false;
  bool _storageWarning = false;
  bool _disposed = false;
  bool _notifyPending = false;  // an after-frame notification is queued
  sigc::signal<void()> _changed;
  std::size_t _listeners = 0;
};

}  // namespace cv
