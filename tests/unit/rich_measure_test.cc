// RichMeasure against RichLayout, headless: the same height and line count for every verse of
// the fixture chapters (and of the real KJV when the bundle is built), as the reader and the
// passage units compose them, at several widths and text scales; what it cannot match falls
// back to a layout.
#include <gtest/gtest.h>

#include <filesystem>

#include "data/strongs.h"
#include "models/bible.h"
#include "platform/fonts.h"
#include "platform/json.h"
#include "platform/text.h"
#include "screens/bible/bible_reader_model.h"
#include "support/fixtures.h"
#include "text/headless_fonts.h"
#include "text/rich_layout.h"
#include "text/rich_measure.h"
#include "widgets/span_tree.h"


namespace cv {
namespace {

namespace fs = std::filesystem;
using text::u16;

std::vector<TextRange> toRanges(const std::vector<RedLetter::Range>& in) {
  std::vector<TextRange> out;
  for (const auto& [s, e] : in) out.push_back({s, e});
  return out;
}

struct Sources {
  std::shared_ptr<const Bible> bible;
  StrongsIndex strongs;
  RedLetter italics, red;
};

// The reader's paragraphs of a chapter: Strong's marking on, italics, words of Christ, a
// bookmark and a commentary icon on every fifth verse.
std::vector<RichText> readerChapter(const Sources& s, int book, int chapter) {
  std::vector<RichText> out;
  const Theme theme = buildTheme(Brightness::light);
  const auto& verses = s.bible->chapter(book, chapter);
  for (std::size_t i = 0; i < verses.size(); ++i) {
    const int v = static_cast<int>(i) + 1;
    VerseTileInputs t;
    t.index = static_cast<int>(i);
    t.verse = v;
    t.text = verses[i];
    t.italicRanges = toRanges(s.italics.verse(book, chapter, v));
    t.redRanges = toRanges(s.red.verse(book, chapter, v));
    t.strongsSpans = std::make_shared<const StrongsSpans>(s.strongs.spansFor(book, chapter, v));
    t.onStrongsTap = [](const std::vector<int>&) {};
    t.fontFamily = "PTSerif";
    t.fontFallback = {"Lato", "AtkinsonHyperlegible"};
    t.bookmarked = v % 5 == 0;
    t.hasComment = v % 5 == 0;
    VerseTags tags;
    tags.retag(t);
    out.push_back(verseParagraph(t, tags, theme));
  }
  return out;
}

// The passage units' paragraphs: the plain text in the prose base style.
std::vector<RichText> unitChapter(const Sources& s, int book, int chapter) {
  RichStyle base;
  base.families = {"PT Serif"};
  base.size = 17;
  base.lineHeight = 1.5;
  std::vector<RichText> out;
  for (const std::u16string& verse : s.bible->chapter(book, chapter)) {
    out.push_back(flattenSpan(SpanNode::run(verse), base));
  }
  return out;
}

class RichMeasureTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_GT(registerFontFilesHeadless(std::string(CV_SOURCE_DIR) + "/assets/fonts"), 0);
  }

  struct Tally {
    int paragraphs = 0;
    int measured = 0;
  };

  // Every paragraph at every width and scale: a measured answer equals the layout's, and a
  // paragraph without one gets the layout's from size().
  static void compare(RichMeasure& m, const std::vector<RichText>& chapter,
                      const std::vector<double>& widths, Tally& tally, const std::string& what) {
    auto context = headlessPangoContext();
    for (double scale : {1.0, 1.8}) {
      for (double width : widths) {
        for (std::size_t i = 0; i < chapter.size(); ++i) {
          RichLayout l(context);
          l.setText(chapter[i], scale);
          const double natural = l.width();
          l.setWidth(width);
          ++tally.paragraphs;
          const std::optional<RichMeasure::Size> got = m.measure(chapter[i], width, scale);
          if (got) {
            ++tally.measured;
            EXPECT_EQ(got->height, l.height())
                << what << " paragraph " << i + 1 << " width " << width << " scale " << scale;
            EXPECT_EQ(got->lines, l.lineCount()) << what << " paragraph " << i + 1 << " width " << width;
            EXPECT_NEAR(got->naturalWidth, natural, 1e-9) << what << " paragraph " << i + 1;
          }
        }
      }
    }
  }

