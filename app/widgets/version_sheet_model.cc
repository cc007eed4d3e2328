// Rows, ticks and the selection rule of the Bible version sheet.
#include "widgets/version_sheet_model.h"

#include <algorithm>

#include "data/repository.h"
#include "l10n.h"
#include "platform/text.h"

namespace cv {

// Turns versions and ticked keys into plain row data and applies the tap rule of multiple choice,
// without touching widgets. Rows follow the order of the given versions, and both the row builder
// and the toggle use the same cap test, so a row shown as disabled is also one that a tap could
// not add. The filters prepare input for the pickers: one drops the primary version, the other
// drops stored keys that are not listed.
std::string versionGroupHeader(const std::string& language) {
  const char* key = language == "sn" ? "shona" : language == "nd" ? "ndebele" : "english";
  return text::toU8(text::toUpper(text::toU16(L::get(key))));
}

std::vector<VersionSheetRow> versionSheetRows(const std::vector<BibleVersion>& versions,
                                              const std::set<std::string>& selected,
                                              VersionSheetOptions options) {
  std::vector<VersionSheetRow> rows;
  rows.reserve(versions.size());
  // With a cap of 3 and three ticks, unticked rows are disabled while the ticked ones stay enabled
  // so that they can be unticked. Single choice is not capped.
  const bool capped = options.multiSelect && detail::atCap(selected, options.maxSelected);
  for (std::size_t i = 0; i < versions.size(); ++i) {
    const BibleVersion& v = versions[i];
    // Only neighbours are compared: en, en, sn puts headings on the first and third rows. Versions
    // of one language must be adjacent, or its heading appears twice.
    const bool startsGroup = i == 0 || v.language() != versions[i - 1].language();
    const bool ticked = selected.contains(v.key());
    rows.push_back({.key = v.key(),
                    .name = v.name(),
                    .abbreviation = v.abbreviation(),
                    .header = startsGroup ? versionGroupHeader(v.language()) : std::string(),
                    .ticked = ticked,
                    .enabled = ticked || !capped});
  }
  return rows;
}

std::vector<BibleVersion> secondVersionChoices(const std::vector<BibleVersion>& versions,
                                               const std::string& primaryKey) {
  // The key is brought to its canonical form first, because it is compared with v.key() as an
  // exact string.
  const std::string primary = ContentRepository::canonBibleKey(primaryKey);
  std::vector<BibleVersion> out;
  for (const BibleVersion& v : versions) {
    if (v.key() != primary) out.push_back(v);
  }
  return out;
}

std::set<std::string> searchPickerSelection(const std::vector<std::string>& searchVersions,
                                            const std::vector<BibleVersion>& versions) {
  std::set<std::string> out;
  for (const std::string& key : searchVersions) {
    const bool shown = std::any_of(versions.begin(), versions.end(),
                                   [&](const BibleVersion& v) { return v.key() == key; });
    if (shown) out.insert(key);
  }
  return out;
}

std::string versionChipLabel(const ContentRepository& repo, const std::string& primaryKey) {
  const auto v = repo.versionFor(primaryKey);
  return v ? v->abbreviation() + " · " + v->name() : std::string();
}

namespace detail {

bool atCap(const std::set<std::string>& selected, int maxSelected) {
  // A cap of zero or less means no limit.
  return maxSelected > 0 && static_cast<int>(selected.size()) >= maxSelected;
}

std::vector<std::string> toggle(std::set<std::string>& selected, const std::string& key,
                                const std::vector<BibleVersion>& versions, int maxSelected) {
  if (selected.contains(key)) {
    // Unticking needs at least two ticks: {A, B} becomes {B} when A is tapped, but {A} stays {A}.
    if (selected.size() >= 2) selected.erase(key);
  } else if (!atCap(selected, maxSelected)) {
    selected.insert(key);
  }
  // The set sorts by key, so display order comes from walking the versions. A selected key that is
  // not among them is left out of the result.
  std::vector<std::string> ordered;
  for (const BibleVersion& v : versions) {
    if (selected.contains(v.key())) ordered.push_back(v.key());
  }
  return ordered;
}

}  // namespace detail
}  // namespace cv
