// What the Bible version sheet shows and how a tap changes its selection: rows grouped by
// language, ticks, rows disabled at the cap, and the chip's label.
#pragma once

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "models/bible.h"

namespace cv {

class ContentRepository;

struct VersionSheetRow {
  std::string key, name, abbreviation;
  // The language heading above the row ("ENGLISH", "SHONA", "NDEBELE") when the row starts a
  // group, else empty.
  std::string header;
  bool ticked = false;
  bool enabled = true;
  friend bool operator==(const VersionSheetRow&, const VersionSheetRow&) = default;
};

struct VersionSheetOptions {
  bool multiSelect = false;
  int maxSelected = 0;  // 0: no cap
};

// The language heading of a version language code, upper-cased.
std::string versionGroupHeader(const std::string& language);

// The rows of `versions` in their order, ticked as in `selected`.
std::vector<VersionSheetRow> versionSheetRows(const std::vector<BibleVersion>& versions,
                                              const std::set<std::string>& selected,
                                              VersionSheetOptions options);

// The versions the second-version picker offers: all but the primary one.
std::vector<BibleVersion> secondVersionChoices(const std::vector<BibleVersion>& versions,
                                               const std::string& primaryKey);

// The search picker's starting selection: the stored search keys that are among `versions`.
// A key whose version is no longer listed must not count toward the cap or keep the last
// visible tick from going, or a tap could store an empty list.
std::set<std::string> searchPickerSelection(const std::vector<std::string>& searchVersions,
                                            const std::vector<BibleVersion>& versions);

// abbreviation + " · " + name of the primary version; empty when it is not available.
std::string versionChipLabel(const ContentRepository& repo, const std::string& primaryKey);

namespace detail {

bool atCap(const std::set<std::string>& selected, int maxSelected);

// One tap in multiple choice: a ticked key is unticked unless it is the last one; an unticked
// key is ticked unless the cap is reached. Returns the ticked keys in the order of `versions`,
// also when the tap changed nothing.
std::vector<std::string> toggle(std::set<std::string>& selected, const std::string& key,
                                const std::vector<BibleVersion>& versions, int maxSelected);

}  // namespace detail
}  // namespace cv
