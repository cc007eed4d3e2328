// The settings table: keys, fallbacks and read corrections, and the reads and writes over it.
#include "state/settings.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "state/state_store.h"

namespace cv {

namespace {

// Describes each setting as one table row: its key, its field in SettingValues, a fallback,
// optional conversions from and to the stored form, and for some a fallback for the "sn" locale.
// Settings fills the fields from the fallbacks when constructed, `read` replaces them from the
// store, and `set` changes the field and writes the stored form. Corrections are applied on
// reading and are not written back. A stored value that a conversion refuses leaves the fallback
// in place.
template <typename T>
struct IsOptional : std::false_type {};
template <typename T>
struct IsOptional<std::optional<T>> : std::true_type {};

std::optional<std::string> withoutTeacherSuffix(const std::string& stored) {
  static constexpr std::string_view kTeacher = "-teacher";
  // The size test comes first because the subtraction would wrap around for a shorter string.
  // "en-teacher" gives "en"; "en" stays as it is.
  if (stored.size() >= kTeacher.size() && std::string_view(stored).substr(stored.size() - kTeacher.size()) == kTeacher) {
    return stored.substr(0, stored.size() - kTeacher.size());
  }
  return stored;
}

// The store keeps "en" until the setting is next set; each read maps it again.
std::optional<std::string> enAsKjv(const std::string& stored) { return stored == "en" ? "kjv" : stored; }

std::optional<ThemeMode> themeFromStored(const std::string& stored) { return themeModeFromName(stored); }
std::string themeToStored(const ThemeMode& mode) { return std::string(themeModeName(mode)); }

// Never refuses a value: a stored 2.5 becomes 1.8 and does not fall back to the row's 1.0.
std::optional<double> textScaleFromStored(const double& stored) { return sanitiseTextScale(stored); }

std::optional<int> minuteFromStored(const std::int64_t& stored) {
  // Tested in 64 bits before the cast, so a huge number cannot turn into a valid minute. A stored
  // 1440 is refused and the row's fallback of 330 stands.
  if (!isReminderMinute(stored)) return std::nullopt;
  return static_cast<int>(stored);
}
std::int64_t minuteToStored(const int& minutes) { return minutes; }

// The outer optional says that the stored value is accepted; the inner one is the setting's value,
// where empty means no choice.
std::optional<std::optional<std::string>> someString(const std::string& stored) {
  return std::optional<std::string>(stored);
}

// An empty stored list is no choice.
std::optional<std::optional<std::vector<std::string>>> nonEmptyList(const std::vector<std::string>& stored) {
  if (stored.empty()) return std::nullopt;
  return std::optional<std::vector<std::string>>(stored);
}

}  // namespace

// Clamping alone would let NaN through, since its comparisons are all false. So 0.5 gives 0.8 and
// 3 gives 1.8, while NaN and infinity give 1.0.
double sanitiseTextScale(double scale) { return std::isfinite(scale) ? std::clamp(scale, 0.8, 1.8) : 1.0; }

bool isReminderMinute(std::int64_t minutes) { return minutes >= 0 && minutes <= 1439; }

namespace setting {

// After the fallback come the conversion on reading, the one on writing, and the "sn" locale's
// fallback. With nothing stored this row gives "sn" under that locale and "kjv" under others; a
// stored "en" gives "kjv" under both.
const SettingRow<std::string> bibleLang{"bibleLang", &SettingValues::bibleLang, "kjv", enAsKjv, nullptr, "sn"};
const SettingRow<std::string> contentLang{"contentLang", &SettingValues::contentLang, "en", nullptr, nullptr, "sn"};
const SettingRow<std::string> hymnLang{"hymnLang", &SettingValues::hymnLang, "sn"};
const SettingRow<std::string> cisHymnLang{"cisHymnLang", &SettingValues::cisHymnLang, "shona"};
const SettingRow<std::string> ssLang{"ssLang", &SettingValues::ssLang, "en", withoutTeacherSuffix};
const SettingRow<std::string> typeface{"typeface", &SettingValues::typeface, "serif"};
// The held and stored types differ, so this row needs both conversions; `set` calls the second
// without testing for null.
const SettingRow<ThemeMode, std::string> themeMode{"themeMode", &SettingValues::themeMode, ThemeMode::system,
                                                   themeFromStored, themeToStored};
const SettingRow<double> textScale{"textScale", &SettingValues::textScale, 1.0, textScaleFromStored};
const SettingRow<std::string> devotionalCode{"devotionalCode", &SettingValues::devotionalCode, "OHC"};
const SettingRow<bool> bibleSplit{"bibleSplit", &SettingValues::bibleSplit, false};
const SettingRow<std::optional<std::string>, std::string> bibleSplitLang{
    "bibleSplitLang", &SettingValues::bibleSplitLang, std::nullopt, someString};
const SettingRow<std::optional<std::vector<std::string>>, std::vector<std::string>> searchVersions{
    "searchVersions", &SettingValues::searchVersions, std::nullopt, nonEmptyList};
const SettingRow<bool> redLetter{"redLetter", &SettingValues::redLetter, true};
const SettingRow<bool> strongsEnabled{"strongsEnabled", &SettingValues::strongsEnabled, false};
const SettingRow<bool> reminderDevotion{"reminderDevotion", &SettingValues::reminderDevotion, true};
const SettingRow<int, std::int64_t> reminderDevotionAt{"reminderDevotionAt", &SettingValues::reminderDevotionAt, 330,
                                                       minuteFromStored, minuteToStored};
const SettingRow<bool> reminderProgramme{"reminderProgramme", &SettingValues::reminderProgramme, true};
const SettingRow<int, std::int64_t> reminderProgrammeAt{"reminderProgrammeAt", &SettingValues::reminderProgrammeAt,
                                                        330, minuteFromStored, minuteToStored};
const SettingRow<bool> reminderPromptDone{"reminderPromptDone", &SettingValues::reminderPromptDone, false};

}  // namespace setting

Settings::Settings(StateStore& store) : _store(store) {
  // Makes the values usable before `read`. The locale plays no part yet, since it has to come from
  // the store.
  setting::forEach([this](const auto& row) { _values.*row.field = row.fallback; });
}

// Later sources win: the row's fallback, then the locale's, then a stored value that is accepted.
template <typename T, typename Stored>
void Settings::_read(const SettingRow<T, Stored>& row, bool localeSn) {
  T value = row.fallback;
  // Resolved at compile time because the locale's fallback is text and could not be assigned to
  // the other field types.
  if constexpr (std::is_same_v<T, std::string>) {
    if (localeSn && row.localeSnFallback) value = row.localeSnFallback;
  }
  if (auto stored = _store.read<Stored>(row.key)) {
    std::optional<T> held;
    if (row.fromStored) {
      held = row.fromStored(*stored);
    } else if constexpr (std::is_convertible_v<Stored, T>) {
      // Without a conversion the stored value is taken over directly, if its type allows it.
      held = T(std::move(*stored));
    }
    // Empty when the conversion refused the value; the fallback chosen above then stays.
    if (held) value = std::move(*held);
  }
  _values.*row.field = std::move(value);
}

void Settings::read() {
  const bool localeSn = _store.str("locale") == std::optional<std::string>("sn");
  setting::forEach([&](const auto& row) { _read(row, localeSn); });
  // Split view needs a second version; a stored "on" without one starts off.
  _values.bibleSplit = _values.bibleSplit && _values.bibleSplitLang.has_value();
}

// The held value changes at once, before the write completes, and the future carries the outcome
// of the write. The value is neither clamped nor checked here, so callers must pass one in range.
template <typename T, typename Stored>
Future<bool> Settings::set(const SettingRow<T, Stored>& row, T value) {
  _values.*row.field = value;
  if constexpr (IsOptional<T>::value) {
    // No choice is stored as a missing key, which the next read turns back into the row's
    // fallback.
    if (!value) return _store.remove(row.key, false);
    return _store.write(row.key, row.toStored ? row.toStored(value) : Stored(*value), false);
  } else if constexpr (std::is_same_v<T, Stored>) {
    return _store.write(row.key, row.toStored ? row.toStored(value) : value, false);
  } else {
    // The types differ here, so a row of this kind must have a `toStored`; a null one would be
    // called.
    return _store.write(row.key, row.toStored(value), false);
  }
}

// The instantiations AppState uses.
template Future<bool> Settings::set(const SettingRow<std::string>&, std::string);
// The body of `set` is visible only in this file, so a row with a new pair of types needs its own
// line here, or its callers fail to link.
template Future<bool> Settings::set(const SettingRow<ThemeMode, std::string>&, ThemeMode);
template Future<bool> Settings::set(const SettingRow<double>&, double);
template Future<bool> Settings::set(const SettingRow<bool>&, bool);
template Future<bool> Settings::set(const SettingRow<int, std::int64_t>&, int);
template Future<bool> Settings::set(const SettingRow<std::optional<std::string>, std::string>&,
                                    std::optional<std::string>);
template Future<bool> Settings::set(const SettingRow<std::optional<std::vector<std::string>>, std::vector<std::string>>&,
                                    std::optional<std::vector<std::string>>);

}  // namespace cv
