// Passage selection on fake paragraphs (one line each, 10 px per character) in a fake scrolled
// list, then the word rules again on real Pango layouts.
#include <gtest/gtest.h>

#include <cairomm/cairomm.h>

#include <map>
#include <memory>

#include "platform/text.h"
#include "support/fake_passage.h"
#include "text/headless_fonts.h"
#include "text/layout_paragraph.h"
#include "text/rich_layout.h"
#include "widgets/passage_selection.h"

namespace cv {
namespace {

using test::FakeParagraph;
using test::FakePort;
using test::kChar;
using test::kLine;

class FakeBar final : public LaidOutBox {
 public:
  std::optional<CvRect> box;
  std::optional<CvRect> globalBox() const override { return box; }
};

// Units 1..n laid out 40 px apart from content top 0 (20 px text, 20 px gap).
class PassageSelectionTest : public ::testing::Test {
 protected:
  void layOut(std::map<int, std::u16string> texts, std::vector<int> listed = {}) {
    for (const auto& [unit, paragraph] : _paragraphs) sel.keyFor(unit)->target = nullptr;
    _texts = std::move(texts);
    _listed = listed;
    double top = 0;
    for (const auto& [unit, text] : _texts) {
      _paragraphs[unit] = std::make_unique<FakeParagraph>(port, text, top);
      sel.keyFor(unit)->target = _paragraphs[unit].get();
      _tops[unit] = top;
      top += 2 * kLine;
    }
  }
  // The global point over character `index` of `unit`.
  CvPoint at(int unit, int index) const {
    return {index * kChar + 5, 100 + _tops.at(unit) - port.value + 10};
  }

  FakePort port;
  PassageScrollController controller;
  std::map<int, std::u16string> _texts;
  std::vector<int> _listed;
  PassageSelection sel{controller,
                       [this](int u) -> std::optional<std::u16string> {
                         auto it = _texts.find(u);
                         if (it == _texts.end()) return std::nullopt;
                         return it->second;
                       },
                       [this] {
                         if (!_listed.empty()) return _listed;
                         std::vector<int> all;
                         for (const auto& [u, t] : _texts) all.push_back(u);
                         return all;
                       }};
  std::map<int, std::unique_ptr<FakeParagraph>> _paragraphs;
  std::map<int, double> _tops;
  int notices = 0;
  PassageNotifier::Listener listener = sel.listen([this] { ++notices; });

