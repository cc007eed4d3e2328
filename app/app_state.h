// AppState: the one change-notifying store of every setting and all user data, with its
// start-up, migrations, write rules and mutators. Owns the content repository.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include <sigc++/sigc++.h>

#include "data/home_clock.h"
#include "data/notification_scheduler.h"
#include "data/ordered_map.h"
#include "data/prefs_codec.h"
#include "data/reminders.h"
#include "data/repository.h"
#include "data/word_selection.h"
#include "models/plan.h"
#include "models/records.h"
#include "platform/clock.h"
#include "platform/future.h"
#include "platform/prefs_store.h"
#include "platform/timer.h"

namespace cv {

class AssetBundle;
class FrameScheduler;
class Lifecycle;
class MemoryPressure;
class WorkerPool;

// A set that iterates in insertion order.
template <typename T>
class OrderedSet {
 public:
  using const_iterator = typename std::vector<T>::const_iterator;
  const_iterator begin() const { return _items.begin(); }
  const_iterator end() const { return _items.end(); }
  std::size_t size() const { return _items.size(); }
  bool empty() const { return _items.empty(); }
  bool contains(const T& v) const { return _index.count(v) != 0; }
  // Appends; false when already present.
  bool insert(const T& v) {
    if (!_index.insert(v).second) return false;
    _items.push_back(v);
    return true;
  }
  bool erase(const T& v) {
    if (_index.erase(v) == 0) return false;
    std::erase(_items, v);
    return true;
  }
  void clear() {
    _items.clear();
    _index.clear();
  }
  const std::vector<T>& items() const { return _items; }
  friend bool operator==(const OrderedSet& a, const OrderedSet& b) { return a._items == b._items; }

 private:
  std::vector<T> _items;
  std::unordered_set<T> _index;
};

enum class ThemeMode { system, light, dark };
// "system", "light", "dark".
std::string_view themeModeName(ThemeMode mode);

using IntSet = OrderedSet<int>;
using StringSet = OrderedSet<std::string>;
using FavHymnalMap = OrderedMap<std::string, IntSet>;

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

// Main thread only. Lives as long as the app.
class AppState {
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
    sigc::connection _connection;
    AppState* _owner = nullptr;
    std::weak_ptr<bool> _alive;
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
  const PrefsStore* prefs() const { return _prefs.get(); }

  ContentRepository& repo() { return *_repo; }
  const ContentRepository& repo() const { return *_repo; }

  // ---- settings ----
  const std::string& bibleLang() const { return _bibleLang; }
  const std::string& hymnLang() const { return _hymnLang; }
  const std::string& cisHymnLang() const { return _cisHymnLang; }
  const std::string& ssLang() const { return _ssLang; }
  const std::string& contentLang() const { return _contentLang; }
  const std::string& typeface() const { return _typeface; }
  ThemeMode themeMode() const { return _themeMode; }
  double textScale() const { return _textScale; }
  bool bibleSplit() const { return _bibleSplit; }
  const std::optional<std::string>& bibleSplitLang() const { return _bibleSplitLang; }
  // The chosen search versions, else the primary version alone.
  std::vector<std::string> searchVersions() const;
  bool redLetter() const { return _redLetter; }
  bool strongsEnabled() const { return _strongsEnabled; }
  const std::string& devotionalCode() const { return _devotionalCode; }
  // The chosen devotional when loaded, else null.
  ContentRepository::DevotionalPtr devotional() const;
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
  const HighlightMap& highlights() const { return _highlights; }
  const WordMarkMap& wordHighlights() const { return _wordHighlights; }
  const VerseBookmarkMap& verseBookmarks() const { return _verseBookmarks; }
  const NoteMap& notes() const { return _notes; }

  const Highlight* highlightAt(const std::string& key, int index) const;
  bool isHighlighted(const std::string& key, int index) const;
  bool hasHighlights(const std::string& key) const;
  int highlightCount(const std::string& key) const;
  const std::vector<WordMark>& wordMarksIn(const std::string& key) const;
  bool isVerseBookmarked(const std::string& key, int verseIndex) const;
  const RichNote* richNote(const std::string& noteKey) const;
  std::optional<std::string> noteFor(const std::string& noteKey) const;
  bool hasNote(const std::string& noteKey) const;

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
  const FavHymnalMap& favHymnals() const { return _favHymnals; }
  const IntSet& favLessons() const { return _favLessons; }
  const IntSet& favBeliefs() const { return _favBeliefs; }
  const StringSet& ssBookmarks() const { return _ssBookmarks; }
  const StringSet& devotionBookmarks() const { return _devotionBookmarks; }
  const std::vector<Folder>& folders() const { return _folders; }
  const FolderItemMap& folderItems() const { return _folderItems; }
  int folderSeq() const { return _folderSeq; }
  const HymnEditMap& hymnEdits() const { return _hymnEdits; }
  const LessonEditMap& lessonEdits() const { return _lessonEdits; }

