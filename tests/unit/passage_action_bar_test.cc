// The passage action bar's values and actions on an AppState over a temporary store: colours
// and styles of word marks, whole-unit highlights cut around a selection, copy and note texts,
// and the forms in which marks and notes are stored.
#include <gtest/gtest.h>

#include "data/item_keys.h"
#include "platform/text.h"
#include "support/app_state_harness.h"
#include "support/fake_passage.h"
#include "widgets/passage_action_bar_model.h"
#include "widgets/passage_selection.h"

namespace cv {
namespace {

using test::FakeParagraph;
using test::FakePort;
using test::kChar;
using test::kLine;

class PassageBar : public test::AppStateHarness {
 protected:
  void SetUp() override {
    test::AppStateHarness::SetUp();
    controller.attach(&port);
    double top = 0;
    for (const auto& [unit, text] : texts) {
      paragraphs.push_back(std::make_unique<FakeParagraph>(port, text, top));
      sel.keyFor(unit)->target = paragraphs.back().get();
      tops[unit] = top;
      top += 2 * kLine;
    }
  }
  CvPoint at(int unit, int index) { return {index * kChar + 5, 100 + tops[unit] + 10}; }
  void select(int u1, int i1, int u2, int i2) {
    sel.start(at(u1, i1));
    sel.update(at(u2, i2));
    sel.end();
  }

