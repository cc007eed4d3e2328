// AppState: the façade over its parts: construction, listening, start-up, and the operations
// that span parts (versions, the devotional, saved items, reminder inputs).
#include "app_state.h"

#include <glib.h>

#include <algorithm>
#include <unordered_set>

#include "data/devotionals.h"
#include "data/item_keys.h"
#include "data/notification_scheduler.h"
#include "data/plans.h"
#include "data/reminders.h"
#include "data/repository.h"
#include "data/vad_adoru27.h"
#include "l10n.h"
#include "models/hymn.h"
#include "models/lesson.h"
#include "platform/frame_scheduler.h"
#include "platform/prefs_store.h"
#include "state/annotations.h"
#include "state/collections.h"
#include "state/day_watch.h"
#include "state/migrations.h"
#include "state/plans.h"
#include "state/reading_log.h"
#include "state/reminder_hooks.h"
#include "state/settings.h"
#include "state/state_life.h"
#include "state/state_store.h"
#include "theme.h"

namespace cv {

// The debounce exists twice, as 400 ms in AppState's header and in ReminderHooks; the build stops
// when one is changed without the other.
static_assert(AppState::kReminderDebounce == ReminderHooks::kDebounce);

// ---- construction and listening ----------------------------------------------------------

AppState::AppState(AppStateServices services)
    : _clock(services.clock),
      _frames(services.frames),
      _life(std::make_unique<StateLife>()),
      _repo(std::make_unique<ContentRepository>(services.assets, services.memory, services.workers)),
      _openPrefs(std::move(services.openPrefs)) {
  // The parts are built in the order of their references: the store needs _life, the settings and
  // data parts need the store, the reminders need the settings, the migrations need several parts.
  // The header declares the members in the same order, so destruction runs backwards and no part
  // outlives one it refers to. The store is not opened until init().
  _store = std::make_unique<StateStore>(*_life, [this] { _noteWriteFailure(); });
  // A write's result held another process's changes too.
  _store->setOnMerged([this] {
    // Staying quiet before ready loses nothing, because _finishInit notifies once start-up ends.
    if (_ready) _notify();
  });
  _settings = std::make_unique<Settings>(*_store);
  _annotations = std::make_unique<Annotations>(*_store);
  _collections = std::make_unique<Collections>(*_store);
  _log = std::make_unique<ReadingLog>(*_store);
  _plans = std::make_unique<Plans>(*_store);
  // An empty lookup is replaced once here, so the reminder hooks need no fallback of their own.
  TextLookup text = services.text ? std::move(services.text) : [](std::string_view key) { return L::get(key); };
  // The inputs are handed over as a function and not as a value, so they are worked out from the
  // state at the time of the call. reminderInputs() asks _reminders for the permission, and that
  // pointer is still null during this construction, so the function must not be called from the
  // ReminderHooks constructor.
  _reminders = std::make_unique<ReminderHooks>(
      services.scheduler, *_settings, *_life, std::move(text), [this] { return reminderInputs(); },
      [this] { _notify(); });
  _dayWatch = std::make_unique<DayWatch>(
      _clock, services.lifecycle,
      [this] {
        // A refresh from the day watch need not follow a change of stored data, but dailyVerse,
        // todayDevotion and reminderInputs read the clock and may now give other results. Both the
        // listeners and the reminder schedule therefore have to catch up.
        _notify();
        _scheduleReminders();
      },
      [this] { _reminders->refreshPermission(); });
  _migrations = std::make_unique<Migrations>(*_store, *_life, *_annotations, *_collections, *_log);
}

// dispose() runs while the members still exist; once this body ends they are destroyed one by one,
// and stopping the day watch or the reminders would be too late.
AppState::~AppState() { dispose(); }

// Lets go of the listener held so far, then takes over the other's. Clearing the other's _owner
// turns its later reset() into a no-op, so one listener is taken off the count once. The move
// constructor comes through here too, with a null _owner, so its reset() does nothing.
AppState::Subscription& AppState::Subscription::operator=(Subscription&& other) noexcept {
  if (this != &other) {
    reset();
    _connection = std::move(other._connection);
    _owner = other._owner;
    _alive = std::move(other._alive);
    other._alive = LifeToken();
    other._owner = nullptr;
  }
  return *this;
}

// Can be called repeatedly: a null _owner means that nothing is connected or that the listener was
// already released.
void AppState::Subscription::reset() {
  if (!_owner) return;
  AppState* owner = _owner;
  // Cleared before the disconnect, so a second reset() reached from the steps below returns at
  // once and the listener is not counted off twice.
  _owner = nullptr;
  // A dead token means the AppState is gone and `owner` dangles, so neither the signal nor the
  // count may be touched.
  if (!_alive.alive()) return;
  _connection.disconnect();
  owner->_listenerRemoved();
}

// The caller has to keep the returned Subscription: dropping it disconnects `fn` at once. After
// dispose() a listener is still connected and counted, but _notify no longer emits, so `fn` does
// not run.
AppState::Subscription AppState::listen(std::function<void()> fn) {
  Subscription s;
  s._connection = _changed.connect(std::move(fn));
  s._owner = this;
  s._alive = LifeToken(*this);
  ++_listeners;
  // Asked for with every new listener and not just the first, so start() must tolerate a watch
  // that is already running.
  if (!_disposed) _dayWatch->start();
  return s;
}

// Counterpart of the count in listen(). With two listeners the first removal goes from 2 to 1 and
// leaves the day watch on; the second reaches 0 and stops it.
void AppState::_listenerRemoved() {
  // The count is unsigned, so taking one from 0 would wrap to a huge number and the day watch
  // would not be stopped.
  if (_listeners > 0) --_listeners;
  if (!_disposed && _listeners == 0) _dayWatch->stop();
}

// The flag is set before anything is stopped, so a callback fired by the steps below finds
// _disposed true and neither notifies nor schedules. Subscriptions may still be held afterwards;
// their reset() lowers the count but leaves the day watch alone.
void AppState::dispose() {
  if (_disposed) return;
  _disposed = true;
  _life->end();
  _dayWatch->stop();
  _reminders->stop();
  _changed.clear();
}

// Listeners run inside this call, before the mutator that made the change returns. A mutator must
// therefore have finished its changes to the held state first, and code after the call must expect
// that a listener changed the state again or disposed of it.
void AppState::_notify() {
  if (_disposed) return;
  _changed.emit();
}

// Merges requests through _notifyPending. A recordRead() that also marks a new active day asks
// twice: the first request queues the callback, the second finds the flag set and returns, and
// listeners hear one notification.
void AppState::_notifyAfterFrame() {
  if (_disposed || _notifyPending) return;
  _notifyPending = true;
  // The frame scheduler outlives this object, so the callback is tied to _life; without the guard
  // it could run with a dangling `this`.
  _frames.afterNextFrame(_life->guard([this] {
    _notifyPending = false;  // a change made by a listener asks for the next frame
    _notify();
  }));
}

// Only the first failure raises the warning and asks for a notification. Later ones stay silent
// until acknowledgeStorageWarning() clears the flag, after which the next failure raises it again.
void AppState::_noteWriteFailure() {
  if (_storageWarning) return;
  _storageWarning = true;
  _notifyAfterFrame();
}

void AppState::acknowledgeStorageWarning() {
  if (!_storageWarning) return;
  _storageWarning = false;
  _notify();
}

// Before ready the settings and content behind reminderInputs() may be incomplete, so requests are
// dropped; _finishInit starts the reminders itself.
void AppState::_scheduleReminders() {
  if (_ready && !_disposed) _reminders->schedule();
}

// Counted from local time, so the number moves on at local midnight and not at midnight UTC.
int AppState::_todayEpochDayNow() const { return epochDayOf(_clock.nowLocal()); }

// ---- start-up -----------------------------------------------------------------------------

const PrefsStore* AppState::prefs() const { return _store->prefs(); }

// Completes at once, without a notification, before ready, after dispose() or with an unusable
// store. Annotations, collections, the reading log and plans are reloaded; settings are not.
Future<void> AppState::refreshFromStore() {
  Promise<void> done;
  if (!_ready || _disposed || !_store->usable()) {
    done.setValue();
    return done.future();
  }
  Future<std::vector<std::string>> changed = _store->refresh();
  // Taken now and carried into the callback, because lastTicket() may have moved on by the time
  // the result arrives, and the reloads need the number that belongs to this refresh.
  const std::uint64_t ticket = _store->lastTicket();
  _life->after(changed, [this, ticket, done](const Future<std::vector<std::string>>& f) mutable {
    // A failed refresh, or one that found no changed key, leaves the held data as it is; the
    // returned future completes either way.
    if (f.hasValue() && !f.value().empty()) {
      const auto& keys = f.value();
      bool any = _annotations->reload(keys, ticket);
      // The reload stands on the left of || so that it runs even when `any` is already true.
      // Written as `any || reload(...)`, a change in the annotations would short-circuit the line
      // and leave the collections stale.
      any = _collections->reload(keys, ticket) || any;
      any = _log->reload(keys, ticket) || any;
      any = _plans->reload(keys, ticket) || any;
      if (any) _notify();
    }
    done.setValue();
  });
  return done.future();
}

StoreOpening AppState::storeOpening() const { return _store->opening(); }

// Opens the store and reads the parts synchronously, then chains migrations, the schema marker,
// the content load and the version checks. The callbacks do not look at the outcome of the step
// before, so a failure does not hold up start-up. A second call returns a completed future even
// while the first is still working, so wait on the first call's future or on ready().
Future<void> AppState::init() {
  Promise<void> done;
  if (_initStarted || _disposed) {
    done.setValue();
    return done.future();
  }
  _initStarted = true;
  _store->open(_openPrefs);
  // The reads come before the migrations, which work with the annotations, collections and log,
  // and before the content load, which needs the chosen Bible version and devotional.
  _settings->read();
  _collections->read();
  _annotations->read();
  _log->read(_todayEpochDayNow());
  _plans->read();

  // An unusable store holds nothing to migrate and can keep no marker.
  const bool usable = _store->usable();
  Future<void> migrated = usable ? _migrations->run() : Future<void>::ready();
  _life->after(migrated, [this, done, usable](const Future<void>&) mutable {
    // With an unusable store a ready `false` takes the place of the write, so both cases continue
    // through the same callback.
    Future<bool> schema = usable ? _store->write("prefsSchema", std::int64_t{3}, false) : Future<bool>::ready(false);
    _life->after(schema, [this, done](const Future<bool>&) mutable {
      Future<void> loaded;
      // load() can fail by throwing as well as through its future. A throw is turned into a
      // completed future, since otherwise _finishInit would not be reached and ready would stay
      // false.
      try {
        loaded = _repo->load(bibleLang(), devotionalCode());
      } catch (...) {
        logCaught("content load failed at start-up");
        loaded = Future<void>::ready();
      }
      _life->after(loaded, [this, done](const Future<void>&) mutable {
        // Needs the version list and devotional index from the load, and must come before
        // _finishInit so that the first notification after start-up shows corrected choices.
        _validateVersionPrefs();
        _finishInit();
        done.setValue();
      });
    });
  });
  return done.future();
}

// Replaces choices that the loaded content does not offer. The primary version is settled first,
// because the split check compares against it.
void AppState::_validateVersionPrefs() {
  // An empty version list means there is nothing to choose from, as after a failed load; the
  // stored choice is then kept and not overwritten.
  if (!_repo->versionFor(bibleLang()) && !_repo->versions().empty()) {
    _settings->set(setting::bibleLang, _repo->primaryKey());
  }
  // The corrections below are held only: the stored choices stay for versions that come back.
  SettingValues& held = _settings->held();
  if (held.searchVersions) {
    // Unknown versions drop out: with only "a" available, {"a", "b"} becomes {"a"}. If none is
    // left the choice is reset, and searchVersions() falls back to the primary version.
    std::erase_if(*held.searchVersions, [this](const std::string& k) { return !_repo->versionFor(k); });
    if (held.searchVersions->empty()) held.searchVersions.reset();
  }
  // The comparison uses the primary as corrected above. If the chosen primary is gone and the
  // repository's own is "a", a split version "a" would now show the same text twice, so it is
  // dropped and the split turned off.
  if (held.bibleSplitLang && (!_repo->versionFor(*held.bibleSplitLang) || *held.bibleSplitLang == held.bibleLang)) {
    held.bibleSplitLang.reset();
  }
  if (!held.bibleSplitLang) held.bibleSplit = false;
  _repo->setSplitKey(held.bibleSplitLang);
  const auto& refs = _repo->devotionalRefs();
  // An unknown code falls back to the first devotional in the index; with an empty index the code
  // stays, as there is nothing to replace it with.
  if (!refs.empty() && !_repo->devotionalRef(held.devotionalCode)) held.devotionalCode = refs.front().code();
}

// _ready is set before the notification, so listeners that ask ready() see true and schedule
// requests they cause are let through.
void AppState::_finishInit() {
  _ready = true;
  _notify();
  // Checked again because a listener may have called dispose() during _notify().
  if (!_disposed) _reminders->start();
}

// ---- settings -----------------------------------------------------------------------------

const std::string& AppState::bibleLang() const { return _settings->values().bibleLang; }
const std::string& AppState::hymnLang() const { return _settings->values().hymnLang; }
const std::string& AppState::cisHymnLang() const { return _settings->values().cisHymnLang; }
const std::string& AppState::ssLang() const { return _settings->values().ssLang; }
const std::string& AppState::contentLang() const { return _settings->values().contentLang; }
const std::string& AppState::typeface() const { return _settings->values().typeface; }
ThemeMode AppState::themeMode() const { return _settings->values().themeMode; }
double AppState::textScale() const { return _settings->values().textScale; }
bool AppState::bibleSplit() const { return _settings->values().bibleSplit; }
const std::optional<std::string>& AppState::bibleSplitLang() const { return _settings->values().bibleSplitLang; }
bool AppState::redLetter() const { return _settings->values().redLetter; }
bool AppState::strongsEnabled() const { return _settings->values().strongsEnabled; }
const std::string& AppState::devotionalCode() const { return _settings->values().devotionalCode; }

// Only a missing choice falls back to the primary. A list set empty comes back empty;
// _validateVersionPrefs resets such a list at start-up.
std::vector<std::string> AppState::searchVersions() const {
  const auto& chosen = _settings->values().searchVersions;
  if (chosen) return *chosen;
  return {bibleLang()};
}

std::shared_ptr<const Devotional> AppState::devotional() const { return _repo->devotional(devotionalCode()); }

// Keeps the primary and split versions different. It notifies at once with the new choice; if the
// text is not in memory yet, ensureBibleLoaded notifies again when the load settles.
void AppState::setBibleLang(const std::string& chosen) {
  const std::string key = chosen;  // `chosen` may be the held split version, which changes below
  // Choosing the split version as primary swaps the two: from primary "a" and split "b", choosing
  // "b" gives primary "b" and split "a". This must run before the primary is set, while
  // bibleLang() still returns the old one.
  if (bibleSplitLang() == key) _settings->set(setting::bibleSplitLang, std::optional<std::string>(bibleLang()));
  _settings->set(setting::bibleLang, key);
  // The repository gets the key of the version it finds, which may differ from the one asked for,
  // or the asked key when it finds none.
  const auto version = _repo->versionFor(key);
  _repo->setPrimaryKey(version ? version->key() : key);
  _repo->setSplitKey(bibleSplitLang());
  _notify();
  ensureBibleLoaded(key);
}

// Choosing a second version also turns the split on, and choosing none turns it off. The primary
// counts as none: with primary "a", a request for "a" clears the second version and the split.
void AppState::setBibleSplitLang(const std::optional<std::string>& key) {
  std::optional<std::string> second = key;
  if (second && *second == bibleLang()) second.reset();
  _settings->set(setting::bibleSplitLang, second);
  _settings->set(setting::bibleSplit, second.has_value());
  _repo->setSplitKey(second);
  _notify();
  if (second) ensureBibleLoaded(*second);
}

void AppState::setBibleSplit(bool on) {
  // The split cannot be on without a second version. Turning it off keeps that version, so turning
  // it on again brings back the same pair.
  _settings->set(setting::bibleSplit, on && bibleSplitLang().has_value());
  _notify();
}

void AppState::setSearchVersions(std::vector<std::string> keys) {
  _settings->set(setting::searchVersions, std::optional<std::vector<std::string>>(std::move(keys)));
  _notify();
}

void AppState::setContentLang(const std::string& lang) {
  _settings->set(setting::contentLang, lang);
  _notify();
}

void AppState::setHymnLang(const std::string& lang) {
  _settings->set(setting::hymnLang, lang);
  _notify();
}

void AppState::setCisHymnLang(const std::string& lang) {
  _settings->set(setting::cisHymnLang, lang);
  _notify();
}

void AppState::setTypeface(const std::string& typeface) {
  _settings->set(setting::typeface, typeface);
  _notify();
}

void AppState::setThemeMode(ThemeMode mode) {
  _settings->set(setting::themeMode, mode);
  _notify();
}

void AppState::setTextScale(double scale) {
  // Cleaned before it is set, so readers of textScale() need no check of their own.
  _settings->set(setting::textScale, sanitiseTextScale(scale));
  _notify();
}

void AppState::setRedLetter(bool on) {
  _settings->set(setting::redLetter, on);
  _notify();
}

void AppState::setStrongsMarking(bool on) {
  _settings->set(setting::strongsEnabled, on);
  _notify();
}

// The setting changes at once, but listeners are told only after the write has settled and the
// load has finished. An unknown code gives a completed future with no change and no notification.
Future<void> AppState::setDevotional(const std::string& code) {
  Promise<void> done;
  if (!_repo->devotionalRef(code)) {
    done.setValue();
    return done.future();
  }
  // The write is waited for, whatever its outcome: a failed write must not leave screens
  // showing the previous devotional.
  _life->after(_settings->set(setting::devotionalCode, code), [this, code, done](const Future<bool>&) mutable {
    Future<ContentRepository::DevotionalPtr> load;
    // loadDevotional() may throw instead of returning a failed future. Both cases must reach the
    // callback below, or listeners would not hear of the new choice and the returned future would
    // stay open.
    try {
      load = _repo->loadDevotional(code);
    } catch (...) {
      logCaught("devotional load failed");
      load = Future<ContentRepository::DevotionalPtr>::ready(nullptr);
    }
    _life->after(load, [this, done](const Future<ContentRepository::DevotionalPtr>&) mutable {
      _notify();
      // Comes after the load because reminderInputs() takes its content from devotional(), which
      // is null until the chosen one is in memory.
      _scheduleReminders();
      done.setValue();
    });
  });
  return done.future();
}

// When the text is already in memory there is no notification, so calling this while building a
// view does not set off another round. The load's outcome is not looked at: a completed future may
// also mean a failed load, so ask the repository whether the text is there.
Future<void> AppState::ensureBibleLoaded(const std::string& key) {
  Promise<void> done;
  if (_repo->bibleIfLoaded(key)) {
    done.setValue();
    return done.future();
  }
  _life->after(_repo->ensureBible(key), [this, done](const Future<ContentRepository::BiblePtr>&) mutable {
    _notify();
    done.setValue();
  });
  return done.future();
}

// Works like ensureBibleLoaded: silent when the data is already there, otherwise one notification
// when the load settles, whether or not it succeeded.
Future<void> AppState::ensureStudyData() {
  Promise<void> done;
  if (_repo->studyData().loaded()) {
    done.setValue();
    return done.future();
  }
  _life->after(_repo->studyData().ensureLoaded(), [this, done](const Future<void>&) mutable {
    _notify();
    done.setValue();
  });
  return done.future();
}

Future<void> AppState::ensureCrossRefs() {
  Promise<void> done;
  // Only this check keeps a repeated call silent; past it, each caller gets its own callback and
  // so its own notification.
  if (_repo->loadedCrossRefs()) {
    done.setValue();
    return done.future();
  }
  _life->after(_repo->crossRefs(), [this, done](const Future<ContentRepository::CrossRefsPtr>&) mutable {
    _notify();
    done.setValue();
  });
  return done.future();
}

// ---- highlights, word marks, verse bookmarks, notes ---------------------------------------

const HighlightMap& AppState::highlights() const { return _annotations->highlights(); }
const WordMarkMap& AppState::wordHighlights() const { return _annotations->wordHighlights(); }
const VerseBookmarkMap& AppState::verseBookmarks() const { return _annotations->verseBookmarks(); }
const NoteMap& AppState::notes() const { return _annotations->notes(); }
void AppState::forEachNoteUnder(std::string_view prefix,
                                const std::function<void(const std::string&, const RichNote&)>& f) const {
  _annotations->forEachNoteUnder(prefix, f);
}

const Highlight* AppState::highlightAt(const std::string& key, int index) const {
  return _annotations->highlightAt(key, index);
}
bool AppState::isHighlighted(const std::string& key, int index) const { return highlightAt(key, index) != nullptr; }
bool AppState::hasHighlights(const std::string& key) const { return _annotations->hasHighlights(key); }
int AppState::highlightCount(const std::string& key) const { return _annotations->highlightCount(key); }
const std::vector<WordMark>& AppState::wordMarksIn(const std::string& key) const {
  return _annotations->wordMarksIn(key);
}
bool AppState::isVerseBookmarked(const std::string& key, int verseIndex) const {
  return _annotations->isVerseBookmarked(key, verseIndex);
}
const RichNote* AppState::richNote(const std::string& noteKey) const { return _annotations->richNote(noteKey); }

// Nothing means that no note is held under the key; a note without text gives an empty string.
// hasNote() treats both as no note.
std::optional<std::u16string> AppState::noteFor(const std::string& noteKey) const {
  const RichNote* note = richNote(noteKey);
  if (!note) return std::nullopt;
  return note->plainText();
}

bool AppState::hasNote(const std::string& noteKey) const {
  const RichNote* note = richNote(noteKey);
  return note && !note->isEmpty();
}

// Notifies even when the verse was already highlighted this way, unlike setHighlightRange below,
// which notifies only when the annotations report a change.
void AppState::setHighlight(const std::string& key, int index) {
  _annotations->setHighlightRange(key, {index}, std::string("default"), std::nullopt);
  _notify();
}

// Only the presence of a highlight counts, so a verse in another colour or style is cleared and
// not recoloured.
void AppState::toggleHighlight(const std::string& key, int index) {
  if (isHighlighted(key, index)) {
    removeHighlight(key, index);
  } else {
    setHighlight(key, index);
  }
}

void AppState::setHighlightRange(const std::string& key, const std::vector<int>& indexes,
                                 std::optional<std::string> color, std::optional<HighlightStyle> style) {
  if (_annotations->setHighlightRange(key, indexes, color, style)) _notify();
}

void AppState::removeHighlight(const std::string& key, int index) { removeHighlightRange(key, {index}); }

void AppState::removeHighlightRange(const std::string& key, const std::vector<int>& indexes) {
  if (_annotations->removeHighlightRange(key, indexes)) _notify();
}

void AppState::remapHighlights(const std::string& key, const OrderedMap<int, int>& map) {
  if (_annotations->remapHighlights(key, map)) _notify();
}

void AppState::setWordHighlights(const std::string& key, const std::string& version,
                                 const std::vector<UnitRange>& ranges, const std::string& color,
                                 HighlightStyle style) {
  if (_annotations->setWordHighlights(key, version, ranges, color, style)) _notify();
}

void AppState::removeWordHighlights(const std::string& key, const std::string& version,
                                    const std::vector<UnitRange>& ranges) {
  if (_annotations->removeWordHighlights(key, version, ranges)) _notify();
}

void AppState::setVerseBookmarks(const std::string& key, const std::vector<int>& verseIndexes, bool on) {
  if (_annotations->setVerseBookmarks(key, verseIndexes, on)) _notify();
}

void AppState::setRichNote(const std::string& noteKey, const std::optional<RichNote>& note) {
  if (_annotations->setRichNote(noteKey, note)) _notify();
}

// ---- favourites, bookmarks, folders, saved items, local edits -----------------------------

const FavHymnalMap& AppState::favHymnals() const { return _collections->favHymnals(); }
const IntSet& AppState::favLessons() const { return _collections->favLessons(); }
const IntSet& AppState::favBeliefs() const { return _collections->favBeliefs(); }
const StringSet& AppState::ssBookmarks() const { return _collections->ssBookmarks(); }
const StringSet& AppState::devotionBookmarks() const { return _collections->devotionBookmarks(); }
const std::vector<Folder>& AppState::folders() const { return _collections->folders(); }
const FolderItemMap& AppState::folderItems() const { return _collections->folderItems(); }
int AppState::folderSeq() const { return _collections->folderSeq(); }
const HymnEditMap& AppState::hymnEdits() const { return _collections->hymnEdits(); }
const LessonEditMap& AppState::lessonEdits() const { return _collections->lessonEdits(); }

const IntSet& AppState::favHymnalSet(const std::string& hymnalId) const { return _collections->favHymnalSet(hymnalId); }

bool AppState::isFavHymnal(const std::string& hymnalId, int number) const {
  return favHymnalSet(hymnalId).contains(number);
}

void AppState::toggleFavHymnal(const std::string& hymnalId, int number) {
  _collections->toggleFavHymnal(hymnalId, number);
  _notify();
}

void AppState::toggleFavLesson(int number) {
  _collections->toggleFavLesson(number);
  _notify();
}

void AppState::toggleFavBelief(int number) {
  _collections->toggleFavBelief(number);
  _notify();
}

// Keys whose first part is "bible" are answered from the verse bookmarks in the annotations, and
// other keys from the collections' saved items.
bool AppState::isBookmarked(const std::string& key) const {
  if (splitKeyParts(key).front() == "bible") return _annotations->hasVerseBookmarks(key);
  return _collections->isSaved(key);
}

void AppState::toggleBookmark(const std::string& key) {
  if (_collections->toggleSaved(key)) _notify();
}

Folder AppState::createFolder(const std::string& name) {
  // Held as a copy because listeners run before the return and may rename or delete folders; a
  // reference into the list could be stale by then.
  Folder folder = _collections->createFolder(name);
  _notify();
  return folder;
}

void AppState::renameFolder(const std::string& id, const std::string& name) {
  if (_collections->renameFolder(id, name)) _notify();
}

void AppState::deleteFolder(const std::string& id) {
  _collections->deleteFolder(id);
  _notify();
}

const Folder* AppState::folderById(const std::optional<std::string>& id) const { return _collections->folderById(id); }

std::optional<std::string> AppState::folderOf(const std::string& key) const { return _collections->folderOf(key); }

void AppState::setItemFolder(const std::string& key, const std::optional<std::string>& folderId) {
  if (_collections->setItemFolder(key, folderId)) _notify();
}

// The order of the loops is the order of the result, and a key keeps the place where it first
// turns up. A lesson that is both a favourite and has a note under the same key is listed once,
// among the favourites.
std::vector<std::string> AppState::savedItemKeys() const {
  std::vector<std::string> out;
  std::unordered_set<std::string> seen;
  auto add = [&](std::string key) {
    // insert() copies the key and the move comes after it; moving first would put an emptied
    // string into `seen` and break the duplicate check.
    if (seen.insert(key).second) out.push_back(std::move(key));
  };
  for (const auto& [id, set] : favHymnals()) {
    for (int n : set) add(hymnKey(id, n));
  }
  for (int n : favLessons()) add(lessonKey(n));
  for (int n : favBeliefs()) add(beliefKey(n));
  for (const auto& k : ssBookmarks()) add(k);
  for (const auto& k : devotionBookmarks()) add(k);
  // Highlight and word mark keys are brought to their canonical form first, so several mark keys
  // that belong to one item give a single entry. Bookmark and note keys are used as they stand.
  for (const auto& [k, _] : highlights()) add(canonicalItemKey(k));
  for (const auto& [k, _] : wordHighlights()) add(canonicalItemKey(k));
  for (const auto& [k, _] : verseBookmarks()) add(k);
  for (const auto& [k, _] : notes()) add(k);
  return out;
}

const HymnText* AppState::hymnEdit(const std::string& hymnalId, int number, const std::string& lang) const {
  return _collections->hymnEdit(hymnalId, number, lang);
}

bool AppState::hasHymnEdit(const std::string& hymnalId, int number, const std::string& lang) const {
  return hymnEdit(hymnalId, number, lang) != nullptr;
}

void AppState::setHymnEdit(const std::string& hymnalId, int number, const std::string& lang, HymnText text) {
  _collections->setHymnEdit(hymnalId, number, lang, std::move(text));
  _notify();
}

void AppState::clearHymnEdit(const std::string& hymnalId, int number, const std::string& lang) {
  _collections->clearHymnEdit(hymnalId, number, lang);
  _notify();
}

const LessonEdit* AppState::lessonEdit(int number, const std::string& lang) const {
  return _collections->lessonEdit(number, lang);
}

bool AppState::hasLessonEdit(int number, const std::string& lang) const { return lessonEdit(number, lang) != nullptr; }

void AppState::setLessonEdit(int number, const std::string& lang, LessonEdit edit) {
  _collections->setLessonEdit(number, lang, std::move(edit));
  _notify();
}

void AppState::clearLessonEdit(int number, const std::string& lang) {
  _collections->clearLessonEdit(number, lang);
  _notify();
}

// ---- reading history, progress, search history, the day -----------------------------------

const std::vector<ReadingEntry>& AppState::readingHistory() const { return _log->history(); }
const std::set<int>& AppState::activeDays() const { return _log->activeDays(); }
const ReadingProgressMap& AppState::readingProgress() const { return _log->progress(); }
const std::vector<std::string>& AppState::searchHistory() const { return _log->searches(); }

// An empty key is ignored completely and does not make the day active. With any other key the day
// is marked even when the log reports no change for the entry.
void AppState::recordRead(const std::string& key, const std::optional<std::string>& collapsePrefix,
                          std::optional<int> verse) {
  if (key.empty()) return;
  // Comes before the reschedule below, because reminderInputs() counts today's devotion as read
  // only when today is an active day.
  markActiveToday();
  if (!_log->recordRead(key, collapsePrefix, verse)) return;
  _notifyAfterFrame();
  // Tests for the prefix at position 0 only. Reading a devotion can change devotionReadToday, so
  // the reminders are planned again; other reading has no part in the reminder inputs.
  if (key.rfind("devotion:", 0) == 0) _scheduleReminders();
}

void AppState::markActiveToday() {
  // The log reports a change only when the mark is new, so repeated calls on one day cost no
  // further notifications.
  if (_log->markActive(_todayEpochDayNow())) _notifyAfterFrame();
}

void AppState::recordProgress(const std::string& key, double fraction) {
  if (_log->recordProgress(key, fraction)) _notifyAfterFrame();
}

void AppState::removeFromHistory(const std::string& key) {
  _log->removeFromHistory(key);
  _notify();
}

void AppState::clearReadingHistory() {
  _log->clear();
  _notify();
}

bool AppState::wasActiveOn(int epochDay) const { return _log->wasActiveOn(epochDay); }

std::optional<double> AppState::readingProgressFor(const std::string& key) const { return _log->progressFor(key); }

void AppState::pushSearch(const std::string& query) {
  if (_log->pushSearch(query)) _notify();
}

void AppState::removeSearch(const std::string& query) {
  if (_log->removeSearch(query)) _notify();
}

void AppState::clearSearchHistory() {
  _log->clearSearches();
  _notify();
}

const DailyVerse* AppState::dailyVerse() const {
  const auto& verses = _repo->dailyVerses();
  if (verses.empty()) return nullptr;
  // Calendar days, so a daylight-saving change never moves the verse off the date.
  const LocalDateTime now = _clock.nowLocal();
  // Days since 1 January, so 0 on that day and at most 365, on 31 December of a leap year. The
  // clock is read once, so the date and its year cannot come from different sides of midnight.
  const int d = epochDayOf(now.date) - epochDayOf(CivilDate{now.date.year, 1, 1});
  const auto n = static_cast<int>(verses.size());
  // With 30 verses, 1 January gives index 0 and 1 February gives 31 % 30 = 1. Adding n before the
  // second modulo keeps the index in range even for a negative d.
  return &verses[static_cast<std::size_t>(((d % n) + n) % n)];
}

// Null while the chosen devotional is not loaded. The pointer carries no ownership, and the local
// shared_ptr ends with this call, so use the result at once and do not keep it.
const DevotionalDay* AppState::todayDevotion() const {
  auto chosen = devotional();
  if (!chosen) return nullptr;
  return devotionForDate(*chosen, _clock.today());
}

LocalDateTime AppState::today() const { return _clock.nowLocal(); }

std::chrono::microseconds AppState::delayUntilNextRefresh() const { return _dayWatch->delayUntilNextRefresh(); }

// ---- plans --------------------------------------------------------------------------------

const std::vector<PlanProgress>& AppState::plans() const { return _plans->plans(); }
const std::vector<PlanProgress>& AppState::programmes() const { return _plans->programmes(); }
int AppState::planSeq() const { return _plans->planSeq(); }

const PlanProgress* AppState::planById(const std::string& id) const { return _plans->planById(id); }

// A programme has progress from the start, so it counts as enrolled without startPlan().
bool AppState::isEnrolled(const std::string& id) const { return planById(id) != nullptr; }

// True means that the plan can be used, not that something changed: a programme needs no start and
// returns true without a notification. False means that the plans did not take the new one.
bool AppState::startPlan(const PlanDef& def) {
  if (isProgrammeId(def.id)) return true;
  if (!_plans->startPlan(def, _todayEpochDayNow())) return false;
  _notify();
  return true;
}

void AppState::setPlanDay(const std::string& id, int day, bool done) {
  if (!_plans->setPlanDay(id, day, done)) return;
  _notify();
  // Only programme progress reaches reminderInputs(), so changes to other plans leave the schedule
  // alone.
  if (isProgrammeId(id)) _scheduleReminders();
}

void AppState::setPlanDaysUpTo(const std::string& id, int n) {
  if (!_plans->setPlanDaysUpTo(id, n)) return;
  _notify();
  if (isProgrammeId(id)) _scheduleReminders();
}

void AppState::leavePlan(const std::string& id) {
  if (_plans->leavePlan(id)) _notify();
}

void AppState::resetPlan(const std::string& id) {
  // Today is passed in as it is for startPlan(), so the plan's dates run from the day of the
  // reset.
  if (!_plans->resetPlan(id, _todayEpochDayNow())) return;
  _notify();
  if (isProgrammeId(id)) _scheduleReminders();
}

void AppState::touchPlan(const std::string& id) {
  if (_plans->touchPlan(id)) _notifyAfterFrame();
}

std::string AppState::nextCustomPlanId() { return _plans->nextCustomPlanId(); }

// ---- reminders ----------------------------------------------------------------------------

LocalNotificationScheduler* AppState::scheduler() const { return _reminders->scheduler(); }
bool AppState::reminderPermission() const { return _reminders->permission(); }
bool AppState::reminderDevotion() const { return _settings->values().reminderDevotion; }
int AppState::reminderDevotionAt() const { return _settings->values().reminderDevotionAt; }
bool AppState::reminderProgramme() const { return _settings->values().reminderProgramme; }
int AppState::reminderProgrammeAt() const { return _settings->values().reminderProgrammeAt; }
bool AppState::reminderPromptDone() const { return _settings->values().reminderPromptDone; }
const std::optional<std::string>& AppState::pendingReminder() const { return _reminders->pending(); }

std::optional<std::string> AppState::takePendingReminder() { return _reminders->takePending(); }

// Collects what the reminder planner needs from the clock, settings, log, plans and content. It
// changes nothing, and ReminderHooks calls it through the function given in the constructor.
ReminderInputs AppState::reminderInputs() const {
  ReminderInputs in;
  // Read once and used for both the day number and the devotion key; separate readings around
  // midnight could pair one day's activity with another day's devotion.
  in.now = _clock.nowLocal();
  // The switch alone is not enough: without the permission the reminder counts as off, while the
  // stored setting stays as the user left it.
  in.devotionOn = reminderPermission() && reminderDevotion();
  in.devotionMinutes = reminderDevotionAt();
  in.devotional = devotional();
  const int today = epochDayOf(in.now);
  const std::string todayKey = devotionItemKey(devotionalCode(), in.now.date.month, in.now.date.day);
  const auto& history = readingHistory();
  // The key holds month and day but no year, so a matching entry may date from an earlier year. On
  // a day without activity it cannot be today's reading, and the devotion then counts as unread.
  in.devotionReadToday = wasActiveOn(today) && std::any_of(history.begin(), history.end(),
                                                           [&](const ReadingEntry& e) { return e.key == todayKey; });
  in.programmeOn = reminderPermission() && reminderProgramme();
  in.programmeMinutes = reminderProgrammeAt();
  in.programme = vadAdoru27Plan(_repo->pelkBooks());
  // Dereferenced without a check because planById() gives progress for a programme even before its
  // first change. A programme id that the plans do not know would break this.
  if (in.programme) in.programmeDone = planById(in.programme->id)->done;
  return in;
}

Future<void> AppState::rescheduleRemindersNow() { return _reminders->rescheduleNow(); }
bool AppState::showReminderPrompt() const { return _reminders->showPrompt(); }
Future<bool> AppState::acceptReminderPrompt() { return _reminders->acceptPrompt(); }
void AppState::dismissReminderPrompt() { _reminders->dismissPrompt(); }
Future<void> AppState::openReminderSettings() { return _reminders->openSettings(); }
// This and the setters below do not call _notify() themselves, unlike the other settings:
// ReminderHooks was given a callback for that in the constructor.
Future<bool> AppState::setDevotionReminder(bool on) { return _reminders->setDevotion(on); }
Future<bool> AppState::setProgrammeReminder(bool on) { return _reminders->setProgramme(on); }
void AppState::setDevotionReminderTime(int minutes) { _reminders->setDevotionTime(minutes); }
void AppState::setProgrammeReminderTime(int minutes) { _reminders->setProgrammeTime(minutes); }

}  // namespace cv
