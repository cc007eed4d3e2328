// The verse tile's model: the item builder over ReaderState and AppState, the box, the
// layering of the body runs and the re-tagging rule.
#include <gtest/gtest.h>

#include "data/item_keys.h"
#include "support/app_state_harness.h"
#include "platform/text.h"
#include "screens/bible/bible_reader_model.h"
#include "widgets/highlight_palette_model.h"

namespace cv {
namespace {

using text::u16;
using text::u8;

const Theme& light() {
  static const Theme t = buildTheme(Brightness::light);
  return t;
}

// A tile of `text` with no decorations, in the serif typeface.
VerseTileInputs tileOf(const std::string& text) {
  VerseTileInputs t;
  t.text = u16(text);
  t.strongsSpans = std::make_shared<const StrongsSpans>();
  t.fontFamily = "PTSerif";
  t.fontFallback = {"Lato", "AtkinsonHyperlegible"};
  return t;
}

// Tags a tile as a fresh one would, with a Strong's tap handler that records its ids.
VerseTags tagged(VerseTileInputs& t, std::vector<TaggedRange> spans,
                 std::vector<std::vector<int>>* taps = nullptr) {
  t.strongsSpans = std::make_shared<const StrongsSpans>(std::move(spans));
  t.onStrongsTap = [taps](const std::vector<int>& ids) {
    if (taps) taps->push_back(ids);
  };
  VerseTags tags;
  tags.retag(t);
  return tags;
}

std::string textsOf(const std::vector<RichRun>& runs) {
  std::string out;
  for (const RichRun& r : runs) out += "[" + u8(r.text) + "]";
  return out;
}

TEST(VerseSpans, FastPathIsOneRunWithoutRedOrItalics) {
  VerseTileInputs t = tileOf("In the beginning God created");
  VerseTags tags;
  tags.retag(t);  // no onStrongsTap: no segments
  const auto runs = verseSpans(t, tags, light());
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].style, verseBodyStyle(t, light()));
  EXPECT_EQ(runs[0].style.size, 17);
  EXPECT_EQ(runs[0].style.lineHeight, 1.5);
  EXPECT_EQ(runs[0].style.families,
            (std::vector<std::string>{"PTSerif", "Lato", "AtkinsonHyperlegible"}));
  EXPECT_FALSE(runs[0].onTap);
  EXPECT_EQ(runs[0].cursor, RichCursor::inherit);

  // Red letters and italics on the fast path: emphasise's runs.
  t.redRanges = {{4, 13}};
  t.italicRanges = {{7, 16}};
  const auto red = verseSpans(t, tags, light());
  EXPECT_EQ(textsOf(red), "[In t][he ][beginn][ing][ God created]");
  EXPECT_EQ(red[1].style.color, wordsOfChristColor(light()));
  EXPECT_FALSE(red[1].style.italic);
  EXPECT_EQ(red[2].style.color, wordsOfChristColor(light()));
  EXPECT_TRUE(red[2].style.italic);
  EXPECT_EQ(red[3].style.color.rgb, light().colors.onSurface);
  EXPECT_TRUE(red[3].style.italic);
  EXPECT_FALSE(red[4].style.italic);
}

