// Rich text laid out and painted headless on Cairo image surfaces: offsets, word boundaries
// and boxes in UTF-16 units over emoji, combining marks and curly quotes; icons; decorations.
#include <gtest/gtest.h>

#include <cairomm/cairomm.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/text.h"
#include "text/headless_fonts.h"
#include "text/rich_layout.h"

// The private font configuration stays installed for the life of the process, as in the app;
// fontconfig's own caches behind it are not leaks of ours.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

namespace cv {
namespace {

using text::u16;

class RichTextLayout : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_GT(registerFontFilesHeadless(std::string(CV_SOURCE_DIR) + "/assets/fonts"), 0);
  }

  static RichStyle style(double size = 20) {
    RichStyle s;
    s.families = {"PTSerif", "Lato"};
    s.size = size;
    s.color = Rgba::argb(0xFF000000);
    return s;
  }
  static RichRun run(const std::string& utf8, RichStyle s = style()) {
    return RichRun{u16(utf8), std::move(s), nullptr, RichCursor::inherit};
  }
  RichLayout layoutOf(std::vector<RichRun> runs, double width = 0) {
    RichLayout l(headlessPangoContext());
    l.setText(RichText{std::move(runs)});
    l.setWidth(width);
    return l;
  }
  // `l` painted on white, on a surface `width` by `height`.
  static Cairo::RefPtr<Cairo::ImageSurface> paintedOnWhite(const RichLayout& l, int width, int height) {
    auto surface = Cairo::ImageSurface::create(Cairo::FORMAT_ARGB32, width, height);
    auto cr = Cairo::Context::create(surface);
    cr->set_source_rgb(1, 1, 1);
    cr->paint();
    l.paint(cr);
    surface->flush();
    return surface;
  }
  // The centre of the character at `offset`.
  static std::pair<double, double> centreOf(const RichLayout& l, int offset) {
    const TextBox b = l.charBox(offset);
    return {b.x + b.width / 2, b.y + b.height / 2};
  }
};

TEST_F(RichTextLayout, OffsetsAreUtf16OverEmojiCombiningMarksAndQuotes) {
  // "a😀e\u0301 “b”": a(0) 😀(1,2) e(3) U+0301(4) space(5) “(6) b(7) ”(8)
  const std::string s = "a\xF0\x9F\x98\x80" "e\xCC\x81 \xE2\x80\x9C" "b\xE2\x80\x9D";
  RichLayout l = layoutOf({run(s)});
  EXPECT_EQ(l.length(), 9);
  struct Case {
    int offset;
    int expected;  // the character start that holds the centre of `offset`'s box
  };
  for (const Case c : {Case{0, 0}, Case{1, 1}, Case{3, 3}, Case{5, 5}, Case{6, 6}, Case{7, 7},
                       Case{8, 8}}) {
    SCOPED_TRACE(c.offset);
    const auto [x, y] = centreOf(l, c.offset);
    EXPECT_EQ(l.charAt(x, y), c.expected);
  }
  // The emoji is one box of two units; half a pair gives no box.
  const auto emoji = l.rangeBoxes(1, 3);
  ASSERT_EQ(emoji.size(), 1u);
  EXPECT_GT(emoji[0].width, 5);
  EXPECT_TRUE(l.rangeBoxes(1, 2).empty());
  // Outside the text there is no character; the nearest offset snaps.
  EXPECT_FALSE(l.charAt(l.width() + 50, 5));
  EXPECT_FALSE(l.charAt(5, l.height() + 10));
  EXPECT_EQ(l.offsetNear(5, l.height() + 10), 9);
  EXPECT_EQ(l.offsetNear(-10, 5), 0);
}

TEST_F(RichTextLayout, WordBoundaries) {
  // “Hello,” he said—naïve 😀 café
  const std::string s = "\xE2\x80\x9CHello,\xE2\x80\x9D he said\xE2\x80\x94na\xC3\xAFve "
                        "\xF0\x9F\x98\x80 cafe\xCC\x81";
  RichLayout l = layoutOf({run(s)});
  const std::u16string t = u16(s);
  auto word = [&](int offset) {
    const TextRange r = l.wordBoundaryAt(offset);
    return text::toU8(t.substr(static_cast<std::size_t>(r.start),
                               static_cast<std::size_t>(r.end - r.start)));
  };
  EXPECT_EQ(word(0), "\xE2\x80\x9C");
  EXPECT_EQ(word(1), "Hello");
  EXPECT_EQ(word(5), "Hello");
  EXPECT_EQ(word(6), ",");
  EXPECT_EQ(word(10), "he");
  const int naive = static_cast<int>(t.find(u"na"));
  EXPECT_EQ(word(naive + 2), "na\xC3\xAFve");  // ï is one unit inside the word
  const int emoji = static_cast<int>(t.find(u'\xD83D'));
  EXPECT_EQ(word(emoji + 1), "\xF0\x9F\x98\x80");  // the low half finds the whole pair
  EXPECT_FALSE(l.isWordBoundary(emoji + 1));
  const int cafe = static_cast<int>(t.find(u"caf"));
  EXPECT_EQ(word(cafe), "cafe\xCC\x81");  // the combining accent stays with its word
  EXPECT_EQ(l.wordBoundaryAt(l.length()), (TextRange{l.length(), l.length()}));
  EXPECT_TRUE(l.isWordBoundary(1));
  EXPECT_FALSE(l.isWordBoundary(2));
}

