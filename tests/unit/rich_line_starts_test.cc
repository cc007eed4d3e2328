// RichLayout handed RichMeasure's line starts against the same paragraph left to break its own
// lines, headless on image surfaces: the same lines, boxes, hit-tests, word boundaries and
// painted pixels, over a sweep of widths; painted from the measurer's own glyphs, the same
// pixels and sizes; and the cases where it must decline.
#include <gtest/gtest.h>

#include <cairomm/cairomm.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "data/pelk_library.h"
#include "models/pelk_book.h"
#include "platform/fonts.h"
#include "platform/text.h"
#include "support/fixtures.h"
#include "text/headless_fonts.h"
#include "text/rich_layout.h"
#include "text/rich_measure.h"

namespace cv {

void PrintTo(const TextBox& b, std::ostream* os) {
  *os << "{" << b.x << ", " << b.y << ", " << b.width << " x " << b.height << "}";
}

namespace {

namespace fs = std::filesystem;
using text::u16;

class RichLineStarts : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_GT(registerFontFilesHeadless(std::string(CV_SOURCE_DIR) + "/assets/fonts"), 0);
  }

  // The passage units' prose style.
  static RichStyle prose() {
    RichStyle s;
    s.families = {"PT Serif"};
    s.size = 17;
    s.lineHeight = 1.5;
    s.color = Rgba::argb(0xFF1A1A1A);
    return s;
  }
  static RichRun run(const std::string& utf8, RichStyle s = prose()) {
    return RichRun{u16(utf8), std::move(s), nullptr, RichCursor::inherit};
  }

  static Cairo::RefPtr<Cairo::ImageSurface> painted(const RichLayout& l, int width, int height) {
    auto surface = Cairo::ImageSurface::create(Cairo::FORMAT_ARGB32, width, height);
    auto cr = Cairo::Context::create(surface);
    cr->set_source_rgb(1, 1, 1);
    cr->paint();
    l.paint(cr, 2, 3);
    surface->flush();
    return surface;
  }

  // Every answer of `fed` is `plain`'s.
  static void expectSame(const RichLayout& plain, const RichLayout& fed, const std::string& what) {
    SCOPED_TRACE(what);
    ASSERT_EQ(fed.lineCount(), plain.lineCount());
    EXPECT_EQ(fed.height(), plain.height());
    EXPECT_EQ(fed.width(), plain.width());
    const int n = plain.length();
    std::vector<int> lineStarts;  // where lineBox moves to the next line
    for (int o = 0; o <= n; ++o) {
      EXPECT_EQ(fed.lineBox(o), plain.lineBox(o)) << "line of " << o;
      EXPECT_EQ(fed.charBox(o), plain.charBox(o)) << "char " << o;
      EXPECT_EQ(fed.isWordBoundary(o), plain.isWordBoundary(o)) << "boundary " << o;
      EXPECT_EQ(fed.wordBoundaryAt(o), plain.wordBoundaryAt(o)) << "word at " << o;
      if (o > 0 && o < n && plain.lineBox(o).y != plain.lineBox(o - 1).y) lineStarts.push_back(o);
    }
    EXPECT_EQ(static_cast<int>(lineStarts.size()) + 1, plain.lineCount());
    // Spans across every line's end, and each run's own.
    std::vector<std::pair<int, int>> ranges = {{0, n}};
    for (const int s : lineStarts) {
      for (const auto& [a, b] : {std::pair{-3, 3}, {-1, 0}, {-1, 1}, {-2, -1}, {0, 1}, {-8, 0}}) {
        ranges.emplace_back(std::max(0, s + a), std::min(n, s + b));
      }
    }
    for (std::size_t r = 0; r < plain.text().runs.size(); ++r) {
      ranges.emplace_back(plain.text().runStart(static_cast<int>(r)),
                          plain.text().runStart(static_cast<int>(r)) +
                              static_cast<int>(plain.text().runs[r].text.size()));
    }
    for (const auto& [a, b] : ranges) {
      EXPECT_EQ(fed.rangeBoxes(a, b), plain.rangeBoxes(a, b)) << "range " << a << ".." << b;
    }
    // Hit-tests along each line, past its end and below the text.
    for (int o : [&] {
           std::vector<int> firsts{0};
           firsts.insert(firsts.end(), lineStarts.begin(), lineStarts.end());
           return firsts;
         }()) {
      const TextBox line = plain.lineBox(o);
      std::vector<double> xs = {-4,
                                line.x + line.width - 0.5,
                                line.x + line.width,
                                line.x + line.width + 0.5,
                                line.x + line.width + 6,
                                plain.wrapWidth() + 40};
      for (double x = 0; x < line.x + line.width; x += 5.5) xs.push_back(x);
      for (const double y : {line.y, line.y + line.height / 2, line.y + line.height - 0.25}) {
        for (const double x : xs) {
          EXPECT_EQ(fed.offsetNear(x, y), plain.offsetNear(x, y)) << "near " << x << "," << y;
          EXPECT_EQ(fed.charAt(x, y), plain.charAt(x, y)) << "at " << x << "," << y;
          EXPECT_EQ(fed.runAt(x, y), plain.runAt(x, y)) << "run at " << x << "," << y;
        }
      }
    }
    EXPECT_EQ(fed.offsetNear(3, plain.height() + 5), plain.offsetNear(3, plain.height() + 5));
    // The same pixels.
    const int w = static_cast<int>(std::ceil(std::max(plain.wrapWidth(), plain.width()))) + 8;
    const int h = static_cast<int>(std::ceil(plain.height())) + 8;
    auto a = painted(plain, w, h), b = painted(fed, w, h);
    EXPECT_EQ(
        std::memcmp(a->get_data(), b->get_data(), static_cast<std::size_t>(a->get_stride() * h)), 0)
        << "painted differently";
  }

