// The user's collections of items: favourite hymns, lessons and beliefs, bookmarked quarters
// and devotions, folders and the items filed in them, and local edits of hymns and lessons.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "data/user_collections.h"
#include "platform/future.h"
#include "state/stored_collection.h"

namespace cv {

class StateStore;

// The folders, the items filed in them and the folder id counter, stored together.
struct FolderState {
  std::vector<Folder> folders;
  FolderItemMap items;
  int seq = 0;
  bool operator==(const FolderState&) const = default;
};

// Main thread only. Each mutator applies its change to the held and the stored collection.
class Collections {
 public:
  // Holds the hymnals "shona", "new" and "old", each with no favourites.
  explicit Collections(StateStore& store);
  ~Collections();

  void read();
  // Takes in what the refresh of `ticket` found stored under `changedKeys` (a new hymnal's
  // favourites too); true when a held collection changed.
  bool reload(const std::vector<std::string>& changedKeys, std::uint64_t ticket);

  const FavHymnalMap& favHymnals() const;
  const IntSet& favLessons() const { return _favLessons.value(); }
  const IntSet& favBeliefs() const { return _favBeliefs.value(); }
  const StringSet& ssBookmarks() const { return _ssBookmarks.value(); }
  const StringSet& devotionBookmarks() const { return _devotionBookmarks.value(); }
  const std::vector<Folder>& folders() const { return _folders.value().folders; }
  const FolderItemMap& folderItems() const { return _folders.value().items; }
  int folderSeq() const { return _folders.value().seq; }
  const HymnEditMap& hymnEdits() const { return _hymnEdits.value(); }
  const LessonEditMap& lessonEdits() const { return _lessonEdits.value(); }

  // The hymnal's favourites; a shared empty set when the hymnal has none held.
  const IntSet& favHymnalSet(const std::string& hymnalId) const;
  // Whether the hymn, lesson, belief, quarter or devotion of an item key is saved; a Bible
  // chapter's key is answered by the caller.
  bool isSaved(const std::string& key) const;

  void toggleFavHymnal(const std::string& hymnalId, int number);
  void toggleFavLesson(int number);
  void toggleFavBelief(int number);
  // Toggles the item of a hymn, lesson, belief, quarter or devotion key; false when the key
  // names none of them (nothing changed).
  bool toggleSaved(const std::string& key);

  Folder createFolder(const std::string& name);
  bool renameFolder(const std::string& id, const std::string& name);
  void deleteFolder(const std::string& id);
  const Folder* folderById(const std::optional<std::string>& id) const;
  std::optional<std::string> folderOf(const std::string& key) const;
  bool setItemFolder(const std::string& key, const std::optional<std::string>& folderId);

  const HymnText* hymnEdit(const std::string& hymnalId, int number, const std::string& lang) const;
  void setHymnEdit(const std::string& hymnalId, int number, const std::string& lang, HymnText text);
  void clearHymnEdit(const std::string& hymnalId, int number, const std::string& lang);
  const LessonEdit* lessonEdit(int number, const std::string& lang) const;
  void setLessonEdit(int number, const std::string& lang, LessonEdit edit);
  void clearLessonEdit(int number, const std::string& lang);

  // The favourites of one hymnal, held under their own key (created when missing).
  StoredCollection<IntSet>& storedFavHymnal(const std::string& hymnalId);
  StoredCollection<FolderState>& storedFolders() { return _folders; }
  StoredCollection<HymnEditMap>& storedHymnEdits() { return _hymnEdits; }
  // The key of the favourites of hymnal "shona" kept by an earlier version.
  static constexpr const char* kLegacyFavHymnsKey = "favHymns";
  // The stored key of a hymnal's favourites.
  static std::string favHymnalKey(const std::string& hymnalId);

 private:
  StateStore& _store;
  StoredCollection<HymnEditMap> _hymnEdits;
  StoredCollection<LessonEditMap> _lessonEdits;
  std::map<std::string, std::unique_ptr<StoredCollection<IntSet>>> _favHymnalSets;
  std::vector<std::string> _favHymnalOrder;  // hymnal ids as first held
  StoredCollection<IntSet> _favLessons;
  StoredCollection<IntSet> _favBeliefs;
  StoredCollection<StringSet> _ssBookmarks;
  StoredCollection<StringSet> _devotionBookmarks;
  StoredCollection<FolderState> _folders;
  // favHymnals() built from the sets, again when one of them changed.
  mutable FavHymnalMap _favHymnals;
  mutable std::uint64_t _favHymnalsBuiltFrom = ~std::uint64_t{0};
};

}  // namespace cv