  static Sources fixtureSources() {
    Sources s;
    s.bible = std::make_shared<const Bible>(
        Bible::fromJson(test::jsonFixture("content/assets/data/bible_kjv.json").as_object()));
    s.strongs = StrongsIndex::fromParts(buildStrongsParts(test::readFixture("study/strongs_kjv.json")));
    s.italics = RedLetter::fromJson(test::jsonFixture("content/assets/data/italics_kjv.json").as_object());
    s.red = RedLetter::fromJson(test::jsonFixture("content/assets/data/redletter_kjv.json").as_object());
    return s;
  }

  static RichRun run(const std::string& utf8, double size = 17) {
    RichStyle s;
    s.families = {"PTSerif", "Lato"};
    s.size = size;
    return RichRun{u16(utf8), std::move(s), nullptr, RichCursor::inherit};
  }
};

TEST_F(RichMeasureTest, FixtureChaptersMatchTheLayoutVerseForVerse) {
  const Sources s = fixtureSources();
  RichMeasure m(headlessPangoContext());
  Tally tally;
  for (const auto& [book, chapter] : {std::pair{1, 1}, {19, 23}, {43, 3}, {65, 1}}) {
    const std::string what = std::to_string(book) + ":" + std::to_string(chapter);
    compare(m, readerChapter(s, book, chapter), {140, 250, 512, 1152}, tally, "reader " + what);
    compare(m, unitChapter(s, book, chapter), {140, 250, 520, 1160}, tally, "unit " + what);
  }
  // Only verses with a word wider than the narrowest line at 180 % need a layout.
  std::cout << "measured " << tally.measured << " of " << tally.paragraphs << "\n";
  EXPECT_GE(tally.measured * 100, tally.paragraphs * 96);
}

TEST_F(RichMeasureTest, RealKjvChaptersMatchTheLayout) {
  const fs::path data = fs::path(CV_BUNDLE_DIR) / "data/assets/data";
  if (!fs::exists(data / "bible_kjv.json") || !fs::exists(data / "strongs_kjv.json")) {
    GTEST_SKIP() << "no converted KJV in the bundle";
  }
  Sources s;
  s.bible = std::make_shared<const Bible>(
      Bible::fromJson(json::parse(test::readFile(data / "bible_kjv.json")).as_object()));
  s.strongs = StrongsIndex::fromParts(buildStrongsParts(test::readFile(data / "strongs_kjv.json")));
  s.italics = RedLetter::fromJson(json::parse(test::readFile(data / "italics_kjv.json")).as_object());
  s.red = RedLetter::fromJson(json::parse(test::readFile(data / "redletter_kjv.json")).as_object());
  RichMeasure m(headlessPangoContext());
  Tally tally;
  for (const auto& [book, chapter] : {std::pair{19, 119}, {43, 3}}) {
    const std::string what = std::to_string(book) + ":" + std::to_string(chapter);
    compare(m, readerChapter(s, book, chapter), {512, 1152, 333}, tally, "reader " + what);
    compare(m, unitChapter(s, book, chapter), {520, 1160, 301}, tally, "unit " + what);
  }
  std::cout << "measured " << tally.measured << " of " << tally.paragraphs << "\n";
  EXPECT_EQ(tally.measured, tally.paragraphs);
}

// Lines stand the multiple of the size apart whatever the family's own line height (PT Serif's
// is about 1.3 × its size), at every text scale, and the measurer gives the layout's height.
TEST_F(RichMeasureTest, LinesAreTheirMultipleOfTheSizeApart) {
  struct Case {
    const char* family;
    double size, lineHeight, scale;
  } cases[] = {{"PTSerif", 17, 1.5, 1.0},
               {"PTSerif", 17.5, 1.6, 1.8},
               {"Lato", 15, 1.4, 1.0},
               {"AtkinsonHyperlegible", 13.5, 1.45, 1.3},
               {"PTSerif", 20, 1.0, 1.0}};
  const RichRun words =
      run("In the beginning God created the heaven and the earth. And the earth was "
          "without form, and void; and darkness was upon the face of the deep.");
  auto context = headlessPangoContext();
  RichMeasure m(context);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.family) + " " + std::to_string(c.size) + " × " +
                 std::to_string(c.lineHeight) + " at " + std::to_string(c.scale));
    RichRun r = words;
    r.style.families = {c.family};
    r.style.size = c.size;
    r.style.lineHeight = c.lineHeight;
    const RichText text{{r}};
    RichLayout l(context);
    l.setText(text, c.scale);
    l.setWidth(240);
    ASSERT_GE(l.lineCount(), 3);
    std::vector<int> tops;
    PangoLayoutIter* it = pango_layout_get_iter(l.pangoLayout()->gobj());
    do {
      PangoRectangle logical;
      pango_layout_iter_get_line_extents(it, nullptr, &logical);
      tops.push_back(logical.y);
    } while (pango_layout_iter_next_line(it));
    pango_layout_iter_free(it);
    const double pitch = std::round(c.lineHeight * c.size * c.scale * PANGO_SCALE);
    for (std::size_t i = 1; i < tops.size(); ++i) {
      EXPECT_NEAR(tops[i] - tops[i - 1], pitch, 1) << "line " << i;
    }
    const std::optional<RichMeasure::Size> got = m.measure(text, 240, c.scale);
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(got->height, l.height());
    EXPECT_EQ(got->lines, l.lineCount());
  }
}