TEST(VerseSpans, LayeringCases) {
  const Theme& th = light();
  const Rgba rule{strongsRuleColor(th.brightness), 1.0};
  const Rgba tint = readerSelectedWordsTint(th);

  // A Strong's word alone: dotted underline in the rule colour, hand cursor, tap handler.
  {
    VerseTileInputs t = tileOf("For God so loved");
    std::vector<std::vector<int>> taps;
    VerseTags tags = tagged(t, {{4, 7, 42}}, &taps);
    const auto runs = verseSpans(t, tags, th);
    ASSERT_EQ(textsOf(runs), "[For ][God][ so loved]");
    ASSERT_TRUE(runs[1].style.underline);
    EXPECT_EQ(*runs[1].style.underline, (DecorationLine{rule, 1.5, LineStyle::dotted}));
    EXPECT_EQ(runs[1].cursor, RichCursor::hand);
    ASSERT_TRUE(runs[1].onTap);
    (*runs[1].onTap)();
    EXPECT_EQ(taps, (std::vector<std::vector<int>>{{42}}));
    EXPECT_FALSE(runs[0].onTap);
    EXPECT_FALSE(runs[0].style.underline);
    EXPECT_EQ(runs[0].cursor, RichCursor::inherit);
  }
  // A Strong's word under an underline word mark: one solid underline in the mark's colour.
  {
    VerseTileInputs t = tileOf("For God so loved");
    t.wordMarks = {{4, 7, Highlight{"blue", HighlightStyle::underline}}};
    VerseTags tags = tagged(t, {{4, 7, 1}});
    const auto runs = verseSpans(t, tags, th);
    ASSERT_EQ(textsOf(runs), "[For ][God][ so loved]");
    EXPECT_EQ(runs[1].style.underline,
              (DecorationLine{highlightSwatch("blue"), 2.5, LineStyle::solid}));
    EXPECT_FALSE(runs[1].style.lineThrough);
  }
  // A strike block highlight: a Strong's word shows the line through and an underline, both
  // in the swatch colour; untagged words only the line through.
  {
    VerseTileInputs t = tileOf("For God so loved");
    t.highlight = Highlight{"red", HighlightStyle::strike};
    VerseTags tags = tagged(t, {{4, 7, 1}});
    const auto runs = verseSpans(t, tags, th);
    const DecorationLine swatch{highlightSwatch("red"), 2.5, LineStyle::solid};
    EXPECT_EQ(runs[1].style.underline, swatch);
    EXPECT_EQ(runs[1].style.lineThrough, swatch);
    EXPECT_FALSE(runs[0].style.underline);
    EXPECT_EQ(runs[0].style.lineThrough, swatch);
  }
  // Part of a filled mark inside the word selection takes the tint; the rest keeps the mark.
  {
    VerseTileInputs t = tileOf("abcdefghij");
    t.wordMarks = {{2, 8, Highlight{"green", HighlightStyle::fill}}};
    t.wordRange = TextRange{5, 10};
    VerseTags tags;
    tags.retag(t);
    const auto runs = verseSpans(t, tags, th);
    ASSERT_EQ(textsOf(runs), "[ab][cde][fgh][ij]");
    EXPECT_FALSE(runs[0].style.background);
    EXPECT_EQ(runs[1].style.background, namedHighlightColor(th, "green"));
    EXPECT_EQ(runs[2].style.background, tint);
    EXPECT_EQ(runs[3].style.background, tint);
  }
  // A fill mark over a Strong's word: the mark's background and the dotted underline.
  {
    VerseTileInputs t = tileOf("abcdefghij");
    t.wordMarks = {{0, 4, Highlight{"default", HighlightStyle::fill}}};
    VerseTags tags = tagged(t, {{2, 6, 9}});
    const auto runs = verseSpans(t, tags, th);
    ASSERT_EQ(textsOf(runs), "[ab][cd][ef][ghij]");
    EXPECT_EQ(runs[1].style.background, highlightColor(th));
    EXPECT_EQ(runs[1].style.underline, (DecorationLine{rule, 1.5, LineStyle::dotted}));
    EXPECT_FALSE(runs[2].style.background);
    EXPECT_TRUE(runs[2].onTap);
  }
  // Red letters across a Strong's boundary, italics cutting inside a part: italics change only
  // the font style; colours and taps stay.
  {
    VerseTileInputs t = tileOf("abcdefghij");
    t.redRanges = {{1, 9}};
    t.italicRanges = {{3, 5}};
    VerseTags tags = tagged(t, {{0, 4, 5}});
    const auto runs = verseSpans(t, tags, th);
    ASSERT_EQ(textsOf(runs), "[a][bc][d][e][fghi][j]");
    const Rgba woc = wordsOfChristColor(th);
    EXPECT_EQ(runs[0].style.color.rgb, th.colors.onSurface);
    EXPECT_EQ(runs[1].style.color, woc);
    EXPECT_FALSE(runs[1].style.italic);
    EXPECT_EQ(runs[2].style.color, woc);
    EXPECT_TRUE(runs[2].style.italic);
    EXPECT_TRUE(runs[2].onTap);
    EXPECT_TRUE(runs[3].style.italic);
    EXPECT_FALSE(runs[3].onTap);
    EXPECT_FALSE(runs[5].style.italic);
  }
  // A strike word mark inside an underline block highlight keeps both lines, in the mark's
  // colour.
  {
    VerseTileInputs t = tileOf("abcdef");
    t.highlight = Highlight{"blue", HighlightStyle::underline};
    t.wordMarks = {{0, 3, Highlight{"orange", HighlightStyle::strike}}};
    VerseTags tags;
    tags.retag(t);
    const auto runs = verseSpans(t, tags, th);
    const DecorationLine orange{highlightSwatch("orange"), 2.5, LineStyle::solid};
    EXPECT_EQ(runs[0].style.underline, orange);
    EXPECT_EQ(runs[0].style.lineThrough, orange);
    EXPECT_EQ(runs[1].style.underline,
              (DecorationLine{highlightSwatch("blue"), 2.5, LineStyle::solid}));
    EXPECT_FALSE(runs[1].style.lineThrough);
  }
}

