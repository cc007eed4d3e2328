// What a press hits in real verse paragraphs laid out by Pango: the character under the
// pointer (either half of it), the word before white space, nothing at leading white space or
// on the verse number and its icons.
#include <gtest/gtest.h>

#include "platform/text.h"
#include "text/headless_fonts.h"
#include "screens/bible/reader_selection.h"
#include "text/reader_text_layout.h"

// (The private font configuration's fontconfig caches are suppressed as leaks in
// rich_text_test.cc, for the whole program.)

namespace cv {
namespace {

using text::u16;

// Verse v's paragraph sits at (16, 100 + 60 (v - 1)) in global space, 360 px wide.
class PangoReaderLayout final : public RichReaderLayout {
 public:
  static constexpr double kRow = 60;

  void add(VerseTileInputs tile) {
    static const Theme theme = buildTheme(Brightness::light);
    VerseTags tags;
    tags.retag(tile);
    auto layout = std::make_unique<RichLayout>(headlessPangoContext());
    layout->setText(verseParagraph(tile, tags, theme));
    layout->setWidth(360);
    _layouts.push_back(std::move(layout));
  }
  const RichLayout& layout(int v) const { return *_layouts[static_cast<std::size_t>(v - 1)]; }
  // The global point at a fraction of the character at paragraph offset `offset`.
  CvPoint at(int v, int offset, double fx = 0.5) const {
    const TextBox b = layout(v).charBox(offset);
    return *toGlobal(v, CvPoint{b.x + b.width * fx, b.y + b.height / 2});
  }

  std::vector<int> builtRows() const override {
    std::vector<int> rows;
    for (int v = 1; v <= static_cast<int>(_layouts.size()); ++v) rows.push_back(v);
    return rows;
  }
  std::optional<CvRect> rowRect(int v) const override {
    return CvRect{0, 100 + (v - 1) * kRow - 8, 400, kRow};
  }
  const RichLayout* paragraphLayout(int v) const override {
    return v >= 1 && v <= static_cast<int>(_layouts.size()) ? &layout(v) : nullptr;
  }
  std::optional<CvPoint> paragraphOrigin(int v) const override {
    return CvPoint{16, 100 + (v - 1) * kRow};
  }
  std::optional<CvRect> listRect() const override { return CvRect{0, 92, 400, 600}; }
  std::optional<double> scrollOffset() const override { return 0.0; }
  double maxScrollOffset() const override { return 0; }
  void jumpTo(double) override {}
  Timer eachFrame(std::function<bool(double)>) override { return Timer(); }
  bool shown() const override { return true; }

 private:
  std::vector<std::unique_ptr<RichLayout>> _layouts;
};

VerseTileInputs tile(int verse, const std::string& text, bool icons = false) {
  VerseTileInputs t;
  t.verse = verse;
  t.index = verse - 1;
  t.text = u16(text);
  t.bookmarked = icons;
  t.hasComment = icons;
  t.strongsSpans = std::make_shared<const StrongsSpans>();
  t.fontFamily = "PTSerif";
  return t;
}

class ReaderHitTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_GT(registerFontFilesHeadless(std::string(CV_SOURCE_DIR) + "/assets/fonts"), 0);
  }
  void SetUp() override {
    const std::vector<std::string> texts = {"In the beginning God created", "   And the earth",
                                            "And God said, Let there be light"};
    auto verses = std::make_shared<VerseList>();
    for (std::size_t i = 0; i < texts.size(); ++i) {
      const int v = static_cast<int>(i) + 1;
      layout.add(tile(v, texts[i], v == 3));
      verses->push_back(u16(texts[i]));
    }
    sel.setVerses(verses);
  }
  int base(int v) const {
    return *sel.verseBase(v, u16(std::vector<std::string>{"In the beginning God created",
                                                          "   And the earth",
                                                          "And God said, Let there be light"}
                                     [static_cast<std::size_t>(v - 1)]));
  }

  PangoReaderLayout layout;
  ReaderSelection sel{layout};
};

