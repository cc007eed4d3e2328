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
#include "state/stored_collection.h"

namespace cv {

class StateStore;

// Main thread only. Each mutator applies its change to the held and the stored collection and
// returns whether anything changed.
class Annotations {
 public:
  explicit Annotations(StateStore& store);

  void read();
  // Takes in what the refresh of `ticket` found stored under `changedKeys`; true when a held
  // collection changed.
  bool reload(const std::vector<std::string>& changedKeys, std::uint64_t ticket);

  const HighlightMap& highlights() const { return _highlights.value(); }
  const WordMarkMap& wordHighlights() const { return _wordHighlights.value(); }
  const VerseBookmarkMap& verseBookmarks() const { return _verseBookmarks.value(); }
  const NoteMap& notes() const { return _notes.value(); }

  const Highlight* highlightAt(const std::string& key, int index) const;
  bool hasHighlights(const std::string& key) const;
  int highlightCount(const std::string& key) const;
  const std::vector<WordMark>& wordMarksIn(const std::string& key) const;
  bool isVerseBookmarked(const std::string& key, int verseIndex) const;
  // Whether the chapter holds a bookmarked verse.
  bool hasVerseBookmarks(const std::string& key) const;
  const RichNote* richNote(const std::string& noteKey) const { return notes().get(noteKey); }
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

  StoredCollection<HighlightMap>& storedHighlights() { return _highlights; }
  StoredCollection<WordMarkMap>& storedWordHighlights() { return _wordHighlights; }
  StoredCollection<VerseBookmarkMap>& storedVerseBookmarks() { return _verseBookmarks; }
  StoredCollection<NoteMap>& storedNotes() { return _notes; }

 private:
  StoredCollection<HighlightMap> _highlights;
  StoredCollection<WordMarkMap> _wordHighlights;
  StoredCollection<VerseBookmarkMap> _verseBookmarks;
  StoredCollection<NoteMap> _notes;
  mutable std::vector<std::string> _sortedNoteKeys;
  mutable std::uint64_t _sortedNoteKeysGeneration = 0;
  mutable bool _sortedNoteKeysBuilt = false;
};

}  // namespace cv