// Breaks at hyphens, dashes, brackets and quotes, and trailing spaces at a line's end, over a
// sweep of widths so every break position meets the line's end somewhere.
TEST_F(RichMeasureTest, BreaksWhereTheLayoutBreaks) {
  const std::vector<std::string> texts = {
      "the well-favoured kine, and the ill-favoured; and twenty-two thousand. Selah.",
      "And he said, \xE2\x80\x9CWho art thou?\xE2\x80\x9D (and he answered) \xE2\x80\x98Lord\xE2\x80\x99 \xE2\x80\x94 then/now.",
      "word  two   spaces, 3:16 and 1,000 ; : ! ? men\xE2\x80\x99s - a-b -c end",
      "caf\xC3\xA9 na\xC3\xAFve \xC3\x86sop \xE2\x80\xA6 \xC2\xABquoted\xC2\xBB fin",
  };
  RichMeasure m(headlessPangoContext());
  auto context = headlessPangoContext();
  int measured = 0, total = 0;
  for (const std::string& t : texts) {
    RichStyle italic = run("").style;
    italic.italic = true;
    const std::u16string u = u16(t);
    auto piece = [&](std::size_t from, std::size_t n, const RichStyle& s) {
      return RichRun{u.substr(from, n), s, nullptr, RichCursor::inherit};
    };
    const RichText text{{piece(0, 20, run("").style), piece(20, 9, italic), piece(29, u.npos, run("").style)}};
    {
      RichLayout l(context);
      l.setText(text);
      auto got = m.measure(text, 0);
      ASSERT_TRUE(got.has_value()) << t;
      EXPECT_EQ(got->naturalWidth, l.width()) << t;
    }
    for (double width = 60; width < 700; width += 3) {
      RichLayout l(context);
      l.setText(text);
      l.setWidth(width);
      ++total;
      if (auto got = m.measure(text, width)) {
        ++measured;
        EXPECT_EQ(got->lines, l.lineCount()) << t << " at " << width;
        EXPECT_EQ(got->height, l.height()) << t << " at " << width;
      }
    }
  }
  // Only widths narrower than a word go to the layout.
  EXPECT_GT(measured, total * 9 / 10);
}

// Icons (one private-use unit each, with spacing after) wherever a break rule meets them: after
// a space, after a hyphen, before a space, a hyphen and punctuation, and between letters.
TEST_F(RichMeasureTest, IconsBreakWhereTheLayoutBreaks) {
  RichStyle icon;
  icon.families = {fonts::kMaterialIcons};
  icon.size = 11;
  icon.icon = true;
  icon.spacingAfter = 3;
  auto glyph = [&](char16_t c) { return RichRun{std::u16string(1, c), icon, nullptr, RichCursor::inherit}; };
  const std::vector<RichText> texts = {
      {{glyph(0xE866), run("12"), glyph(0xEA19), run("Blessed are the undefiled in the way.")}},
      {{run("after a space "), glyph(0xEA19), run(" and a well-"), glyph(0xE866), run("made end")}},
      {{run("before"), glyph(0xEA19), run("-a hyphen and"), glyph(0xE866), run(", a comma; then"),
        glyph(0xEA19), glyph(0xE866), run("two in a row")}},
  };
  RichMeasure m(headlessPangoContext());
  auto context = headlessPangoContext();
  int measured = 0, total = 0;
  for (std::size_t i = 0; i < texts.size(); ++i) {
    for (double width = 110; width < 450; width += 2) {
      RichLayout l(context);
      l.setText(texts[i]);
      l.setWidth(width);
      ++total;
      if (auto got = m.measure(texts[i], width)) {
        ++measured;
        EXPECT_EQ(got->lines, l.lineCount()) << "text " << i << " at " << width;
        EXPECT_EQ(got->height, l.height()) << "text " << i << " at " << width;
      }
    }
  }
  EXPECT_GT(measured, total * 9 / 10);
}