  void SetUp() override { controller.attach(&port); }
};

TEST_F(PassageSelectionTest, LongPressPicksTheWordAndTheWordBeforeASpace) {
  layOut({{1, u"  Grace and peace"}});
  struct Case {
    int index;
    std::optional<WordSpan> word;
  } cases[] = {
      {2, WordSpan{1, 2, 7}},   // "Grace"
      {7, WordSpan{1, 2, 7}},   // the space after it: the word before
      {8, WordSpan{1, 8, 11}},  // "and"
      {0, std::nullopt},        // leading white space at offset 0
      {1, std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(sel.wordAt(at(1, c.index)), c.word) << c.index;
  }
  sel.start(at(1, 0));
  EXPECT_FALSE(sel.active());
  EXPECT_EQ(notices, 0);
  sel.start(at(1, 3));
  EXPECT_TRUE(sel.active());
  EXPECT_EQ(notices, 1);
}

TEST_F(PassageSelectionTest, DragIntoGapsAndPastTheEndFollowsTheNearestParagraph) {
  layOut({{1, u"one two"}, {2, u"three four five"}});
  sel.start(at(1, 0));
  // Into the gap below unit 1, nearer to it (y 25 below its top, gap 20..40).
  sel.update({35, 100 + 25});
  EXPECT_EQ(sel.selection()->focus, (WordSpan{1, 0, 3}));
  // Nearer to unit 2, far right of its text: x is clamped into the paragraph.
  sel.update({2000, 100 + 38});
  EXPECT_EQ(sel.selection()->focus, (WordSpan{2, 11, 15}));
  // Far below the last paragraph.
  sel.update({15, 390});
  EXPECT_EQ(sel.selection()->focus, (WordSpan{2, 0, 5}));
  EXPECT_EQ(sel.selectedText(), u"one two\n\nthree");
}

TEST_F(PassageSelectionTest, BackwardDragGivesTheSameRangesAndText) {
  layOut({{1, u"In the beginning"}, {2, u"was the Word"}});
  sel.start(at(1, 3));
  sel.update(at(2, 4));
  const auto forward = sel.ranges();
  const auto forwardText = sel.selectedText();
  sel.start(at(2, 4));
  sel.update(at(1, 3));
  EXPECT_EQ(sel.selection()->focus.verse, 1);
  EXPECT_EQ(sel.selection()->anchor.verse, 2);
  EXPECT_EQ(sel.ranges(), forward);
  EXPECT_EQ(sel.selectedText(), forwardText);
  EXPECT_EQ(forward, (std::vector<UnitRange>{{1, 3, 16}, {2, 0, 7}}));
  EXPECT_EQ(forwardText, u"the beginning\n\nwas the");
}

TEST_F(PassageSelectionTest, NoNoticeOnEndGrabOrADragWithinOneWord) {
  layOut({{1, u"wonderful counsellor"}});
  sel.start(at(1, 0));
  ASSERT_EQ(notices, 1);
  sel.update(at(1, 4));
  sel.update(at(1, 8));
  sel.grabHandle(true);
  sel.grabHandle(false);
  sel.end();
  EXPECT_EQ(notices, 1);
  sel.update(at(1, 12));
  EXPECT_EQ(notices, 2);
  sel.setStyle(HighlightStyle::fill);
  EXPECT_EQ(notices, 2);
  sel.setStyle(HighlightStyle::strike);
  EXPECT_EQ(notices, 3);
  sel.clear();
  sel.clear();
  EXPECT_EQ(notices, 4);
}

TEST_F(PassageSelectionTest, GrabbingTheStartHandleOfABackwardSelectionMovesItsEarlierEnd) {
  layOut({{1, u"alpha beta gamma delta"}});
  sel.start(at(1, 17));   // "delta"
  sel.update(at(1, 7));   // back to "beta"
  sel.grabHandle(true);
  sel.update(at(1, 0));   // the start handle moves to "alpha"
  EXPECT_EQ(sel.ranges(), (std::vector<UnitRange>{{1, 0, 22}}));
  sel.grabHandle(false);
  sel.update(at(1, 12));  // the end handle moves back to "gamma"
  EXPECT_EQ(sel.ranges(), (std::vector<UnitRange>{{1, 0, 16}}));
}

TEST_F(PassageSelectionTest, RangesKeepOnlyListedUnitsAndTextSkipsBlankPieces) {
  // A day screen: the closing section (units 5.., heading 4 never listed) is collapsed, and
  // the story starts at 10001.
  layOut({{3, u"Read this."}, {5, u"hidden"}, {6, u"also hidden"}, {10001, u"Story time"}},
         {3, 10001});
  sel.start(at(3, 0));
  sel.update(at(10001, 7));
  EXPECT_EQ(sel.ranges(), (std::vector<UnitRange>{{3, 0, 10}, {10001, 0, 10}}));

  _listed.clear();
  layOut({{1, u"First"}, {2, u"   "}, {3, u" \t "}, {4, u"Last word"}});
  sel.start(at(1, 0));
  sel.update(at(4, 0));
  EXPECT_EQ(sel.ranges().size(), 4u);
  EXPECT_EQ(sel.selectedText(), u"First\n\nLast");
}

TEST_F(PassageSelectionTest, TopZoneScrollsUntilZeroAndTheFocusFollows) {
  std::map<int, std::u16string> texts;
  for (int u = 1; u <= 12; ++u) texts[u] = u"word" + text::toU16(std::to_string(u)) + u" more";
  layOut(texts);
  port.value = 120;  // unit 4 (content top 120) is at the viewport's top
  sel.start(at(6, 0));
  // 72 px below the top is outside the zone; 71 is inside.
  sel.update({5, 100 + 72});
  EXPECT_FALSE(sel.autoScrolling());
  sel.update({5, 100 + 71});
  EXPECT_TRUE(sel.autoScrolling());
  EXPECT_EQ(sel.autoScrollSpeed(), -14);
  const auto focusBefore = sel.selection()->focus;
  port.frame(1000);  // the first frame after the start scrolls one tick
  EXPECT_EQ(port.value, 106);
  for (int i = 1; i <= 20; ++i) port.frame(1000 + 16 * i);
  EXPECT_EQ(port.value, 0);
  EXPECT_TRUE(sel.autoScrolling());  // a tick that cannot move does nothing, the timer stays
  // At offset 0 the still pointer (global y 171) is in the gap between unit 2 (global
  // 140..160) and unit 3 (180..200), nearer unit 3.
  EXPECT_NE(sel.selection()->focus, focusBefore);
  EXPECT_EQ(sel.selection()->focus, (WordSpan{3, 0, 5}));
  sel.end();
  EXPECT_FALSE(sel.autoScrolling());
  EXPECT_EQ(port.ticking(), 0u);
}

TEST_F(PassageSelectionTest, BottomZoneEndsAtTheBarsTop) {
  layOut({{1, u"one two three"}});
  FakeBar bar;
  sel.barKey()->target = &bar;
  sel.start(at(1, 0));
  // Viewport 100..400. Without the bar's box the zone starts above 328.
  sel.update({5, 320});
  EXPECT_FALSE(sel.autoScrolling());
  bar.box = CvRect{0, 340, 400, 60};  // the bar covers 340..400
  sel.update({5, 320});
  EXPECT_TRUE(sel.autoScrolling());
  EXPECT_EQ(sel.autoScrollSpeed(), 14);
  port.frame(500);
  EXPECT_EQ(port.value, 14);
  // The ticks are not restarted for the same speed: the next frame, 24 ms on, counts from the
  // last one (a restart would count it as a first frame, one tick).
  sel.update({5, 321});
  port.frame(524);
  EXPECT_EQ(port.value, 35);
  // Without a scrollable the zones are off.
  controller.detach(&port);
  sel.update({5, 320});
  EXPECT_FALSE(sel.autoScrolling());
  EXPECT_EQ(sel.viewportRect(), std::nullopt);
}

// The list moves 14 px per 16 ms of frame time, whatever the frame rate; a frame after a stall
// moves at most four ticks' worth, and a frame at the same time none.
TEST_F(PassageSelectionTest, AutoScrollStepsFollowTheFrameTimes) {
  layOut({{1, u"one two three"}});
  port.max = 10000;
  sel.start(at(1, 0));
  sel.update({5, 390});
  ASSERT_EQ(sel.autoScrollSpeed(), 14);
  struct Step {
    double frameMs;
    double moved;
  };
  double last = 0;
  for (const Step& step : {Step{0, 14}, Step{50.0 / 3, 14.0 * 50 / 48}, Step{100.0 / 3, 14.0 * 50 / 48},
                           Step{100.0 / 3, 0}, Step{64 + 100.0 / 3, 56}, Step{1000, 56}}) {
    port.frame(step.frameMs);
    EXPECT_NEAR(port.value - last, step.moved, 1e-9) << "frame at " << step.frameMs;
    last = port.value;
  }
  // A frame time that goes back moves nothing.
  port.frame(900);
  EXPECT_EQ(port.value, last);
}

TEST_F(PassageSelectionTest, HandleSpotsSitOnTheSelectedLines) {
  layOut({{1, u"abc def"}, {2, u"ghi jkl"}});
  EXPECT_EQ(sel.handleAt(true), std::nullopt);
  sel.start(at(1, 4));
  sel.update(at(2, 1));
  EXPECT_EQ(sel.handleAt(true), (HandleSpot{kLine, {40, kLine}, 1}));
  EXPECT_EQ(sel.handleAt(false), (HandleSpot{kLine, {30, kLine}, 2}));
  EXPECT_EQ(sel.globalOf(2, {0, 0}), (CvPoint{0, 140}));
  // A unit that is not laid out takes no part in handles or builtUnits, but stays in the text.
  sel.keyFor(2)->target = nullptr;
  EXPECT_EQ(sel.handleAt(false), std::nullopt);
  EXPECT_EQ(sel.builtUnits(), std::vector<int>{1});
  EXPECT_EQ(sel.selectedText(), u"def\n\nghi");
  EXPECT_EQ(sel.keyFor(7)->label, "passage-unit-7");
  EXPECT_EQ(&sel.linkFor(3), &sel.linkFor(3));
}

// The word rules on real layouts: Unicode word boundaries, so a run of spaces is one stretch,
// and offsets in UTF-16 units past non-BMP characters.
class PassageSelectionPango : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_GT(registerFontFilesHeadless(std::string(CV_SOURCE_DIR) + "/assets/fonts"), 0);
  }
  void layOut(int unit, std::u16string text, double top) {
    RichStyle style;
    style.families = {"PT Serif"};
    style.size = 16;
    auto layout = std::make_unique<RichLayout>(headlessPangoContext());
    RichRun run;
    run.text = text;
    run.style = style;
    layout->setText(RichText{{run}});
    layout->setWidth(300);
    const RichLayout* raw = layout.get();
    auto paragraph = std::make_unique<LayoutParagraph>(LayoutParagraph::Source{
        [raw] { return raw; }, [top] { return std::optional(CvPoint{20, top}); },
        [raw] { return std::pair(300.0, raw->height()); }});
    sel.keyFor(unit)->target = paragraph.get();
    _texts[unit] = std::move(text);
    _layouts.push_back(std::move(layout));
    _paragraphs.push_back(std::move(paragraph));
  }
  CvPoint over(int unit, int offset, double top) {
    const TextBox box = _layouts[static_cast<std::size_t>(unit - 1)]->charBox(offset);
    return {20 + box.x + box.width / 2, top + box.y + box.height / 2};
  }

