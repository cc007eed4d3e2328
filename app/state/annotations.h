// The user's annotations of content: block highlights, word marks, verse bookmarks and notes,
// with their queries, their mutators and their stored forms.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <string>
#include <vector>

#include "data/user_collections.h"
#include "platform/future.h"

namespace cv {

class StateStore;

// Main thread only. Each mutator stores what it changed and returns whether anything changed.
class Annotations {
 public:
  explicit Annotations(StateStore& store) : _store(store) {}

  void read();

  const HighlightMap& highlights() const { return _highlights; }
  const WordMarkMap& wordHighlights() const { return _wordHighlights; }
  const VerseBookmarkMap& verseBookmarks() const { return _verseBookmarks; }
  const NoteMap& notes() const { return _notes; }

  const Highlight* highlightAt(const std::string& key, int index) const;
  bool hasHighlights(const std::string& key) const;
  int highlightCount(const std::string& key) const;
  const std::vector<WordMark>& wordMarksIn(const std::string& key) const;
  bool isVerseBookmarked(const std::string& key, int verseIndex) const;
  // Whether the chapter holds a bookmarked verse.
  bool hasVerseBookmarks(const std::string& key) const;
  const RichNote* richNote(const std::string& noteKey) const { return _notes.get(noteKey); }
  // Calls `f` for each note whose key starts with `prefix`, in key order: a lookup in a sorted
  // index of the keys (rebuilt after keys were added or removed), not a walk over every note.
  void forEachNoteUnder(std::string_view prefix,
                        const std::function<void(const std::string& key, const RichNote& note)>& f) const;

  bool setHighlightRange(const std::string& key, const std::vector<int>& indexes,
                         const std::optional<std::string>& color, std::optional<HighlightStyle> style);
  bool removeHighlightRange(const std::string& key, const std::vector<int>& indexes);
  bool remapHighlights(const std::string& key, const OrderedMap<int, int>& map);
  bool setWordHighlights(const std::string& key, const std::string& version, const std::vector<UnitRange>& ranges,
                         const std::string& color, HighlightStyle style);
  bool removeWordHighlights(const std::string& key, const std::string& version,
                            const std::vector<UnitRange>& ranges);
  bool setVerseBookmarks(const std::string& key, const std::vector<int>& verseIndexes, bool on);
  bool setRichNote(const std::string& noteKey, const std::optional<RichNote>& note);

  Future<bool> persistHighlights();
  Future<bool> persistWordHighlights();
  Future<bool> persistVerseBookmarks();
  Future<bool> persistNotes();

 private:
  friend class Migrations;

  void _applyHighlight(const std::string& key, int index, const std::optional<std::string>& color,
                       std::optional<HighlightStyle> style);
  bool _dropHighlight(const std::string& key, int index);
  bool _subtractWordRanges(const std::string& key, const std::string& version, const std::vector<UnitRange>& ranges);

  StateStore& _store;
  HighlightMap _highlights;
  WordMarkMap _wordHighlights;
  VerseBookmarkMap _verseBookmarks;
  NoteMap _notes;
  mutable std::vector<std::string> _sortedNoteKeys;
  mutable std::uint64_t _sortedNoteKeysRevision = 0;
  mutable bool _sortedNoteKeysBuilt = false;
};

}  // namespace cv