// Line feeds: each paragraph on lines of its own, in styles of different heights, at every
// width, as the occurrences list's reference line above its verse.
TEST_F(RichMeasureTest, LineFeedsAddUpTheirParagraphs) {
  RichStyle reference;
  reference.families = {"Lato"};
  reference.size = 12;
  reference.weight = 700;
  RichStyle verse;
  verse.families = {"PTSerif"};
  verse.size = 15.5;
  verse.lineHeight = 1.5;
  RichStyle bold = verse;
  bold.weight = 800;
  auto r = [](const std::string& utf8, const RichStyle& style) {
    return RichRun{u16(utf8), style, nullptr, RichCursor::inherit};
  };
  const std::vector<RichText> texts = {
      RichText{{r("Genesis 2:4\n", reference), r("These are the generations of the heavens and of the earth when they "
                                                 "were created, in the day that the ", verse),
                r("LORD", bold), r(" God made the earth and the heavens,", verse)}},
      RichText{{r("Psalms 23:1", reference), r("\nThe ", verse), r("LORD", bold), r(" is my shepherd; I shall not want.", verse)}},
      RichText{{r("one\ntwo words\nthree more words here", verse)}},
  };
  RichMeasure m(headlessPangoContext());
  auto context = headlessPangoContext();
  int measured = 0, total = 0;
  for (std::size_t t = 0; t < texts.size(); ++t) {
    for (double scale : {1.0, 1.8}) {
      RichLayout natural(context);
      natural.setText(texts[t], scale);
      for (double width = 80; width < 700; width += 7) {
        RichLayout l(context);
        l.setText(texts[t], scale);
        l.setWidth(width);
        ++total;
        if (auto got = m.measure(texts[t], width, scale)) {
          ++measured;
          EXPECT_EQ(got->height, l.height()) << t << " at " << width << " scale " << scale;
          EXPECT_EQ(got->lines, l.lineCount()) << t << " at " << width << " scale " << scale;
          EXPECT_NEAR(got->naturalWidth, natural.width(), 1e-9) << t;
        }
      }
    }
  }
  EXPECT_GT(measured, total * 9 / 10);
  // A cut by the line limit is the layout's to make.
  EXPECT_FALSE(m.measure(texts[2], 600, 1.0, 2).has_value());
  EXPECT_TRUE(m.measure(texts[2], 600, 1.0, 3).has_value());
}

// What it cannot match goes to a layout: measure() says so, size() still answers right.
TEST_F(RichMeasureTest, FallsBackWhereItCannotMatch) {
  RichStyle spaced = run("").style;
  spaced.letterSpacing = 1;
  struct Case {
    const char* name;
    RichText text;
    double width;
    int maxLines;
  };
  const std::vector<Case> cases = {
      {"emoji", RichText{{run("pray \xF0\x9F\x99\x8F always and give thanks")}}, 120, 0},
      {"combining mark", RichText{{run("cafe\xCC\x81 and more words here")}}, 120, 0},
      {"greek", RichText{{run("In the beginning \xCE\xBB\xCF\x8C\xCE\xB3\xCE\xBF\xCF\x82 was")}}, 120, 0},
      {"hebrew", RichText{{run("\xD7\x90\xD7\x9C\xD7\xA3 aleph")}}, 120, 0},
      {"word wider than the line", RichText{{run("Mahershalalhashbaz is a name")}}, 60, 0},
      {"two line feeds in a row", RichText{{run("one line\n\nanother line")}}, 400, 0},
      {"a line feed at the end", RichText{{run("one line\n")}}, 400, 0},
      {"letter spacing", RichText{{RichRun{u16("spaced out words"), spaced, nullptr, RichCursor::inherit}}}, 90, 0},
      {"cut by the line limit", RichText{{run("one two three four five six seven eight nine ten")}}, 90, 1},
      {"empty", RichText{}, 100, 0},
  };
  RichMeasure m(headlessPangoContext());
  auto context = headlessPangoContext();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(m.measure(c.text, c.width, 1.0, c.maxLines).has_value());
    RichLayout l(context);
    l.setMaxLines(c.maxLines);
    l.setText(c.text);
    l.setWidth(c.width);
    const RichMeasure::Size got = m.size(c.text, c.width, 1.0, c.maxLines);
    EXPECT_EQ(got.height, l.height());
    EXPECT_EQ(got.lines, l.lineCount());
  }
  EXPECT_EQ(m.counts().laidOut, static_cast<int>(cases.size()));
  // Within the limit the measured answer stands.
  const RichText fits{{run("one two three")}};
  RichLayout l(context);
  l.setMaxLines(2);
  l.setText(fits);
  l.setWidth(400);
  ASSERT_TRUE(m.measure(fits, 400, 1.0, 2).has_value());
  EXPECT_EQ(m.measure(fits, 400, 1.0, 2)->height, l.height());
}