TEST(VerseSpans, RunsCoverTheTextAcrossSurrogates) {
  // Offsets are UTF-16: an emoji takes two units and is never split.
  VerseTileInputs t = tileOf("a\xF0\x9F\x98\x80 b");
  t.wordRange = TextRange{1, 3};
  VerseTags tags;
  tags.retag(t);
  const auto runs = verseSpans(t, tags, light());
  EXPECT_EQ(textsOf(runs), "[a][\xF0\x9F\x98\x80][ b]");
  RichText all{runs};
  EXPECT_EQ(all.text(), t.text);
}

TEST(VerseParagraph, IconsNumberAndOmittedText) {
  const Theme& th = light();
  VerseTileInputs t = tileOf("");
  t.verse = 7;
  t.bookmarked = true;
  t.hasComment = true;
  VerseTags tags;
  tags.retag(t);
  const RichText p = verseParagraph(t, tags, th);
  ASSERT_EQ(p.runs.size(), 4u);
  EXPECT_EQ(p.runs[0].text, std::u16string(1, kIconBookmark));
  EXPECT_TRUE(p.runs[0].style.icon);
  EXPECT_EQ(p.runs[0].style.size, 14);
  EXPECT_EQ(p.runs[0].style.spacingAfter, 3);
  EXPECT_EQ(p.runs[1].text, u"7 ");
  EXPECT_TRUE(p.runs[1].style.superscript);
  EXPECT_EQ(p.runs[1].style.weight, 700);
  EXPECT_EQ(p.runs[1].style.size, 12);
  EXPECT_EQ(p.runs[2].text, std::u16string(1, kIconMenuBook));
  EXPECT_EQ(p.runs[2].style.color.rgb, th.colors.secondary);
  EXPECT_EQ(u8(p.runs[3].text), "[ omitted in this version ]");
  EXPECT_TRUE(p.runs[3].style.italic);
  EXPECT_EQ(p.runs[3].style.color.rgb, tokensOf(th).muted);
  // Each icon is one unit: the body starts right after "7 " and the two icons.
  EXPECT_EQ(p.runStart(3), 4);

  // The block highlight decorates the body but never the verse number.
  VerseTileInputs d = tileOf("Jesus wept.");
  d.highlight = Highlight{"yellow", HighlightStyle::underline};
  VerseTags dtags;
  dtags.retag(d);
  const RichText q = verseParagraph(d, dtags, th);
  EXPECT_FALSE(q.runs[0].style.decorated());
  EXPECT_TRUE(q.runs[1].style.underline);
}

