// The reader's selection state machine, hit-testing and edge auto-scroll.
#include "screens/bible/reader_selection.h"

#include <glib.h>

#include <algorithm>

namespace cv {
namespace {

// Keeps the reader's selection, which is either words or whole verses, never both. A long press
// starts a word or a verse drag; each move then goes through onDragUpdate(), which extends the
// selection and starts or stops scrolling near the list's edges. While the list scrolls, tick()
// replays the last pointer position, so the selection grows under a finger held still. Word
// offsets count within the verse text, and verseBase() turns them into paragraph offsets. Taps,
// drags and clearing report through rebuild(); onDragEnd(), grabHandle() and resetForChapter() do
// not.
bool onlyWhiteSpace(const std::u16string& text, int start, int end) {
  for (int i = start; i < end; ++i) {
    if (!g_unichar_isspace(static_cast<gunichar>(text[static_cast<std::size_t>(i)]))) return false;
  }
  return true;
}

}  // namespace

std::string toString(DragMode mode) {
  switch (mode) {
    case DragMode::none: return "_DragMode.none";
    case DragMode::words: return "_DragMode.words";
    case DragMode::verses: return "_DragMode.verses";
  }
  // Reached only by a value outside the enum.
  return "_DragMode.none";
}

ReaderSelection::ReaderSelection(ReaderLayout& layout) : _layout(layout) {}

ReaderSelection::~ReaderSelection() { stopAutoScroll(); }

void ReaderSelection::setVerses(std::shared_ptr<const VerseList> verses) {
  _verses = std::move(verses);
}

void ReaderSelection::rebuild() {
  if (_onRebuild) _onRebuild();
}

// --- hit-testing ---

std::optional<int> ReaderSelection::verseBase(int verse, const std::u16string& text) const {
  if (text.empty()) return std::nullopt;
  const int length = _layout.paragraphLength(verse);
  const int textLength = static_cast<int>(text.size());
  // A paragraph shorter than the verse text cannot contain it, so offsets have no mapping.
  if (length < textLength) return std::nullopt;
  // The text ends the paragraph and the verse number comes before it: a paragraph of 33 units with
  // a text of 30 gives base 3, so text offset 0 is paragraph offset 3.
  return length - textLength;
}

std::optional<CvPoint> ReaderSelection::insideParagraph(int verse, CvPoint global) const {
  const std::optional<CvRect> box = _layout.paragraphBox(verse);
  if (!box) return std::nullopt;
  const std::optional<CvPoint> local = _layout.fromGlobal(verse, global);
  if (!local) return std::nullopt;
  // Pulls a point in the margins to the nearest spot in the paragraph, half a pixel inside the
  // right and bottom edges. The inner max keeps the clamp's bounds in order for a box smaller than
  // that.
  return CvPoint{std::clamp(local->x, 0.0, std::max(0.0, box->width - 0.5)),
                 std::clamp(local->y, 0.0, std::max(0.0, box->height - 0.5))};
}

std::optional<int> ReaderSelection::verseAtGlobal(CvPoint global) const {
  for (const int verse : _layout.builtRows()) {
    const std::optional<CvRect> row = _layout.rowRect(verse);
    if (!row || row->width <= 0 || row->height <= 0) continue;
    // The bottom edge is excluded, so a y shared by two rows belongs to the lower one. Only the
    // height decides; x is not tested.
    if (row->top() <= global.y && global.y < row->bottom()) return verse;
  }
  return std::nullopt;
}

// Finds the row, then the paragraph position nearest the point, then the word around it. The
// result counts in verse text with an exclusive end; none means that no word could be resolved
// there.
std::optional<WordSpan> ReaderSelection::wordAtGlobal(CvPoint global) const {
  const std::optional<int> v = verseAtGlobal(global);
  if (!v || *v < 1 || *v > verseCount()) return std::nullopt;
  const std::u16string& text = verseText(*v);
  if (!_layout.paragraphBox(*v)) return std::nullopt;
  const std::optional<int> base = verseBase(*v, text);
  if (!base) return std::nullopt;
  const std::optional<CvPoint> local = insideParagraph(*v, global);
  if (!local) return std::nullopt;
  const int length = static_cast<int>(text.size());
  TextRange word = _layout.wordBoundaryAt(*v, _layout.positionAt(*v, *local));
  // Negative when the stretch begins inside the verse number, so both ends are clipped to the text
  // further down.
  int s = word.start - *base;
  int e = word.end - *base;
  // White space is judged on the part inside the verse text: the space after the verse number
  // joins the text's leading spaces in one stretch, and that stretch is still no word.
  if (const int cs = std::max(s, 0), ce = std::min(e, length);
      cs < ce && onlyWhiteSpace(text, cs, ce)) {
    // Between words: the word before the spaces; at the very start of the text: none.
    if (cs <= 0) return std::nullopt;
    // For the text "In the" with base 3, the space covers 5 to 6 in the paragraph. Position 4 then
    // finds "In" at 3 to 5, which is 0 to 2 in the text.
    word = _layout.wordBoundaryAt(*v, word.start - 1);
    s = word.start - *base;
    e = word.end - *base;
  }
  s = std::max(s, 0);
  e = std::min(e, length);
  // Nothing is left when the stretch lies wholly within the verse number.
  if (e <= s) return std::nullopt;
  return WordSpan{*v, s, e};
}

// True over the verse number, and also whenever the position cannot be resolved, so that a long
// press there selects the verse instead of a word.
bool ReaderSelection::inGutter(int verse, CvPoint global) const {
  if (verse < 1 || verse > verseCount()) return true;
  if (!_layout.paragraphBox(verse)) return true;
  const std::optional<int> base = verseBase(verse, verseText(verse));
  if (!base) return true;
  const std::optional<CvPoint> local = insideParagraph(verse, global);
  if (!local) return true;
  return _layout.positionAt(verse, *local) < *base;
}

std::optional<CvRect> ReaderSelection::rectOf(const WordSpan& word) const {
  if (word.verse < 1 || word.verse > verseCount()) return std::nullopt;
  if (!_layout.paragraphBox(word.verse)) return std::nullopt;
  const std::optional<int> base = verseBase(word.verse, verseText(word.verse));
  if (!base) return std::nullopt;
  const std::vector<CvRect> boxes =
      _layout.rangeBoxes(word.verse, *base + word.start, *base + word.end);
  if (boxes.empty()) return std::nullopt;
  // A word broken over two lines has several boxes; their union covers them all.
  CvRect all = boxes.front();
  for (const CvRect& b : boxes) all = all.united(b);
  const auto topLeft = _layout.toGlobal(word.verse, CvPoint{all.left(), all.top()});
  const auto bottomRight = _layout.toGlobal(word.verse, CvPoint{all.right(), all.bottom()});
  const std::optional<CvRect> list = _layout.listRect();
  if (!topLeft || !bottomRight || !list) return std::nullopt;
  // Measured from the list's corner, so the rectangle stays right wherever the list sits in the
  // window.
  const CvPoint origin{list->x, list->y};
  const CvPoint a = *topLeft - origin;
  const CvPoint b = *bottomRight - origin;
  return CvRect::fromEdges(a.x, a.y, b.x, b.y);
}

// --- the state machine ---

void ReaderSelection::clearWordSel() {
  _wordAnchor.reset();
  _wordFocus.reset();
  _popupRect.reset();
  // A dismissal belongs to one word selection; the next word may show its popup again.
  _popupDismissed = false;
}

void ReaderSelection::onVerseTap(int verse) {
  // A toggle: erase() returns 0 when the verse was not selected, and only then is it inserted.
  if (!_selected.erase(verse)) _selected.insert(verse);
  _dragAnchor.reset();
  _dragVerse.reset();
  clearWordSel();
  rebuild();
}

void ReaderSelection::onLongPressStart(int verse, CvPoint global) {
  _lastDrag = global;
  std::optional<WordSpan> word;
  // Outside the gutter the point may still hit no word, as in an empty verse; that too falls back
  // to a verse drag.
  if (!inGutter(verse, global)) word = wordAtGlobal(global);
  if (word) {
    _strongsWanted = true;
    _dragMode = DragMode::words;
    _selected.clear();
    // Drops the verse drag's state, because only one kind of selection may exist at a time.
    _dragAnchor.reset();
    _dragVerse.reset();
    _wordAnchor = word;
    _wordFocus = word;
    _popupRect = rectOf(*word);
    _popupDismissed = false;
  } else {
    verseDragStart(verse);
  }
  rebuild();
}

void ReaderSelection::verseDragStart(int verse) {
  _dragMode = DragMode::verses;
  clearWordSel();
  _dragAnchor = verse;
  _dragVerse = verse;
  _selected = {verse};
}

void ReaderSelection::setDragRange(int verse) {
  if (!_dragAnchor) return;
  _dragVerse = verse;
  // The range is made again from the anchor each time, so it can shrink and change sides: from
  // verse 5, a pointer at 8 selects 5 to 8, and one at 3 selects 3 to 5.
  _selected.clear();
  for (int v = std::min(*_dragAnchor, verse); v <= std::max(*_dragAnchor, verse); ++v) {
    _selected.insert(v);
  }
}

void ReaderSelection::extendWords(CvPoint global) {
  if (!_wordAnchor) return;
  const std::optional<WordSpan> word = wordAtGlobal(global);
  // Where no word is found the last one stays, and a move within the same word costs no rebuild.
  if (!word || word == _wordFocus) return;
  _wordFocus = word;
  // The rectangle follows the anchor word, not the focus, and is measured again because the list
  // may have scrolled since.
  _popupRect = rectOf(*_wordAnchor);
  rebuild();
}

void ReaderSelection::followPointer(CvPoint global) {
  if (_dragMode == DragMode::words) {
    extendWords(global);
    return;
  }
  const std::optional<int> under = verseAtGlobal(global);
  // Between or outside the rows the range stays as it was, and moving within one verse changes
  // nothing.
  if (under && under != _dragVerse) {
    setDragRange(*under);
    rebuild();
  }
}

void ReaderSelection::onDragUpdate(CvPoint global) {
  // Stored before scrolling can start, since tick() reads it to extend the selection.
  _lastDrag = global;
  followPointer(global);
  edgeScroll(global);
}

// Ends only the drag: the selected verses or words stay.
void ReaderSelection::onDragEnd() {
  _lastDrag.reset();
  _dragMode = DragMode::none;
  _dragAnchor.reset();
  _dragVerse.reset();
  stopAutoScroll();
}

void ReaderSelection::grabHandle(bool start) {
  if (!_wordAnchor || !_wordFocus) return;
  const WordSpan& a = *_wordAnchor;
  const WordSpan& f = *_wordFocus;
  // With both ends on the same word the anchor counts as the earlier one.
  const bool anchorFirst = a.verse < f.verse || (a.verse == f.verse && f.start >= a.start);
  // Copies, not references: the assignments below overwrite the very optionals that a and f refer
  // to.
  const WordSpan earlier = anchorFirst ? a : f;
  const WordSpan later = anchorFirst ? f : a;
  // The grabbed end moves; the other one stays put as the anchor.
  _wordAnchor = start ? later : earlier;
  _wordFocus = start ? earlier : later;
  _dragMode = DragMode::words;
}

void ReaderSelection::onListScroll() {
  // Scrolling during a drag is part of selecting, so only a scroll outside one dismisses the
  // popup.
  if (_dragMode != DragMode::none || !_wordAnchor || _popupDismissed) return;
  _popupDismissed = true;
  rebuild();
}

void ReaderSelection::dismissPopup() {
  if (_popupDismissed) return;
  _popupDismissed = true;
  rebuild();
}

void ReaderSelection::clearSel() {
  stopAutoScroll();
  _selected.clear();
  _dragAnchor.reset();
  _dragVerse.reset();
  clearWordSel();
  rebuild();
}

void ReaderSelection::resetForChapter() {
  // Clears the same state as clearSel() but leaves the redraw to the caller.
  stopAutoScroll();
  _selected.clear();
  _dragAnchor.reset();
  _dragVerse.reset();
  clearWordSel();
}

// --- edge auto-scroll ---

void ReaderSelection::edgeScroll(CvPoint global) {
  const std::optional<CvRect> list = _layout.listRect();
  // Without a laid-out list there are no edges to measure against.
  if (!list) {
    stopAutoScroll();
    return;
  }
  // The top is tested first, so in a list shorter than two zones it wins where they overlap.
  if (global.y < list->top() + kEdgeZone) {
    startAutoScroll(-kAutoStep);
  } else if (global.y > list->bottom() - kEdgeZone) {
    startAutoScroll(kAutoStep);
  } else {
    stopAutoScroll();
  }
}

void ReaderSelection::startAutoScroll(double step) {
  // Pointer moves within a zone arrive constantly; restarting on each would forget the last
  // frame's time and upset the speed.
  if (_autoTimer.active() && _autoSpeed == step) return;
  _autoTimer.cancel();
  _autoSpeed = step;
  // Ticks on the list's frames rather than on a 16 ms timer, which drifts against the frame
  // clock: some frames would get two steps and the next none.
  _lastFrameMs.reset();
  _autoTimer = _layout.eachFrame([this](double frameMs) {
    // The first frame after the start takes one tick; later ones the time since the last.
    const double ticks =
        _lastFrameMs ? std::clamp((frameMs - *_lastFrameMs) / static_cast<double>(kAutoTick.count()), 0.0,
                                  kMaxTicksPerFrame)
                     : 1.0;
    _lastFrameMs = frameMs;
    return tick(ticks);
  });
}

void ReaderSelection::stopAutoScroll() {
  _autoTimer.cancel();
  _autoSpeed = 0;
}

bool ReaderSelection::tick(double ticks) {
  const std::optional<double> offset = _layout.shown() ? _layout.scrollOffset() : std::nullopt;
  // The list was hidden or unmapped during the drag; returning false ends the ticking.
  if (!offset) {
    stopAutoScroll();
    return false;
  }
  const double target =
      std::clamp(*offset + _autoSpeed * ticks, 0.0, std::max(0.0, _layout.maxScrollOffset()));
  if (target != *offset) {
    _layout.jumpTo(target);
    // The pointer has not moved but other rows have come under it, so the selection is worked out
    // again from its last position.
    if (_lastDrag) followPointer(*_lastDrag);
  }
  // At the end of the list the timer keeps waiting for the pointer to move.
  return true;
}

// --- selection values ---

std::vector<int> ReaderSelection::selIn(const VerseList& verses) const {
  // The set iterates in ascending order, so the result is sorted. Numbers past the end of this
  // list are dropped, as when it has fewer verses.
  std::vector<int> out;
  for (int v : _selected) {
    if (v <= static_cast<int>(verses.size())) out.push_back(v);
  }
  return out;
}

std::vector<int> ReaderSelection::selIndices(int n) const {
  std::vector<int> out;
  for (int v : _selected) {
    // Zero-based for list access: with n at 10, verses 2 and 12 give only index 1.
    if (v <= n) out.push_back(v - 1);
  }
  return out;
}

std::optional<WordSelection> ReaderSelection::wordSel() const {
  if (!_wordAnchor || !_wordFocus) return std::nullopt;
  return WordSelection{*_wordAnchor, *_wordFocus};
}

std::vector<UnitRange> ReaderSelection::selRanges(const WordSelection& selection,
                                                  const VerseList& verses) {
  std::vector<UnitRange> out;
  const int count = static_cast<int>(verses.size());
  for (int v = selection.firstVerse(); v <= selection.lastVerse(); ++v) {
    // Verse numbers without a text are skipped, as are verses in which the selection covers
    // nothing.
    if (v < 1 || v > count) continue;
    const auto range =
        selection.rangeIn(v, static_cast<int>(verses[static_cast<std::size_t>(v - 1)].size()));
    if (range) out.push_back(UnitRange{v, range->start, range->end});
  }
  return out;
}

std::optional<HandleSpot> ReaderSelection::handleSpot(bool start) const {
  const std::optional<WordSelection> sel = wordSel();
  if (!sel) return std::nullopt;
  const int v = start ? sel->firstVerse() : sel->lastVerse();
  if (v < 1 || v > verseCount()) return std::nullopt;
  const std::u16string& text = verseText(v);
  if (!_layout.paragraphBox(v)) return std::nullopt;
  const std::optional<int> base = verseBase(v, text);
  const std::optional<TextRange> range = sel->rangeIn(v, static_cast<int>(text.size()));
  // No handle can be placed while the paragraph and its text do not match or the range is empty.
  if (!base || !range) return std::nullopt;
  const std::vector<CvRect> boxes = _layout.rangeBoxes(v, *base + range->start, *base + range->end);
  if (boxes.empty()) return std::nullopt;
  // A range over several lines has several boxes: the start handle sits at the first one's lower
  // left corner, the end handle at the last one's lower right. The point is in paragraph
  // coordinates.
  const CvRect& box = start ? boxes.front() : boxes.back();
  return HandleSpot{box.height, CvPoint{start ? box.left() : box.right(), box.bottom()}, v};
}

HandleLink& ReaderSelection::handleLinkFor(int verse) {
  auto& link = _handleLinks[verse];
  // Made on first request and then reused. The unique_ptr keeps the link at a fixed address, so a
  // returned reference survives later insertions.
  if (!link) link = std::make_unique<HandleLink>();
  return *link;
}

}  // namespace cv