TEST_F(RichTextLayout, RangeBoxesFollowLinesAndRuns) {
  RichLayout l = layoutOf({run("alpha beta "), run("gamma delta epsilon zeta eta theta")}, 140);
  ASSERT_GT(l.lineCount(), 2);
  const auto all = l.rangeBoxes(0, l.length());
  EXPECT_EQ(static_cast<int>(all.size()), l.lineCount());
  for (std::size_t i = 1; i < all.size(); ++i) {
    EXPECT_DOUBLE_EQ(all[i].y, all[i - 1].y + all[i - 1].height);  // lines stack
    EXPECT_LE(all[i].x + all[i].width, 140.5);
  }
  // Reversed ends are swapped; an empty range has no box.
  EXPECT_EQ(l.rangeBoxes(8, 2), l.rangeBoxes(2, 8));
  EXPECT_TRUE(l.rangeBoxes(4, 4).empty());
  // Line boxes of a later offset lie lower.
  EXPECT_GT(l.lineBox(l.length() - 1).y, l.lineBox(0).y);
}

TEST_F(RichTextLayout, LineLimitCutsTheLastLineWithAnEllipsis) {
  const std::string words = "alpha beta gamma delta epsilon zeta eta theta iota kappa lambda mu";
  RichLayout l = layoutOf({run("In the "), run(words)}, 140);
  const int full = l.lineCount();
  const double fullHeight = l.height();
  ASSERT_GT(full, 3);
  EXPECT_FALSE(l.isCut());

  l.setMaxLines(3);
  EXPECT_EQ(l.lineCount(), 3);
  EXPECT_TRUE(l.isCut());
  EXPECT_NEAR(l.height(), fullHeight * 3 / full, 2.0);
  // Nothing is boxed below the last line, and the text keeps its length.
  for (const TextBox& b : l.rangeBoxes(0, l.length())) EXPECT_LT(b.y, l.height());
  EXPECT_EQ(l.length(), static_cast<int>(u16("In the " + words).size()));

  // Wide enough, nothing is cut; without a width there is one line; 0 lifts the limit.
  l.setWidth(4000);
  EXPECT_EQ(l.lineCount(), 1);
  EXPECT_FALSE(l.isCut());
  l.setWidth(140);
  EXPECT_TRUE(l.isCut());
  l.setMaxLines(0);
  EXPECT_EQ(l.lineCount(), full);
  EXPECT_FALSE(l.isCut());

  // A limit set before the text holds for it; a text of fewer lines is left whole.
  RichLayout shortText(headlessPangoContext());
  shortText.setMaxLines(5);
  shortText.setText(RichText{{run("alpha beta")}});
  shortText.setWidth(140);
  EXPECT_EQ(shortText.lineCount(), 1);
  EXPECT_FALSE(shortText.isCut());
}

// The limit counts the lines of the whole text, whatever its paragraphs: short paragraphs (a
// stanza's lines), a wrapped one among them and empty ones all stop at the limit and the text
// counts as cut and ends in an ellipsis, also where its last line ends a paragraph; paragraphs
// that come to the limit exactly are left whole.
TEST_F(RichTextLayout, LineLimitCountsTheLinesOfEveryParagraph) {
  struct Case {
    std::string text;
    double width;
    bool cut;
  };
  for (const Case& c :
       {Case{"one\ntwo\nthree\nfour\nfive\nsix", 140, true},
        Case{"one\ntwo\nthree\nfour\nfive\nsix", 4000, true},
        Case{"alpha beta gamma delta epsilon\nzeta\neta\ntheta", 140, true},
        Case{"alpha beta gamma delta epsilon zeta eta theta iota kappa lambda mu nu xi\npi", 140,
             true},
        Case{"one\n\ntwo\n\nthree", 140, true}, Case{"one\ntwo\nthree\nfour", 140, false}}) {
    SCOPED_TRACE(c.text + " at " + std::to_string(c.width));
    RichLayout l = layoutOf({run("In "), run(c.text)}, c.width);
    const int full = l.lineCount();
    const double fullHeight = l.height();
    l.setMaxLines(4);
    EXPECT_EQ(l.lineCount(), std::min(full, 4));
    EXPECT_EQ(l.isCut(), c.cut);
    EXPECT_NEAR(l.height(), fullHeight * std::min(full, 4) / full, 2.0);
    for (const TextBox& b : l.rangeBoxes(0, l.length())) EXPECT_LT(b.y, l.height());
    const Glib::RefPtr<Pango::Layout> pango = l.pangoLayout();
    const std::string shown = pango->get_text();
    const bool ellipsis = pango->is_ellipsized() || shown.ends_with("\u2026");
    EXPECT_EQ(ellipsis, c.cut) << shown;
    // Lifting the limit brings the whole text back.
    l.setMaxLines(0);
    EXPECT_EQ(l.lineCount(), full);
    EXPECT_EQ(l.pangoLayout()->get_text(), "In " + c.text);
  }
}