  std::map<int, std::u16string> texts{{4, u"Before the fifth."},
                                      {5, u"Faith is the substance of things hoped for"},
                                      {6, u"the evidence\tof  things\nnot seen."}};
  FakePort port;
  PassageScrollController controller;
  PassageSelection sel{controller,
                       [this](int u) -> std::optional<std::u16string> {
                         auto it = texts.find(u);
                         return it == texts.end() ? std::nullopt : std::optional(it->second);
                       },
                       [this] {
                         std::vector<int> all;
                         for (const auto& [u, t] : texts) all.push_back(u);
                         return all;
                       }};
  std::vector<std::unique_ptr<FakeParagraph>> paragraphs;
  std::map<int, double> tops;
  const std::string key = pelkKey("SC", 2);
  PassageInfo info{key, "pelk", "Steps to Christ · Chapter 2",
                   [](int u) -> std::optional<int> { return u - 1; }};
};

TEST_F(PassageBar, StyleSwatchAndColourSelectionFollowTheMarks) {
  AppState& s = start();
  // "substance of" (13..25) carries a yellow underline mark.
  s.setWordHighlights(key, "pelk", {{5, 13, 25}}, "yellow", HighlightStyle::underline);
  select(5, 13, 5, 23);  // "substance of"
  auto v = passageBarValues(s, info, sel);
  ASSERT_TRUE(v.has_value());
  EXPECT_EQ(v->style, HighlightStyle::underline);
  EXPECT_TRUE(passageColorSelected(s, info, *v, "yellow"));
  EXPECT_FALSE(passageColorSelected(s, info, *v, "blue"));
  EXPECT_TRUE(v->canRemove);
  select(5, 9, 5, 23);  // "the substance of": not covered without a gap
  v = passageBarValues(s, info, sel);
  EXPECT_FALSE(passageColorSelected(s, info, *v, "yellow"));

  // The style swatch turns the whole selection into a yellow strike mark.
  passageCycleStyle(s, info, sel, *v);
  EXPECT_EQ(sel.style(), HighlightStyle::strike);
  EXPECT_EQ(s.wordMarksIn(key), (std::vector<WordMark>{{5, 9, 25, Highlight{"yellow", HighlightStyle::strike}, "pelk"}}));

  // Without marks it only changes the style the next colour uses.
  s.removeWordHighlights(key, "pelk", {{5, 0, 42}});
  v = passageBarValues(s, info, sel);
  EXPECT_EQ(v->style, HighlightStyle::strike);
  EXPECT_FALSE(v->canRemove);
  passageCycleStyle(s, info, sel, *v);
  EXPECT_TRUE(s.wordMarksIn(key).empty());
  EXPECT_EQ(sel.style(), HighlightStyle::fill);
  passageSetColor(s, info, *passageBarValues(s, info, sel), "green");
  EXPECT_EQ(s.wordMarksIn(key), (std::vector<WordMark>{{5, 9, 25, Highlight{"green", HighlightStyle::fill}, "pelk"}}));

  // Stored: the unit itself as the verse and "pelk" as the version.
  auto store = reopen();
  const auto stored = store->getString("wordHighlights");
  ASSERT_TRUE(stored.has_value());
  EXPECT_EQ(*stored, R"({"pelk:SC:2":[[5,9,25,"green","pelk"]]})");
}

TEST_F(PassageBar, RemoveCutsAWholeUnitHighlightAroundTheSelection) {
  AppState& s = start();
  s.setHighlightRange(key, {4}, "blue");  // unit 5's whole-unit highlight
  select(5, 9, 5, 23);                    // "the substance of" in its middle
  const auto v = passageBarValues(s, info, sel);
  ASSERT_EQ(v->legacy, (std::vector<LegacyHighlight>{{5, Highlight{"blue", HighlightStyle::fill}}}));
  EXPECT_TRUE(v->canRemove);
  passageRemove(s, info, sel, *v);
  EXPECT_EQ(s.highlightAt(key, 4), nullptr);
  const Highlight blue{"blue", HighlightStyle::fill};
  EXPECT_EQ(s.wordMarksIn(key), (std::vector<WordMark>{{5, 0, 9, blue, "pelk"}, {5, 25, 42, blue, "pelk"}}));

  // A screen without unitToIndex (teacher comments) acts on word marks only.
  PassageInfo teacher = info;
  teacher.unitToIndex = nullptr;
  s.setHighlightRange(key, {3}, "red");
  select(4, 0, 4, 7);
  auto t = passageBarValues(s, teacher, sel);
  EXPECT_TRUE(t->legacy.empty());
  EXPECT_FALSE(t->canRemove);
  passageRemove(s, teacher, sel, *t);
  EXPECT_NE(s.highlightAt(key, 3), nullptr);
}

TEST_F(PassageBar, CopyQuoteAndNoteTexts) {
  AppState& s = start();
  select(4, 7, 6, 18);  // three paragraphs
  const auto v = passageBarValues(s, info, sel);
  EXPECT_EQ(withReference(v->text, info.title),
            "the fifth.\n\nFaith is the substance of things hoped for\n\nthe evidence\tof  things"
            "\n\n\u2014 Steps to Christ \u00B7 Chapter 2");
  EXPECT_EQ(withReference(u"x", ""), "x\n\n\u2014 ");
  // JavaScript \s includes tabs, line feeds and no-break spaces.
  EXPECT_EQ(passageQuote(u"a\t b\n\n c\u00A0\u00A0d"), u"a b c d");

  const std::u16string sixty(60, u'a');
  EXPECT_EQ(passageNoteHeading("T", sixty), "T \u2014 \u201C" + std::string(60, 'a') + "\u201D");
  EXPECT_EQ(passageNoteHeading("T", sixty + u"b"), "T \u2014 \u201C" + std::string(60, 'a') + "\u2026\u201D");
  // A cut at 60 units that would split a surrogate pair keeps the pair out whole.
  const std::u16string emoji = std::u16string(59, u'a') + u"\U0001F600";
  EXPECT_EQ(passageNoteHeading("T", emoji + u"z"), "T \u2014 \u201C" + std::string(59, 'a') + "\u2026\u201D");
  // The bar's one line is handed at most 300 units of the quote, never half a pair.
  const std::u16string many(300, u'a');
  EXPECT_EQ(passageQuoteShown(many), many);
  EXPECT_EQ(passageQuoteShown(many + u"b"), many + u"\u2026");
  EXPECT_EQ(passageQuoteShown(std::u16string(299, u'a') + u"\U0001F600"),
            std::u16string(299, u'a') + u"\u2026");

  // The note key: the first and last units with the first start and the last end; the heading
  // is also the stored reference label.
  const std::string noteKey = passageNoteKey(key, *sel.selection());
  EXPECT_EQ(noteKey, key + ":4.7-6.23");
  RichNote note = RichNote::plain(u"on three paragraphs");
  note.ref = passageNoteHeading(info.title, v->quote);
  s.setRichNote(noteKey, note);
  auto store = reopen();
  const auto stored = store->getString("notesRich");
  ASSERT_TRUE(stored.has_value());
  EXPECT_NE(stored->find("\"pelk:SC:2:4.7-6.23\""), std::string::npos) << *stored;
}

}  // namespace
}  // namespace cv
