// The user's collections of items: favourite hymns, lessons and beliefs, bookmarked quarters
// and devotions, folders and the items filed in them, and local edits of hymns and lessons.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "data/user_collections.h"
#include "platform/future.h"

namespace cv {

class StateStore;

// Main thread only. Each mutator stores what it changed.
class Collections {
 public:
  // Holds the hymnals "shona", "new" and "old", each with no favourites.
  explicit Collections(StateStore& store);
  ~Collections();

  void read();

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

  Future<bool> persistFolderItems();
  Future<bool> persistHymnEdits();
  // Stores the favourites of one hymnal under its own key.
  Future<bool> persistFavHymnal(const std::string& hymnalId);
  // The key of the favourites of hymnal "shona" kept by an earlier version.
  static constexpr const char* kLegacyFavHymnsKey = "favHymns";
  // The stored key of a hymnal's favourites.
  static std::string favHymnalKey(const std::string& hymnalId);

 private:
  friend class Migrations;

  void _toggle(IntSet& set, const std::string& key, int number);
  void _toggleString(StringSet& set, const std::string& key, const std::string& value);
  Future<bool> _persistFolders();
  Future<bool> _persistLessonEdits();

  StateStore& _store;
  HymnEditMap _hymnEdits;
  LessonEditMap _lessonEdits;
  FavHymnalMap _favHymnals;
  IntSet _favLessons;
  IntSet _favBeliefs;
  StringSet _ssBookmarks;
  StringSet _devotionBookmarks;
  std::vector<Folder> _folders;
  FolderItemMap _folderItems;
  int _folderSeq = 0;
};

}  // namespace cv