TEST_F(RichTextLayout, IconIsOneUnitAndItsSpacingIsNoCharacter) {
  RichStyle icon = style(14);
  icon.families = {"Material Icons"};
  icon.icon = true;
  RichStyle spaced = icon;
  spaced.spacingAfter = 3;
  const std::u16string glyph(1, char16_t(0xE866));
  RichLayout bare = layoutOf({RichRun{glyph, icon, nullptr, RichCursor::inherit}, run("1 In")});
  RichLayout l = layoutOf({RichRun{glyph, spaced, nullptr, RichCursor::inherit}, run("1 In")});
  EXPECT_EQ(l.length(), 5);
  EXPECT_NEAR(l.charBox(0).width, bare.charBox(0).width + 3, 0.01);
  EXPECT_NEAR(l.charBox(1).x, bare.charBox(1).x + 3, 0.01);
  // A point in the spacing still finds the icon (offset 0), never a character of its own.
  const TextBox b = l.charBox(0);
  EXPECT_EQ(l.charAt(b.x + b.width - 1, b.y + b.height / 2), 0);
  EXPECT_EQ(l.runAt(centreOf(l, 2).first, centreOf(l, 2).second), 1);

  // The icon is painted: some pixel of its box is dark.
  auto surface = Cairo::ImageSurface::create(Cairo::FORMAT_ARGB32, 200, 60);
  auto cr = Cairo::Context::create(surface);
  l.paint(cr);
  surface->flush();
  int dark = 0;
  for (int y = 0; y < 60; ++y) {
    for (int x = 0; x < static_cast<int>(b.width - 3); ++x) {
      dark += surface->get_data()[y * surface->get_stride() + x * 4 + 3] > 128;
    }
  }
  EXPECT_GT(dark, 10);
}

TEST_F(RichTextLayout, PaintsBackgroundsAndHandDrawnDecorations) {
  RichStyle under = style(30);
  under.underline = DecorationLine{Rgba::argb(0xFFFF0000), 3, LineStyle::solid};
  under.lineThrough = DecorationLine{Rgba::argb(0xFF0000FF), 2, LineStyle::solid};
  RichStyle dotted = style(30);
  dotted.underline = DecorationLine{Rgba::argb(0xFF00AA00), 2, LineStyle::dotted};
  RichStyle filled = style(30);
  filled.background = Rgba::argb(0xFFFFFF00);
  RichLayout l = layoutOf({run("____", under), run("____________", dotted), run("___", filled)});

  auto surface = paintedOnWhite(l, 700, 80);
  auto pixel = [&](int x, int y) {
    const unsigned char* p = surface->get_data() + y * surface->get_stride() + x * 4;
    return rgb(static_cast<std::uint32_t>(p[2] << 16 | p[1] << 8 | p[0]));
  };
  auto count = [&](const TextBox& box, Rgb colour) {
    int n = 0;
    for (int y = static_cast<int>(box.y); y < box.y + box.height; ++y) {
      for (int x = static_cast<int>(box.x) + 1; x < box.x + box.width - 1; ++x) {
        n += pixel(x, y) == colour;
      }
    }
    return n;
  };
  const auto first = l.rangeBoxes(0, 4);
  const auto second = l.rangeBoxes(4, 16);
  const auto third = l.rangeBoxes(16, 19);
  ASSERT_EQ(first.size(), 1u);
  EXPECT_GT(count(first[0], rgb(0xFF0000)), 20);  // the red underline
  EXPECT_GT(count(first[0], rgb(0x0000FF)), 20);  // and the blue line through
  EXPECT_EQ(count(second[0], rgb(0xFF0000)), 0);
  // Dotted: green pixels with gaps between them along the line.
  int greenRow = -1, best = 0;
  for (int y = static_cast<int>(second[0].y); y < second[0].y + second[0].height; ++y) {
    int n = 0;
    for (int x = static_cast<int>(second[0].x); x < second[0].x + second[0].width; ++x) {
      n += pixel(x, y).g > 120 && pixel(x, y).r < 100;
    }
    if (n > best) best = n, greenRow = y;
  }
  ASSERT_GE(greenRow, 0);
  int gaps = 0;
  for (int x = static_cast<int>(second[0].x) + 2; x < second[0].x + second[0].width - 2; ++x) {
    gaps += pixel(x, greenRow) == rgb(0xFFFFFF);
  }
  EXPECT_GT(gaps, 5);
  EXPECT_LT(best, second[0].width * 0.8);
  EXPECT_GT(count(third[0], rgb(0xFFFF00)), 50);  // the yellow background
}

