// AppState: construction, listening, store access, the write rules, start-up and the settings.
#include "app_state.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <exception>

#include "data/plans.h"
#include "data/vad_adoru27.h"
#include "l10n.h"
#include "platform/asset_bundle.h"
#include "platform/frame_scheduler.h"
#include "platform/lifecycle.h"
#include "platform/memory_pressure.h"
#include "platform/text.h"
#include "platform/worker_pool.h"

namespace cv {

namespace {

bool succeeded(const Future<bool>& f) { return f.hasValue() && f.value(); }

// A decimal integer within the range of int, nothing else around it.
std::optional<int> parseDecimal(std::string_view s) {
  int v = 0;
  const char* first = s.data();
  const char* last = s.data() + s.size();
  if (first == last) return std::nullopt;
  auto [ptr, ec] = std::from_chars(first, last, v);
  if (ec != std::errc() || ptr != last) return std::nullopt;
  return v;
}

}  // namespace

std::string_view themeModeName(ThemeMode mode) {
  switch (mode) {
    case ThemeMode::light: return "light";
    case ThemeMode::dark: return "dark";
    case ThemeMode::system: break;
  }
  return "system";
}

// ---- construction and listening ----------------------------------------------------------

AppState::AppState(AppStateServices services)
    : _assets(services.assets),
      _clock(services.clock),
      _frames(services.frames),
      _lifecycle(services.lifecycle),
      _openPrefs(std::move(services.openPrefs)),
      _text(std::move(services.text)),
      _repo(std::make_unique<ContentRepository>(services.assets, services.memory, services.workers)),
      _scheduler(services.scheduler) {
  if (!_text) _text = [](std::string_view key) { return L::get(key); };
  _favHymnals["shona"];
  _favHymnals["new"];
  _favHymnals["old"];
}

AppState::~AppState() {
  dispose();
  *_alive = false;
}

AppState::Subscription& AppState::Subscription::operator=(Subscription&& other) noexcept {
  if (this != &other) {
    reset();
    _connection = other._connection;
    _owner = other._owner;
    _alive = std::move(other._alive);
    other._connection = sigc::connection();
    other._owner = nullptr;
  }
  return *this;
}

void AppState::Subscription::reset() {
  if (!_owner) return;
  AppState* owner = _owner;
  _owner = nullptr;
  auto alive = _alive.lock();
  if (!alive || !*alive) return;
  _connection.disconnect();
  owner->_listenerRemoved();
}

AppState::Subscription AppState::listen(std::function<void()> fn) {
  Subscription s;
  s._connection = _changed.connect(std::move(fn));
  s._owner = this;
  s._alive = _alive;
  ++_listeners;
  _startDayWatch();
  return s;
}

void AppState::_listenerRemoved() {
  if (_listeners > 0) --_listeners;
  if (!_disposed && _listeners == 0) _stopDayWatch();
}

void AppState::dispose() {
  if (_disposed) return;
  _disposed = true;
  _stopDayWatch();
  _reminderTimer.cancel();
  _changed.clear();
}

void AppState::_notify() {
  if (_disposed) return;
  _changed.emit();
}

void AppState::_notifyAfterFrame() {
  if (_disposed) return;
  _frames.afterNextFrame([this, alive = std::weak_ptr<bool>(_alive)] {
    auto a = alive.lock();
    if (!a || !*a || _disposed) return;
    _notify();
  });
}

// ---- store access -------------------------------------------------------------------------

std::optional<std::string> AppState::_str(const std::string& key) const {
  if (!_prefs) return std::nullopt;
  try {
    return _prefs->getString(key);
  } catch (...) {
    return std::nullopt;
  }
}

std::optional<std::int64_t> AppState::_num(const std::string& key) const {
  if (!_prefs) return std::nullopt;
  try {
    return _prefs->getInt(key);
  } catch (...) {
    return std::nullopt;
  }
}

std::optional<bool> AppState::_flag(const std::string& key) const {
  if (!_prefs) return std::nullopt;
  try {
    return _prefs->getBool(key);
  } catch (...) {
    return std::nullopt;
  }
}

std::optional<std::vector<std::string>> AppState::_strList(const std::string& key) const {
  if (!_prefs) return std::nullopt;
  try {
    return _prefs->getStringList(key);
  } catch (...) {
    return std::nullopt;
  }
}

std::optional<double> AppState::_real() const {
  if (!_prefs) return std::nullopt;
  try {
    return _prefs->getDouble("textScale");
  } catch (...) {
    return std::nullopt;
  }
}

std::vector<int> AppState::_decodeIds(const std::optional<std::vector<std::string>>& list) {
  std::vector<int> out;
  if (!list) return out;
  for (const auto& s : *list) {
    if (auto v = parseDecimal(s)) out.push_back(*v);
  }
  return out;
}

Future<bool> AppState::_storeOp(const std::function<Future<bool>(PrefsStore&)>& op, bool userData) {
  Future<bool> result;
  try {
    if (!_prefs) throw std::runtime_error("store not open");
    result = op(*_prefs);
  } catch (...) {
    result = Future<bool>::ready(false);
  }
  if (userData) {
    _after(result, [this](const Future<bool>& done) {
      if (!succeeded(done)) _noteWriteFailure();
    });
  }
  return result;
}

Future<bool> AppState::_write(const std::string& key, PrefsStore::Value value, bool userData) {
  return _storeOp([&](PrefsStore& store) { return store.write(key, std::move(value)); }, userData);
}

Future<bool> AppState::_writeList(const std::string& key, std::vector<std::string> list, bool userData) {
  return _write(key, PrefsStore::Value(std::move(list)), userData);
}

Future<bool> AppState::_remove(const std::string& key, bool userData) {
  return _storeOp([&](PrefsStore& store) { return store.remove(key); }, userData);
}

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

Future<bool> AppState::_persistHighlights() { return _write("highlights", encodeHighlights(_highlights)); }
Future<bool> AppState::_persistWordHighlights() {
  return _write("wordHighlights", encodeWordHighlights(_wordHighlights));
}
Future<bool> AppState::_persistVerseBookmarks() {
  return _write("verseBookmarks", encodeVerseBookmarks(_verseBookmarks));
}
Future<bool> AppState::_persistNotes() { return _write("notesRich", encodeNotes(_notes)); }
Future<bool> AppState::_persistFolders() { return _write("folders", encodeFolders(_folders)); }
Future<bool> AppState::_persistFolderItems() { return _write("folderItems", encodeFolderItems(_folderItems)); }
Future<bool> AppState::_persistHistory() { return _write("readingHistory", encodeHistory(_readingHistory)); }
Future<bool> AppState::_persistActiveDays() { return _write("activeDays", encodeActiveDays(_activeDays)); }
Future<bool> AppState::_persistReadingProgress() {
  return _write("readingProgress", encodeReadingProgress(_readingProgress));
}
Future<bool> AppState::_persistPlans() {
  _write("plans", encodePlanProgress(_plans));
  return _write("programmes", encodePlanProgress(_programmes));
}
Future<bool> AppState::_persistHymnEdits() { return _write("hymnEdits", encodeHymnEdits(_hymnEdits)); }
Future<bool> AppState::_persistLessonEdits() { return _write("lessonEdits", encodeLessonEdits(_lessonEdits)); }

// ---- start-up -----------------------------------------------------------------------------

Future<void> AppState::init() {
  Promise<void> done;
  if (_initStarted || _disposed) {
    done.setValue();
    return done.future();
  }
  _initStarted = true;
  try {
    _prefs = _openPrefs ? _openPrefs() : std::make_unique<PrefsStore>();
  } catch (...) {
    _prefs.reset();  // reads give defaults, every write fails
  }
  _readSettings();
  _loadUserCollections();

  // An unusable store holds nothing to migrate and can keep no marker.
  const bool usable = _prefs && _prefs->usable();
  Future<void> migrated = usable ? _runMigrations() : Future<void>::ready();
  migrated.onComplete([this, alive = std::weak_ptr<bool>(_alive), done, usable](const Future<void>&) mutable {
    auto a = alive.lock();
    if (!a || !*a || _disposed) return;
    Future<bool> schema = usable ? _write("prefsSchema", std::int64_t{3}, false) : Future<bool>::ready(false);
    _after(schema, [this, done](const Future<bool>&) mutable {
      Future<void> loaded;
      try {
        loaded = _repo->load(_bibleLang, _devotionalCode);
      } catch (...) {
        loaded = Future<void>::ready();
      }
      _after(loaded, [this, done](const Future<void>&) mutable {
        _validateVersionPrefs();
        _finishInit();
        done.setValue();
      });
    });
  });
  return done.future();
}

void AppState::_readSettings() {
  const bool localeSn = _str("locale") == std::optional<std::string>("sn");
  if (auto v = _str("bibleLang")) {
    _bibleLang = *v == "en" ? "kjv" : *v;
  } else {
    _bibleLang = localeSn ? "sn" : "kjv";
  }
  _contentLang = _str("contentLang").value_or(localeSn ? "sn" : "en");
  _hymnLang = _str("hymnLang").value_or("sn");
  _cisHymnLang = _str("cisHymnLang").value_or("shona");
  _ssLang = _str("ssLang").value_or("en");
  static constexpr std::string_view kTeacher = "-teacher";
  if (_ssLang.size() >= kTeacher.size() &&
      std::string_view(_ssLang).substr(_ssLang.size() - kTeacher.size()) == kTeacher) {
    _ssLang.resize(_ssLang.size() - kTeacher.size());
  }
  _typeface = _str("typeface").value_or("serif");
  _hymnEdits = decodeHymnEdits(_str("hymnEdits"));
  _lessonEdits = decodeLessonEdits(_str("lessonEdits"));
  const auto mode = _str("themeMode");
  _themeMode = mode == std::optional<std::string>("light")  ? ThemeMode::light
               : mode == std::optional<std::string>("dark") ? ThemeMode::dark
                                                           : ThemeMode::system;
  const auto scale = _real();
  _textScale = (!scale || !std::isfinite(*scale)) ? 1.0 : std::clamp(*scale, 0.8, 1.8);
  _devotionalCode = _str("devotionalCode").value_or("OHC");

  // Favourite hymns, one key per hymnal.
  std::vector<std::string> keys;
  if (_prefs) {
    try {
      keys = _prefs->keys();
    } catch (...) {
    }
  }
  static constexpr std::string_view kFavPrefix = "favHymnal_";
  for (const auto& key : keys) {
    if (key.size() < kFavPrefix.size() || key.compare(0, kFavPrefix.size(), kFavPrefix) != 0) continue;
    IntSet& set = _favHymnals[key.substr(kFavPrefix.size())];
    for (int n : _decodeIds(_strList(key))) set.insert(n);
  }
  for (int n : _decodeIds(_strList("favHymns"))) _favHymnals["shona"].insert(n);
  for (int n : _decodeIds(_strList("favLessons"))) _favLessons.insert(n);
  for (int n : _decodeIds(_strList("favBeliefs"))) _favBeliefs.insert(n);

  for (auto& [k, v] : decodeHighlights(_str("highlights"))) _highlights.insertOrAssign(k, v);
  for (auto& [k, v] : decodeWordHighlights(_str("wordHighlights"))) _wordHighlights.insertOrAssign(k, v);
  for (auto& [k, v] : decodeVerseBookmarks(_str("verseBookmarks"))) _verseBookmarks.insertOrAssign(k, v);
  for (auto& [k, v] : decodeNotes(_str("notesRich"))) _notes.insertOrAssign(k, v);
}

void AppState::_loadUserCollections() {
  _folders = decodeFolders(_str("folders"));
  _folderItems = decodeFolderItems(_str("folderItems"));
  if (auto seq = _num("folderSeq"); seq && *seq >= 0 && *seq <= INT32_MAX) {
    _folderSeq = static_cast<int>(*seq);
  } else {
    _folderSeq = static_cast<int>(_folders.size());
  }
  _readingHistory = decodeHistory(_str("readingHistory"));
  _activeDays = pruneActiveDays(decodeActiveDays(_str("activeDays")), _todayEpochDayNow());
  _readingProgress = decodeReadingProgress(_str("readingProgress"));
  if (auto list = _strList("searchHistory")) _searchHistory = cleanSearchHistory(*list);
  if (auto list = _strList("searchVersions"); list && !list->empty()) _searchVersions = *list;
  _bibleSplitLang = _str("bibleSplitLang");
  // Split view needs a second version; a stored "on" without one starts off.
  _bibleSplit = _flag("bibleSplit").value_or(false) && _bibleSplitLang.has_value();
  _loadReminderPrefs();
  _plans = decodePlanProgress(_str("plans"));
  _programmes = decodePlanProgress(_str("programmes"));

  // Programme progress kept among the plans by an earlier version moves to the programmes.
  std::vector<PlanProgress> moved;
  for (const auto& p : _plans) {
    if (isProgrammeId(p.id)) moved.push_back(p);
  }
  for (const auto& p : moved) {
    auto it = std::find(_plans.begin(), _plans.end(), p);
    if (it != _plans.end()) _plans.erase(it);
    PlanProgress& target = _programme(p.id);
    target.done.insert(p.done.begin(), p.done.end());
  }
  if (!moved.empty()) _persistPlans();

  if (auto seq = _num("planSeq"); seq && *seq >= 0 && *seq <= INT32_MAX) _planSeq = static_cast<int>(*seq);
  _redLetter = _flag("redLetter").value_or(true);
  _strongsEnabled = _flag("strongsEnabled").value_or(false);
  if (auto list = _strList("ssBookmarks")) {
    for (const auto& s : *list) {
      if (!s.empty()) _ssBookmarks.insert(s);
    }
  }
  if (auto list = _strList("devotionBookmarks")) {
    for (const auto& s : *list) {
      if (!s.empty()) _devotionBookmarks.insert(s);
    }
  }
}

void AppState::_loadReminderPrefs() {
  auto minutes = [this](const char* key) {
    auto v = _num(key);
    return (v && *v >= 0 && *v <= 1439) ? static_cast<int>(*v) : 330;
  };
  _reminderDevotion = _flag("reminderDevotion").value_or(true);
  _reminderDevotionAt = minutes("reminderDevotionAt");
  _reminderProgramme = _flag("reminderProgramme").value_or(true);
  _reminderProgrammeAt = minutes("reminderProgrammeAt");
  _reminderPromptDone = _flag("reminderPromptDone").value_or(false);
}

void AppState::_validateVersionPrefs() {
  if (!_repo->versionFor(_bibleLang) && !_repo->versions().empty()) {
    _bibleLang = _repo->primaryKey();
    _write("bibleLang", _bibleLang, false);
  }
  if (_searchVersions) {
    std::erase_if(*_searchVersions, [this](const std::string& k) { return !_repo->versionFor(k); });
    if (_searchVersions->empty()) _searchVersions.reset();
  }
  if (_bibleSplitLang && (!_repo->versionFor(*_bibleSplitLang) || *_bibleSplitLang == _bibleLang)) {
    _bibleSplitLang.reset();
  }
  if (!_bibleSplitLang) _bibleSplit = false;
  _repo->setSplitKey(_bibleSplitLang);
  const auto& refs = _repo->devotionalRefs();
  if (!refs.empty() && !_repo->devotionalRef(_devotionalCode)) _devotionalCode = refs.front().code();
}

void AppState::_finishInit() {
  _ready = true;
  _notify();
  _startReminders();
}

// ---- settings -----------------------------------------------------------------------------

std::vector<std::string> AppState::searchVersions() const {
  if (_searchVersions) return *_searchVersions;
  return {_bibleLang};
}

ContentRepository::DevotionalPtr AppState::devotional() const { return _repo->devotional(_devotionalCode); }

void AppState::setBibleLang(const std::string& key) {
  if (_bibleSplitLang && *_bibleSplitLang == key) {
    _bibleSplitLang = _bibleLang;
    _write("bibleSplitLang", _bibleLang, false);
  }
  _bibleLang = key;
  const auto version = _repo->versionFor(key);
  _repo->setPrimaryKey(version ? version->key() : key);
  _repo->setSplitKey(_bibleSplitLang);
  _write("bibleLang", _bibleLang, false);
  _notify();
  ensureBibleLoaded(key);
}

void AppState::setBibleSplitLang(const std::optional<std::string>& key) {
  std::optional<std::string> second = key;
  if (second && *second == _bibleLang) second.reset();
  _bibleSplitLang = second;
  _bibleSplit = second.has_value();
  _repo->setSplitKey(second);
  if (second) {
    _write("bibleSplitLang", *second, false);
  } else {
    _remove("bibleSplitLang", false);
  }
  _write("bibleSplit", _bibleSplit, false);
  _notify();
  if (second) ensureBibleLoaded(*second);
}

template <class T>
void AppState::_setSetting(T& field, const std::string& key, const T& value) {
  field = value;
  _write(key, value, false);
  _notify();
}

void AppState::setBibleSplit(bool on) {
  _bibleSplit = on && _bibleSplitLang.has_value();
  _write("bibleSplit", _bibleSplit, false);
  _notify();
}

void AppState::setSearchVersions(std::vector<std::string> keys) {
  _searchVersions = keys;
  _writeList("searchVersions", std::move(keys), false);
  _notify();
}

void AppState::setContentLang(const std::string& lang) { _setSetting(_contentLang, "contentLang", lang); }

void AppState::setHymnLang(const std::string& lang) { _setSetting(_hymnLang, "hymnLang", lang); }

void AppState::setCisHymnLang(const std::string& lang) { _setSetting(_cisHymnLang, "cisHymnLang", lang); }

void AppState::setTypeface(const std::string& typeface) { _setSetting(_typeface, "typeface", typeface); }

void AppState::setThemeMode(ThemeMode mode) {
  _themeMode = mode;
  _write("themeMode", std::string(themeModeName(mode)), false);
  _notify();
}

void AppState::setTextScale(double scale) {
  _textScale = std::isfinite(scale) ? std::clamp(scale, 0.8, 1.8) : 1.0;
  _write("textScale", _textScale, false);
  _notify();
}

void AppState::setRedLetter(bool on) { _setSetting(_redLetter, "redLetter", on); }

void AppState::setStrongsMarking(bool on) { _setSetting(_strongsEnabled, "strongsEnabled", on); }

Future<void> AppState::setDevotional(const std::string& code) {
  Promise<void> done;
  if (!_repo->devotionalRef(code)) {
    done.setValue();
    return done.future();
  }
  _devotionalCode = code;
  // The write is waited for, whatever its outcome: a failed write must not leave screens
  // showing the previous devotional.
  _after(_write("devotionalCode", code, false), [this, code, done](const Future<bool>&) mutable {
    Future<ContentRepository::DevotionalPtr> load;
    try {
      load = _repo->loadDevotional(code);
    } catch (...) {
      load = Future<ContentRepository::DevotionalPtr>::ready(nullptr);
    }
    _after(load, [this, done](const Future<ContentRepository::DevotionalPtr>&) mutable {
      _notify();
      _scheduleReminders();
      done.setValue();
    });
  });
  return done.future();
}

Future<void> AppState::ensureBibleLoaded(const std::string& key) {
  Promise<void> done;
  if (_repo->bibleIfLoaded(key)) {
    done.setValue();
    return done.future();
  }
  _after(_repo->ensureBible(key), [this, done](const Future<ContentRepository::BiblePtr>&) mutable {
    _notify();
    done.setValue();
  });
  return done.future();
}

Future<void> AppState::ensureStudyData() {
  Promise<void> done;
  if (_repo->studyData().loaded()) {
    done.setValue();
    return done.future();
  }
  _after(_repo->studyData().ensureLoaded(), [this, done](const Future<void>&) mutable {
    _notify();
    done.setValue();
  });
  return done.future();
}

Future<void> AppState::ensureCrossRefs() {
  Promise<void> done;
  if (_repo->loadedCrossRefs()) {
    done.setValue();
    return done.future();
  }
  _after(_repo->crossRefs(), [this, done](const Future<ContentRepository::CrossRefsPtr>&) mutable {
    _notify();
    done.setValue();
  });
  return done.future();
}

int AppState::_todayEpochDayNow() const { return epochDayOf(_clock.nowLocal()); }

}  // namespace cv