// Words are shaped once for the measurer's life; prepare() shapes a batch's words up front.
TEST_F(RichMeasureTest, ShapesEachWordOnce) {
  RichMeasure m(headlessPangoContext());
  const RichText a{{run("the word and the word")}};
  const RichText b{{run("the word again")}};
  const RichText c{{run("word and the word")}};  // no word a and b lack
  m.prepare({&a, &b});
  const int shaped = m.counts().shaped;
  EXPECT_GT(shaped, 0);
  for (const RichText* t : {&a, &b, &c}) ASSERT_TRUE(m.measure(*t, 100).has_value());
  EXPECT_EQ(m.counts().shaped, shaped);
}

// Trying typefaces and text sizes: the words of the font sets used longest ago are forgotten,
// those of the current one stay, and what is kept still measures as the layout does.
TEST_F(RichMeasureTest, KeepsTheCurrentFontSetsAndABoundOfOthers) {
  const Sources s = fixtureSources();
  const std::vector<RichText> chapter = readerChapter(s, 19, 23);
  auto inTypeface = [&](const std::vector<std::string>& families) {
    std::vector<RichText> out = chapter;
    for (RichText& t : out) {
      for (RichRun& r : t.runs) {
        if (!r.style.icon) r.style.families = families;
      }
    }
    return out;
  };
  const std::vector<std::vector<std::string>> typefaces = {
      {"PTSerif", "Lato", "AtkinsonHyperlegible"}, {"Lato", "PTSerif", "AtkinsonHyperlegible"},
      {"AtkinsonHyperlegible", "Lato", "PTSerif"}, {}};
  RichMeasure m(headlessPangoContext());
  auto measureAll = [&](const std::vector<RichText>& texts, double scale) {
    std::vector<const RichText*> all;
    for (const RichText& t : texts) all.push_back(&t);
    m.prepare(all, scale);
    for (const RichText& t : texts) m.size(t, 300, scale);
  };
  measureAll(inTypeface(typefaces[0]), 1.0);
  const std::size_t one = m.cachedWords();
  ASSERT_GT(one, 0u);
  std::size_t most = 0;
  int combinations = 0;
  for (double scale : {1.0, 1.2, 1.5, 1.8}) {
    for (const auto& families : typefaces) {
      const std::vector<RichText> texts = inTypeface(families);
      measureAll(texts, scale);
      ++combinations;
      EXPECT_LE(m.fontSets(), RichMeasure::kKeptFontSets);
      most = std::max(most, m.cachedWords());
      // The combination in use keeps its words: measuring it again shapes nothing.
      const int shaped = m.counts().shaped;
      measureAll(texts, scale);
      EXPECT_EQ(m.counts().shaped, shaped) << combinations;
    }
  }
  EXPECT_EQ(combinations, 16);
  EXPECT_LE(most, one * RichMeasure::kKeptFontSets) << "bounded, not one set of words per combination";
  EXPECT_LT(m.cachedWords(), one * 8);
  // After all that forgetting, measured answers still match the layout (in the reader's serif,
  // whose icons' lines the other cases check).
  Tally tally;
  compare(m, inTypeface(typefaces[0]), {250, 512}, tally, "after trimming");
  EXPECT_GT(tally.measured, 0);
}

}  // namespace
}  // namespace cv