  struct Tally {
    int layouts = 0;
    int given = 0;  // given the measurer's line starts (it answered, and the text wraps)
    int held = 0;   // still in use once laid out: the text broke where they said
    int own = 0;    // painted from the measurer's glyphs
  };

  // `own`, painted from the measurer's glyphs before anything lays it out, has `plain`'s sizes
  // and pixels.
  static void expectSamePaint(const RichLayout& plain, const RichLayout& own, const std::string& what) {
    SCOPED_TRACE(what);
    ASSERT_TRUE(own.paintsOwnGlyphs());
    const int w = static_cast<int>(std::ceil(std::max(plain.wrapWidth(), plain.width()))) + 8;
    const int h = static_cast<int>(std::ceil(plain.height())) + 8;
    auto b = painted(own, w, h);
    auto a = painted(plain, w, h);
    EXPECT_EQ(
        std::memcmp(a->get_data(), b->get_data(), static_cast<std::size_t>(a->get_stride() * h)), 0)
        << "painted differently from its own glyphs";
    EXPECT_EQ(own.height(), plain.height());
    EXPECT_EQ(own.width(), plain.width());
    EXPECT_EQ(own.lineCount(), plain.lineCount());
    EXPECT_TRUE(own.paintsOwnGlyphs()) << "sizes are answered without a layout";
  }

