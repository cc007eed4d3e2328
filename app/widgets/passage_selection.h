// The word selection of a prose screen over its numbered units (paragraphs or blocks): hit-tests
// global points to words, extends the selection while a press is held and dragged, scrolls the
// list near its edges, and answers the selected ranges, text and handle positions. Knows no
// toolkit: laid-out paragraphs, the scrollable and the action bar's box are reached through
// the small interfaces below, so it runs on fakes.
#pragma once

#include <cstddef>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "data/verse_spans.h"
#include "data/word_selection.h"
#include "models/records.h"
#include "platform/timer.h"
#include "text/laid_out.h"
#include "widgets/selection_handles_model.h"

namespace cv {

// A key that finds a laid-out view: the view registers itself while it is shown.
struct LayoutKey {
  explicit LayoutKey(std::string text) : label(std::move(text)) {}
  std::string label;
  LaidOutBox* target = nullptr;
};

// The one scrollable that shows the units.
class ScrollPort {
 public:
  virtual ~ScrollPort() = default;
  virtual double offset() const = 0;
  virtual double maxOffset() const = 0;
  virtual void jumpTo(double offset) = 0;
  // The scrollable's global box; nullopt while not laid out.
  virtual std::optional<CvRect> globalBox() const = 0;
  // Calls `tick` once in each frame of the scrollable, before the frame is laid out and
  // painted, with the frame's time in milliseconds (monotonic), until it returns false or the
  // Timer stops. What a tick changes shows in that same frame.
  virtual Timer eachFrame(std::function<bool(double frameMs)> tick) = 0;
};

// A small change notifier: listeners run in the order added. Main thread only.
class PassageNotifier {
 public:
  class Listener {
   public:
    Listener() = default;
    Listener(std::weak_ptr<std::map<int, std::function<void()>>> list, int id)
        : _list(std::move(list)), _id(id) {}
    Listener(Listener&& other) noexcept { *this = std::move(other); }
    Listener& operator=(Listener&& other) noexcept;
    Listener(const Listener&) = delete;
    Listener& operator=(const Listener&) = delete;
    ~Listener() { reset(); }
    void reset();

   private:
    std::weak_ptr<std::map<int, std::function<void()>>> _list;
    int _id = 0;
  };

  Listener listen(std::function<void()> fn);
  void notify() const;

 private:
  std::shared_ptr<std::map<int, std::function<void()>>> _listeners =
      std::make_shared<std::map<int, std::function<void()>>>();
  int _next = 0;
};

// The host's scroll controller: at most one scrollable attaches to it; it tells listeners when
// the offset or the attachment changes.
class PassageScrollController : public PassageNotifier {
 public:
  ScrollPort* port() const { return _port; }
  void attach(ScrollPort* port) {
    _port = port;
    notify();
  }
  void detach(ScrollPort* port) {
    if (_port == port) _port = nullptr;
  }

 private:
  ScrollPort* _port = nullptr;
};

// Main thread only. The host owns it for the screen's life; views borrow it.
class PassageSelection : public PassageNotifier {
 public:
  static constexpr double kEdgeZone = 72;
  static constexpr double kEdgeStep = 14;
  static constexpr std::chrono::milliseconds kTick{16};
  // A frame after a stall scrolls at most this many ticks' worth.
  static constexpr double kMaxTicksPerFrame = 4;

  PassageSelection(PassageScrollController& controller,
                   std::function<std::optional<std::u16string>(int)> textOf,
                   std::function<std::vector<int>()> units);
  ~PassageSelection();
  PassageSelection(const PassageSelection&) = delete;
  PassageSelection& operator=(const PassageSelection&) = delete;

  PassageScrollController& controller() const { return _controller; }
  std::optional<std::u16string> textOf(int unit) const { return _textOf(unit); }
  std::vector<int> units() const { return _units(); }

  std::optional<WordSelection> selection() const;
  bool active() const { return _anchor.has_value() && _focus.has_value(); }

  void start(CvPoint point);
  void update(CvPoint point);
  void end();
  // Whether a press or a handle drag is moving the focus now.
  bool dragging() const { return _lastPoint.has_value(); }
  // Tells its listeners when a press or a handle drag that moved the focus ends, while words
  // are selected (after end() has stopped the auto-scroll).
  PassageNotifier& released() { return _released; }
  void clear();
  void grabHandle(bool start);

  HighlightStyle style() const { return _style; }
  void setStyle(HighlightStyle style);

  // The word at or nearest the point; a unit starting at or below `shownBottom` is not a
  // candidate.
  std::optional<WordSpan> wordAt(
      CvPoint point, double shownBottom = std::numeric_limits<double>::infinity()) const;
  std::optional<UnitPosition> offsetAt(CvPoint point) const;
  std::vector<UnitRange> ranges() const;
  std::u16string selectedText() const;
  std::optional<HandleSpot> handleAt(bool start) const;
  std::optional<CvPoint> globalOf(int unit, CvPoint local) const;
  std::optional<CvRect> viewportRect() const;
  // The handle link of a unit, made on first use; the reference stays valid as long as the
  // selection.
  HandleLink& linkFor(int unit);
  std::shared_ptr<LayoutKey> keyFor(int unit);
  const std::shared_ptr<LayoutKey>& barKey() const { return _barKey; }
  std::vector<int> builtUnits() const;
  // The laid-out paragraph of a unit, or null; hosts use its height to estimate distances.
  PassageParagraph* paragraphOf(int unit) const;

  // The edge auto-scroll's step: `ticks` 16 ms ticks' worth of scrolling. While it runs, the
  // scrollable's frames call it with the time since the frame before, so the list moves
  // 14 px per 16 ms in step with the frames it is painted in.
  void autoScrollTick(double ticks = 1);
  bool autoScrolling() const { return _timer.active(); }
  double autoScrollSpeed() const { return _speed; }

  void dispose();

 private:
  struct Hit {
    int unit = 0;
    PassageParagraph* paragraph = nullptr;
  };
  std::optional<Hit> _unitAt(CvPoint point,
                             double shownBottom = std::numeric_limits<double>::infinity()) const;
  CvPoint _clampedLocal(const PassageParagraph& paragraph, CvPoint point) const;
  // The viewport's bottom, or the action bar's top where the bar covers it.
  double _uncoveredBottom(const CvRect& viewport) const;
  void _extendTo(CvPoint point);
  void _edgeScroll(CvPoint point);
  void _startAutoScroll(double speed);
  void _stopAutoScroll();
  std::optional<CvRect> _viewport() const;

  PassageScrollController& _controller;
  std::function<std::optional<std::u16string>(int)> _textOf;
  std::function<std::vector<int>()> _units;
  std::map<int, std::shared_ptr<LayoutKey>> _keys;
  std::vector<int> _keyOrder;  // units in the order their keys were made
  std::optional<WordSpan> _anchor;
  std::optional<WordSpan> _focus;
  HighlightStyle _style = HighlightStyle::fill;
  std::optional<CvPoint> _lastPoint;
  Timer _timer;  // the scrollable's frame ticks while auto-scrolling
  std::optional<double> _lastFrameMs;
  double _speed = 0;
  std::map<int, std::unique_ptr<HandleLink>> _links;
  std::shared_ptr<LayoutKey> _barKey = std::make_shared<LayoutKey>("passage-action-bar");
  PassageNotifier _released;
};

}  // namespace cv
