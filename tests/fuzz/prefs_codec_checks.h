// Runs every stored-data decoder over one stored text and checks what a decoder promises:
// no exception, the caps, only usable entries, and that a second encode-then-decode round
// changes nothing. Shared by the libFuzzer target and the seeded mutation test.
#pragma once

#include "data/item_keys.h"
#include "data/prefs_codec.h"
#include "models/records.h"
#include "platform/json.h"

#include <cmath>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace cv::fuzz {

// fail(what) reports a broken promise; it may return (tests) or abort (fuzzer).
template <typename Fail>
void checkDecoders(std::string_view text, Fail fail) {
  // The same text goes to every decoder, whatever it was stored as, so each also meets the formats
  // of the others.
  const StoredText stored{text};
  // One try block covers all checks, so the first exception is reported once and ends the run for
  // this text.
  try {
    // highlights
    const HighlightMap h1 = decodeHighlights(stored);
    for (const auto& [key, indexes] : h1)
      if (indexes.empty()) fail("highlights: item key without an index");
    // The comparison is with the first decoded value, not with the input: the first decode may
    // drop unusable entries, but what it keeps must survive encoding unchanged.
    if (decodeHighlights(encodeHighlights(h1)) != h1) fail("highlights: round trip");

    // word marks
    const WordMarkMap w1 = decodeWordHighlights(stored);
    for (const auto& [key, marks] : w1) {
      if (marks.empty()) fail("word marks: item key without a mark");
      for (const WordMark& m : marks)
        if (m.start < 0 || m.start >= m.end || m.version.empty()) fail("word marks: unusable mark");
    }
    if (decodeWordHighlights(encodeWordHighlights(w1)) != w1) fail("word marks: round trip");

    const VerseBookmarkMap b1 = decodeVerseBookmarks(stored);
    if (decodeVerseBookmarks(encodeVerseBookmarks(b1)) != b1) fail("bookmarks: round trip");

    const NoteMap n1 = decodeNotes(stored);
    if (decodeNotes(encodeNotes(n1)) != n1) fail("notes: round trip");
    // Migration works on a copy, so n1 remains as the reference for the two checks below.
    NoteMap migrated = n1;
    const int added = migratePlainNotes(stored, migrated);
    // The sign is tested first because -1 cast to size_t would wrap the sum to one less than the
    // old size.
    if (added < 0 || migrated.size() != n1.size() + static_cast<std::size_t>(added))
      fail("notes: migration count");
    // Migration may only add: a note already decoded wins over a plain one under the same key.
    for (const auto& [key, note] : n1)
      if (!(*migrated.get(key) == note)) fail("notes: migration overwrote a note");

    const auto f1 = decodeFolders(stored);
    for (const Folder& f : f1)
      if (f.id.empty()) fail("folders: empty id");
    if (decodeFolders(encodeFolders(f1)) != f1) fail("folders: round trip");

    const FolderItemMap fi1 = decodeFolderItems(stored);
    for (const auto& [key, id] : fi1)
      if (id.empty()) fail("folder items: empty id");
    if (decodeFolderItems(encodeFolderItems(fi1)) != fi1) fail("folder items: round trip");

    const auto r1 = decodeHistory(stored);
    if (r1.size() > kMaxReadingHistory) fail("history: cap");
    std::unordered_set<std::string> keys;
    for (const ReadingEntry& e : r1)
      if (e.key.empty() || !keys.insert(e.key).second) fail("history: empty or repeated key");
    if (decodeHistory(encodeHistory(r1)) != r1) fail("history: round trip");

    const auto a1 = decodeActiveDays(stored);
    // The days iterate in ascending order, so testing the smallest covers them all.
    if (!a1.empty() && *a1.begin() <= 0) fail("active days: day not positive");
    if (decodeActiveDays(encodeActiveDays(a1)) != a1) fail("active days: round trip");
    // Tried with a day before all valid ones, a fixed day and the newest decoded day. The window
    // has 60 days, both ends included: for 20000 it is 19941 to 20000.
    for (int today : {0, 20000, a1.empty() ? 1 : *a1.rbegin()}) {
      for (int d : pruneActiveDays(a1, today))
        if (d > today || d < today - 59) fail("active days: outside the window");
    }

    const auto p1 = decodeReadingProgress(stored);
    if (p1.size() > kMaxReadingProgress) fail("progress: cap");
    for (const auto& [key, v] : p1)
      if (key.empty() || !(v > 0 && v <= 1)) fail("progress: unusable entry");
    // The first encoding is allowed to alter values, so p2 is not compared with p1; from p2 on,
    // another round must change nothing.
    const auto p2 = decodeReadingProgress(encodeReadingProgress(p1));
    if (decodeReadingProgress(encodeReadingProgress(p2)) != p2) fail("progress: round trip");

    const auto pl1 = decodePlanProgress(stored);
    if (pl1.size() > kMaxPlans) fail("plans: cap");
    std::unordered_set<std::string> ids;
    for (const PlanProgress& p : pl1) {
      if (p.id.empty() || !ids.insert(p.id).second) fail("plans: empty or repeated id");
      if (p.done.size() > kMaxDoneDays) fail("plans: too many done days");
      if (!p.done.empty() && *p.done.begin() < 1) fail("plans: day below 1");
    }
    // Plans are checked in two stages: the first round must keep their number, order and done
    // days, and only the second must keep everything.
    const auto pl2 = decodePlanProgress(encodePlanProgress(pl1));
    if (pl2.size() != pl1.size()) fail("plans: lost on round trip");
    // Bounded by both sizes because fail may return after a size mismatch.
    for (std::size_t i = 0; i < pl1.size() && i < pl2.size(); ++i)
      if (pl2[i].done != pl1[i].done) fail("plans: done days changed on round trip");
    if (decodePlanProgress(encodePlanProgress(pl2)) != pl2) fail("plans: round trip");

#ifndef CV_FUZZ_WITHOUT_EDITS
    // For the edits only the number of entries is compared, not their content.
    const auto he = decodeHymnEdits(stored);
    if (decodeHymnEdits(encodeHymnEdits(he)).size() != he.size()) fail("hymn edits: round trip");
    const auto le = decodeLessonEdits(stored);
    if (decodeLessonEdits(encodeLessonEdits(le)).size() != le.size()) fail("lesson edits: round trip");
#endif

    // The string-level readers, over the text and its lines.
    std::vector<std::string> lines;
    std::size_t from = 0;
    // The <= yields a last empty line: "a\n" gives "a" and "", and empty text gives one empty
    // line.
    while (from <= text.size()) {
      std::size_t nl = text.find('\n', from);
      if (nl == std::string_view::npos) nl = text.size();
      lines.emplace_back(text.substr(from, nl - from));
      from = nl + 1;
    }
    const auto cleaned = cleanSearchHistory(lines);
    if (cleaned.size() > kMaxSearchHistory) fail("search history: cap");
    // Cleaning must be idempotent, so a list that was already cleaned comes back the same.
    if (cleanSearchHistory(cleaned) != cleaned) fail("search history: not stable");
    (void)cvCountWords(lines);
    for (const std::string& line : lines) {
      (void)foldSearchQuery(line);
      const Highlight hl = Highlight::parse(line);
      if (!(Highlight::parse(hl.encode()) == hl)) fail("highlight: stored form round trip");
      if (auto a = NoteAnchor::parse(line)) {
        // An anchor never ends before it starts, and its offsets are either both present or both
        // absent.
        if (a->endIndex < a->startIndex || a->startOffset.has_value() != a->endOffset.has_value())
          fail("anchor: invariant");
        if (!(NoteAnchor::parse(a->encode()) == a)) fail("anchor: round trip");
      }
      const NoteKeyParts parts = splitNoteKey(line);
      // With an anchor, the line must begin with the item key and a colon: for item key "k" the
      // first two characters must be "k:". Without one, the item key is the entire line.
      if (parts.anchor ? line.compare(0, parts.itemKey.size() + 1, parts.itemKey + ":") != 0
                       : parts.itemKey != line)
        fail("note key: split does not match the key");
    }
    // Day runs are read from a parsed JSON value, so text that is not JSON skips this check.
    if (auto v = json::tryParse(text)) {
      const std::set<int> days = decodeDayRunsRaw(*v);
      if (days.size() > kMaxDoneDays) fail("day runs: cap");
      if (decodeDayRunsRaw(encodeDayRunsRaw(days)) != days) fail("day runs: round trip");
    }
  } catch (...) {
    fail("a decoder threw");
  }
}

}  // namespace cv::fuzz
