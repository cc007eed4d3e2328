// Fake laid-out paragraphs for passage selection tests: one line each, 10 px per character,
// in a fake scrolled list whose viewport sits at global (0, 100) and whose frames the test runs.
#pragma once

#include <algorithm>
#include <cctype>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "widgets/passage_selection.h"

namespace cv::test {

// Works out all geometry from character indexes and the port's scroll value, so selection code can
// run without real widgets. Each paragraph keeps a reference to its FakePort, which must outlive
// it, and reads the scroll value at every conversion, so a jumpTo moves the global boxes at once.
// Frame ticks queue in the port and run only when the test calls frame; a tick ends when it
// returns false or its Timer's handle is destroyed.
inline constexpr double kChar = 10;
inline constexpr double kLine = 20;

// The list: a viewport at global (0, 100), 400 × 300, over content that scrolls by `offset`.
class FakePort final : public ScrollPort {
 public:
  double value = 0;
  double max = 1000;
  // Can be set to nullopt for a list without a box. Paragraphs don't read it: they use the fixed
  // 100 as the viewport's top.
  std::optional<CvRect> box = CvRect{0, 100, 400, 300};
  double offset() const override { return value; }
  double maxOffset() const override { return max; }
  // Stores the value as given, without clamping it to 0..max.
  void jumpTo(double v) override { value = v; }
  std::optional<CvRect> globalBox() const override { return box; }
  Timer eachFrame(std::function<bool(double)> tick) override {
    auto state = std::make_shared<Ticker>(Ticker{std::move(tick), true});
    _tickers.push_back(state);
    return Timer(std::make_unique<TickHandle>(state));
  }
  // A frame at `ms`: runs the frame ticks registered before it.
  void frame(double ms) {
    // A tick may call eachFrame, which appends to _tickers; walking a copy keeps the loop valid
    // and leaves the new tick for the next frame.
    auto tickers = _tickers;
    for (const auto& t : tickers) {
      if (t->live && t->tick) {
        auto tick = t->tick;
        if (!tick(ms)) t->live = false;
      }
    }
    std::erase_if(_tickers, [](const auto& t) { return !t->live; });
  }
  std::size_t ticking() const {
    return static_cast<std::size_t>(std::count_if(_tickers.begin(), _tickers.end(), [](const auto& t) { return t->live; }));
  }

 private:
  struct Ticker {
    std::function<bool(double)> tick;
    bool live = false;
  };
  class TickHandle final : public Timer::Handle {
   public:
    explicit TickHandle(std::shared_ptr<Ticker> t) : _t(std::move(t)) {}
    // Only clears the flag; the entry itself leaves the list at the end of the next frame, which
    // is why ticking() counts live entries and not the list's size.
    ~TickHandle() override { _t->live = false; }
    bool active() const override { return _t->live; }

   private:
    std::shared_ptr<Ticker> _t;
  };
  std::vector<std::shared_ptr<Ticker>> _tickers;
};

class FakeParagraph final : public PassageParagraph {
 public:
  FakeParagraph(const FakePort& port, std::u16string text, double contentTop)
      : _port(port), _text(std::move(text)), _top(contentTop) {}
  std::optional<CvRect> globalBox() const override {
    // With a content top of 40 and a scroll value of 30, the box starts at global y 100 + 40 - 30
    // = 110.
    return CvRect{0, 100 + _top - _port.value, width(), height()};
  }
  // An empty paragraph still gets the width of one character.
  double width() const override { return std::max<double>(1, _text.size()) * kChar; }
  double height() const override { return kLine; }
  CvPoint toGlobal(CvPoint p) const override { return {p.x, p.y + 100 + _top - _port.value}; }
  CvPoint toLocal(CvPoint p) const override { return {p.x, p.y - (100 + _top - _port.value)}; }
  int positionAt(CvPoint p) const override {
    // Rounds down to the character under the point: x 37 gives 3. Points left of the text give 0,
    // and points past its end give the text's length.
    return std::clamp(static_cast<int>(p.x / kChar), 0, static_cast<int>(_text.size()));
  }
  TextRange wordBoundaryAt(int pos) const override {
    const int n = static_cast<int>(_text.size());
    if (pos >= n) return {n, n};
    // Letters and digits share one kind and spaces another, while any other character gets a kind
    // of its own from its index, so punctuation never joins a run. In "ab, c", position 0 gives
    // {0, 2} and position 2 gives {2, 3}.
    auto kind = [&](int i) {
      const char16_t c = _text[static_cast<std::size_t>(i)];
      return c == u' ' ? 1 : (std::isalnum(static_cast<int>(c)) ? 0 : 2 + i);
    };
    int a = pos, b = pos + 1;
    while (a > 0 && kind(a - 1) == kind(pos)) --a;
    while (b < n && kind(b) == kind(pos)) ++b;
    return {a, b};
  }
  std::vector<CvRect> boxesFor(int s, int e) const override {
    // An empty or reversed range has no box. Otherwise one box is enough for the single line: 2 to
    // 5 gives x 20 and width 30, in the paragraph's own coordinates.
    if (s >= e) return {};
    return {CvRect{s * kChar, 0, (e - s) * kChar, kLine}};
  }

 private:
  const FakePort& _port;
  std::u16string _text;
  double _top;
};

}  // namespace cv::test