  // `text` at every width of the sweep and both scales, with the measurer's line starts and
  // without.
  static void sweep(const std::shared_ptr<RichMeasure>& m, const RichText& text, const std::vector<double>& widths,
                    Tally& tally, const std::string& what) {
    auto context = headlessPangoContext();
    for (const double scale : {1.0, 1.8}) {
      for (const double width : widths) {
        RichLayout plain(context), fed(context);
        for (RichLayout* l : {&plain, &fed}) {
          l->setText(text, scale);
          l->setWidth(width);
        }
        std::vector<int> starts;
        if (m->measure(text, width, scale, 0, &starts)) fed.setLineStarts(starts);
        ++tally.layouts;
        tally.given += fed.hasLineStarts() ? 1 : 0;
        if (fed.hasLineStarts()) {
          RichLayout own(context);
          own.setText(text, scale);
          own.setWidth(width);
          own.setLineStarts(starts, m);
          if (own.paintsOwnGlyphs()) {
            ++tally.own;
            expectSamePaint(plain, own,
                            what + " own glyphs at " + std::to_string(width) + " scale " +
                                std::to_string(scale));
          }
        }
        expectSame(plain, fed,
                   what + " at " + std::to_string(width) + " scale " + std::to_string(scale));
        tally.held += fed.hasLineStarts() ? 1 : 0;
        if (::testing::Test::HasFailure()) return;  // one case's failures are enough to read
      }
    }
  }

  static std::vector<double> widths(double from, double to, double step) {
    std::vector<double> out;
    for (double w = from; w < to; w += step) out.push_back(w);
    return out;
  }
};

// Mixed styles, an icon, a link, a highlight and a dotted underline across line ends, a raised
// verse number (painted from the measurer's glyphs too), translucent text, lines ending in two
// spaces, breaks after hyphens, line feeds; and a paragraph the measurer cannot answer, laid out as
// before.
TEST_F(RichLineStarts, AnswerAsThePlainLayout) {
  RichStyle italic = prose(), bold = prose(), link = prose(), marked = prose(), dotted = prose(),
            number = prose(), faint = prose();
  italic.italic = true;
  bold.weight = 700;
  link.color = Rgba::argb(0xFF2A5DB0);
  link.underline = DecorationLine{Rgba::argb(0xFF2A5DB0), 1, LineStyle::solid};
  marked.background = Rgba::argb(0x66FFD54F);
  dotted.underline = DecorationLine{Rgba::argb(0xFF7A5C00), 1.5, LineStyle::dotted};
  number.size = 11;
  number.superscript = true;
  number.weight = 700;
  faint.color = Rgba::argb(0x99000000);
  RichStyle icon;
  icon.families = {fonts::kMaterialIcons};
  icon.size = 11;
  icon.icon = true;
  icon.spacingAfter = 3;
  RichRun tapped = run("the house of my Father", link);
  tapped.onTap = std::make_shared<const std::function<void()>>([] {});
  tapped.cursor = RichCursor::hand;
  RichRun tappedBold = run(" and the gate of the city", link);
  tappedBold.style.weight = 700;
  struct Case {
    const char* name;
    RichText text;
    bool measured;  // the measurer answers at most widths
    bool own;       // and then has its glyphs to paint
  };
  const std::vector<Case> cases = {
      {"mixed",
       RichText{
           {run("12", number), run(" In the days of old, when "), run("the prophets", italic),
            run(" spoke to the fathers, "), RichRun{u"\uE866", icon, nullptr, RichCursor::inherit},
            run("he who is from above", bold), run(" came down to dwell with men; and "), tapped,
            run(" was made ready. The light that shone upon the way was given to all who would "
                "walk in it, and none who came to Him was sent away.")}},
       true, true},
      {"a verse number raised by a baseline shift",
       RichText{{run("119", number), run(" Blessed are the undefiled in the way, who walk in the "),
                 run("law", dotted),
                 run(" of the LORD. Blessed are they that keep his testimonies, "
                     "and that seek him with the whole heart.")}},
       true, true},
      {"styles, links and translucent text",
       RichText{{run("In the days of old, when "), run("the prophets", italic),
                 run(" spoke to the fathers, "), run("he who is from above", bold),
                 run(" came down to dwell with men; and "), tapped, tappedBold,
                 run(" were made ready, "), run("and none who came to Him", faint),
                 run(" was sent away. The light that shone upon the way was given to all.")}},
       true, true},
      {"highlight and dotted line across line ends",
       RichText{
           {run("Then said Jesus unto them, "),
            run("Verily, verily, I say unto you, Except ye eat the flesh of the Son of man, and "
                "drink his blood, ye have no life in you.",
                marked),
            run(" Whoso eateth my flesh, and drinketh my blood, "),
            run("hath eternal life; and I will raise him up at the last day.", dotted),
            run(" For my flesh is meat indeed, and my blood is drink indeed.", faint)}},
       true, true},
      {"line ending in two spaces",
       RichText{
           {run("And it came to pass.  When the people heard it,  they went their way,  and the "
                "city was quiet.  Then the elders came forth,  and sat in the gate.")}},
       true, true},
      {"hyphens",
       RichText{
           {run("the well-favoured and fat-fleshed kine, and the ill-favoured and lean-fleshed; "
                "twenty-two thousand and forty-two well-known men of war-like spirit.")}},
       true, true},
      {"unmeasured",
       RichText{
           {run("In the beginning was the Word, \xCE\xBB\xCF\x8C\xCE\xB3\xCE\xBF\xCF\x82, and the "
                "Word was with God, and the Word was God.")}},
       false, false},
      {"a character beyond the first plane",
       RichText{{run("And the light shineth in darkness ð¯ and the darkness "
                     "comprehended it not. There was a man sent from God, whose name was John.")}},
       false, false},
      {"line feeds",
       RichText{{run(
           "Of Man's first disobedience, and the fruit\nOf that forbidden tree whose mortal "
           "taste\nBrought death into the World, and all our woe,\nWith loss of Eden, till one "
           "greater Man")}},
       true, false},
  };
  ASSERT_FALSE(richSupsByFeature(headlessPangoContext(), number, 1.0))
      << "the numbers are shifted up";
  auto m = std::make_shared<RichMeasure>(headlessPangoContext());
  for (const Case& c : cases) {
    Tally tally;
    sweep(m, c.text, widths(90, 640, 17), tally, c.name);
    EXPECT_EQ(tally.held, tally.given) << c.name;
    if (c.measured) {
      EXPECT_GT(tally.given * 2, tally.layouts)
          << c.name << ": " << tally.given << " of " << tally.layouts;
    } else {
      EXPECT_EQ(tally.given, 0) << c.name;
    }
    if (c.own) {
      EXPECT_GT(tally.own * 10, tally.given * 9) << c.name << ": " << tally.own << " of " << tally.given;
    } else {
      EXPECT_EQ(tally.own, 0) << c.name;
    }
  }
}

