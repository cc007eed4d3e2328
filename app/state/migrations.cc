// The one-time migrations of stored data.
#include "state/migrations.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <type_traits>

#include "data/item_keys.h"
#include "data/prefs_codec.h"
#include "models/hymn.h"
#include "state/annotations.h"
#include "state/collections.h"
#include "state/reading_log.h"
#include "state/state_life.h"
#include "state/state_store.h"

namespace cv {

namespace {

// Brings stored data from older layouts to the current one, in steps that run one after another. A
// step first looks at its marker in the store and finishes at once if the work is done; otherwise
// it changes the collections and then records the marker. _markWhenStored() sets the marker only
// after the writes have succeeded, so a failed step is tried again on the next run. The last step
// cannot be repeated in that way and writes its data and marker in a single transaction.
constexpr const char* kLegacyNotesKey = "notes";

bool startsWith(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && s.compare(0, prefix.size(), prefix) == 0;
}

// False when the combined future failed or when a single write reported false. An empty list
// counts as stored, which _dropStalePelkAnnotations() relies on when it has nothing to erase.
bool allStored(const Future<std::vector<bool>>& all) {
  return all.hasValue() && std::all_of(all.value().begin(), all.value().end(), [](bool b) { return b; });
}

}  // namespace

Future<void> Migrations::run() {
  using Step = Future<void> (Migrations::*)();
  // The order matters. Consolidation folds highlights into "hymn:cis_shona:" keys, and the step
  // after it drops four of those keys; run the other way round, the fold could bring them back.
  static constexpr std::array<Step, 8> kSteps = {
      &Migrations::_migrateNotesToRich,           &Migrations::_dropStalePelkAnnotations,
      &Migrations::_dropStaleLessonBlockHighlights, &Migrations::_dropStaleHymnVerseHighlights,
      &Migrations::_consolidateShonaHymnal,       &Migrations::_dropMisfoldedShonaHymnHighlights,
      &Migrations::_dropStaleKjvWordMarks,
      &Migrations::_numberProseNoteAnchorsByUnit,
  };
  Future<void> chain = Future<void>::ready();
  for (Step step : kSteps) {
    // Each link starts its step only when the one before has finished, so steps that touch the
    // same collection do not overlap. The life token is captured beside this and tested before
    // this is used, since the object may be gone by then; the remaining links then finish without
    // work.
    chain = chain.then([this, life = _life.token(), step]() -> Future<void> {
      if (!life.alive()) return Future<void>::ready();
      return (this->*step)();
    });
  }
  return chain;
}

// The returned future completes whether or not the writes succeeded, so one failed step does not
// hold up the chain. The missing marker is the only trace of the failure, which means the writes
// passed in must allow being done twice.
Future<void> Migrations::_markWhenStored(std::vector<Future<bool>> writes, const std::string& marker,
                                         PrefsStore::Value value) {
  Promise<void> done;
  _life.after(whenAll(std::move(writes)), [this, done, marker, value](const Future<std::vector<bool>>& all) mutable {
    if (!allStored(all)) {
      done.setValue();
      return;
    }
    _life.after(_store.write(marker, value, false), [done](const Future<bool>&) mutable { done.setValue(); });
  });
  return done.future();
}

Future<void> Migrations::_migrateNotesToRich() {
  // An absent flag differs from true just as false does, so both run the migration.
  if (_store.flag("notesMigratedV2") == std::optional<bool>(true)) return Future<void>::ready();
  // The old text is read now and captured by value, so the lambda does not need the store when it
  // runs.
  auto written = _annotations.storedNotes().store([legacy = _store.str(kLegacyNotesKey)](NoteMap& notes) {
    migratePlainNotes(legacy ? StoredText(*legacy) : std::nullopt, notes);
    return true;  // written also when nothing moved
  });
  return _markWhenStored({written}, "notesMigratedV2", true);
}

Future<void> Migrations::_dropStalePelkAnnotations() {
  const auto version = _store.num("pelkCorpusVersion");
  if (version == std::optional<std::int64_t>(3)) return Future<void>::ready();
  std::vector<Future<bool>> writes;
  // With no version stored, nothing is erased and just the marker is written. Any stored version
  // other than 3 clears the "pelk:" entries from highlights, notes, verse bookmarks, folder
  // filings and history.
  if (version) {
    auto isPelk = [](const std::string& key, const auto&) { return startsWith(key, "pelk:"); };
    writes.push_back(_annotations.storedHighlights().store([isPelk](HighlightMap& m) { return m.eraseIf(isPelk) > 0; }));
    writes.push_back(_annotations.storedNotes().store([isPelk](NoteMap& m) { return m.eraseIf(isPelk) > 0; }));
    writes.push_back(
        _annotations.storedVerseBookmarks().store([isPelk](VerseBookmarkMap& m) { return m.eraseIf(isPelk) > 0; }));
    writes.push_back(
        _collections.storedFolders().store([isPelk](FolderState& s) { return s.items.eraseIf(isPelk) > 0; }));
    // History is a plain list of entries and not a map, so the prefix is tested on the key inside
    // each entry.
    writes.push_back(_log.storedHistory().store([](std::vector<ReadingEntry>& history) {
      return std::erase_if(history, [](const ReadingEntry& e) { return startsWith(e.key, "pelk:"); }) > 0;
    }));
  }
  return _markWhenStored(std::move(writes), "pelkCorpusVersion", std::int64_t{3});
}

Future<void> Migrations::_dropHighlightKeys(const std::vector<std::string>& keys, const std::string& marker,
                                            int markerValue) {
  auto written = _annotations.storedHighlights().store([keys](HighlightMap& highlights) {
    bool removed = false;
    // The erase comes first in the expression so that it runs for every key; with removed in
    // front, the loop would stop erasing after the first hit.
    for (const auto& key : keys) removed = highlights.erase(key) || removed;
    return removed;
  });
  return _markWhenStored({written}, marker, std::int64_t{markerValue});
}

Future<void> Migrations::_dropStaleLessonBlockHighlights() {
  // A missing version does not equal 2, so the step also runs on a store that has no marker yet.
  if (_store.num("doctrineCorpusVersion") == std::optional<std::int64_t>(2)) return Future<void>::ready();
  return _dropHighlightKeys({"lesson:13", "lesson:41"}, "doctrineCorpusVersion", 2);
}

Future<void> Migrations::_dropStaleHymnVerseHighlights() {
  if (_store.num("hymnCorpusVersion") == std::optional<std::int64_t>(2)) return Future<void>::ready();
  return _dropHighlightKeys({"hymn:new:262", "hymn:cis_spanish:270", "hymn:cis_tumbuka:51",
                             "hymn:cis_tumbuka:66", "hymn:cis_tumbuka:250", "hymn:cis_tumbuka:266",
                             "hymn:cis_tumbuka:355", "hymn:cis_sotho:297", "hymn:new:141"},
                            "hymnCorpusVersion", 2);
}

namespace {

void foldHighlights(HighlightMap& highlights, const std::string& oldPrefix, const std::string& newPrefix) {
  // The matching keys are collected first because the loop below erases and inserts, which must
  // not happen while the map is being iterated.
  std::vector<std::string> keys;
  for (const auto& [key, _] : highlights) {
    if (startsWith(key, oldPrefix)) keys.push_back(key);
  }
  for (const auto& key : keys) {
    // The entry is taken out and erased before the target is looked up, so no reference into the
    // map is held while it changes. With the prefixes for "shona", "hymn:shona:12" becomes
    // "hymn:cis_shona:12".
    IndexHighlights moved = std::move(highlights.at(key));
    highlights.erase(key);
    IndexHighlights& target = highlights[newPrefix + key.substr(oldPrefix.size())];
    // Where both have a highlight at the same index, the moved one replaces the target's; the
    // target's other indexes stay.
    for (auto& [index, h] : moved) target.insertOrAssign(index, h);
  }
}

void foldNotes(NoteMap& notes, const std::string& oldPrefix, const std::string& newPrefix) {
  std::vector<std::string> keys;
  for (const auto& [key, _] : notes) {
    if (startsWith(key, oldPrefix)) keys.push_back(key);
  }
  for (const auto& key : keys) {
    RichNote moved = std::move(notes.at(key));
    notes.erase(key);
    const std::string targetKey = newPrefix + key.substr(oldPrefix.size());
    // When both keys have a note, neither text is lost: the existing spans come first, then a
    // blank line, then the moved ones. The existing reference is kept and the moved one is used
    // only if there was none.
    if (RichNote* existing = notes.get(targetKey)) {
      RichNote joined;
      joined.ref = existing->ref ? existing->ref : moved.ref;
      joined.spans = existing->spans;
      joined.spans.push_back(NoteSpan{u"\n\n"});
      joined.spans.insert(joined.spans.end(), moved.spans.begin(), moved.spans.end());
      *existing = std::move(joined);
    } else {
      notes.insertOrAssign(targetKey, std::move(moved));
    }
  }
}

void foldEdits(HymnEditMap& hymnEdits, const std::string& oldId, const std::string& target) {
  const std::string editPrefix = "hymnEdit:" + oldId + ":";
  std::vector<std::string> editKeys;
  for (const auto& [key, _] : hymnEdits) {
    if (startsWith(key, editPrefix)) editKeys.push_back(key);
  }
  for (const auto& key : editKeys) {
    HymnText moved = std::move(hymnEdits.at(key));
    hymnEdits.erase(key);
    // An edit already present under the target wins and the moved one is dropped. This differs
    // from highlights, where the moved entry wins, and from notes, where both are kept.
    hymnEdits.insertIfAbsent("hymnEdit:" + target + ":" + key.substr(editPrefix.size()), std::move(moved));
  }
}

}  // namespace

Future<void> Migrations::_consolidateShonaHymnal() {
  if (_store.flag("hymnalConsolidated") == std::optional<bool>(true)) return Future<void>::ready();
  // Static, so the lambdas below can use it without a capture, even after this function has
  // returned.
  static const std::string kTarget = "cis_shona";
  // The merged data is stored first; the old favourite keys go only once it is safe, so a
  // failed write loses nothing and the next start folds again.
  std::vector<Future<bool>> writes;
  std::vector<std::string> removals;
  std::vector<std::string> emptied;
  // "shona" is folded before "cis" here and in the lambdas below. For clashing edits the first one
  // in stays, so "shona" beats "cis"; for highlights at one index the last one in stays, so "cis"
  // does.
  for (const std::string oldId : {"shona", "cis"}) {
    // A copy, because the reference would follow the held set, which is emptied further down.
    const std::vector<int> numbers = _collections.favHymnalSet(oldId).items();
    if (!numbers.empty()) {
      writes.push_back(_collections.storedFavHymnal(kTarget).store([numbers](IntSet& target) {
        for (int n : numbers) target.insert(n);
        return true;
      }));
      removals.push_back(Collections::favHymnalKey(oldId));
      emptied.push_back(oldId);
    }
  }
  // Removed even when the old sets are empty. Favourites under this key were already merged into
  // the "shona" set by its codec, so those held there are among the numbers copied above.
  removals.push_back(Collections::kLegacyFavHymnsKey);
  writes.push_back(_annotations.storedHighlights().store([](HighlightMap& highlights) {
    // The colon that ends each prefix is needed: "hymn:cis:" does not match "hymn:cis_shona:12",
    // so entries already under the target are not folded again.
    for (const std::string oldId : {"shona", "cis"}) foldHighlights(highlights, "hymn:" + oldId + ":", "hymn:" + kTarget + ":");
    return true;
  }));
  writes.push_back(_annotations.storedNotes().store([](NoteMap& notes) {
    for (const std::string oldId : {"shona", "cis"}) foldNotes(notes, "hymn:" + oldId + ":", "hymn:" + kTarget + ":");
    return true;
  }));
  writes.push_back(_collections.storedHymnEdits().store([](HymnEditMap& edits) {
    for (const std::string oldId : {"shona", "cis"}) foldEdits(edits, oldId, kTarget);
    return true;
  }));

  Promise<void> done;
  _life.after(whenAll(std::move(writes)), [this, done, removals, emptied](const Future<std::vector<bool>>& all) mutable {
    // If any write failed, the old favourites and the marker are left as they are. The next run
    // can fold again, since inserting a number twice has no effect and moved entries no longer
    // match the old prefixes.
    if (!allStored(all)) {
      done.setValue();
      return;
    }
    std::vector<Future<bool>> removed;
    // The old sets are emptied (they stay held), then their keys go.
    for (const auto& oldId : emptied) {
      removed.push_back(_collections.storedFavHymnal(oldId).store(
          [](IntSet& old) {
            old = IntSet();
            return true;
          },
          false));
    }
    for (const auto& key : removals) removed.push_back(_store.remove(key, false));
    // The marker also waits for the removals, so a failed one leads to another run.
    _life.after(_markWhenStored(std::move(removed), "hymnalConsolidated", true),
                [done](const Future<void>&) mutable { done.setValue(); });
  });
  return done.future();
}

Future<void> Migrations::_dropMisfoldedShonaHymnHighlights() {
  const auto version = _store.num("shonaFoldRepairVersion");
  // The numeric version decides when there is one; the older flag counts only in its absence.
  // Version 1 skips, version 0 runs, no version with the flag true skips, and neither of them
  // runs.
  const bool run = version ? *version != 1 : _store.flag("shonaFoldRepairedV1") != std::optional<bool>(true);
  if (!run) return Future<void>::ready();
  return _dropHighlightKeys({"hymn:cis_shona:8", "hymn:cis_shona:18", "hymn:cis_shona:169", "hymn:cis_shona:221"},
                            "shonaFoldRepairVersion", 1);
}

Future<void> Migrations::_dropStaleKjvWordMarks() {
  if (_store.num("kjvTextVersion") == std::optional<std::int64_t>(1)) return Future<void>::ready();
  auto written = _annotations.storedWordHighlights().store([](WordMarkMap& all) {
    bool removed = false;
    for (auto& [key, marks] : all) {
      // Only marks of this version go; marks of other versions under the same key stay. The erase
      // is evaluated before removed, so later keys are still processed after a hit.
      removed = std::erase_if(marks, [](const WordMark& m) { return m.version == "kjv"; }) > 0 || removed;
    }
    // A key whose marks have all gone is dropped, so no empty lists stay in the map.
    all.eraseIf([](const std::string&, const std::vector<WordMark>& marks) { return marks.empty(); });
    return removed;
  });
  return _markWhenStored({written}, "kjvTextVersion", std::int64_t{1});
}

namespace {

// A note on words of a book chapter or a Sabbath School text as earlier versions stored it, one
// below its passage units, renumbered by unit; any other key as it is.
std::string unitNumberedNoteKey(const std::string& key) {
  // A note without an anchor, or with one that has no word offsets, is returned unchanged, as is
  // one whose item is not of the three kinds tested below.
  const NoteKeyParts split = splitNoteKey(key);
  if (!split.anchor || !split.anchor->hasOffsets()) return key;
  if (!startsWith(split.itemKey, "pelk:") && !startsWith(split.itemKey, "ssday:") &&
      !startsWith(split.itemKey, "ssteach:")) {
    return key;
  }
  const NoteAnchor& a = *split.anchor;
  // Both ends move by one and the offsets stay. A note from offset 10 of index 3 to offset 2 of
  // index 4 becomes one from index 4 to index 5. Applying this twice would shift twice, so the
  // marker has to guard it.
  return anchoredNoteKey(split.itemKey, NoteAnchor::words(a.startIndex + 1, *a.startOffset,
                                                          a.endIndex + 1, *a.endOffset));
}

}  // namespace

// Notes on prose words were stored under the unit number less one; they now carry the unit
// number itself. The renamed notes, the folder filings of their keys and the marker are written
// in one transaction that reads the marker first, so the keys are shifted exactly once even
// when another process runs the same start at once, and a failed write shifts nothing.
Future<void> Migrations::_numberProseNoteAnchorsByUnit() {
  static const std::string kMarker = "proseNoteUnitsVersion";
  // A quick way out that avoids the transaction; the test that counts is repeated inside it.
  if (_store.num(kMarker) == std::optional<std::int64_t>(1)) return Future<void>::ready();
  auto& notes = _annotations.storedNotes();
  auto& folders = _collections.storedFolders();
  // The update sees its rows in this order: note keys, folder keys, marker last. The lambda finds
  // them purely by position, so the order and noteKeys must stay in step.
  std::vector<std::string> keys = notes.keys();
  keys.insert(keys.end(), folders.keys().begin(), folders.keys().end());
  keys.push_back(kMarker);
  const std::size_t noteKeys = notes.keys().size();
  const auto* notesCodec = &notes.codec();
  const auto* foldersCodec = &folders.codec();
  PrefsStore::UpdateFn fn = [noteKeys, notesCodec, foldersCodec](const std::vector<PrefsStore::Stored>& rows) {
    // One entry per row, in the same order; an entry left as created leaves its row alone.
    std::vector<PrefsStore::Change> changes(rows.size());
    const auto& marker = rows.back().value;
    if (marker && std::holds_alternative<std::int64_t>(*marker) && std::get<std::int64_t>(*marker) == 1) {
      return changes;  // another process moved them first
    }
    const auto renumber = [](auto& map) {
      bool changed = false;
      // A first pass only looks for a key that would change, so a map with nothing to renumber is
      // neither rebuilt nor written.
      for (const auto& [key, value] : map) changed = changed || unitNumberedNoteKey(key) != key;
      if (!changed) return false;
      // Built as a new map because the keys shift onto each other: with notes at index 3 and 4,
      // renaming 3 to 4 in place would overwrite the second before it had moved to 5.
      std::remove_reference_t<decltype(map)> renamed;
      for (auto& [key, value] : map) renamed.insertOrAssign(unitNumberedNoteKey(key), std::move(value));
      map = std::move(renamed);
      return true;
    };
    // Rows [from, from + count) decoded by `codec`, renumbered by `pick`, and their changes set
    // when anything moved (an unreadable row decodes empty, so it never changes here).
    const auto migrate = [&rows, &changes, &renumber](std::size_t from, std::size_t count, const auto& codec,
                                                      auto pick) {
      std::vector<std::optional<PrefsStore::Value>> stored;
      for (std::size_t i = from; i < from + count; ++i) stored.push_back(rows[i].value);
      auto value = codec.decode(stored);
      if (!renumber(pick(value))) return;
      auto encoded = codec.encode(value);
      for (std::size_t i = 0; i < count && i < encoded.size(); ++i) {
        // Rows that encode to what they already hold are skipped, so moved filings do not cause a
        // write of the folder list when its text is the same.
        if (encoded[i] == rows[from + i].value) continue;
        changes[from + i] =
            encoded[i] ? PrefsStore::Change::write(std::move(*encoded[i])) : PrefsStore::Change::remove();
      }
    };
    migrate(0, noteKeys, *notesCodec, [](NoteMap& m) -> NoteMap& { return m; });
    // The rows between the notes and the marker: with one note key and three folder keys there are
    // five rows, and 5 - 1 - 1 leaves 3.
    migrate(noteKeys, rows.size() - 1 - noteKeys, *foldersCodec,
            [](FolderState& s) -> FolderItemMap& { return s.items; });
    // Written even when nothing was renumbered, so later runs stop at the first check.
    changes.back() = PrefsStore::Change::write(std::int64_t{1});
    return changes;
  };
  const std::uint64_t ticket = _store.lastTicket() + 1;  // the update's, issued next
  Promise<void> done;
  _life.after(_store.update(std::move(keys), std::move(fn)),
              [this, done, ticket](const Future<PrefsStore::Updated>& result) mutable {
                // The transaction worked on stored rows and not on the held collections, so these
                // are reloaded to pick up the new keys. After a failure they stay as they were,
                // and the future completes either way.
                if (result.hasValue() && result.value().ok) {
                  _annotations.storedNotes().reload(ticket);
                  _collections.storedFolders().reload(ticket);
                }
                done.setValue();
              });
  return done.future();
}

}  // namespace cv
