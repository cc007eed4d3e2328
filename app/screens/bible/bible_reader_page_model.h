// The Bible reader's page as pure values of AppState: version, chapter text, title, chip row,
// chapter bar and navigation; and the per-chapter upkeep of the Strong's and cross-reference
// spans the rows and the word popup read.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "data/verse_spans.h"
#include "screens/bible/bible_reader_model.h"

namespace cv {

class AppState;
class ContentRepository;
class Bible;

// Italics exist only for the King James text; a missing key counts as "kjv".
bool italicsAvailableFor(const std::optional<std::string>& versionKey);
// Strong's marking applies when it is enabled and the version (missing: "kjv") is the KJV.
bool strongsMarkingFor(bool enabled, const std::optional<std::string>& versionKey);

struct ChapterRef {
  int book = 0;
  int chapter = 0;
  friend bool operator==(const ChapterRef&, const ChapterRef&) = default;
};

// The chapter after (book, chapter): the next chapter of the book, else chapter 1 of the book
// numbered one higher; none past the last book.
std::optional<ChapterRef> readerNext(const ContentRepository& repo, int book, int chapter);
// The chapter before: chapter - 1, else the last chapter of the book numbered one lower.
std::optional<ChapterRef> readerPrev(const ContentRepository& repo, int book, int chapter);

// Narrow below 600 logical pixels; a width that is not a number counts as wide.
bool readerNarrow(double width);

// What one build of the page shows.
struct ReaderPage {
  std::string versionKey = "kjv";  // the version's key, or "kjv" without a version
  bool hasVersion = false;
  std::string language = "en";
  std::string versionName;  // display name, or "Holy Bible"
  std::string abbreviation;
  std::shared_ptr<const Bible> bible;  // null while the primary Bible is not in memory
  // The chapter's verses (verse n at n - 1), sharing ownership with the Bible; empty when the
  // version lacks the chapter. Never null.
  std::shared_ptr<const VerseList> verses;
  std::string itemKey;  // bible:<book>:<chapter>
  std::string bookName;
  std::string title;  // "<book name> <chapter>"
  int chapterCount = 0;  // chapters of the book; 0 for a book the list lacks
  RangesByVerse red, italics;
  bool kjv = true;
  bool strongsMarking = false;
  int versionCount = 0;  // available versions
  // Chip row.
  bool showChipRow = false;
  bool showVersionChip = false;
  std::optional<std::string> commentaryLabel;  // "PELK · n", or the plain label for n = 0
  bool showStrongsChip = false;
  bool strongsChipSelected = false;
  // Split view. The toggle shows while at least two versions are available; split view is
  // active only once the second version's Bible is in memory.
  bool showSplitToggle = false;
  std::string secondKey;  // the active second version's key; empty while split view is off
  std::string secondLanguage = "en";
  std::string secondAbbreviation;
  std::string secondChipLabel;  // "<abbreviation> · <name>"
  std::string secondBookName;
  // Never null; empty while split view is off or when the second version lacks the chapter.
  std::shared_ptr<const VerseList> secondVerses;
  RangesByVerse secondRed, secondItalics;
  // The second version exists but its Bible is not in memory: the key to load. Split view
  // stays off for this build.
  std::optional<std::string> secondToLoad;
  // Chapter bar.
  std::optional<ChapterRef> prev, next;
  std::string chapterLabel;  // "<chapter> / <chapters of the book>"
  int rowCount = 0;

  int verseCount() const { return verses ? static_cast<int>(verses->size()) : 0; }
  int secondCount() const { return secondVerses ? static_cast<int>(secondVerses->size()) : 0; }
  bool splitActive() const { return !secondKey.empty(); }
};

// `failedSecond`: second-version keys whose load ended empty; they show no split view and are
// not asked to load again.
ReaderPage readerPage(const AppState& app, int book, int chapter,
                      const std::set<std::string>& failedSecond = {});

// What pressing the split-view toggle does.
enum class SplitToggle { turnOff, pickSecond, turnOn };
// On: off. Off without a second version: the picker. Off with one: on.
SplitToggle splitToggleAction(bool splitOn, bool hasSecondKey);

// Whether a tile built from `a` already shows `b`: every drawn input equal, handlers present or
// absent alike (handlers route through the screen, so their targets never differ).
bool sameTile(const VerseTileInputs& a, const VerseTileInputs& b);

using SpanMap = std::map<int, std::shared_ptr<const StrongsSpans>>;

// The spans of one chapter from one study index, kept until the chapter or the index changes,
// so every build and every row sees the same list objects. The index the holder was given
// stays with it (and usable) after the repository drops its own reference.
template <class Index>
class ChapterSpans {
 public:
  using Ptr = std::shared_ptr<const Index>;

  // One build's upkeep. `finished` is the repository's loaded index (null while not loaded).
  // Returns true when the caller must now ask the repository for the index (once per holder)
  // and hand the result to `setIndex`.
  bool sync(bool wanted, int book, int chapter, int verseCount, const Ptr& finished) {
    if (!wanted) {
      if (!_spans.empty()) _spans = SpanMap{};
      _synced.reset();
      return false;
    }
    if (!_index) _index = finished;
    if (_index) {
      if (_index == _synced && _book == book && _chapter == chapter) return false;
      _synced = _index;
      _book = book;
      _chapter = chapter;
      SpanMap spans;
      for (int v = 1; v <= verseCount; ++v) {
        std::vector<TaggedRange> list = _index->spansFor(book, chapter, v);
        if (!list.empty()) spans.emplace(v, std::make_shared<const StrongsSpans>(std::move(list)));
      }
      _spans = std::move(spans);
      return false;
    }
    if (_requested) return false;
    _requested = true;
    return true;
  }
  // A requested load completed; the next sync builds the spans from it.
  void setIndex(Ptr index) { _index = std::move(index); }

  const SpanMap& spans() const { return _spans; }
  const Ptr& index() const { return _index; }
  bool requested() const { return _requested; }

 private:
  Ptr _index;
  bool _requested = false;
  SpanMap _spans;
  Ptr _synced;
  int _book = 0;
  int _chapter = 0;
};

}  // namespace cv