  PassageScrollController controller;
  std::map<int, std::u16string> _texts;
  PassageSelection sel{controller,
                       [this](int u) -> std::optional<std::u16string> { return _texts.at(u); },
                       [this] {
                         std::vector<int> all;
                         for (const auto& [u, t] : _texts) all.push_back(u);
                         return all;
                       }};
  std::vector<std::unique_ptr<RichLayout>> _layouts;
  std::vector<std::unique_ptr<LayoutParagraph>> _paragraphs;
};

TEST_F(PassageSelectionPango, WordRulesOnRealLayouts) {
  // "😀" is two UTF-16 units; the run of three spaces is one stretch.
  const std::u16string text = u"Joy \U0001F600 comes   in the morning";
  layOut(1, text, 50);
  layOut(2, u"   leading", 200);
  const int comes = static_cast<int>(text.find(u"comes"));
  const int spaces = comes + 5;
  EXPECT_EQ(sel.wordAt(over(1, comes + 2, 50)), (WordSpan{1, comes, comes + 5}));
  // Any of the three spaces gives the word before them.
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(sel.wordAt(over(1, spaces + i, 50)), (WordSpan{1, comes, comes + 5})) << i;
  }
  const int in = static_cast<int>(text.find(u"in "));
  EXPECT_EQ(sel.wordAt(over(1, in, 50)), (WordSpan{1, in, in + 2}));
  EXPECT_EQ(sel.wordAt(over(2, 1, 200)), std::nullopt);
  EXPECT_EQ(sel.wordAt(over(2, 4, 200)), (WordSpan{2, 3, 10}));
  sel.start(over(1, comes, 50));
  sel.update(over(1, in, 50));
  EXPECT_EQ(sel.selectedText(), u"comes   in");
  EXPECT_EQ(sel.offsetAt(over(1, comes, 50)), (UnitPosition{1, comes}));
  const auto spot = sel.handleAt(true);
  ASSERT_TRUE(spot.has_value());
  EXPECT_NEAR(spot->point.x, _layouts[0]->charBox(comes).x, 0.01);
}

}  // namespace
}  // namespace cv
