// Passage selection: hit-testing, drag extension, edge auto-scroll, ranges, text and handles.
#include "widgets/passage_selection.h"

#include <algorithm>
#include <cmath>

#include "platform/text.h"

namespace cv {

// Turns pointer positions into a run of whole words across text units, kept as an anchor word that
// stays and a focus word that follows the pointer. start sets both, update moves the focus and
// scrolls near the viewport's edges, and end tells the release listeners. Geometry comes from the
// paragraphs built at the moment, while ranges and text come from the host's callbacks, so units
// without a view still count. Changes go out through notify to listeners whose handles unregister
// them when reset; assigning over a handle resets it first.
PassageNotifier::Listener& PassageNotifier::Listener::operator=(Listener&& other) noexcept {
  if (this != &other) {
    reset();
    _list = std::move(other._list);
    _id = other._id;
    other._list.reset();
  }
  return *this;
}

void PassageNotifier::Listener::reset() {
  // The handle holds the list weakly, so it may outlive the notifier, and a second reset does
  // nothing.
  if (auto list = _list.lock()) list->erase(_id);
  _list.reset();
}

PassageNotifier::Listener PassageNotifier::listen(std::function<void()> fn) {
  // Ids count up and are not reused, so a late erase cannot hit another listener.
  const int id = ++_next;
  (*_listeners)[id] = std::move(fn);
  return Listener(_listeners, id);
}

void PassageNotifier::notify() const {
  // A listener may add or remove listeners: walk a snapshot of the ids, skipping removed ones.
  std::vector<int> ids;
  ids.reserve(_listeners->size());
  for (const auto& [id, fn] : *_listeners) ids.push_back(id);
  // Keeps the list alive even if a listener destroys the notifier. The function is copied before
  // its call for a like reason: a listener may remove itself while it runs. Listeners added
  // meanwhile wait for the next round.
  auto keep = _listeners;
  for (int id : ids) {
    auto it = keep->find(id);
    if (it == keep->end()) continue;
    auto fn = it->second;
    fn();
  }
}

PassageSelection::PassageSelection(PassageScrollController& controller,
                                   std::function<std::optional<std::u16string>(int)> textOf,
                                   std::function<std::vector<int>()> units)
    : _controller(controller), _textOf(std::move(textOf)), _units(std::move(units)) {}

PassageSelection::~PassageSelection() { dispose(); }

// The frame callback captures this object, so it must be stopped before the object goes.
void PassageSelection::dispose() { _stopAutoScroll(); }

std::optional<WordSelection> PassageSelection::selection() const {
  if (!_anchor || !_focus) return std::nullopt;
  return WordSelection{*_anchor, *_focus};
}

std::shared_ptr<LayoutKey> PassageSelection::keyFor(int unit) {
  auto it = _keys.find(unit);
  if (it != _keys.end()) return it->second;
  auto key = std::make_shared<LayoutKey>("passage-unit-" + std::to_string(unit));
  _keys.emplace(unit, key);
  // The order of first request is kept for _unitAt, where it settles ties.
  _keyOrder.push_back(unit);
  return key;
}

HandleLink& PassageSelection::linkFor(int unit) {
  auto& link = _links[unit];
  // Each link has its own allocation, so the reference stays good when the map grows.
  if (!link) link = std::make_unique<HandleLink>();
  return *link;
}

// Null also when the paragraph has no global box. Callers read that as a unit not built and leave
// it out.
PassageParagraph* PassageSelection::paragraphOf(int unit) const {
  auto it = _keys.find(unit);
  if (it == _keys.end() || !it->second->target) return nullptr;
  auto* paragraph = dynamic_cast<PassageParagraph*>(it->second->target);
  if (!paragraph || !paragraph->globalBox()) return nullptr;
  return paragraph;
}

std::vector<int> PassageSelection::builtUnits() const {
  std::vector<int> out;
  for (const auto& [unit, key] : _keys) {
    if (paragraphOf(unit)) out.push_back(unit);
  }
  return out;
}

std::optional<PassageSelection::Hit> PassageSelection::_unitAt(CvPoint point,
                                                               double shownBottom) const {
  std::optional<Hit> best;
  double bestDistance = 0;
  for (int unit : _keyOrder) {
    PassageParagraph* paragraph = paragraphOf(unit);
    if (!paragraph) continue;
    const double top = paragraph->toGlobal({0, 0}).y;
    // Skips a paragraph that starts at or below the shown bottom, however near it is.
    if (top >= shownBottom) continue;
    const double bottom = top + paragraph->height();
    // The bottom is exclusive: a point on the border of two touching paragraphs belongs to the
    // lower one.
    if (top <= point.y && point.y < bottom) return Hit{unit, paragraph};
    const double distance = point.y < top ? top - point.y : point.y - bottom;
    // Between paragraphs at 0 to 100 and 120 to 200, y = 108 is 8 from the first and 12 from the
    // second, so the first wins. On a tie the one found earlier stays.
    if (!best || distance < bestDistance) {
      best = Hit{unit, paragraph};
      bestDistance = distance;
    }
  }
  return best;
}

CvPoint PassageSelection::_clampedLocal(const PassageParagraph& paragraph,
                                             CvPoint point) const {
  CvPoint local = paragraph.toLocal(point);
  // A width of 300 allows 0 to 299.5, which keeps the point inside the box. The inner max holds
  // the upper bound at 0 for tiny sizes, as std::clamp needs its bounds in order.
  local.x = std::clamp(local.x, 0.0, std::max(0.0, paragraph.width() - 0.5));
  local.y = std::clamp(local.y, 0.0, std::max(0.0, paragraph.height() - 0.5));
  return local;
}

namespace {

bool onlySpaces(std::u16string_view text) {
  return !text.empty() && text::trim(text).empty();
}

}  // namespace

std::optional<WordSpan> PassageSelection::wordAt(CvPoint point, double shownBottom) const {
  const auto hit = _unitAt(point, shownBottom);
  if (!hit) return std::nullopt;
  const auto text = _textOf(hit->unit);
  if (!text || text->empty()) return std::nullopt;
  const int length = static_cast<int>(text->size());
  const int position = hit->paragraph->positionAt(_clampedLocal(*hit->paragraph, point));
  TextRange word = hit->paragraph->wordBoundaryAt(position);
  if (0 <= word.start && word.start < word.end && word.end <= length &&
      onlySpaces(std::u16string_view(*text).substr(word.start, word.end - word.start))) {
    // A point on a gap takes the word before it: in "one two" the gap starts at 3, so the boundary
    // is asked again at 2. A gap at the very start has no word before it.
    if (word.start < 1) return std::nullopt;
    word = hit->paragraph->wordBoundaryAt(word.start - 1);
  }
  // The boundaries come from the paragraph, the length from the host's text; clamping keeps the
  // span usable on that text.
  const int start = std::max(0, word.start);
  const int end = std::min(length, word.end);
  if (start >= end) return std::nullopt;
  return WordSpan{hit->unit, start, end};
}

std::optional<UnitPosition> PassageSelection::offsetAt(CvPoint point) const {
  const auto hit = _unitAt(point);
  if (!hit) return std::nullopt;
  const auto text = _textOf(hit->unit);
  if (!text || text->empty()) return std::nullopt;
  const int position = hit->paragraph->positionAt(_clampedLocal(*hit->paragraph, point));
  // The text's length itself is allowed and means the place after the last character.
  return UnitPosition{hit->unit, std::clamp(position, 0, static_cast<int>(text->size()))};
}

void PassageSelection::start(CvPoint point) {
  const auto word = wordAt(point);
  // A press that finds no word leaves an earlier selection as it was.
  if (!word) return;
  // No haptics on the desktop.
  _anchor = word;
  _focus = word;
  _lastPoint = point;
  notify();
}

void PassageSelection::update(CvPoint point) {
  if (!_anchor) return;
  // Kept so that autoScrollTick can extend the selection while the pointer rests.
  _lastPoint = point;
  _extendTo(point);
  _edgeScroll(point);
}

void PassageSelection::end() {
  // Read before _lastPoint is reset. A handle grabbed but not moved has no last point, so its end
  // sends no release.
  const bool released = _lastPoint.has_value() && active();
  _lastPoint.reset();
  _stopAutoScroll();
  if (released) _released.notify();
}

void PassageSelection::clear() {
  _stopAutoScroll();
  _lastPoint.reset();
  if (_anchor || _focus) {
    _anchor.reset();
    _focus.reset();
    notify();
  }
}

// Makes the grabbed end the focus and the opposite end the anchor, whichever way the selection was
// dragged. With the anchor in unit 4 and the focus in unit 6, grabbing the start puts the focus in
// 4 and the anchor in 6. The selected range stays the same, so nobody is notified.
void PassageSelection::grabHandle(bool start) {
  if (!_anchor || !_focus) return;
  const bool anchorFirst = _anchor->verse < _focus->verse ||
                           (_anchor->verse == _focus->verse && _anchor->start <= _focus->start);
  const WordSpan earlier = anchorFirst ? *_anchor : *_focus;
  const WordSpan later = anchorFirst ? *_focus : *_anchor;
  if (start) {
    _anchor = later;
    _focus = earlier;
  } else {
    _anchor = earlier;
    _focus = later;
  }
}

void PassageSelection::setStyle(HighlightStyle style) {
  if (style == _style) return;
  _style = style;
  notify();
}

void PassageSelection::_extendTo(CvPoint point) {
  // The focus follows the text the reader sees: a point over the action bar, or past the
  // viewport, takes the line just inside what is uncovered, and a paragraph that starts under
  // the bar is never the nearest.
  double shownBottom = std::numeric_limits<double>::infinity();
  if (const auto box = _viewport()) {
    shownBottom = _uncoveredBottom(*box);
    // With a viewport from 100 to 700 and the bar's top at 620, y = 650 becomes 619. The max keeps
    // the bounds in order when the bar covers the whole viewport.
    point.y = std::clamp(point.y, box->top(), std::max(box->top(), shownBottom - 1));
  }
  const auto word = wordAt(point, shownBottom);
  if (!word) return;
  // Moves within one word stop here and cause no redraw through the listeners.
  if (_focus && *word == *_focus) return;
  _focus = word;
  notify();
}

std::optional<CvRect> PassageSelection::_viewport() const {
  ScrollPort* port = _controller.port();
  if (!port) return std::nullopt;
  auto box = port->globalBox();
  if (!box || box->width <= 0 || box->height <= 0) return std::nullopt;
  return box;
}

double PassageSelection::_uncoveredBottom(const CvRect& viewport) const {
  double bottom = viewport.bottom();
  if (_barKey->target) {
    // The min lets the bar shorten the uncovered part but not extend it past the viewport.
    if (auto bar = _barKey->target->globalBox()) bottom = std::min(bottom, bar->top());
  }
  return bottom;
}

void PassageSelection::_edgeScroll(CvPoint point) {
  const auto box = _viewport();
  if (!box) {
    _stopAutoScroll();
    return;
  }
  const double top = box->top();
  const double bottom = _uncoveredBottom(*box);
  // The top is tested first, so it wins where a low viewport makes the two zones overlap.
  if (point.y < top + kEdgeZone) {
    _startAutoScroll(-kEdgeStep);
  } else if (point.y > bottom - kEdgeZone) {
    _startAutoScroll(kEdgeStep);
  } else {
    _stopAutoScroll();
  }
}

void PassageSelection::_startAutoScroll(double speed) {
  // Each pointer move in the zone comes here again; keeping the running timer preserves its frame
  // timing.
  if (_timer.active() && _speed == speed) return;
  _timer.cancel();
  _speed = speed;
  ScrollPort* port = _controller.port();
  if (!port) return;
  // Ticks on the scrollable's frames rather than on a 16 ms timer: a timer drifts against
  // the frame clock, so some frames would get two steps and the next none.
  _lastFrameMs.reset();
  // A frame one and a half kTick after the last counts as 1.5 ticks, up to kMaxTicksPerFrame, so
  // speed does not hang on the frame rate and a stall makes no big jump. Returning true keeps the
  // ticks coming until the timer is cancelled.
  _timer = port->eachFrame([this](double frameMs) {
    // The first frame after the start takes one tick; later ones the time since the last.
    const double ticks =
        _lastFrameMs ? std::clamp((frameMs - *_lastFrameMs) / static_cast<double>(kTick.count()), 0.0,
                                  kMaxTicksPerFrame)
                     : 1.0;
    _lastFrameMs = frameMs;
    autoScrollTick(ticks);
    return true;
  });
}

void PassageSelection::autoScrollTick(double ticks) {
  ScrollPort* port = _controller.port();
  if (!port) {
    _stopAutoScroll();
    return;
  }
  const double current = port->offset();
  const double target =
      std::clamp(current + _speed * ticks, 0.0, std::max(0.0, port->maxOffset()));
  // At either end of the body nothing moves, but the timer runs on until the pointer leaves the
  // zone. From offset 4, a step of -10 is clamped to 0, and the next tick returns here.
  if (target == current) return;
  port->jumpTo(target);
  // The text has moved under a resting pointer, so the same point may now lie on another word.
  if (_lastPoint) _extendTo(*_lastPoint);
}

// _speed keeps its old value, which is why _startAutoScroll also asks whether the timer is active.
void PassageSelection::_stopAutoScroll() { _timer.cancel(); }

std::vector<UnitRange> PassageSelection::ranges() const {
  const auto sel = selection();
  if (!sel) return {};
  const UnitPosition first = sel->startPosition();
  const UnitPosition last = sel->endPosition();
  std::vector<UnitRange> out;
  for (int unit : _units()) {
    // Units are compared by number, while the result follows the order of the host's list. Units
    // without a text and empty ranges are left out.
    if (unit < first.unit || unit > last.unit) continue;
    const auto text = _textOf(unit);
    if (!text) continue;
    const auto range = sel->rangeIn(unit, static_cast<int>(text->size()));
    if (range && range->start < range->end) out.push_back(UnitRange{unit, range->start, range->end});
  }
  return out;
}

std::u16string PassageSelection::selectedText() const {
  std::u16string out;
  for (const UnitRange& range : ranges()) {
    const auto text = _textOf(range.verse);
    if (!text) continue;
    const auto piece =
        text::trim(std::u16string_view(*text).substr(range.start, range.end - range.start));
    if (piece.empty()) continue;
    // The blank line goes between pieces only; pieces that trim to nothing were skipped, so no
    // doubled gaps arise.
    if (!out.empty()) out += u"\n\n";
    out += piece;
  }
  return out;
}

// Gives none unless the unit at that end is built and has boxes for its range. The start handle
// hangs at the lower left of the first box, the end handle at the lower right of the last: a last
// box with right 90, bottom 60 and height 20 gives the point (90, 60) and line height 20. The
// point is local to the unit; globalOf converts it.
std::optional<HandleSpot> PassageSelection::handleAt(bool start) const {
  const auto sel = selection();
  if (!sel) return std::nullopt;
  const int unit = start ? sel->firstVerse() : sel->lastVerse();
  PassageParagraph* paragraph = paragraphOf(unit);
  const auto text = _textOf(unit);
  if (!paragraph || !text) return std::nullopt;
  const auto range = sel->rangeIn(unit, static_cast<int>(text->size()));
  if (!range) return std::nullopt;
  const auto boxes = paragraph->boxesFor(range->start, range->end);
  if (boxes.empty()) return std::nullopt;
  const CvRect& box = start ? boxes.front() : boxes.back();
  return HandleSpot{box.height, CvPoint{start ? box.left() : box.right(), box.bottom()}, unit};
}

std::optional<CvPoint> PassageSelection::globalOf(int unit, CvPoint local) const {
  PassageParagraph* paragraph = paragraphOf(unit);
  if (!paragraph) return std::nullopt;
  return paragraph->toGlobal(local);
}

std::optional<CvRect> PassageSelection::viewportRect() const { return _viewport(); }

}  // namespace cv
