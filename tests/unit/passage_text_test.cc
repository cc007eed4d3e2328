// Span overlays over span trees, flattening into rich-text runs, the note ranges of a passage
// unit, the layers of one unit, and reference links in prose.
#include <gtest/gtest.h>

#include "data/bible_reference.h"
#include "data/repository.h"
#include "data/item_keys.h"
#include "support/app_state_harness.h"
#include "widgets/highlight_palette_model.h"
#include "widgets/passage_text_model.h"
#include "widgets/prose_links.h"
#include "widgets/span_tree.h"

namespace cv {
namespace {

// Sets the background and nothing else, so merging it with another style leaves that style's
// weight as it was.
SpanStyle background(Rgba c) {
  SpanStyle s;
  s.background = c;
  return s;
}
SpanStyle bold() {
  SpanStyle s;
  s.weight = 700;
  return s;
}
// leaves() compares with this exact colour, so a fill in another colour counts as not red.
const Rgba kRed = Rgba::argb(0xFFFF0000);

// (text, background set, weight) of each leaf run, in order.
struct Leaf {
  std::u16string text;
  // The defaults let an expected plain leaf be written as its text alone.
  bool red = false;
  bool bold = false;
  bool operator==(const Leaf&) const = default;
};
// Walks depth first, a node's own text before its children, which gives reading order. Nodes
// without text add no entry, so parents and inline views are passed over. The style is read from
// the node itself, so a style inherited from a parent shows as false here.
void leaves(const Span& span, std::vector<Leaf>& out) {
  if (!span->text.empty()) {
    out.push_back({span->text, span->style.background == kRed, span->style.weight == 700});
  }
  for (const auto& c : span->children) leaves(c, out);
}

TEST(OverlaySpan, SlicesMergeOverlaysInOrder) {
  const Span run = SpanNode::run(u"abcdefghijklmnopq");
  // Ranges are half-open and overlap from 5 to 10. The cut points 0, 5, 10, 15 and 17 give four
  // slices, and the second carries both styles because bold() leaves the background unset.
  const Span out = overlaySpan(run, {{0, 10, background(kRed)}, {5, 15, bold()}});
  std::vector<Leaf> got;
  leaves(out, got);
  EXPECT_EQ(got, (std::vector<Leaf>{{u"abcde", true, false},
                                    {u"fghij", true, true},
                                    {u"klmno", false, true},
                                    {u"pq", false, false}}));
  // A run that is cut becomes a parent: the text moves into the children, and keeping it on the
  // parent too would show it twice.
  EXPECT_TRUE(out->text.empty());
  EXPECT_TRUE(out->children.back()->style.empty());  // inherits the run's style
  EXPECT_EQ(spanText(out), spanText(run));
}

TEST(OverlaySpan, GivesTheSameObjectsBackWhereNothingApplies) {
  const Span left = SpanNode::run(u"left ");
  const Span right = SpanNode::run(u"right");
  const Span tree = SpanNode::parent({left, right});
  EXPECT_EQ(overlaySpan(tree, {}), tree);
  // An empty range (3 to 3) and a reversed one (9 to 2) cover no character, so they must not cause
  // a rebuild.
  EXPECT_EQ(overlaySpan(tree, {{3, 3, bold()}, {9, 2, bold()}}), tree);
  // "left " takes offsets 0 to 4, so 6 to 8 falls on the "ig" of "right" and only that child has
  // to be rebuilt.
  const Span out = overlaySpan(tree, {{6, 8, bold()}});
  EXPECT_NE(out, tree);
  EXPECT_EQ(out->children[0], left);  // untouched subtree reused
  EXPECT_NE(out->children[1], right);
  // Past the end cuts nothing beyond the text.
  const Span past = overlaySpan(tree, {{8, 40, bold()}});
  // The tree has ten characters, so the range 8 to 40 covers just "ht".
  EXPECT_EQ(spanText(past), u"left right");
}

TEST(OverlaySpan, AnInlineViewCountsOneCharacter) {
  InlineView view;
  view.glyph = u'\uE000';
  const Span icon = SpanNode::inlineView(view);
  const Span tree = SpanNode::parent({SpanNode::run(u"ab"), icon, SpanNode::run(u"cd")});
  // The icon holds offset 2, which puts "c" at 3. If it counted for nothing, this range would fall
  // on "d" instead.
  const Span out = overlaySpan(tree, {{3, 4, bold()}});
  std::vector<Leaf> got;
  leaves(out, got);
  EXPECT_EQ(got, (std::vector<Leaf>{{u"ab"}, {u"c", false, true}, {u"d"}}));
  EXPECT_EQ(out->children[1], icon);
  std::vector<InlineViewAt> views;
  // The third argument collects each inline view with its offset in the flat text, the same offset
  // that overlay ranges use.
  const RichText flat = flattenSpan(out, RichStyle{}, &views);
  EXPECT_EQ(flat.length(), 5);
  ASSERT_EQ(views.size(), 1u);
  EXPECT_EQ(views[0].offset, 2);
  // The flat runs are "ab", the icon, "c" and "d", so index 1 is the icon and index 2 the bold
  // letter.
  EXPECT_TRUE(flat.runs[1].style.icon);
  EXPECT_EQ(flat.runs[2].style.weight, 700);
}

TEST(OverlaySpan, SelectionHidesAFillButAnUnderlineMarkKeepsItsLine) {
  const Theme theme = buildTheme(Brightness::light);
  const Span run = SpanNode::run(u"the Lord is my shepherd");
  const auto fill = passageMarkStyle(theme, Highlight{"yellow", HighlightStyle::fill});
  const auto under = passageMarkStyle(theme, Highlight{"yellow", HighlightStyle::underline});
  const auto note = passageNoteStyle(theme);
  const auto selected = passageSelectionStyle(theme);
  // Where two overlays set the same field the later one wins, so the selection has to come after
  // the fill to be seen.
  const RichText a = flattenSpan(overlaySpan(run, {{0, 8, fill}, {0, 8, selected}}), RichStyle{});
  EXPECT_EQ(a.runs[0].style.background, (Rgba{theme.colors.primary, 0.28}));
  const RichText b = flattenSpan(overlaySpan(run, {{0, 8, note}, {0, 8, under}, {0, 8, selected}}), RichStyle{});
  ASSERT_TRUE(b.runs[0].style.underline.has_value());
  EXPECT_EQ(b.runs[0].style.underline->style, LineStyle::solid);  // the mark replaced the dots
  EXPECT_EQ(b.runs[0].style.underline->color, highlightSwatch("yellow"));
  EXPECT_EQ(b.runs[0].style.background, (Rgba{theme.colors.primary, 0.28}));
  // A strike mark replaces the note's dotted underline too.
  const auto strike = passageMarkStyle(theme, Highlight{"blue", HighlightStyle::strike});
  const RichText c = flattenSpan(overlaySpan(run, {{0, 8, note}, {0, 8, strike}}), RichStyle{});
  // An overlay can also clear a field that a lower one set. That differs from leaving a field
  // unset, as bold() does with the background, where the lower value shows through.
  EXPECT_FALSE(c.runs[0].style.underline.has_value());
  EXPECT_TRUE(c.runs[0].style.lineThrough.has_value());
}

TEST(NoteRange, AcrossUnitsAndAtTheEdges) {
  const NoteAnchor a = NoteAnchor::words(2, 5, 4, 3);  // unit 2 offset 5 .. unit 4 offset 3
  struct Case {
    int unit, length;
    std::optional<TextRange> range;
  } cases[] = {
      {1, 20, std::nullopt}, {2, 20, TextRange{5, 20}}, {3, 12, TextRange{0, 12}},
      {4, 20, TextRange{0, 3}}, {5, 20, std::nullopt}, {3, 0, std::nullopt},
      {2, 4, std::nullopt},  // starts past the unit's end
  };
  // The first unit runs from the start offset to its end, a middle unit is covered whole, and the
  // last stops at the end offset. A range without characters comes back as nullopt, as for unit 3
  // with length 0, so callers get no empty range to draw.
  for (const auto& c : cases) EXPECT_EQ(noteRangeIn(a, c.unit, c.length), c.range) << c.unit;
}

class PassageLayers : public test::AppStateHarness {};

TEST_F(PassageLayers, NotesMarksAndTheIconOnTheLastUnit) {
  AppState& s = start();
  const std::string key = pelkKey("SC", 3);
  s.setRichNote(key + ":2.5-4.3", RichNote::plain(u"across three"));
  // Of these four notes only the first is a passage note: "3-3" has no word offsets, the text at
  // "1.0-1.4" is blank, and "zz" is no anchor.
  s.setRichNote(key + ":3-3", RichNote::plain(u"whole unit"));
  s.setRichNote(key + ":1.0-1.4", RichNote::plain(u"   "));
  s.setRichNote(key + ":zz", RichNote::plain(u"bad anchor"));
  // The highlight is stored under an index, not a unit number. The function in info maps unit 3 to
  // index 2, which is how this one reaches the unit under test.
  s.setHighlight(key, 2);
  s.setWordHighlights(key, "pelk", {{3, 1, 4}}, "red", HighlightStyle::underline);
  s.setWordHighlights(key, "ss", {{3, 6, 8}}, "red", HighlightStyle::fill);
  const auto notes = passageNotesIn(s, key);
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(notes[0].key, key + ":2.5-4.3");

  const Theme theme = buildTheme(Brightness::light);
  const PassageInfo info{key, "pelk", "Steps · 3", [](int u) -> std::optional<int> { return u - 1; }};
  const WordSelection sel{{3, 2, 5}, {3, 2, 5}};
  const auto layers = passageUnitLayers(s, theme, info, 3, 12, {{9, 11}}, sel);
  std::vector<std::pair<int, int>> ranges;
  // The order matters as much as the ranges, because overlaySpan lets later entries win. The note
  // covers 0 to 12 here since unit 3 lies between its first and last units.
  for (const auto& o : layers.overlays) ranges.emplace_back(o.start, o.end);
  // Whole-unit highlight, note, word mark (only the "pelk" one), match, selection.
  EXPECT_EQ(ranges, (std::vector<std::pair<int, int>>{{0, 12}, {0, 12}, {1, 4}, {9, 11}, {2, 5}}));
  // The note's icon belongs to the unit where the note ends, unit 4, so a note over three units
  // shows one icon.
  EXPECT_TRUE(layers.icons.empty());
  EXPECT_EQ(passageUnitLayers(s, theme, info, 4, 12, {}, std::nullopt).icons.size(), 1u);
  // Without unitToIndex no whole-unit highlight.
  const PassageInfo teacher{key, "pelk", "T", nullptr};
  // The note and the "pelk" word mark remain.
  EXPECT_EQ(passageUnitLayers(s, theme, teacher, 3, 12, {}, std::nullopt).overlays.size(), 2u);
  // The tap rule's lookup.
  EXPECT_EQ(passageNoteAt(*layers.notes, 2, 20, 4), nullptr);
  ASSERT_NE(passageNoteAt(*layers.notes, 2, 20, 5), nullptr);
  EXPECT_EQ(passageNoteTitle(*passageNoteAt(*layers.notes, 4, 20, 2), "Steps · 3"), "Steps · 3");
}

// A unit is laid out again only when what it shows changed: a change elsewhere in the state
// (another unit's mark, a setting) leaves its build looking the same.
TEST_F(PassageLayers, SameLookTellsWhetherAUnitMustBeRestyled) {
  AppState& s = start();
  const std::string key = pelkKey("SC", 3);
  const Theme theme = buildTheme(Brightness::light);
  const PassageInfo info{key, "pelk", "Steps · 3", [](int u) -> std::optional<int> { return u - 1; }};
  s.setRichNote(key + ":2.5-2.9", RichNote::plain(u"a note"));
  const auto notes = std::make_shared<const std::vector<PassageNote>>(passageNotesIn(s, key));
  const auto before = passageUnitLayers(s, theme, info, 2, 20, {}, std::nullopt, notes);
  EXPECT_EQ(before.notes, notes);  // given notes are used, not scanned again
  EXPECT_EQ(before.icons.size(), 1u);

  // Unit 5 is not the unit being compared, and the text scale is no part of a unit's layers.
  s.setWordHighlights(key, "pelk", {{5, 1, 4}}, "red", HighlightStyle::fill);
  s.setTextScale(1.3);
  EXPECT_TRUE(sameLook(before, passageUnitLayers(s, theme, info, 2, 20, {}, std::nullopt, notes)));

  struct Case {
    const char* what;
    std::function<void()> change;
  };
  // The changes pile up on one state, so the loop takes a new build just before each change and
  // compares with that.
  const std::vector<Case> cases = {
      {"a word mark in the unit", [&] { s.setWordHighlights(key, "pelk", {{2, 0, 3}}, "blue", HighlightStyle::fill); }},
      {"its whole-unit highlight", [&] { s.setHighlight(key, 1); }},
      {"its note's reference label", [&] {
         RichNote note = RichNote::plain(u"a note");
         note.ref = "Elsewhere";
         s.setRichNote(key + ":2.5-2.9", note);
       }},
  };
  for (const Case& c : cases) {
    // No notes are passed here, so they are scanned from the state again. With the list made
    // earlier, the changed reference label would go unseen.
    const auto was = passageUnitLayers(s, theme, info, 2, 20, {}, std::nullopt);
    c.change();
    EXPECT_FALSE(sameLook(was, passageUnitLayers(s, theme, info, 2, 20, {}, std::nullopt))) << c.what;
  }
  const WordSelection sel{{2, 2, 5}, {2, 2, 5}};
  EXPECT_FALSE(sameLook(passageUnitLayers(s, theme, info, 2, 20, {}, std::nullopt),
                        passageUnitLayers(s, theme, info, 2, 20, {}, sel)));
}

class ProseLinks : public test::AppStateHarness {};

TEST_F(ProseLinks, ReferencesBecomeLinksThatStillSpellTheText) {
  AppState& s = start();
  const auto& books = s.repo().bibleBooks();
  const std::u16string text = u"See John 3:16 and Ps. 23:1-4, 6 today.";
  std::vector<std::string> opened;
  const Span span = proseLinkSpan(books, text, SpanStyle{}, Rgba::argb(0xFF336699), true,
                                  [&](const RefMatch& m) { opened.push_back(m.toString()); });
  EXPECT_EQ(spanText(span), text);
  const RichText flat = flattenSpan(span, RichStyle{});
  std::vector<std::u16string> links;
  for (const auto& run : flat.runs) {
    if (!run.onTap) continue;
    links.push_back(run.text);
    EXPECT_EQ(run.cursor, RichCursor::hand);
    // Stops the test before the next line reads an underline that is not there.
    ASSERT_TRUE(run.style.underline.has_value());
    // The link colour passed in is opaque; its underline is drawn with an alpha of 0.4.
    EXPECT_DOUBLE_EQ(run.style.underline->color.alpha, 0.4);
    (*run.onTap)();
  }
  // The second link takes in the verse list after the comma, so ", 6" is part of the link and not
  // loose text.
  EXPECT_EQ(links, (std::vector<std::u16string>{u"John 3:16", u"Ps. 23:1-4, 6"}));
  ASSERT_EQ(opened.size(), 2u);
  // The link keeps the spelling of the prose, while the match handed to the callback names the
  // book in full and spans the first to the last verse.
  EXPECT_NE(opened[1].find("Psalms 23:1-6"), std::string::npos) << opened[1];
  // Without a reference the text stays a single run with no children, so the null callback is
  // never needed.
  const Span plain = proseLinkSpan(books, u"No references here.", SpanStyle{}, Rgba{}, true, nullptr);
  EXPECT_TRUE(plain->children.empty());
}

}  // namespace
}  // namespace cv