// A dotted line longer than the painted row of dots goes on with the same spacing: one dot
// every 2t from its start to its end, none missing or doubled where the row repeats.
TEST_F(RichTextLayout, LongDottedLineKeepsItsDotSpacing) {
  RichStyle dotted = style(30);
  dotted.underline = DecorationLine{Rgba::argb(0xFF00AA00), 2, LineStyle::dotted};
  RichLayout l = layoutOf({run(std::string(100, '_'), dotted)});
  const auto boxes = l.rangeBoxes(0, 100);
  ASSERT_EQ(boxes.size(), 1u);
  ASSERT_GT(boxes[0].width, 2 * 2 * 256 + 40);  // past the row of 256 dots
  auto surface = paintedOnWhite(l, static_cast<int>(boxes[0].width) + 20, 80);
  auto green = [&](int x, int y) {
    const unsigned char* p = surface->get_data() + y * surface->get_stride() + x * 4;
    return p[1] > 120 && p[2] < 100;
  };
  int row = -1, best = 0;
  for (int y = 0; y < 80; ++y) {
    int n = 0;
    for (int x = 0; x < surface->get_width(); ++x) n += green(x, y);
    if (n > best) best = n, row = y;
  }
  ASSERT_GE(row, 0);
  std::vector<int> starts;  // where each dot begins along the row
  for (int x = 0; x < surface->get_width(); ++x) {
    if (green(x, row) && (x == 0 || !green(x - 1, row))) starts.push_back(x);
  }
  const int expected = static_cast<int>(std::floor((boxes[0].width - 2) / 4 + 1e-9)) + 1;
  EXPECT_EQ(static_cast<int>(starts.size()), expected);
  for (std::size_t i = 1; i < starts.size(); ++i) EXPECT_EQ(starts[i] - starts[i - 1], 4) << i;
}

// Equal family lists are one list: a copy and a list built again compare by identity.
TEST(RichStyleFamilies, EqualListsShareOneIdentity) {
  const FontFamilies a{"PTSerif", "Lato"};
  const FontFamilies b = std::vector<std::string>{"PTSerif", "Lato"};
  const FontFamilies c{"Lato", "PTSerif"};
  EXPECT_EQ(a.identity(), b.identity());
  EXPECT_EQ(a, b);
  EXPECT_NE(a, c);
  EXPECT_EQ(a, (std::vector<std::string>{"PTSerif", "Lato"}));
  EXPECT_TRUE(FontFamilies{}.empty());
  EXPECT_EQ(FontFamilies(std::vector<std::string>{}), FontFamilies{});
  EXPECT_EQ(a.size(), 2u);
  EXPECT_EQ(a.front(), "PTSerif");
}

TEST_F(RichTextLayout, TextScaleAndTapRuns) {
  bool tapped = false;
  auto onTap = std::make_shared<const std::function<void()>>([&] { tapped = true; });
  RichLayout small = layoutOf({run("For "), RichRun{u"God", style(), onTap, RichCursor::hand}});
  RichLayout big(headlessPangoContext());
  big.setText(small.text(), 1.8);
  EXPECT_NEAR(big.height() / small.height(), 1.8, 0.15);
  const auto [x, y] = centreOf(small, 5);
  const int r = small.runAt(x, y);
  ASSERT_EQ(r, 1);
  ASSERT_TRUE(small.text().runs[1].onTap);
  (*small.text().runs[1].onTap)();
  EXPECT_TRUE(tapped);
  EXPECT_EQ(small.runAt(centreOf(small, 1).first, centreOf(small, 1).second), 0);
}

TEST_F(RichTextLayout, SuperscriptNumbersRaiseEveryDigitAlike) {
  // PT Serif's "sups" covers only 1, 2 and 3: "10" must not come out as a raised 1 and a
  // plain 0.
  RichStyle sup = style(12);
  sup.superscript = true;
  RichLayout l = layoutOf({run("10", sup), run("10", style(12))});
  EXPECT_DOUBLE_EQ(l.charBox(0).y, l.charBox(1).y);
  EXPECT_LT(l.charBox(0).y, l.charBox(2).y);
  EXPECT_DOUBLE_EQ(l.charBox(2).y, l.charBox(3).y);
}

}  // namespace
}  // namespace cv