TEST(VerseBox, FillOrderCornersAndOutline) {
  const Theme& th = light();
  VerseTileInputs t = tileOf("x");
  // No selection: no fill, all corners round, insets everywhere.
  VerseBox b = verseBox(t, th);
  EXPECT_FALSE(b.fill);
  EXPECT_EQ(b.radiusTop, 6);
  EXPECT_EQ(b.radiusBottom, 6);
  EXPECT_FALSE(b.outlineSides || b.outlineTop || b.outlineBottom);

  // A flashing verse with a fill highlight shows the flash, then the highlight again.
  t.highlight = Highlight{"blue", HighlightStyle::fill};
  t.flashing = true;
  EXPECT_EQ(verseBox(t, th).fill, readerFlashTint(th));
  t.flashing = false;
  EXPECT_EQ(verseBox(t, th).fill, namedHighlightColor(th, "blue"));
  // A selected verse with a fill highlight keeps the highlight fill; an underline highlight
  // gives the selection tint.
  t.runPos = RunPos::single;
  EXPECT_EQ(verseBox(t, th).fill, namedHighlightColor(th, "blue"));
  t.highlight = Highlight{"blue", HighlightStyle::underline};
  EXPECT_EQ(verseBox(t, th).fill, readerSelectedVerseTint(th));

  struct Case {
    RunPos pos;
    double top, bottom;
    bool sides, outlineTop, outlineBottom;
  };
  const Case cases[] = {
      {RunPos::single, 6, 6, true, true, true},
      {RunPos::start, 6, 0, true, true, false},
      {RunPos::middle, 0, 0, true, false, false},
      {RunPos::end, 0, 6, true, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(toString(c.pos));
    t.runPos = c.pos;
    b = verseBox(t, th);
    EXPECT_EQ(b.radiusTop, c.top);
    EXPECT_EQ(b.radiusBottom, c.bottom);
    EXPECT_EQ(b.outlineSides, c.sides);
    EXPECT_EQ(b.outlineTop, c.outlineTop);
    EXPECT_EQ(b.outlineBottom, c.outlineBottom);
  }
  // Three consecutive selected verses: start, middle, end.
  const std::set<int> sel{4, 5, 6};
  EXPECT_EQ(runPosOf(sel, 3), RunPos::none);
  EXPECT_EQ(runPosOf(sel, 4), RunPos::start);
  EXPECT_EQ(runPosOf(sel, 5), RunPos::middle);
  EXPECT_EQ(runPosOf(sel, 6), RunPos::end);
  EXPECT_EQ(runPosOf({9}, 9), RunPos::single);
  EXPECT_EQ(toString(RunPos::middle), "_RunPos.middle");
}

TEST(VerseTags, RetagOnlyWhenListTextOrTapPresenceChanges) {
  VerseTileInputs t = tileOf("For God so loved");
  std::vector<std::vector<int>> taps;
  VerseTags tags;
  EXPECT_TRUE(tags.needsRetag(t));  // first build
  tags = tagged(t, {{0, 3, 1}, {4, 7, 2}}, &taps);
  ASSERT_EQ(tags.handlers().size(), 2u);
  const TapHandler kept = tags.handlerFor(2);

  // Same list object, same text, tap still present: keep the handlers.
  VerseTileInputs same = t;
  same.onStrongsTap = [&taps](const std::vector<int>& ids) { taps.push_back({-1, ids[0]}); };
  EXPECT_FALSE(tags.needsRetag(same));
  tags.update(same);
  EXPECT_EQ(tags.handlerFor(2), kept);
  (*kept)();  // the kept handler runs the current onStrongsTap
  EXPECT_EQ(taps.back(), (std::vector<int>{-1, 2}));

  // An equal list that is another object re-tags.
  VerseTileInputs copy = t;
  copy.strongsSpans = std::make_shared<const StrongsSpans>(*t.strongsSpans);
  EXPECT_TRUE(tags.needsRetag(copy));
  VerseTileInputs otherText = t;
  otherText.text = u"For God so loved the world";
  EXPECT_TRUE(tags.needsRetag(otherText));
  VerseTileInputs noTap = t;
  noTap.onStrongsTap = nullptr;
  EXPECT_TRUE(tags.needsRetag(noTap));

  // Re-tagging without a tap action drops every handler and segment.
  tags.retag(noTap);
  EXPECT_TRUE(tags.handlers().empty());
  EXPECT_TRUE(tags.segments().empty());
  (*kept)();  // a released handler does nothing
  EXPECT_EQ(taps.size(), 1u);
}

class VerseTileBuilder : public test::AppStateHarness {};

TEST_F(VerseTileBuilder, EmptyChapterAndShorterPrimaryInSplitView) {
  AppState& app = start();
  ReaderState s;
  s.book = 43;
  s.chapter = 3;
  s.verses = std::make_shared<const VerseList>();
  EXPECT_EQ(readerItemCount(s), 1);  // only the note card
  EXPECT_TRUE(readerItemIsNoteCard(s, 0));

  s.verses = std::make_shared<const VerseList>(VerseList{u"one", u"two"});
  s.secondVerses = std::make_shared<const VerseList>(VerseList{u"uno", u"dos", u"tres"});
  s.secondLabel = "WEB";
  s.strongsMarking = true;
  s.strongsSpans[3] = std::make_shared<const StrongsSpans>(StrongsSpans{{0, 3, 7}});
  s.strongsSpans[1] = std::make_shared<const StrongsSpans>(StrongsSpans{{0, 3, 5}});
  s.wordSelection = WordSelection{WordSpan{1, 0, 3}, WordSpan{3, 0, 4}};
  std::vector<std::pair<int, int>> opened;
  s.actions.openStrongs = [&opened](int v, int code) { opened.emplace_back(v, code); };
  const std::string key = bibleKey(43, 3);
  app.setWordHighlights(key, "kjv", {{1, 0, 3}, {3, 0, 2}}, "blue", HighlightStyle::fill);
  app.setVerseBookmarks(key, {2}, true);
  app.setHighlight(key, 2);

  EXPECT_EQ(readerItemCount(s), 4);
  EXPECT_FALSE(readerItemIsNoteCard(s, 2));
  EXPECT_TRUE(readerItemIsNoteCard(s, 3));

  const VerseTileInputs first = verseTileInputs(s, app, 0);
  EXPECT_EQ(first.itemKey, key);
  EXPECT_EQ(first.text, u"one");
  EXPECT_EQ(first.secondText, u"uno");
  EXPECT_EQ(first.wordRange, (TextRange{0, 3}));
  EXPECT_EQ(first.wordMarks.size(), 1u);
  EXPECT_TRUE(first.handleLink);
  ASSERT_TRUE(first.onStrongsTap);
  first.onStrongsTap({5, 6});
  EXPECT_EQ(opened, (std::vector<std::pair<int, int>>{{1, 5}}));
  EXPECT_EQ(first.strongsSpans, s.strongsSpans[1]);  // the reader's own list object

  // Past the primary chapter: omitted text beside the second verse, no taps, range or marks.
  const VerseTileInputs extra = verseTileInputs(s, app, 2);
  EXPECT_EQ(extra.verse, 3);
  EXPECT_TRUE(extra.text.empty());
  EXPECT_EQ(extra.secondText, u"tres");
  EXPECT_EQ(extra.secondLabel, "WEB");
  EXPECT_FALSE(extra.onStrongsTap);
  EXPECT_FALSE(extra.wordRange);
  EXPECT_TRUE(extra.wordMarks.empty());
  EXPECT_TRUE(extra.bookmarked);
  ASSERT_TRUE(extra.highlight);
  VerseTags tags;
  tags.retag(extra);
  EXPECT_TRUE(tags.handlers().empty());
  const RichText p = verseParagraph(extra, tags, light());
  EXPECT_EQ(u8(p.runs.back().text), "[ omitted in this version ]");

  // Without Strong's marking the spans are the shared empty list and no tap is given.
  s.strongsMarking = false;
  const VerseTileInputs plain = verseTileInputs(s, app, 0);
  EXPECT_TRUE(plain.strongsSpans->empty());
  EXPECT_FALSE(plain.onStrongsTap);
  // Split view off: no second text.
  s.secondVerses.reset();
  EXPECT_FALSE(verseTileInputs(s, app, 0).secondText);
  EXPECT_EQ(readerItemCount(s), 3);
}

TEST_F(VerseTileBuilder, FontsFollowTheTypefaceAndActionsReachTheReader) {
  AppState& app = start();
  app.setTypeface("readable");
  ReaderState s;
  s.book = 1;
  s.chapter = 1;
  s.verses = std::make_shared<const VerseList>(VerseList{u"In the beginning"});
  s.selected = {1};
  s.flash = 1;
  s.narrow = true;
  std::vector<std::string> calls;
  s.actions.toggleVerse = [&](int v) { calls.push_back("tap " + std::to_string(v)); };
  s.actions.longPressStart = [&](int v, ReaderPoint p) {
    calls.push_back("press " + std::to_string(v) + " " + std::to_string(int(p.x)));
  };
  const VerseTileInputs t = verseTileInputs(s, app, 0);
  EXPECT_EQ(t.fontFamily, "AtkinsonHyperlegible");
  EXPECT_EQ(t.fontFallback, (std::vector<std::string>{"Lato", "PTSerif"}));
  EXPECT_TRUE(t.flashing);
  EXPECT_EQ(t.runPos, RunPos::single);
  EXPECT_TRUE(t.stacked);
  t.onTap();
  t.onLongPressStart(ReaderPoint{12, 30});
  if (t.onDragEnd) t.onDragEnd();  // the reader gave none: nothing to run
  EXPECT_EQ(calls, (std::vector<std::string>{"tap 1", "press 1 12"}));
  app.setTypeface("system");
  EXPECT_FALSE(verseTileInputs(s, app, 0).fontFamily);
}

}  // namespace
}  // namespace cv
