// Accent- and case-insensitive matching that keeps offsets, and the full-text Bible search:
// a stream of cumulative frames computed book by book on a worker.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "data/verse_spans.h"
#include "models/bible.h"
#include "platform/future.h"
#include "platform/scoped_connection.h"

namespace cv {

class WorkerPool;
class MemoryPressure;

namespace detail {

// The folding table for code units U+0000..U+02FF; other units are folded by fold().
extern const std::array<char16_t, 0x300> kFoldLow;

// One UTF-16 code unit folded to one code unit: lower case, accents and a few look-alike
// punctuation marks removed. Surrogates and unlisted units come back unchanged.
inline char16_t fold(char16_t c) {
  if (c < 0x300) return kFoldLow[c];
  if (c >= 0x400 && c <= 0x42F) return static_cast<char16_t>(c < 0x410 ? c + 0x50 : c + 0x20);
  if (c >= 0x2010 && c <= 0x201D) {
    if (c <= 0x2014) return u'-';
    if (c == 0x2018 || c == 0x2019) return u'\'';
    if (c == 0x201C || c == 0x201D) return u'"';
  }
  return c;
}

}  // namespace detail

// The text with every unit folded; same length, so offsets carry over.
std::u16string foldQuery(std::u16string_view text);

// The first index at or after `start` (a negative start counts as 0) where the already folded
// `needle` matches `haystack` folded unit by unit, else -1. The haystack is never copied; the
// needle is compared as given, so an unfolded needle may never match. An empty needle gives -1.
int foldedIndexOf(std::u16string_view haystack, std::u16string_view foldedNeedle, int start = 0);
inline bool foldedContains(std::u16string_view haystack, std::u16string_view foldedNeedle) {
  return foldedIndexOf(haystack, foldedNeedle, 0) >= 0;
}

// One word of a query in one or two folded forms (as typed, and with "ae"/"oe" written as the
// ligatures); a text has the term when it has either form.
using BibleSearchTerm = std::vector<std::u16string>;
using BibleSearchTerms = std::vector<BibleSearchTerm>;

// The query folded and split at runs of JavaScript white space; empty for a blank query.
// No term holds a white-space unit (line feeds included).
BibleSearchTerms bibleSearchTerms(std::u16string_view query);

// Whether every term occurs in text (some form of each), as bibleSearchSpans finds them.
bool bibleSearchMatches(std::u16string_view text, const BibleSearchTerms& terms);

// Where the terms occur in text: ascending, disjoint, non-touching UTF-16 ranges, or nullopt
// when some term does not occur at all.
std::optional<std::vector<TextRange>> bibleSearchSpans(std::u16string_view text,
                                                       const BibleSearchTerms& terms);

// One matching verse of one version. Immutable; it keeps its book list entry and its Bible
// alive, so it stays valid after the repository drops the Bible.
struct BibleHit {
  std::shared_ptr<const BibleBook> book;
  int chapter = 0;  // from 1
  int verse = 0;    // from 1: the index in the chapter's verse list, plus one
  std::shared_ptr<const std::u16string> text;  // the verse exactly as stored
  std::vector<TextRange> spans;                // into *text: ascending, disjoint, not touching
  std::string version;                         // the key the Bible was given under
};

// One report of a running search. `hits` views every hit found so far, in their final order:
// a later frame of the same search repeats them unchanged and appends. The view is valid while
// this frame or a copy of it lives (copies are cheap and share the hits).
struct BibleSearchFrame {
  std::span<const BibleHit> hits;
  double progress = 0;
  bool truncated = false;
  bool done = false;
  std::shared_ptr<const void> storage;  // owns what `hits` views

  // No hits, progress 1, not truncated, done.
  static const BibleSearchFrame& empty();
};

// The versions to search, in order: a key and its Bible (the empty Bible for a version
// without text). The Bibles must not change while a search runs.
using BibleSearchVersions = std::vector<std::pair<std::string, std::shared_ptr<const Bible>>>;

// A Bible with every verse folded into one buffer, verses in book, chapter and verse order,
// each followed by a line feed (which no search term holds). Offsets inside a verse are the
// verse's own offsets. Stored at one byte per unit when every folded unit is below U+0100.
// Immutable once built; safe to share across threads.
class FoldedBible {
 public:
  static FoldedBible build(const Bible& bible);

  bool narrow() const { return _wide.empty() && !_narrow.empty(); }
  std::size_t bytes() const;
  std::size_t units() const { return _narrow.empty() ? _wide.size() : _narrow.size(); }

  // The verses of one chapter: the index of its first verse in starts(), and their number.
  std::pair<std::uint32_t, std::uint32_t> chapter(int book, int chapter) const;
  // Start offsets of every verse, plus one past the last verse's line feed.
  const std::vector<std::uint32_t>& starts() const { return _starts; }
  std::string_view narrowText() const { return _narrow; }
  // How often each byte occurs in a one-byte copy (all zero in a two-byte one).
  const std::array<std::uint32_t, 256>& byteCounts() const { return _byteCounts; }
  std::u16string_view wideText() const { return _wide; }

