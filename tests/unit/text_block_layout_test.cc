// TextBlockLayout headless: line pitch as a multiple of the size, line limits, stacked parts
// with their gaps, lines of runs cut from the start, a drop cap on the first baseline or on top,
// inks by line, and what a change asks of its widget.
#include <gtest/gtest.h>

#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>

#include "platform/fonts.h"
#include "text/headless_fonts.h"
#include "text/text_block_layout.h"

namespace cv {
namespace {

constexpr const char* kLong =
    "In the beginning God created the heaven and the earth. And the earth was without form, "
    "and void; and darkness was upon the face of the deep.";

TextFace face(const char* family, double px, Pango::Weight weight = Pango::WEIGHT_NORMAL) {
  TextFace f;
  f.font.set_family(family);
  f.font.set_absolute_size(px * PANGO_SCALE);
  f.font.set_weight(weight);
  return f;
}

TextBlockPart textPart(std::string text, TextFace f, int maxLines = 0, int gapAbove = 0) {
  TextBlockPart p;
  p.text = std::move(text);
  p.face = std::move(f);
  p.maxLines = maxLines;
  p.gapAbove = gapAbove;
  return p;
}

constexpr TextInk kRed{1, 0, 0, 1};
constexpr TextInk kBlue{0, 0, 1, 1};

class TextBlockLayoutTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_GT(registerFontFilesHeadless(std::string(CV_SOURCE_DIR) + "/assets/fonts"), 0);
  }
  void SetUp() override { block.setContext(headlessPangoContext()); }

  // Paints the block on a white image `w` × `h`.
  Cairo::RefPtr<Cairo::ImageSurface> paint(int w, int h) {
    auto surface = Cairo::ImageSurface::create(Cairo::FORMAT_ARGB32, w, h);
    auto cr = Cairo::Context::create(surface);
    cr->set_source_rgb(1, 1, 1);
    cr->paint();
    block.paint(cr, w, h);
    surface->flush();
    return surface;
  }
  // The columns (or rows) where a pixel is mostly red, or mostly blue.
  static bool reddish(const unsigned char* p) { return p[2] > 160 && p[0] < 120 && p[1] < 120; }
  static bool bluish(const unsigned char* p) { return p[0] > 160 && p[2] < 120 && p[1] < 120; }
  template <typename Pred>
  static std::pair<int, int> extent(const Cairo::RefPtr<Cairo::ImageSurface>& s, Pred pred,
                                    bool rows) {
    int lo = -1, hi = -1;
    for (int y = 0; y < s->get_height(); ++y) {
      for (int x = 0; x < s->get_width(); ++x) {
        const unsigned char* p = s->get_data() + y * s->get_stride() + x * 4;
        if (!pred(p)) continue;
        const int at = rows ? y : x;
        lo = lo < 0 ? at : std::min(lo, at);
        hi = std::max(hi, at);
      }
    }
    return {lo, hi};
  }

  TextBlockLayout block;
};

// The pitch is the size times the line height, from line to line, whatever the font's own
// line height (PT Serif's is about 1.3 × its size).
TEST_F(TextBlockLayoutTest, LinePitchIsAMultipleOfTheSize) {
  struct Case {
    const char* family;
    double size, lineHeight;
  } cases[] = {{fonts::kSerif, 16, 1.5}, {fonts::kSerif, 20, 1.2}, {fonts::kSans, 14, 1.5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.family) + " " + std::to_string(c.size));
    TextFace f = face(c.family, c.size);
    f.linePitch = c.size * c.lineHeight;
    block.setParts({textPart(kLong, f)});
    const int height = block.heightAt(200);
    const int lines = block.lineCount(0);
    ASSERT_GE(lines, 3);
    EXPECT_NEAR(height, lines * f.linePitch, 1.0);
    // Without it, the font's own.
    block.setParts({textPart(kLong, face(c.family, c.size))});
    const int own = block.heightAt(200);
    EXPECT_NE(own, height);
  }
}

TEST_F(TextBlockLayoutTest, LineLimitsCutWithAnEllipsis) {
  struct Case {
    int maxLines;
    int lines;  // 0: more than 3
    bool ellipsized;
  } cases[] = {{1, 1, true}, {2, 2, true}, {0, 0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.maxLines);
    block.setParts({textPart(kLong, face(fonts::kSans, 14), c.maxLines)});
    block.heightAt(180);
    if (c.lines > 0) {
      EXPECT_EQ(block.lineCount(0), c.lines);
    } else {
      EXPECT_GT(block.lineCount(0), 3);
    }
    EXPECT_EQ(block.ellipsized(0), c.ellipsized);
  }
  // A text that fits keeps its natural layout, on one line.
  block.setParts({textPart("Day 1", face(fonts::kSans, 14), 2)});
  EXPECT_EQ(block.heightAt(block.naturalWidth()), block.heightAt(1000));
  EXPECT_EQ(block.lineCount(0), 1);
  EXPECT_FALSE(block.ellipsized(0));
}