  // The hymnal's favourite set, created (unsaved, silently) when missing.
  const IntSet& favHymnalSet(const std::string& hymnalId);
  bool isFavHymnal(const std::string& hymnalId, int number);
  void toggleFavHymnal(const std::string& hymnalId, int number);
  void toggleFavLesson(int number);
  void toggleFavBelief(int number);
  bool isBookmarked(const std::string& key);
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
  const std::vector<ReadingEntry>& readingHistory() const { return _readingHistory; }
  const std::set<int>& activeDays() const { return _activeDays; }
  const ReadingProgressMap& readingProgress() const { return _readingProgress; }
  const std::vector<std::string>& searchHistory() const { return _searchHistory; }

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
  const std::vector<PlanProgress>& plans() const { return _plans; }
  const std::vector<PlanProgress>& programmes() const { return _programmes; }
  int planSeq() const { return _planSeq; }

  // The programme's progress (created when missing) or the held plan, else null.
  const PlanProgress* planById(const std::string& id);
  bool isEnrolled(const std::string& id);
  bool startPlan(const PlanDef& def);
  void setPlanDay(const std::string& id, int day, bool done);
  void setPlanDaysUpTo(const std::string& id, int n);
  void leavePlan(const std::string& id);
  void resetPlan(const std::string& id);
  void touchPlan(const std::string& id);  // notifies after the next frame
  std::string nextCustomPlanId();

  LocalNotificationScheduler* scheduler() const { return _scheduler; }
  bool reminderPermission() const { return _reminderPermission; }
  bool reminderDevotion() const { return _reminderDevotion; }
  int reminderDevotionAt() const { return _reminderDevotionAt; }
  bool reminderProgramme() const { return _reminderProgramme; }
  int reminderProgrammeAt() const { return _reminderProgrammeAt; }
  bool reminderPromptDone() const { return _reminderPromptDone; }
  const std::optional<std::string>& pendingReminder() const { return _pendingReminder; }

  std::optional<std::string> takePendingReminder();
  ReminderInputs reminderInputs();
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
  // ---- notification ----
  void _notify();
  void _notifyAfterFrame();
  void _listenerRemoved();

  // ---- store access ----
  std::optional<std::string> _str(const std::string& key) const;
  std::optional<std::int64_t> _num(const std::string& key) const;
  std::optional<bool> _flag(const std::string& key) const;
  std::optional<std::vector<std::string>> _strList(const std::string& key) const;
  std::optional<double> _real() const;
  static std::vector<int> _decodeIds(const std::optional<std::vector<std::string>>& list);

  // Each starts a store operation and returns at once. With `userData`, a failure raises the
  // storage warning.
  // Runs one store operation; a failure (or no store) completes false, and raises the storage
  // warning when the key holds user data.
  Future<bool> _storeOp(const std::function<Future<bool>(PrefsStore&)>& op, bool userData);
  Future<bool> _write(const std::string& key, PrefsStore::Value value, bool userData = true);
  Future<bool> _writeList(const std::string& key, std::vector<std::string> list, bool userData = true);
  Future<bool> _remove(const std::string& key, bool userData = true);
  void _noteWriteFailure();
  // Sets a plain setting's field, stores it under `key` (no storage warning) and notifies.
  template <class T>
  void _setSetting(T& field, const std::string& key, const T& value);

  Future<bool> _persistHighlights();
  Future<bool> _persistWordHighlights();
  Future<bool> _persistVerseBookmarks();
  Future<bool> _persistNotes();
  Future<bool> _persistFolders();
  Future<bool> _persistFolderItems();
  Future<bool> _persistHistory();
  Future<bool> _persistActiveDays();
  Future<bool> _persistReadingProgress();
  Future<bool> _persistPlans();
  Future<bool> _persistHymnEdits();
  Future<bool> _persistLessonEdits();

  // ---- start-up ----
  void _readSettings();
  void _loadUserCollections();
  void _loadReminderPrefs();
  Future<void> _runMigrations();
  Future<void> _migrateNotesToRich();
  Future<void> _dropStalePelkAnnotations();
  Future<void> _dropStaleLessonBlockHighlights();
  Future<void> _dropStaleHymnVerseHighlights();
  Future<void> _consolidateShonaHymnal();
  Future<void> _dropMisfoldedShonaHymnHighlights();
  Future<void> _dropStaleKjvWordMarks();
  Future<void> _dropHighlightKeys(const std::vector<std::string>& keys, const std::string& marker,
                                  int markerValue);
  // Writes the marker once `writes` all succeeded; completes when done either way.
  Future<void> _markWhenStored(std::vector<Future<bool>> writes, const std::string& marker,
                               PrefsStore::Value value);
  void _foldScope(const std::string& oldPrefix, const std::string& newPrefix);
  void _validateVersionPrefs();
  void _finishInit();