// The longest chapter of the bundled "DA" and the opening of the bundled poem (lines ending in
// line feeds), as the chapter reader lays them out, at its text widths.
TEST_F(RichLineStarts, BundledChaptersAnswerAsThePlainLayout) {
  const fs::path data = fs::path(CV_BUNDLE_DIR) / "data/assets/data";
  if (!fs::exists(data / "book_da.json")) GTEST_SKIP() << "no bundled library";
  auto m = std::make_shared<RichMeasure>(headlessPangoContext());
  Tally tally;
  std::vector<std::u16string> paragraphs;
  {
    const auto book = parsePelkBookBytes(test::readFile(data / "book_da.json"));
    ASSERT_NE(book, nullptr);
    std::size_t most = 0;
    for (const PelkChapter& c : book->chapters()) {
      std::size_t units = 0;
      for (const std::u16string& p : c.paragraphs()) units += p.size();
      if (units > most) most = units, paragraphs = c.paragraphs();
    }
  }
  if (fs::exists(data / "book_paradise_lost.json")) {
    const auto poem = parsePelkBookBytes(test::readFile(data / "book_paradise_lost.json"));
    ASSERT_NE(poem, nullptr);
    const std::vector<std::u16string>& opening = poem->chapters().front().paragraphs();
    paragraphs.insert(paragraphs.end(), opening.begin(),
                      opening.begin() + std::min<std::size_t>(3, opening.size()));
  }
  ASSERT_FALSE(paragraphs.empty());
  for (std::size_t i = 0; i < paragraphs.size(); ++i) {
    sweep(m, RichText{{RichRun{paragraphs[i], prose(), nullptr, RichCursor::inherit}}},
          {312, 528, 1168}, tally, "paragraph " + std::to_string(i + 1));
    if (HasFailure()) return;
  }
  EXPECT_EQ(tally.held, tally.given);
  EXPECT_GT(tally.given * 10, tally.layouts * 8) << tally.given << " of " << tally.layouts;
  EXPECT_GT(tally.own * 10, tally.given * 9) << tally.own << " of " << tally.given;
}