// Parts stack with the gap above each but the first; a space is its height; an icon lead takes
// its box and gap from the column's width and is centred in the block's height.
TEST_F(TextBlockLayoutTest, PartsStackBesideTheLead) {
  TextBlockPart space;
  space.kind = TextBlockPart::Kind::space;
  space.spaceHeight = 4;
  space.gapAbove = 6;
  block.setParts({textPart("Title", face(fonts::kSans, 22), 3, 50), space,
                  textPart(kLong, face(fonts::kSans, 14), 2, 6)});
  const int title = block.partArea(0, 300, 0).height;
  const int body = block.partArea(2, 300, 0).height;
  EXPECT_EQ(block.heightAt(300), title + 6 + 4 + 6 + body);
  EXPECT_EQ(block.partArea(0, 300, 0).y, 0);
  EXPECT_EQ(block.partArea(1, 300, 0).y, title + 6);
  EXPECT_EQ(block.partArea(2, 300, 0).y, title + 6 + 4 + 6);

  block.setParts({textPart(kLong, face(fonts::kSans, 14))});
  const int column = block.heightAt(240 - 20 - 8);
  TextBlockLead lead;
  lead.text = "\xEE\x86\x84";  // U+E184, a check circle
  lead.face = face(fonts::kPhosphorFill, 20);
  lead.box = 20;
  lead.gap = 8;
  EXPECT_EQ(block.setLead(lead), TextBlockLayout::Change::shape);
  EXPECT_EQ(block.heightAt(240), column) << "the text wraps in what the lead leaves";
  EXPECT_EQ(block.partArea(0, 240, 0).x, 28);
  EXPECT_EQ(block.minimumWidth(), 28);
  EXPECT_EQ(block.heightAt(1000), std::max(block.partArea(0, 1000, 0).height, 20));
  // In a taller block, the text and the icon are centred.
  block.setParts({textPart("Done", face(fonts::kSans, 12))});
  const int h = block.heightAt(200);
  EXPECT_EQ(block.partArea(0, 200, h + 20).y, (h + 20 - block.partArea(0, 200, 0).height) / 2);
}

// At the end, a run keeps its width; the text at the start gives way, cut with an ellipsis,
// never painting over it.
TEST_F(TextBlockLayoutTest, LineRunsCutFromTheStart) {
  TextBlockPart line;
  line.kind = TextBlockPart::Kind::line;
  TextBlockRun icon{
      .text = "\xEE\x86\x84", .face = face(fonts::kPhosphorRegular, 20), .ink = kBlue, .box = 20};
  TextBlockRun title{.text = "Church programmes of the year",
                     .face = face(fonts::kSans, 16),
                     .ink = kBlue,
                     .gapBefore = 10};
  TextBlockRun span{.text = "1 Jan - 31 Dec",
                    .face = face(fonts::kSans, 12),
                    .ink = kRed,
                    .gapBefore = 8,
                    .atEnd = true};
  line.runs = {icon, title, span};
  block.setParts({line});
  EXPECT_EQ(block.minimumWidth(), 20 + 10 + 8);
  const int natural = block.naturalWidth();
  EXPECT_GT(natural, 200);

  const int width = 180;
  const int height = block.heightAt(width);
  EXPECT_GE(height, 20);
  auto surface = paint(width, height);
  const auto [redLo, redHi] = extent(surface, reddish, false);
  const auto [blueLo, blueHi] = extent(surface, bluish, false);
  ASSERT_GE(redLo, 0);
  ASSERT_GE(blueLo, 0);
  EXPECT_GE(redHi, width - 3) << "the end run ends at the end";
  EXPECT_LT(blueHi, redLo - 4) << "the cut title stays clear of the end run";
  EXPECT_GT(blueHi, width / 2) << "the title takes what the end run leaves";
}

TEST_F(TextBlockLayoutTest, DropCapSitsOnTheFirstBaseline) {
  block.setParts({textPart(kLong, face(fonts::kSerif, 15))});
  TextBlockLead cap;
  cap.text = "H";
  cap.face = face(fonts::kSerif, 48);
  cap.ink = kRed;
  cap.gap = 6;
  cap.align = TextBlockLead::Align::baseline;
  block.setLead(cap);
  const int width = 300;
  const int height = block.heightAt(width);
  auto surface = paint(width, height);
  const auto [capTop, capBottom] = extent(surface, reddish, true);
  ASSERT_GE(capTop, 0);
  const TextBlockLayout::Area first = block.partArea(0, width, height);
  const int baseline = first.y + block.layoutOf(0)->get_baseline() / PANGO_SCALE;
  EXPECT_NEAR(capBottom, baseline, 1.5);
  EXPECT_GE(height, capBottom);
}