  // ---- helpers ----
  void _applyHighlight(const std::string& key, int index, const std::optional<std::string>& color,
                       std::optional<HighlightStyle> style);
  bool _dropHighlight(const std::string& key, int index);
  bool _subtractWordRanges(const std::string& key, const std::string& version,
                           const std::vector<UnitRange>& ranges);
  void _toggle(IntSet& set, const std::string& key, int number);
  void _toggleString(StringSet& set, const std::string& key, const std::string& value);
  PlanProgress& _programme(const std::string& id);
  PlanProgress* _heldPlan(const std::string& id);
  int _todayEpochDayNow() const;
  Future<bool> _setReminder(bool on, bool& field, const char* key);

  // ---- day watch ----
  void _startDayWatch();
  void _stopDayWatch();
  void _armDayTimer();
  void _onDayBoundary();
  bool _refreshDay();
  void _onResumed();

  // ---- reminders ----
  void _startReminders();
  void _openFromReminder(const std::string& payload);
  void _scheduleReminders();
  void _refreshReminderPermission();

  // Runs `fn(result)` when `future` completes, unless the AppState is gone or disposed.
  template <typename T, typename F>
  void _after(const Future<T>& future, F fn);

  AssetBundle& _assets;
  Clock& _clock;
  FrameScheduler& _frames;
  Lifecycle& _lifecycle;
  std::function<std::unique_ptr<PrefsStore>()> _openPrefs;
  TextLookup _text;
  std::shared_ptr<bool> _alive = std::make_shared<bool>(true);

  std::unique_ptr<ContentRepository> _repo;
  std::unique_ptr<PrefsStore> _prefs;
  bool _initStarted = false;
  bool _ready = false;
  std::string _bibleLang = "kjv";
  std::string _hymnLang = "sn";
  std::string _cisHymnLang = "shona";
  std::string _ssLang = "en";
  std::string _contentLang = "en";
  std::string _typeface = "serif";
  ThemeMode _themeMode = ThemeMode::system;
  double _textScale = 1.0;
  HymnEditMap _hymnEdits;
  LessonEditMap _lessonEdits;
  FavHymnalMap _favHymnals;
  IntSet _favLessons;
  IntSet _favBeliefs;
  StringSet _ssBookmarks;
  StringSet _devotionBookmarks;
  HighlightMap _highlights;
  WordMarkMap _wordHighlights;
  VerseBookmarkMap _verseBookmarks;
  NoteMap _notes;
  std::vector<Folder> _folders;
  FolderItemMap _folderItems;
  int _folderSeq = 0;
  std::vector<ReadingEntry> _readingHistory;
  std::set<int> _activeDays;
  ReadingProgressMap _readingProgress;
  std::vector<std::string> _searchHistory;
  std::optional<std::vector<std::string>> _searchVersions;
  bool _bibleSplit = false;
  std::optional<std::string> _bibleSplitLang;
  LocalNotificationScheduler* _scheduler = nullptr;
  bool _reminderPermission = false;
  bool _reminderDevotion = true;
  int _reminderDevotionAt = 330;
  bool _reminderProgramme = true;
  int _reminderProgrammeAt = 330;
  bool _reminderPromptDone = false;
  std::optional<std::string> _pendingReminder;
  Timer _reminderTimer;
  bool _storageWarning = false;
  std::string _devotionalCode = "OHC";
  std::optional<int> _todayEpochDay;
  std::optional<std::string> _greetingKey;
  Timer _dayTimer;
  bool _observing = false;
  sigc::connection _resumeConnection;
  bool _disposed = false;
  std::vector<PlanProgress> _plans;
  int _planSeq = 0;
  bool _redLetter = true;
  bool _strongsEnabled = false;
  std::vector<PlanProgress> _programmes;

  sigc::signal<void()> _changed;
  std::size_t _listeners = 0;
};

template <typename T, typename F>
void AppState::_after(const Future<T>& future, F fn) {
  future.onComplete([this, alive = std::weak_ptr<bool>(_alive), fn = std::move(fn)](const Future<T>& done) mutable {
    auto flag = alive.lock();
    if (!flag || !*flag || _disposed) return;
    fn(done);
  });
}

}  // namespace cv