TEST_F(ReaderHitTest, APressPicksTheCharacterUnderThePointer) {
  const int b1 = base(1);
  EXPECT_EQ(b1, 2);  // "1 "
  EXPECT_EQ(base(3), 4);  // bookmark, "3 ", comment icon
  struct Case {
    const char* name;
    int verse;
    int offset;  // into the verse text
    double fx;   // where across the character
    std::optional<WordSpan> word;
  };
  const Case cases[] = {
      {"the middle of a word", 1, 9, 0.5, WordSpan{1, 7, 16}},
      {"the right half of a word's last letter", 1, 15, 0.9, WordSpan{1, 7, 16}},
      {"the left half of the first letter", 1, 7, 0.1, WordSpan{1, 7, 16}},
      {"the space between words: the word before", 1, 6, 0.9, WordSpan{1, 3, 6}},
      {"the last word's last letter", 1, 27, 0.95, WordSpan{1, 21, 28}},
      {"leading white space", 2, 1, 0.5, std::nullopt},
      {"the first word after leading white space", 2, 3, 0.2, WordSpan{2, 3, 6}},
      {"after the icons", 3, 0, 0.3, WordSpan{3, 0, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(sel.wordAtGlobal(layout.at(c.verse, base(c.verse) + c.offset, c.fx)), c.word);
  }
}

TEST_F(ReaderHitTest, TheVerseNumberAndIconsAreTheGutter) {
  for (const int v : {1, 3}) {
    for (int offset = 0; offset < base(v); ++offset) {
      SCOPED_TRACE(std::to_string(v) + "/" + std::to_string(offset));
      for (const double fx : {0.2, 0.8}) {
        const CvPoint p = layout.at(v, offset, fx);
        EXPECT_FALSE(sel.wordAtGlobal(p));
        EXPECT_TRUE(sel.inGutter(v, p));
      }
    }
  }
  EXPECT_FALSE(sel.inGutter(1, layout.at(1, base(1))));
  // Long presses there start verse drags; on the leading white space too.
  sel.onLongPressStart(1, layout.at(1, 0));
  EXPECT_EQ(sel.dragMode(), DragMode::verses);
  sel.onDragEnd();
  sel.onLongPressStart(2, layout.at(2, base(2) + 1));
  EXPECT_EQ(sel.dragMode(), DragMode::verses);
  EXPECT_EQ(sel.selSorted(), (std::vector<int>{2}));
  sel.onDragEnd();
  sel.onLongPressStart(1, layout.at(1, base(1) + 4));
  EXPECT_EQ(sel.dragMode(), DragMode::words);
  EXPECT_EQ(sel.wordAnchor(), (WordSpan{1, 3, 6}));
}

TEST_F(ReaderHitTest, HandleSpotsAndPopupRectComeFromTheGlyphBoxes) {
  sel.onLongPressStart(1, layout.at(1, base(1) + 9));
  sel.onDragUpdate(layout.at(3, base(3) + 5));
  const auto start = sel.handleSpot(true);
  const auto end = sel.handleSpot(false);
  ASSERT_TRUE(start && end);
  const TextBox b = layout.layout(1).charBox(base(1) + 7);
  EXPECT_NEAR(start->point.x, b.x, 0.01);
  EXPECT_GT(start->lineHeight, 10);
  EXPECT_EQ(start->unit, 1);
  const TextBox e = layout.layout(3).charBox(base(3) + 7);  // "God" ends at 7
  EXPECT_NEAR(end->point.x, e.x, 0.01);
  EXPECT_GT(end->point.y, 0);
  EXPECT_EQ(end->unit, 3);
  // The popup stays over the anchor word, in list space (the list starts at y 92).
  const auto popup = sel.popupRect();
  ASSERT_TRUE(popup);
  EXPECT_NEAR(popup->x, 16 + b.x, 0.01);
  EXPECT_NEAR(popup->y, 100 - 92 + start->point.y - start->lineHeight, 0.01);
  EXPECT_NEAR(popup->height, start->lineHeight, 0.01);
}

}  // namespace
}  // namespace cv
