// The saved screen's view: collect, resolve, sort, filter and count; folder name rules.
#include "screens/saved/saved_model.h"

#include <algorithm>
#include <cmath>

#include "app_state.h"
#include "l10n.h"
#include "data/bible_search.h"
#include "platform/text.h"

namespace cv {
namespace {

// Turns the saved keys of AppState into one SavedView for the screen to draw. savedView drops keys
// without marks, resolves the rest and sorts them by section and sort key. The folder list, type
// list and shown list are then indexes into that one sorted vector, so entries must not be
// reordered afterwards. The two filters are counted crosswise: type counts follow the folder,
// folder counts follow the type. The folder name functions stand apart and work on the folders
// passed in.
constexpr std::string_view kRanked[] = {"hymns", "lessons", "beliefs", "bible", "pelkLibrary", "churchPrograms",
                                        "sabbathSchool"};

bool hasNoteText(const AppState& state, const std::string& key) {
  const RichNote* note = state.richNote(key);
  return note != nullptr && note->isNotEmpty();
}

// Step 1 of the build: the saved keys that carry a bookmark, a note or a highlight.
bool isKept(const AppState& state, const std::string& key) {
  return state.isBookmarked(key) || state.highlightCount(key) > 0 || hasNoteText(state, key);
}

// The same over what the resolver found the key to show: a chapter whose stored marks all lie
// on verses the text lacks resolves with nothing to list.
bool isKept(const AppState& state, const SavedEntry& entry) {
  return entry.bookmarked || entry.highlightCount > 0 || hasNoteText(state, entry.key);
}

}  // namespace

std::string_view savedFilterKey(SavedFilter filter) {
  switch (filter) {
    case SavedFilter::bookmarks:
      return "bookmarks";
    case SavedFilter::notes:
      return "notes";
    case SavedFilter::highlights:
      return "highlights";
    case SavedFilter::all:
      break;
  }
  return "all";
}

bool savedFilterKeeps(SavedFilter filter, const SavedEntry& entry) {
  switch (filter) {
    case SavedFilter::bookmarks:
      return entry.bookmarked;
    case SavedFilter::notes:
      return entry.hasNote;
    case SavedFilter::highlights:
      return entry.highlightCount > 0;
    case SavedFilter::all:
      break;
  }
  return true;
}

int savedCategoryRank(std::string_view category) {
  // A category that is not listed gives -1 and so sorts before hymns at 0; bible gives 3. Unlisted
  // categories share that rank, so among them the sort key alone decides.
  const auto* it = std::find(std::begin(kRanked), std::end(kRanked), category);
  return it == std::end(kRanked) ? -1 : static_cast<int>(it - std::begin(kRanked));
}

std::string SavedView::subtitle(int index) const {
  const SavedEntry& e = entries[static_cast<std::size_t>(index)];
  const auto& folder = folderNames[static_cast<std::size_t>(index)];
  // With all folders shown, a detail "John" filed in "Sermons" reads "Sermons · John"; under a
  // chosen folder the detail stands alone.
  if (effective.kind == FolderFilter::Kind::all && folder) return *folder + " · " + e.detail;
  return e.detail;
}

bool SavedView::startsSection(std::size_t row) const {
  if (row == 0) return true;
  // Compares neighbours in the shown list, not in entries, so a section whose first entries are
  // filtered out still gets its start. `row` must be below shown.size().
  return entries[static_cast<std::size_t>(shown[row])].category != entries[static_cast<std::size_t>(shown[row - 1])].category;
}

SavedView savedView(const AppState& state, SavedFilter filter, const FolderFilter& folder, const TextLookup& text) {
  SavedView v;
  for (const std::string& key : state.savedItemKeys()) {
    // Testing the marks first spares resolving keys that have none; the result is tested again
    // below.
    if (!isKept(state, key)) continue;
    auto entry = resolveItem(state, key, text);
    if (entry && isKept(state, *entry)) v.entries.push_back(std::move(*entry));
  }
  // Stable: keys of one sort key (hymn:xyz:5 and hymn:new:5) keep the order they were saved in.
  // Sort keys compare by UTF-16 code units.
  std::vector<std::pair<std::u16string, std::size_t>> order;
  for (std::size_t i = 0; i < v.entries.size(); ++i) order.emplace_back(text::u16(v.entries[i].sortKey), i);
  std::stable_sort(order.begin(), order.end(), [&](const auto& a, const auto& b) {
    const int ra = savedCategoryRank(v.entries[a.second].category), rb = savedCategoryRank(v.entries[b.second].category);
    if (ra != rb) return ra < rb;
    return a.first < b.first;
  });
  std::vector<SavedEntry> sorted;
  sorted.reserve(order.size());
  // The comparator reads categories from v.entries, so the entries are moved out only after the
  // sort is done.
  for (const auto& [sortKey, i] : order) sorted.push_back(std::move(v.entries[i]));
  v.entries = std::move(sorted);

  std::vector<std::optional<std::string>> folderIds;
  for (const SavedEntry& e : v.entries) {
    auto id = state.folderOf(e.key);
    // A stored id whose folder no longer exists counts as unfiled.
    const Folder* f = id ? state.folderById(id) : nullptr;
    v.folderNames.push_back(f ? std::optional<std::string>(f->name) : std::nullopt);
    folderIds.push_back(f ? std::optional<std::string>(f->id) : std::nullopt);
  }

  v.effective = folder;
  if (folder.kind == FolderFilter::Kind::folder) {
    if (const Folder* f = state.folderById(folder.id)) {
      v.menuFolder = *f;
    } else {
      v.effective = FolderFilter::everything();
    }
  }
  auto inFolder = [&](std::size_t i) {
    switch (v.effective.kind) {
      case FolderFilter::Kind::all:
        return true;
      case FolderFilter::Kind::unfiled:
        return !folderIds[i].has_value();
      case FolderFilter::Kind::folder:
        return folderIds[i] == v.effective.id;
    }
    return true;
  };
  // Say A is only bookmarked and in folder f1, while B, only bookmarked, and C, only highlighted,
  // are unfiled. With bookmarks and f1 chosen, folderList is {A}, typeList {A, B} and shown {A}.
  // The type chips then count 1, 1, 0, 0, and the folder chips 2 for all, 1 for unfiled and 1 for
  // f1.
  for (std::size_t i = 0; i < v.entries.size(); ++i) {
    const bool here = inFolder(i);
    const bool ofType = savedFilterKeeps(filter, v.entries[i]);
    if (here) v.folderList.push_back(static_cast<int>(i));
    if (ofType) v.typeList.push_back(static_cast<int>(i));
    if (here && ofType) v.shown.push_back(static_cast<int>(i));
  }
  for (int i : v.folderList) {
    for (std::size_t f = 0; f < kSavedFilters.size(); ++f) {
      if (savedFilterKeeps(kSavedFilters[f], v.entries[static_cast<std::size_t>(i)])) ++v.typeCounts[f];
    }
  }

  const std::vector<Folder>& folders = state.folders();
  if (!folders.empty()) {
    int unfiled = 0;
    for (int i : v.typeList) unfiled += folderIds[static_cast<std::size_t>(i)] ? 0 : 1;
    v.folderChips.push_back({FolderFilter::everything(), L::get("allFolders"), static_cast<int>(v.typeList.size())});
    v.folderChips.push_back({FolderFilter::unfiled(), L::get("unfiled"), unfiled});
    for (const Folder& f : folders) {
      const int count = static_cast<int>(std::count_if(v.typeList.begin(), v.typeList.end(), [&](int i) {
        return folderIds[static_cast<std::size_t>(i)] == f.id;
      }));
      v.folderChips.push_back({FolderFilter::folder(f.id), f.name, count});
    }
  }
  v.showTypeBar = !v.entries.empty();
  v.canCreateFolder = static_cast<int>(folders.size()) < kMaxFolders;
  if (v.shown.empty()) {
    // The screen hides its chip rows for `nothing`, so one existing folder is enough to leave this
    // case.
    if (v.entries.empty() && folders.empty()) {
      v.empty = SavedEmptyKind::nothing;
    } else if (v.effective.kind != FolderFilter::Kind::all) {
      v.empty = SavedEmptyKind::folder;
    } else {
      // Indexed by the filter's enum value, so the order must follow SavedFilter.
      static constexpr SavedEmptyKind kByFilter[] = {SavedEmptyKind::all, SavedEmptyKind::bookmarks,
                                                     SavedEmptyKind::notes, SavedEmptyKind::highlights};
      v.empty = kByFilter[static_cast<std::size_t>(filter)];
    }
  }
  return v;
}

std::string foldedFolderName(std::string_view name) {
  return text::u8(foldQuery(text::toLower(text::u16(name))));
}

// Names are compared folded, but the trimmed input is what is kept. With a folder "Sermons", the
// input " sermons " is a clash, unless excludeId is that folder's own id; then the result is ok
// with "sermons".
FolderNameCheck checkFolderName(const std::vector<Folder>& folders, std::string_view input,
                                const std::optional<std::string>& excludeId) {
  const std::string name(text::trim(input));
  if (name.empty()) return {};
  const std::string folded = foldedFolderName(name);
  for (const Folder& f : folders) {
    if (excludeId && f.id == *excludeId) continue;
    if (foldedFolderName(f.name) == folded) return {FolderNameCheck::Kind::clash, {}};
  }
  return {FolderNameCheck::Kind::ok, name};
}

}  // namespace cv

namespace cv {

bool folderDialogCompact(double windowHeight, double textScale) {
  // std::clamp lets NaN through and a comparison with it is false, so a scale that is not finite
  // counts as 1. A height of 300 is compact at scale 1.5 (below 390) but not at 1 (260).
  const double s = std::isfinite(textScale) ? std::clamp(textScale, 1.0, 4.0) : 1.0;
  return windowHeight < 260.0 * s;
}

}  // namespace cv
