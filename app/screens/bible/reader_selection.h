// The Bible reader's verse and word selection: hit-testing a pointer against the laid-out
// verses, the selection state machine driven by the rows' taps, long presses and drags and by
// the selection handles, the edge auto-scroll of a drag, and the values the handles, the word
// popup and the action bars read. It sees the laid-out list only through ReaderLayout, so it
// runs without widgets.
#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "data/word_selection.h"
#include "platform/timer.h"
#include "screens/bible/bible_reader_model.h"
#include "text/reader_layout.h"
#include "widgets/selection_handles_model.h"

namespace cv {

enum class DragMode { none, words, verses };
// "_DragMode.none" and so on.
std::string toString(DragMode mode);

// Main thread only; the auto-scroll ticks on the list's frames, there too, and never outlives
// this object.
// `onRebuild` is called once for every change the rows must show; handlers marked "no rebuild"
// change only what the rows do not draw.
class ReaderSelection {
 public:
  static constexpr double kEdgeZone = 72;   // logical pixels at the top and bottom of the list
  static constexpr double kAutoStep = 14;   // logical pixels per tick
  static constexpr std::chrono::milliseconds kAutoTick{16};
  // A frame after a stall scrolls at most this many ticks' worth.
  static constexpr double kMaxTicksPerFrame = 4;

  explicit ReaderSelection(ReaderLayout& layout);
  ~ReaderSelection();
  ReaderSelection(const ReaderSelection&) = delete;
  ReaderSelection& operator=(const ReaderSelection&) = delete;

  void setOnRebuild(std::function<void()> fn) { _onRebuild = std::move(fn); }
  // The primary chapter's verses as last built (verse n at n - 1), for hit-testing.
  void setVerses(std::shared_ptr<const VerseList> verses);

  // The rows' handlers, with the row's verse number and global points.
  void onVerseTap(int verse);
  void onLongPressStart(int verse, CvPoint global);
  void onDragUpdate(CvPoint global);
  void onDragEnd();
  // A handle drag begins (start handle or end handle).
  void grabHandle(bool start);
  // The list scrolled (wheel or drag): hides the word popup when no drag is running.
  void onListScroll();
  // A popup entry was tapped: the popup stays hidden until the next word selection.
  void dismissPopup();
  // Stops the auto-scroll and drops both selections; the drag mode stays.
  void clearSel();
  // A chapter change: stops the auto-scroll and drops the selections. No rebuild: the caller
  // rebuilds once with its own changes.
  void resetForChapter();

  // Hit-testing.
  std::optional<int> verseAtGlobal(CvPoint global) const;
  std::optional<WordSpan> wordAtGlobal(CvPoint global) const;
  bool inGutter(int verse, CvPoint global) const;
  // The offset at which the verse text starts in its paragraph; none for an empty text or a
  // paragraph shorter than it.
  std::optional<int> verseBase(int verse, const std::u16string& text) const;
  // A word's box in the list box's space.
  std::optional<CvRect> rectOf(const WordSpan& word) const;

  // Selection values.
  const std::set<int>& selected() const { return _selected; }
  bool hasSel() const { return !_selected.empty(); }
  int selStart() const { return _selected.empty() ? 0 : *_selected.begin(); }
  int selEnd() const { return _selected.empty() ? 0 : *_selected.rbegin(); }
  std::vector<int> selSorted() const { return {_selected.begin(), _selected.end()}; }
  // Selected verses not above the list's length, ascending.
  std::vector<int> selIn(const VerseList& verses) const;
  // Selected verses not above n, ascending, as 0-based indexes.
  std::vector<int> selIndices(int n) const;
  std::optional<WordSelection> wordSel() const;
  // (verse, start, end) for each verse of the selection that has a range, in verse order.
  static std::vector<UnitRange> selRanges(const WordSelection& selection, const VerseList& verses);
  RunPos posOf(int verse) const { return runPosOf(_selected, verse); }

  // What the handles and the popup read.
  std::optional<HandleSpot> handleSpot(bool start) const;
  HandleLink& handleLinkFor(int verse);
  std::optional<CvRect> listRect() const { return _layout.listRect(); }
  const std::optional<CvRect>& popupRect() const { return _popupRect; }
  bool popupDismissed() const { return _popupDismissed; }

  DragMode dragMode() const { return _dragMode; }
  std::optional<int> dragAnchor() const { return _dragAnchor; }
  std::optional<int> dragVerse() const { return _dragVerse; }
  const std::optional<WordSpan>& wordAnchor() const { return _wordAnchor; }
  const std::optional<WordSpan>& wordFocus() const { return _wordFocus; }
  const std::optional<CvPoint>& lastDrag() const { return _lastDrag; }
  // A word was long-pressed on this screen (the Strong's data is wanted from then on).
  bool strongsWanted() const { return _strongsWanted; }
  bool autoScrolling() const { return _autoTimer.active(); }
  double autoSpeed() const { return _autoSpeed; }

 private:
  int verseCount() const { return _verses ? static_cast<int>(_verses->size()) : 0; }
  const std::u16string& verseText(int verse) const { return (*_verses)[verse - 1]; }
  std::optional<CvPoint> insideParagraph(int verse, CvPoint global) const;
  void clearWordSel();
  void verseDragStart(int verse);
  void setDragRange(int verse);
  void extendWords(CvPoint global);
  void followPointer(CvPoint global);
  void edgeScroll(CvPoint global);
  void startAutoScroll(double step);
  void stopAutoScroll();
  // One frame's scrolling: `ticks` 16 ms ticks' worth.
  bool tick(double ticks);
  void rebuild();

  ReaderLayout& _layout;
  std::function<void()> _onRebuild;
  std::shared_ptr<const VerseList> _verses;

  std::set<int> _selected;
  std::optional<int> _dragAnchor;
  std::optional<int> _dragVerse;
  std::optional<WordSpan> _wordAnchor;
  std::optional<WordSpan> _wordFocus;
  std::optional<CvRect> _popupRect;
  bool _popupDismissed = false;
  DragMode _dragMode = DragMode::none;
  Timer _autoTimer;  // the list's frame ticks while auto-scrolling
  double _autoSpeed = 0;
  std::optional<double> _lastFrameMs;
  std::optional<CvPoint> _lastDrag;
  bool _strongsWanted = false;
  std::map<int, std::unique_ptr<HandleLink>> _handleLinks;
};

}  // namespace cv