// A drop cap on top: its line box at the block's top beside the first line, the letter standing
// in it as the font's ascent and descent share it; the block as tall as the taller of the two.
TEST_F(TextBlockLayoutTest, DropCapOnTopStandsInItsLineBoxBesideTheFirstLines) {
  TextBlockLead cap;
  cap.text = "H";
  cap.face = face(fonts::kSerif, 48);
  cap.face.linePitch = 50;
  cap.ink = kRed;
  cap.gap = 6;
  cap.align = TextBlockLead::Align::top;
  auto letter = Pango::Layout::create(block.context());
  letter->set_font_description(cap.face.font);
  letter->set_text("H");
  Pango::Rectangle ink, logical;
  letter->get_extents(ink, logical);
  const double ascent = static_cast<double>(letter->get_baseline()) / PANGO_SCALE;
  const double baseline = 50 * ascent / (static_cast<double>(logical.get_height()) / PANGO_SCALE);
  const int width = 300;
  for (const char* text : {"Short", kLong}) {
    block.setParts({textPart(text, face(fonts::kSerif, 15))});
    block.setLead(cap);
    const int column = block.partArea(0, width, 0).height;
    const int height = block.heightAt(width);
    EXPECT_EQ(height, std::max(50, column)) << text;
    EXPECT_EQ(block.partArea(0, width, height).y, 0) << text << ": the text starts at the top";
    auto surface = paint(width, height);
    const auto [capTop, capBottom] = extent(surface, reddish, true);
    ASSERT_GE(capTop, 0) << text;
    EXPECT_NEAR(capBottom, baseline, 1.5) << text;
  }
}

// A line ink is asked for each line of a text part, with the line's top and bottom in the block
// (under the part above and its gap); the lines it gives no ink keep the part's.
TEST_F(TextBlockLayoutTest, LineInkColoursEachLineByWhereItStands) {
  TextBlockPart prose = textPart(kLong, face(fonts::kSerif, 16), 0, 10);
  prose.ink = kRed;
  block.setParts({textPart("Title", face(fonts::kSans, 20)), prose});
  const int width = 220;
  const int height = block.heightAt(width);
  const TextBlockLayout::Area body = block.partArea(1, width, height);
  ASSERT_GE(block.lineCount(1), 3);
  std::vector<std::pair<double, double>> asked;
  const double split = body.y + 1.5 * body.height / block.lineCount(1);
  block.setLineInk([&](double top, double bottom) -> std::optional<TextInk> {
    asked.emplace_back(top, bottom);
    if (top < body.y) return std::nullopt;  // the title
    return bottom <= split ? std::optional<TextInk>(kBlue) : std::nullopt;
  });
  auto surface = paint(width, height);
  ASSERT_EQ(static_cast<int>(asked.size()), 1 + block.lineCount(1));
  EXPECT_NEAR(asked[1].first, body.y, 0.5);
  for (std::size_t i = 2; i < asked.size(); ++i)
    EXPECT_DOUBLE_EQ(asked[i].first, asked[i - 1].second);
  EXPECT_NEAR(asked.back().second, body.y + body.height, 0.5);
  const auto [blueTop, blueBottom] = extent(surface, bluish, true);
  const auto [redTop, redBottom] = extent(surface, reddish, true);
  ASSERT_GE(blueTop, body.y);
  EXPECT_LE(blueBottom, asked[1].second + 1) << "only the first line is blue";
  EXPECT_GE(redTop, asked[2].first - 1);
  EXPECT_GT(redBottom, asked[2].second);
}

// What a change asks: nothing, a repaint (the layout kept), or measuring again; a context whose
// settings change lays the texts out again, a new one set alike does not.
TEST_F(TextBlockLayoutTest, ChangesAskOnlyWhatTheyNeed) {
  TextBlockPart part = textPart(kLong, face(fonts::kSans, 14), 2);
  EXPECT_EQ(block.setParts({part}), TextBlockLayout::Change::shape);
  const int two = block.heightAt(200);
  const Glib::RefPtr<Pango::Layout> laid = block.layoutOf(0);
  EXPECT_EQ(block.setParts({part}), TextBlockLayout::Change::none);
  part.ink = kRed;
  EXPECT_EQ(block.setParts({part}), TextBlockLayout::Change::ink);
  EXPECT_EQ(block.layoutOf(0), laid);
  part.text = "Short";
  EXPECT_EQ(block.setPart(0, part), TextBlockLayout::Change::shape);
  EXPECT_LT(block.heightAt(200), two);
  EXPECT_EQ(block.lineCount(0), 1);

  // A font in points follows the context's resolution.
  TextFace points;
  points.font = Pango::FontDescription("Lato 12");
  block.setParts({textPart("Resolution", points)});
  const int at96 = block.heightAt(400);
  const Glib::RefPtr<Pango::Layout> first = block.layoutOf(0);
  // A new context set as the last one was, whatever its font, keeps the layouts.
  Glib::RefPtr<Pango::Context> alike = headlessPangoContext();
  alike->set_font_description(Pango::FontDescription("Serif Bold 30"));
  block.setContext(alike);
  EXPECT_FALSE(block.stale());
  EXPECT_EQ(block.heightAt(400), at96);
  EXPECT_EQ(block.layoutOf(0), first);
  pango_cairo_context_set_resolution(block.context()->gobj(), 192);
  pango_context_changed(block.context()->gobj());
  EXPECT_TRUE(block.stale());
  EXPECT_GT(block.heightAt(400), at96 * 3 / 2);
  EXPECT_NE(block.layoutOf(0), first);
}

}  // namespace
}  // namespace cv
