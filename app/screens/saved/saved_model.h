// What the saved screen shows: the resolved entries in section order, the effective folder, the
// lists and counts behind its two chip rows, the empty state; and the rules of folder names.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "models/records.h"
#include "screens/item_resolver.h"

namespace cv {

class AppState;

// At most this many folders exist; creation is offered only below it.
inline constexpr int kMaxFolders = 50;
// A folder name takes at most this many characters.
inline constexpr int kFolderNameMax = 40;

// The type filter, in chip order.
enum class SavedFilter { all, bookmarks, notes, highlights };
inline constexpr std::array<SavedFilter, 4> kSavedFilters{SavedFilter::all, SavedFilter::bookmarks,
                                                          SavedFilter::notes, SavedFilter::highlights};
// The chip text's string-table key: "all", "bookmarks", "notes" or "highlights".
std::string_view savedFilterKey(SavedFilter filter);
bool savedFilterKeeps(SavedFilter filter, const SavedEntry& entry);

// The folder filter: every folder, the entries filed nowhere, or one folder by id.
struct FolderFilter {
  enum class Kind { all, unfiled, folder };
  Kind kind = Kind::all;
  std::string id;  // the folder's id when kind is folder

  static FolderFilter everything() { return {}; }
  static FolderFilter unfiled() { return {Kind::unfiled, {}}; }
  static FolderFilter folder(std::string id) { return {Kind::folder, std::move(id)}; }
  bool operator==(const FolderFilter&) const = default;
};

// A folder chip: what it stands for, its name and count.
struct FolderChip {
  FolderFilter filter;
  std::string name;
  int count = 0;
};

// The state shown in place of an empty list.
enum class SavedEmptyKind { nothing, all, bookmarks, notes, highlights, folder };

struct SavedView {
  std::vector<SavedEntry> entries;  // every resolved entry, sorted by section then sort key
  // Each entry's folder name, when it is filed in an existing folder.
  std::vector<std::optional<std::string>> folderNames;
  FolderFilter effective;            // the chosen folder, or all folders when it is gone
  std::vector<int> folderList;       // indexes of the entries in the effective folder
  std::vector<int> typeList;         // indexes of the entries of the type, in any folder
  std::vector<int> shown;            // indexes of the entries in the folder and of the type
  std::array<int, 4> typeCounts{};   // per SavedFilter, over the folder list
  std::vector<FolderChip> folderChips;  // all folders, unfiled, each folder; empty without folders
  bool showTypeBar = false;          // any entry before filtering
  bool canCreateFolder = true;       // fewer than kMaxFolders folders
  std::optional<Folder> menuFolder;  // the effective folder when it is a real folder
  std::optional<SavedEmptyKind> empty;  // set when the shown list is empty

  // The row subtitle of shown entry `index` (into `entries`): the folder name first when no
  // folder is chosen and the entry is filed.
  std::string subtitle(int index) const;
  // Whether shown row `row` starts a section (the first row, or a new category).
  bool startsSection(std::size_t row) const;
};

// The view for the filters. Resolves every saved key that is bookmarked, annotated or
// highlighted; a key that does not resolve is left out of every list and count.
SavedView savedView(const AppState& state, SavedFilter filter, const FolderFilter& folder, const TextLookup& text);

// The section rank of a category: "devotional" (and any category not listed) before the hymns.
int savedCategoryRank(std::string_view category);

// The form two names are compared in: lower case, then folded as a search query is.
std::string foldedFolderName(std::string_view name);

// The outcome of submitting a folder name: blank (the dialog stays, with no message), a clash
// with another folder's name (the dialog shows "folderExists"), or the trimmed name to keep.
struct FolderNameCheck {
  enum class Kind { blank, clash, ok };
  Kind kind = Kind::blank;
  std::string name;  // trimmed, for ok
};
FolderNameCheck checkFolderName(const std::vector<Folder>& folders, std::string_view text,
                                const std::optional<std::string>& excludeId);

}  // namespace cv

namespace cv {

// The folder name dialog's compact layout: the window is below 260 × s high, s being the text
// scale clamped to [1, 4].
bool folderDialogCompact(double windowHeight, double textScale);

}  // namespace cv