// The line starts hold for one wrap width and one text: another width, new runs or a line limit
// lay out as before, and the Pango layout handed out holds the runs' own text.
TEST_F(RichLineStarts, HoldOnlyForTheirWidthAndText) {
  const RichText text{
      {run("Come unto me, all ye that labour and are heavy laden, and I will give you rest.")}};
  auto m = std::make_shared<RichMeasure>(headlessPangoContext());
  std::vector<int> starts;
  ASSERT_TRUE(m->measure(text, 200, 1.0, 0, &starts).has_value());
  ASSERT_FALSE(starts.empty());
  auto fresh = [&] {
    auto l = std::make_unique<RichLayout>(headlessPangoContext());
    l->setText(text);
    l->setWidth(200);
    l->setLineStarts(starts);
    EXPECT_TRUE(l->hasLineStarts());
    return l;
  };
  const std::string own = text::toU8(text.text());
  {
    auto l = fresh();
    l->setWidth(260);
    EXPECT_FALSE(l->hasLineStarts());
    RichLayout plain(headlessPangoContext());
    plain.setText(text);
    plain.setWidth(260);
    expectSame(plain, *l, "another width");
  }
  {
    auto l = fresh();
    l->setWidth(200);  // the same width keeps them
    EXPECT_TRUE(l->hasLineStarts());
    l->setText(RichText{{run("Take my yoke upon you, and learn of me.")}});
    EXPECT_FALSE(l->hasLineStarts());
  }
  {
    auto l = fresh();
    l->setMaxLines(2);
    EXPECT_FALSE(l->hasLineStarts());
    l->setLineStarts(starts);
    EXPECT_FALSE(l->hasLineStarts()) << "a cut is Pango's to make";
  }
  {
    auto l = fresh();
    EXPECT_EQ(std::string(pango_layout_get_text(l->pangoLayout()->gobj())), own);
    EXPECT_FALSE(l->hasLineStarts());
  }
  // Starts out of order or outside the text are refused; starts where the text does not break
  // are dropped once Pango has broken it, and it is laid out as it is.
  RichLayout plain(headlessPangoContext());
  plain.setText(text);
  plain.setWidth(200);
  for (const std::vector<int>& bad :
       {std::vector<int>{starts.back(), starts.front()}, {0}, {1000}}) {
    RichLayout l(headlessPangoContext());
    l.setText(text);
    l.setWidth(200);
    l.setLineStarts(bad);
    EXPECT_FALSE(l.hasLineStarts());
  }
  std::vector<int> off = starts;
  off.front() += 2;  // inside a word
  std::vector<int> early = starts;  // a word before Pango breaks
  early.front() =
      static_cast<int>(text.text().rfind(u' ', static_cast<std::size_t>(starts.front()) - 2)) + 1;
  for (const std::vector<int>& wrong :
       {std::vector<int>{7}, off, early, std::vector<int>(starts.begin(), starts.end() - 1)}) {
    RichLayout l(headlessPangoContext());
    l.setText(text);
    l.setWidth(200);
    l.setLineStarts(wrong, m);
    EXPECT_TRUE(l.hasLineStarts());
    EXPECT_FALSE(l.paintsOwnGlyphs()) << "the measurer breaks elsewhere";
    expectSame(plain, l, "wrong starts");
    EXPECT_FALSE(l.hasLineStarts());
  }
}

}  // namespace
}  // namespace cv