 private:
  std::string _narrow;   // used when every unit fits one byte
  std::u16string _wide;  // used otherwise
  std::vector<std::uint32_t> _starts;
  std::array<std::uint32_t, 256> _byteCounts{};
  std::map<std::pair<int, int>, std::pair<std::uint32_t, std::uint32_t>>
      _chapters;  // (book, chapter)
};

// The folded copies of the Bibles in memory, one per Bible, each built once on a worker.
// A copy is dropped once its Bible is gone (checked on every call and on memory pressure).
// Main thread only.
class BibleFoldCache {
 public:
  using FoldedPtr = std::shared_ptr<const FoldedBible>;
  explicit BibleFoldCache(WorkerPool& pool);
  // Drops copies whose Bible has gone whenever `memory` reports pressure; `memory` must
  // outlive the cache. Connect after the owner of the Bibles, so its eviction runs first.
  BibleFoldCache(WorkerPool& pool, MemoryPressure& memory);
  ~BibleFoldCache();
  BibleFoldCache(const BibleFoldCache&) = delete;
  BibleFoldCache& operator=(const BibleFoldCache&) = delete;

  // The copy of `bible`: at once when built, else the running build (started here when there
  // is none). An empty Bible gets an empty copy.
  Future<FoldedPtr> ensure(const std::shared_ptr<const Bible>& bible);
  // The built copy of `bible`, or null while it is not built.
  FoldedPtr built(const std::shared_ptr<const Bible>& bible);
  // Forgets the copies of Bibles that no longer exist.
  void prune();
  std::size_t size() const { return _entries.size(); }

 private:
  struct Entry {
    std::weak_ptr<const Bible> bible;
    Future<FoldedPtr> future;
  };
  WorkerPool& _pool;
  std::map<const Bible*, Entry> _entries;
  ScopedConnection _lowMemory;
};

// How a search runs: the pool it scans on, and folded copies to scan where built (a version
// without a built copy is scanned unit by unit; both give the same frames).
struct BibleSearchOptions {
  WorkerPool* pool = nullptr;       // null: the shared pool
  BibleFoldCache* folds = nullptr;  // null: no folded copies
};

// A running search. Destroying it or calling cancel() stops it: from then on no frame and no
// end is delivered, even one already posted. Main thread only.
class BibleSearchSubscription {
 public:
  BibleSearchSubscription() = default;
  ~BibleSearchSubscription() { cancel(); }
  BibleSearchSubscription(BibleSearchSubscription&& other) noexcept;
  BibleSearchSubscription& operator=(BibleSearchSubscription&& other) noexcept;
  BibleSearchSubscription(const BibleSearchSubscription&) = delete;
  BibleSearchSubscription& operator=(const BibleSearchSubscription&) = delete;

  void cancel();
  // Listening and not yet ended or cancelled.
  bool active() const;

  struct State;

 private:
  friend class BibleSearchStream;
  explicit BibleSearchSubscription(std::shared_ptr<State> state) : _state(std::move(state)) {}
  std::shared_ptr<State> _state;
};

// A search not yet started: nothing runs until listen() is called, once.
class BibleSearchStream {
 public:
  using FrameFn = std::function<void(const BibleSearchFrame&)>;
  using EndFn = std::function<void()>;

  // Starts the scan. Frames arrive later on the main loop, in order, the last one with done
  // set; `onEnd` follows the last frame. Main thread only.
  BibleSearchSubscription listen(FrameFn onFrame, EndFn onEnd = {});

 private:
  friend BibleSearchStream searchBibles(BibleSearchVersions, std::vector<BibleBook>,
                                        std::u16string_view, std::string_view, BibleSearchOptions);
  BibleSearchVersions _versions;
  std::vector<BibleBook> _books;
  std::u16string _query;
  std::string _scope;
  BibleSearchOptions _options;
  bool _listened = false;
};

// The search over `versions` of `books` (in book order) for `query`, limited to the books of
// `scope` ("all", "O" or "N"). Per book and version at most max(3, 12 / versions) hits (the
// search is truncated once a pair reaches it); the whole search stops at 800 hits. One frame
// per book; within a book the hits of several versions are ordered by chapter, verse, then
// version. A blank query, no book in scope or no version gives the empty frame alone.
BibleSearchStream searchBibles(BibleSearchVersions versions, std::vector<BibleBook> books,
                               std::u16string_view query, std::string_view scope,
                               BibleSearchOptions options = {});

namespace detail {

// The scan behind searchBibles, run synchronously on the calling thread. `folded` is empty or
// holds one entry per version (null where the version has no copy). `emit` receives each
// frame and returns false to end the scan.
void scanBibles(const BibleSearchVersions& versions,
                const std::shared_ptr<const std::vector<BibleBook>>& books,
                const BibleSearchTerms& terms,
                const std::vector<std::shared_ptr<const FoldedBible>>& folded,
                const std::function<bool(BibleSearchFrame)>& emit);

}  // namespace detail

}  // namespace cv
