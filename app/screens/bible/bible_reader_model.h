// What the Bible reader shows, as pure functions of its state and AppState: the chapter
// list's items, each verse tile's inputs, its box and its paragraph of styled runs.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "data/verse_spans.h"
#include "data/word_selection.h"
#include "models/records.h"
#include "theme.h"
#include "text/rich_text_model.h"

namespace cv {

class AppState;

// A point in toplevel (window) coordinates, logical pixels.
struct ReaderPoint {
  double x = 0;
  double y = 0;
  friend bool operator==(const ReaderPoint&, const ReaderPoint&) = default;
};

// A verse's place in a run of selected verses.
enum class RunPos { none, single, start, middle, end };
// "_RunPos.none" and so on.
std::string toString(RunPos pos);
// From the set of selected verse numbers.
RunPos runPosOf(const std::set<int>& selected, int verse);

using VerseList = std::vector<std::u16string>;
using RangesByVerse = std::map<int, std::vector<TextRange>>;
using StrongsSpans = std::vector<TaggedRange>;

// What the reader's handlers do; any of them may be empty.
struct ReaderActions {
  // Opens the Strong's sheet for a verse with a code index preselected.
  std::function<void(int verse, int codeIndex)> openStrongs;
  // Adds the verse to the selected verses or removes it (and drops a word selection).
  std::function<void(int verse)> toggleVerse;
  std::function<void(int verse, ReaderPoint global)> longPressStart;
  std::function<void(ReaderPoint global)> dragUpdate;
  std::function<void()> dragEnd;
};

// The reader's state that the chapter list is built from. Filled by the reader screen.
struct ReaderState {
  int book = 0;
  int chapter = 0;
  std::string title;  // the book name in the primary version's language, a space, the chapter
  std::string versionKey = "kjv";
  // The primary chapter (verse n at n - 1); may share ownership with its Bible.
  std::shared_ptr<const VerseList> verses;
  // The split-view chapter; null while split view is off.
  std::shared_ptr<const VerseList> secondVerses;
  std::string secondLabel;  // the split-view version's abbreviation
  // Words of Christ and italics by verse number; filled only where they apply.
  RangesByVerse red, secondRed, italics, secondItalics;
  // The chapter's Strong's spans by verse number. The same list object is passed on every
  // build for an unchanged verse, so a tile keeps its tap targets.
  std::map<int, std::shared_ptr<const StrongsSpans>> strongsSpans;
  bool strongsMarking = false;  // strongsMarkingFor(setting, version)
  std::optional<int> flash;
  std::set<int> selected;
  std::optional<WordSelection> wordSelection;
  bool narrow = false;  // the window is narrower than 600
  ReaderActions actions;

  int verseCount() const { return verses ? static_cast<int>(verses->size()) : 0; }
  int secondCount() const { return secondVerses ? static_cast<int>(secondVerses->size()) : 0; }
};

// The list: one item per verse of the longer chapter, then the note card.
int readerItemCount(const ReaderState& state);
bool readerItemIsNoteCard(const ReaderState& state, int index);

// One verse tile's inputs, an immutable description.
struct VerseTileInputs {
  int index = 0;  // list index, verse - 1
  int verse = 1;
  std::string itemKey;  // bible:<book>:<chapter>
  std::u16string text;  // empty when the primary version lacks the verse
  std::optional<Highlight> highlight;
  bool bookmarked = false;
  bool hasComment = false;
  std::vector<TextRange> redRanges, secondRedRanges, italicRanges, secondItalicRanges;
  // Never null; the shared empty list without Strong's marking.
  std::shared_ptr<const StrongsSpans> strongsSpans;
  std::function<void(const std::vector<int>& codeIndexes)> onStrongsTap;  // empty: none
  bool flashing = false;
  RunPos runPos = RunPos::none;
  std::optional<TextRange> wordRange;
  bool handleLink = false;  // a selection handle follows this verse's paragraph
  std::vector<MarkRange> wordMarks;
  std::optional<std::string> fontFamily;
  std::vector<std::string> fontFallback;
  std::optional<std::u16string> secondText;  // none while split view is off
  std::optional<std::string> secondLabel;
  bool stacked = false;
  std::function<void()> onTap;
  std::function<void(ReaderPoint)> onLongPressStart;
  std::function<void(ReaderPoint)> onDragUpdate;
  std::function<void()> onDragEnd;
};

// The inputs of the verse tile at list index `index` (< readerItemCount - 1).
VerseTileInputs verseTileInputs(const ReaderState& state, const AppState& app, int index);

// The tile's box.
struct VerseBox {
  std::optional<Rgba> fill;
  double radiusTop = 6;
  double radiusBottom = 6;
  // Sides drawn as outline (width kOutline, primary colour); the others are inset by as much.
  bool outlineSides = false;  // left and right
  bool outlineTop = false;
  bool outlineBottom = false;
  Rgba outlineColor;
  static constexpr double kOutline = 1.5;
  static constexpr double kFillInset = 6;  // the fill box inside the outline
  friend bool operator==(const VerseBox&, const VerseBox&) = default;
};
VerseBox verseBox(const VerseTileInputs& tile, const Theme& theme);

// The tap targets of one tile: the segments of its text and a handler per tagged segment.
// Handlers run the tile's current onStrongsTap, which update() refreshes on every rebuild.
class VerseTags {
 public:
  // Whether a rebuild with `next` must re-tag: always the first time; afterwards unless the
  // Strong's list is the same object, the text is equal and onStrongsTap is present (or
  // absent) in both.
  bool needsRetag(const VerseTileInputs& next) const;
  // Releases every handler and tags `tile` afresh.
  void retag(const VerseTileInputs& tile);
  // Keeps the current handlers and points them at `tile`'s onStrongsTap.
  void update(const VerseTileInputs& tile);
  // Releases every handler (the tile goes away).
  void release();

  const std::vector<TaggedSegment>& segments() const { return _segments; }
  // (segment index, handler) for every tagged segment, by index.
  const std::vector<std::pair<int, TapHandler>>& handlers() const { return _handlers; }
  TapHandler handlerFor(int segmentIndex) const;

 private:
  struct Taps;

  bool _tagged = false;
  std::vector<TaggedSegment> _segments;
  std::vector<std::pair<int, TapHandler>> _handlers;
  std::shared_ptr<const StrongsSpans> _spans;
  std::u16string _text;
  bool _hadTap = false;
  std::shared_ptr<std::function<void(const std::vector<int>&)>> _current;
};

// Text styles of the verse paragraph. `textScale` is applied by the layout, not here.
RichStyle verseBaseStyle(const VerseTileInputs& tile, const Theme& theme);
// The base style plus the block highlight's underline or line through.
RichStyle verseBodyStyle(const VerseTileInputs& tile, const Theme& theme);

// The body runs of a verse: words of Christ, Strong's segments, word marks, the Strong's
// underline, the selection tint and italics, in that order of layering.
std::vector<RichRun> verseSpans(const VerseTileInputs& tile, const VerseTags& tags,
                                const Theme& theme);

// The whole paragraph: bookmark icon, verse number, comment icon, then the body runs or the
// omitted-verse text.
RichText verseParagraph(const VerseTileInputs& tile, const VerseTags& tags, const Theme& theme);

// Icon code points of the Material icon font used in the paragraph.
inline constexpr char16_t kIconBookmark = 0xE866;
inline constexpr char16_t kIconMenuBook = 0xEA19;
// The chip row's icons (commentary, Strong's), in pixels.
inline constexpr double kReaderChipIconSize = 18;

}  // namespace cv
