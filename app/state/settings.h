// The plain settings of AppState as one table: each row gives the stored key, the value held
// when the key is absent, and how a stored value is read back, so every key is written once.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/future.h"
#include "theme.h"

namespace cv {

class StateStore;

// The values the table holds, read by AppState's getters.
struct SettingValues {
  std::string bibleLang;
  std::string hymnLang;
  std::string cisHymnLang;
  std::string ssLang;
  std::string contentLang;
  std::string typeface;
  ThemeMode themeMode = ThemeMode::system;
  double textScale = 1.0;
  std::string devotionalCode;
  bool bibleSplit = false;
  std::optional<std::string> bibleSplitLang;
  std::optional<std::vector<std::string>> searchVersions;
  bool redLetter = true;
  bool strongsEnabled = false;
  bool reminderDevotion = true;
  int reminderDevotionAt = 0;
  bool reminderProgramme = true;
  int reminderProgrammeAt = 0;
  bool reminderPromptDone = false;
};

// One stored setting. `Stored` is the store's type of the value (a string, std::int64_t, bool,
// double or string list); a held std::optional is stored as its value, and none removes the key.
template <typename T, typename Stored = T>
struct SettingRow {
  const char* key;
  T SettingValues::*field;
  T fallback;
  // The held value of a stored one, or nullopt when it counts as absent. Null: held as stored.
  std::optional<T> (*fromStored)(const Stored&) = nullptr;
  // The stored form of a held value (of the optional's value). Null: stored as held.
  Stored (*toStored)(const T&) = nullptr;
  // The value when the key is absent and the legacy "locale" key holds "sn"; null: `fallback`.
  const char* localeSnFallback = nullptr;
};

// The user's text scale: NaN or infinity gives 1.0, anything else is clamped to 0.8..1.8.
double sanitiseTextScale(double scale);
// A reminder time in minutes after midnight: 0..1439.
bool isReminderMinute(std::int64_t minutes);

namespace setting {

extern const SettingRow<std::string> bibleLang;
extern const SettingRow<std::string> contentLang;
extern const SettingRow<std::string> hymnLang;
extern const SettingRow<std::string> cisHymnLang;
extern const SettingRow<std::string> ssLang;
extern const SettingRow<std::string> typeface;
extern const SettingRow<ThemeMode, std::string> themeMode;
extern const SettingRow<double> textScale;
extern const SettingRow<std::string> devotionalCode;
extern const SettingRow<bool> bibleSplit;
extern const SettingRow<std::optional<std::string>, std::string> bibleSplitLang;
extern const SettingRow<std::optional<std::vector<std::string>>, std::vector<std::string>> searchVersions;
extern const SettingRow<bool> redLetter;
extern const SettingRow<bool> strongsEnabled;
extern const SettingRow<bool> reminderDevotion;
extern const SettingRow<int, std::int64_t> reminderDevotionAt;
extern const SettingRow<bool> reminderProgramme;
extern const SettingRow<int, std::int64_t> reminderProgrammeAt;
extern const SettingRow<bool> reminderPromptDone;

// Calls `f(row)` for every row of the table.
template <typename F>
void forEach(F&& f) {
  f(bibleLang);
  f(contentLang);
  f(hymnLang);
  f(cisHymnLang);
  f(ssLang);
  f(typeface);
  f(themeMode);
  f(textScale);
  f(devotionalCode);
  f(bibleSplit);
  f(bibleSplitLang);
  f(searchVersions);
  f(redLetter);
  f(strongsEnabled);
  f(reminderDevotion);
  f(reminderDevotionAt);
  f(reminderProgramme);
  f(reminderProgrammeAt);
  f(reminderPromptDone);
}

}  // namespace setting

// Holds the table's values. Main thread only.
class Settings {
 public:
  // Every value starts at its row's fallback.
  explicit Settings(StateStore& store);

  const SettingValues& values() const { return _values; }
  // The values, for a correction that is held without being stored.
  SettingValues& held() { return _values; }

  // Reads every row from the store, then the corrections between settings.
  void read();

  // Holds `value` and stores it (a failed write is not reported). The write's result.
  template <typename T, typename Stored>
  Future<bool> set(const SettingRow<T, Stored>& row, T value);

 private:
  template <typename T, typename Stored>
  void _read(const SettingRow<T, Stored>& row, bool localeSn);

  StateStore& _store;
  SettingValues _values;
};

}  // namespace cv
