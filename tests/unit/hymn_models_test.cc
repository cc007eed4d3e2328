// The hymn lists' filter and row texts, the hymn page's blocks and share text, the editor's
// save and revert over a real store, and the presentation's geometry, zones and keys.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/bible_search.h"
#include "data/item_keys.h"
#include "data/repository.h"
#include "platform/text.h"
#include "screens/hymns/hymn_detail_model.h"
#include "screens/hymns/hymn_edit_model.h"
#include "screens/hymns/hymn_presentation_model.h"
#include "screens/hymns/hymnal_model.h"
#include "support/app_state_harness.h"

namespace cv {
namespace {

using test::AppStateHarness;

// Takes UTF-8 and converts it to the UTF-16 that Hymn holds. The defaults leave the chorus and the
// English side empty, so a call with three arguments gives a hymn with no English text; for such a
// hymn the shown language stays "sn" even when English is chosen.
Hymn hymn(int number, std::string title, std::vector<std::string> verses, std::string chorus = "",
          std::string enTitle = "", std::vector<std::string> enVerses = {}, std::string enChorus = "") {
  std::vector<std::u16string> v, en;
  for (const auto& s : verses) v.push_back(text::toU16(s));
  for (const auto& s : enVerses) en.push_back(text::toU16(s));
  return Hymn(number, text::toU16(title), v, text::toU16(chorus), text::toU16(enTitle), en, text::toU16(enChorus));
}

// 12, 112 and 120 in number order; 7 has an English text whose chorus is empty.
std::vector<Hymn> sampleHymns() {
  // The tests rely on these positions as well as on the numbers: index 0 is the bilingual hymn,
  // index 1 has no English text and index 4 has a chorus but no verses. Append new hymns rather
  // than inserting them, and recheck the filter's expected lists, which name the whole set.
  return {
      hymn(7, "Mwari Ndiye", {"Mwari ndiye rudo\nNdiye", "Ngatimurumbidzei"}, "Haleluya", "God Is Love",
           {"God is love\nHe is", "Let us praise"}, ""),
      hymn(12, "Morning Has Come", {"Morning has come\nThe light"}, "Holy, holy"),
      hymn(112, "Abide With Me", {"Fast falls the eventide"}),
      hymn(120, "Rock of Ages", {"Rock of Ages, cleft for me"}, "Let me hide myself"),
      hymn(130, "Chorus Only", {}, "Alleluia"),
  };
}

// The filter hands back pointers to hymns, so the numbers are copied out in the same order.
// Comparing plain ints checks both membership and order, and a failed check prints readable lists.
std::vector<int> numbers(const std::vector<const Hymn*>& hymns) {
  std::vector<int> out;
  for (const Hymn* h : hymns) out.push_back(h->number());
  return out;
}

class HymnModels : public AppStateHarness {};

TEST_F(HymnModels, TheFilterKeepsNumberPrefixesSearchTextAndEditedTitlesInListOrder) {
  AppState& state = start();
  const std::vector<Hymn> hymns = sampleHymns();
  // The edit is stored under "sn" although English is chosen two lines below. Hymn 112 has no
  // English text, so its shown language falls back to "sn" and the edited title is still found by
  // "evening".
  state.setHymnEdit("new", 112, "sn", HymnText(u"  Evening Prayer ", {u"Fast falls"}, u""));
  state.setHymnLang("en");
  // Each row gives a query, the favourites switch and the numbers that stay. "012" finds nothing
  // because a number is matched by its leading digits as typed, so the zero counts. "MÖRNING"
  // finds "Morning" since case and accents are folded away. The twenty-digit row checks that a
  // number too large for an int simply matches nothing.
  struct Case {
    std::string query;
    bool favOnly;
    std::vector<int> kept;
  } cases[] = {
      {"", false, {7, 12, 112, 120, 130}},
      {"   ", false, {7, 12, 112, 120, 130}},
      {" 12 ", false, {12, 112, 120}},  // 112 through its search text ("112 Abide…")
      {"012", false, {}},
      {"1", false, {12, 112, 120, 130}},
      {"morning", false, {12}},
      {"MÖRNING", false, {12}},
      {"evening", false, {112}},     // only in the edited title
      {"haleluya", false, {7}},      // the hymn's own chorus is in its search text
      {"99999999999999999999", false, {}},
      {"", true, {120}},
      {"rock", true, {120}},
      {"abide", true, {}},
  };
  // Hymn 120 becomes the one favourite before the loop runs. With the switch on, the query and the
  // favourite must both hold: "rock" keeps 120, while "abide" matches 112, which is no favourite,
  // and so keeps nothing.
  state.toggleFavHymnal("new", 120);
  for (const Case& c : cases) {
    EXPECT_EQ(numbers(filterHymns(state, "new", hymns, text::toU16(c.query), c.favOnly)), c.kept)
        << "query \"" << c.query << "\"" << (c.favOnly ? " favourites only" : "");
  }
  // A word that stands only in an English chorus finds nothing.
  const std::vector<Hymn> englishChorus{hymn(3, "Own", {"v"}, "", "English", {"ev"}, "Glory only here")};
  // English is still the chosen language here, so the empty result does not come from showing the
  // hymn's own text.
  EXPECT_TRUE(filterHymns(state, "new", englishChorus, u"glory", false).empty());
  EXPECT_EQ(emptyHymnListMessage(true), "No favorites yet");
  EXPECT_EQ(emptyHymnListMessage(false), "No results");
}

TEST_F(HymnModels, HymnalIdsNameTheirListsAndTheFixtureFiltersTwelveInOrder) {
  AppState& state = start();
  const ContentRepository& repo = state.repo();
  // Addresses are compared, not contents: the result must point at the repository's own list and
  // not at a copy of it.
  EXPECT_EQ(hymnalHymns(repo, "new").get(), &repo.hymns());
  // The part after "cis_" is the language key in the multilingual hymnal, here "shona".
  EXPECT_EQ(hymnalHymns(repo, "cis_shona").get(), &repo.cisHymnal()->hymns("shona"));
  EXPECT_FALSE(hymnalHymns(repo, "cis_shona")->empty());
  // An id without a list gives a pointer to an empty list rather than null, so callers can go
  // through the result without a check. That covers an unknown language, a bare prefix, "old" and
  // the empty id.
  for (const char* unknown : {"cis_zulu", "cis_", "old", ""}) EXPECT_TRUE(hymnalHymns(repo, unknown)->empty()) << unknown;
  EXPECT_EQ(numbers(filterHymns(state, "new", repo.hymns(), u" 12 ", false)), (std::vector<int>{12, 112, 120}));
}

// The hub's cards: the multilingual one only while that hymnal reads, the main one counting its
// hymns and inert when it has none.
TEST_F(HymnModels, TheHubCardsCountTheirHymnalsAndAnEmptyOneIsInert) {
  const ContentRepository& repo = start().repo();
  std::vector<HymnalCard> cards = hymnalHubCards(repo);
  // The multilingual card comes first when it is present, and the lines below index into the list,
  // so a wrong size has to end the test here.
  ASSERT_EQ(cards.size(), 2u);
  EXPECT_EQ(cards[0].target, HymnalCard::Target::multilingual);
  // The expected counts are read from the repository, so the fixtures can grow without a change to
  // this test.
  EXPECT_EQ(cards[0].subtitle, std::to_string(repo.cisHymnal()->languages().size()) + " languages \u00B7 Multilingual");
  EXPECT_EQ(cards[1].target, HymnalCard::Target::main);
  EXPECT_EQ(cards[1].subtitle, std::to_string(repo.hymns().size()) + " hymns \u00B7 English");
  EXPECT_TRUE(cards[0].enabled && cards[1].enabled);

  // The two hymnals fail differently. An empty array still leaves the main card, showing zero and
  // disabled, whereas an empty multilingual file removes its card altogether.
  _assets.put("assets/data/hymnal_new.json", "[]");
  _assets.put("assets/data/cis_hymnal.json", "");
  // The replaced assets show up in the state that restart returns, so the cards are built again
  // from that state's repository.
  cards = hymnalHubCards(restart().repo());
  ASSERT_EQ(cards.size(), 1u);
  EXPECT_EQ(cards[0].target, HymnalCard::Target::main);
  EXPECT_EQ(cards[0].subtitle, "0 hymns \u00B7 English");
  EXPECT_FALSE(cards[0].enabled);

  // A count of one takes the singular.
  _assets.put("assets/data/hymnal_new.json", R"([{"number": 1, "title": "One", "verses": ["Only"]}])");
  // One language with no hymns in it: the card still appears, because its subtitle counts
  // languages and not hymns.
  _assets.put("assets/data/cis_hymnal.json",
              R"({"languages": [{"key": "shona", "language": "ChiShona", "title": "Nziyo"}], "hymns": {"shona": []}})");
  cards = hymnalHubCards(restart().repo());
  ASSERT_EQ(cards.size(), 2u);
  EXPECT_EQ(cards[0].subtitle, "1 language \u00B7 Multilingual");
  EXPECT_EQ(cards[1].subtitle, "1 hymn \u00B7 English");
}

TEST_F(HymnModels, RowTextsFollowTheLanguageAndTheEdit) {
  AppState& state = start();
  const std::vector<Hymn> hymns = sampleHymns();
  const Hymn& bilingual = hymns[0];
  const Hymn& ownOnly = hymns[1];

  state.setHymnLang("sn");
  EXPECT_EQ(text::toU8(hymnRowTitle(state, "new", bilingual)), "Mwari Ndiye");
  // The preview is the first line of the first verse, so "Mwari ndiye rudo\nNdiye" is cut at the
  // line break.
  EXPECT_EQ(text::toU8(hymnRowPreview(state, "new", bilingual)), "Mwari ndiye rudo");
  state.setHymnLang("en");
  EXPECT_EQ(text::toU8(hymnRowTitle(state, "new", bilingual)), "God Is Love");
  EXPECT_EQ(text::toU8(hymnRowPreview(state, "new", bilingual)), "God is love");
  EXPECT_EQ(text::toU8(hymnRowTitle(state, "new", ownOnly)), "Morning Has Come");
  // The chosen language is "en" here, but the hymn has no English text, so its own "sn" is what is
  // shown. Edits are looked up under this result and not under the chosen language.
  EXPECT_EQ(hymnShownLang(state, ownOnly), "sn");
  // Hymn 130 has a chorus and no verses. The preview stays empty and does not borrow the chorus.
  EXPECT_EQ(text::toU8(hymnRowPreview(state, "new", hymns[4])), "");

  // An edit is looked up in the shown language only; a blank edited title falls back.
  state.setHymnEdit("new", 12, "en", HymnText(u"Wrong Language", {u"x"}, u""));
  EXPECT_EQ(text::toU8(hymnRowTitle(state, "new", ownOnly)), "Morning Has Come");
  // Title and preview fall back separately: the blank title gives way to the built-in one, while
  // the first line still comes from the edited verse.
  state.setHymnEdit("new", 12, "sn", HymnText(u"   ", {u"Edited first line\nsecond"}, u""));
  EXPECT_FALSE(hymnEditedTitle(state, "new", ownOnly).has_value());
  EXPECT_EQ(text::toU8(hymnRowTitle(state, "new", ownOnly)), "Morning Has Come");
  EXPECT_EQ(text::toU8(hymnRowPreview(state, "new", ownOnly)), "Edited first line");
  // An edit without verses gives an empty preview. It does not fall back to the built-in verse,
  // since the edit stands for the whole text.
  state.setHymnEdit("new", 12, "sn", HymnText(u" Dawn ", {}, u""));
  EXPECT_EQ(text::toU8(hymnRowTitle(state, "new", ownOnly)), "Dawn");
  EXPECT_EQ(text::toU8(hymnRowPreview(state, "new", ownOnly)), "");
  // The query has to be folded before the call, as done here with foldQuery.
  EXPECT_TRUE(hymnEditMatchesQuery(state, "new", ownOnly, foldQuery(u"dawn")));
  // Edits belong to a hymnal and a number together, so hymn 12 of another hymnal does not match
  // through this one's edit.
  EXPECT_FALSE(hymnEditMatchesQuery(state, "cis_shona", ownOnly, foldQuery(u"dawn")));
}

TEST_F(HymnModels, BlocksAlternateVersesAndChorusAndShareOneChorusHighlight) {
  AppState& state = start();
  const std::string key = hymnKey("new", 120);
  const HymnText three(u"Rock", {u"One", u"Two", u"Three"}, u"Refrain");
  // Highlight indexes are zero-based for verses, and -1 stands for the chorus. So the chorus and
  // the second verse are marked here.
  state.toggleHighlight(key, -1);
  state.toggleHighlight(key, 1);
  const std::vector<HymnBlock> blocks = hymnBlocks(state, key, three);
  // Three verses with the chorus after each make six blocks.
  ASSERT_EQ(blocks.size(), 6u);
  std::vector<std::string> labels;
  // A star is added to the label of a highlighted block, so that one list comparison checks order,
  // labels and highlights together. The single -1 highlight must star the chorus in all three
  // places.
  for (const HymnBlock& b : blocks) labels.push_back(b.label + (b.highlighted ? "*" : ""));
  EXPECT_EQ(labels, (std::vector<std::string>{"VERSE 1", "CHORUS*", "VERSE 2*", "CHORUS*", "VERSE 3", "CHORUS*"}));
  // A block carries its highlight index: -1 for each repeat of the chorus, and for "VERSE 2" the
  // zero-based 1.
  EXPECT_EQ(blocks[3].index, -1);
  EXPECT_EQ(blocks[2].index, 1);

  // With no verse to follow, the chorus still gets one block. When it is blank as well, the list
  // is empty.
  EXPECT_EQ(hymnBlocks(state, key, HymnText(u"C", {}, u"Only")).size(), 1u);
  EXPECT_TRUE(hymnBlocks(state, key, HymnText(u"E", {}, u"  ")).empty());

  // An English text with an empty chorus shows no chorus even when the hymn's own has one.
  const Hymn bilingual = sampleHymns()[0];
  state.setHymnLang("en");
  const HymnShownText shown = hymnShownText(state, "new", bilingual);
  EXPECT_EQ(shown.lang, "en");
  EXPECT_FALSE(shown.edited);
  // Two English verses give two blocks. Had the hymn's own "Haleluya" been used for the empty
  // English chorus, there would be four.
  EXPECT_EQ(hymnBlocks(state, key, shown.text).size(), 2u);
}

TEST(HymnBlocksInView, CountsTheBlocksAPageOfThatHeightCanShow) {
  std::vector<HymnBlock> blocks(8);
  for (HymnBlock& b : blocks) b.text = u"One\nTwo\nThree\nFour";
  EXPECT_EQ(hymnBlocksInView({}, 1, 900), 0u);
  EXPECT_EQ(hymnBlocksInView(blocks, 1, 100), 0u);      // the head alone fills it
  EXPECT_EQ(hymnBlocksInView(blocks, 1, 100000), 8u);
  // The exact count is left open. It must lie strictly between none and all eight, and the checks
  // below compare against it, so spacing can change a little without breaking the test.
  const std::size_t at560 = hymnBlocksInView(blocks, 1, 900);
  EXPECT_GT(at560, 0u);
  EXPECT_LT(at560, 8u);
  EXPECT_LE(hymnBlocksInView(blocks, 1.8, 900), at560);  // larger text, fewer blocks
  // A block of one line takes less room than one of four.
  std::vector<HymnBlock> short_(8);
  for (HymnBlock& b : short_) b.text = u"One";
  EXPECT_GT(hymnBlocksInView(short_, 1, 900), at560);
}

TEST(HymnShareText, ChorusOnceAfterTheFirstVerseAndEachNumberOnItsOwnLine) {
  // The parts are joined by one blank line, with no line break at the end. The chorus is written
  // once, after verse 1, instead of being repeated as on the hymn page.
  EXPECT_EQ(text::toU8(hymnShareText(120, HymnText(u"Rock of Ages", {u"One\nline", u"Two", u"Three"}, u"Refrain"))),
            "120. Rock of Ages\n\n1.\nOne\nline\n\n[Chorus]\nRefrain\n\n2.\nTwo\n\n3.\nThree");
  EXPECT_EQ(text::toU8(hymnShareText(20, HymnText(u"Chorus Only", {}, u"Alleluia"))),
            "20. Chorus Only\n\n[Chorus]\nAlleluia");
  // A chorus of spaces is left out together with its "[Chorus]" heading.
  EXPECT_EQ(text::toU8(hymnShareText(5, HymnText(u"Blank", {u"One"}, u"  "))), "5. Blank\n\n1.\nOne");
}

TEST(HymnSiblings, NeighboursStopAtTheEndsAndTheNumberJumpIsChecked) {
  const std::vector<Hymn> hymns = sampleHymns();
  // Neighbours go by place in the list and not by adding to the number: after 12 comes 112.
  EXPECT_EQ(hymnSibling(hymns, 12, 1)->number(), 112);
  EXPECT_EQ(hymnSibling(hymns, 12, -1)->number(), 7);
  EXPECT_EQ(hymnSibling(hymns, 7, -1), nullptr);
  EXPECT_EQ(hymnSibling(hymns, 130, 1), nullptr);
  // A number that is not in the list has no neighbours, so the result is null just as it is past
  // either end.
  EXPECT_EQ(hymnSibling(hymns, 999, 1), nullptr);
  EXPECT_EQ(hymnSibling({}, 12, 1), nullptr);
  EXPECT_EQ(hymnByNumber(hymns, 112)->number(), 112);

  // The typed text is reduced to its digits before it is parsed. Parsing then accepts leading
  // zeros, so "0042" is 42, and gives no value for an empty string or for a number that does not
  // fit.
  EXPECT_EQ(hymnNumberDigits("1a2-3 "), "123");
  EXPECT_EQ(hymnNumberDigits("abc"), "");
  EXPECT_EQ(parseHymnNumber(""), std::nullopt);
  EXPECT_EQ(parseHymnNumber("0042"), 42);
  EXPECT_EQ(parseHymnNumber("99999999999999999999"), std::nullopt);
  EXPECT_EQ(hymnNumberMissing(999), "No results \u00B7 #999");
}

TEST_F(HymnModels, SaveMovesVerseHighlightsAndRevertCleansUpAfterARestart) {
  AppState& first = start();
  // The target names the hymnal, number and language and carries the built-in text. Save and
  // revert use that text to tell how the verse count changes.
  const HymnEditTarget target{"new", 40, "sn", HymnText(u"Four", {u"a", u"b", u"c", u"d"}, u"Chorus")};
  const std::string key = hymnKey("new", 40);
  // All four verses and the chorus are highlighted, so a mark that is lost or moved wrongly shows
  // up below.
  for (int i : {0, 1, 2, 3, -1}) first.setHighlight(key, i);

  // The blank second verse is dropped, and the highlights follow their verses: a stays at 0, c
  // moves from 2 to 1 and d from 3 to 2. The mark of the dropped verse goes with it, which leaves
  // 0, 1, 2 and the chorus.
  saveHymnEdit(first, target, u" Four ", {u"a", u"  ", u"c", u"d"}, u"Chorus");
  // Restarting makes the checks read what reached the store and not what the first state held in
  // memory.
  AppState& second = restart();
  const HymnText* edit = second.hymnEdit("new", 40, "sn");
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(edit->verses(), (std::vector<std::u16string>{u"a", u"c", u"d"}));
  EXPECT_EQ(text::toU8(edit->title()), "Four");
  for (int i : {0, 1, 2, -1}) EXPECT_TRUE(second.isHighlighted(key, i)) << i;
  EXPECT_FALSE(second.isHighlighted(key, 3));
  // The editor opens on the saved edit with its three verses. After the revert it opens on the
  // built-in text with four again.
  EXPECT_EQ(hymnEditStart(second, target).verses().size(), 3u);

  // Reverting an edit with fewer verses drops the verse highlights and keeps the chorus one.
  revertHymnEdit(second, target);
  AppState& third = restart();
  EXPECT_EQ(third.hymnEdit("new", 40, "sn"), nullptr);
  for (int i : {0, 1, 2, 3}) EXPECT_FALSE(third.isHighlighted(key, i)) << i;
  EXPECT_TRUE(third.isHighlighted(key, -1));
  EXPECT_EQ(hymnEditStart(third, target).verses().size(), 4u);
}

TEST_F(HymnModels, BlankChorusAndSameCountRevertKeepWhatTheyShould) {
  AppState& state = start();
  const HymnEditTarget target{"new", 41, "en", HymnText(u"T", {u"a", u"b"}, u"Chorus")};
  const std::string key = hymnKey("new", 41);
  for (int i : {0, 1, -1}) state.setHighlight(key, i);

  // An unchanged save still stores an edit.
  saveHymnEdit(state, target, u"T", {u"a", u"b"}, u"Chorus");
  EXPECT_TRUE(state.hasHymnEdit("new", 41, "en"));
  EXPECT_FALSE(state.hasHymnEdit("new", 41, "sn"));
  // A blanked chorus drops its highlight; the verses keep theirs.
  saveHymnEdit(state, target, u"T", {u"a", u"b"}, u"   ");
  EXPECT_FALSE(state.isHighlighted(key, -1));
  EXPECT_TRUE(state.isHighlighted(key, 0));
  EXPECT_TRUE(state.isHighlighted(key, 1));
  // Same verse count: the verse highlights stay where they are.
  state.setHighlight(key, -1);
  revertHymnEdit(state, target);
  EXPECT_TRUE(state.isHighlighted(key, 0));
  EXPECT_TRUE(state.isHighlighted(key, 1));
  EXPECT_TRUE(state.isHighlighted(key, -1));
  // A built-in text with a blank chorus: revert drops the chorus highlight.
  const HymnEditTarget blank{"new", 41, "en", HymnText(u"T", {u"a", u"b"}, u" ")};
  // While the edit stands, "Added" is a real chorus and can hold a highlight. Reverting brings
  // back the blank one, and the mark has to go with it.
  saveHymnEdit(state, blank, u"T", {u"a", u"b"}, u"Added");
  state.setHighlight(key, -1);
  revertHymnEdit(state, blank);
  EXPECT_FALSE(state.isHighlighted(key, -1));
}

// What the editor refuses to store: a text the hymn's views could not show.
TEST(HymnEditProblems, ABlankTitleNoVerseLeftOrNoTextAtAllIsRefused) {
  struct Case {
    std::u16string title;
    std::vector<std::u16string> verses;
    std::u16string chorus;
    // The number of verses the editor started with decides whether having none left is a problem.
    // From 2 down to none is refused, but a hymn that started with 0 may stay without verses as
    // long as it has a chorus.
    std::size_t startVerses;
    HymnEditProblem problem;
  } cases[] = {
      {u"Title", {u"a", u" "}, u"", 2, HymnEditProblem::none},
      {u"  ", {u"a"}, u"c", 1, HymnEditProblem::noTitle},
      {u"Title", {u" ", u"\n"}, u"c", 2, HymnEditProblem::noVerse},
      {u"Title", {u" ", u""}, u" ", 2, HymnEditProblem::noText},
      {u"Title", {}, u"Chorus only", 0, HymnEditProblem::none},  // a chorus-only hymn stays one
      {u"Title", {u" "}, u"Chorus", 0, HymnEditProblem::none},    // an added field left empty
      {u"Title", {}, u"", 0, HymnEditProblem::noText},
  };
  for (const Case& c : cases) {
    // The problem is judged on the planned save, after blank verses are dropped, and not on the
    // raw fields. When verses and chorus are both blank the answer is noText, even if verses were
    // there at the start.
    const HymnEditProblem problem = hymnEditProblem(planHymnSave(c.title, c.verses, c.chorus), c.startVerses);
    EXPECT_EQ(problem, c.problem) << text::toU8(c.title) << " " << c.verses.size();
    // The message is empty exactly when there is no problem.
    EXPECT_EQ(hymnEditProblemText(problem).empty(), problem == HymnEditProblem::none);
  }
}

TEST(SlideGeometry, SizesClampAndTheChromeTurnsCompactOnSmallHeights) {
  // Between their limits the sizes grow with the height, and outside them they are held: body 20
  // to 30, label 12 to 16, gap 8 to 28. At 480 the body is 480 * 30 / 640 = 22.5. At 426 the same
  // sum gives just under 20 and is raised to 20. The gap is 0.035 of the height, so 200 would give
  // 7 and is raised to 8.
  struct Case {
    double height;
    double body, label, gap;
    bool compact;
  } cases[] = {
      {1280, 30, 16, 28, false}, {640, 30, 16, 22.4, false}, {480, 22.5, 12, 16.8, false},
      {481, 22.546875, 12.025, 16.835, false}, {427, 20.015625, 12, 14.945, true},
      {426, 20, 12, 14.91, true}, {360, 20, 12, 12.6, true}, {200, 20, 12, 8, true},
  };
  for (const Case& c : cases) {
    // The second argument follows the label size, so it is 15 wherever the label is held at 12.
    const double number = 1.25 * SlideGeometry::labelSizeFor(c.height);
    const SlideGeometry g = SlideGeometry::of(c.height, number, 17);
    EXPECT_DOUBLE_EQ(g.bodySize, c.body) << c.height;
    EXPECT_DOUBLE_EQ(g.labelSize, c.label) << c.height;
    // The gap is compared with a tolerance because its factor has no exact binary form.
    EXPECT_NEAR(g.gap, c.gap, 1e-9) << c.height;
    EXPECT_EQ(g.compact, c.compact) << c.height;
  }
  // The chrome here is 97 high: compact below 441.
  // 1280 high: the full chrome, so the insets come from the header and footer rows.
  const SlideGeometry tall = SlideGeometry::of(1280, 20, 17);
  // The larger of the two terms wins. At this height that is the share of the height: 76.8 over 60
  // at the top and 51.2 over 37 at the bottom.
  EXPECT_DOUBLE_EQ(tall.topInset, std::max(4 + 8 + 48.0, 0.06 * 1280));
  EXPECT_DOUBLE_EQ(tall.bottomInset, std::max(4 + 16 + 17.0, 0.04 * 1280));
  const SlideGeometry small = SlideGeometry::of(360, 15, 17);
  EXPECT_DOUBLE_EQ(small.headerPad, 2);
  EXPECT_DOUBLE_EQ(small.footerPad, 4);
  // On the small slide the rows win instead: they add up to 44.
  EXPECT_DOUBLE_EQ(small.topInset, 4 + 4 + 36.0);
}

// A slide's text shrinks to the largest size that fits its room, never below its floor.
TEST(SlideFit, TheTextShrinksToFitDownToItsFloor) {
  // 10 lines at 1.5 line height.
  const auto tenLines = [](double px) { return 10 * 1.5 * px; };
  struct Case {
    double size, floor, room, fitted;
  } cases[] = {
      {30, 18, 600, 30},   // fits as it is
      {30, 18, 450, 30},   // exactly
      {30, 18, 360, 24},   // shrinks
      {30, 18, 200, 18},   // not even at the floor: the floor, and it scrolls
      {30, 40, 200, 30},   // a floor above the size is the size
  };
  for (const Case& c : cases) {
    const double px = fittedSlideBodySize(c.size, c.floor, c.room, tenLines);
    // Half a pixel of slack lets the search stop a little short of the ideal size.
    EXPECT_NEAR(px, c.fitted, 0.5) << c.room;
    // Above the floor the text must really fit. At or below it the text may be taller than the
    // room.
    if (px > c.floor) {
      EXPECT_LE(tenLines(px), c.room) << c.room;
    }
  }
  // The floor falls with the size, but not under 16 unless the size itself is smaller: 30 gives
  // 18, 20 gives 16, and 12 stays 12.
  EXPECT_DOUBLE_EQ(slideBodyFloor(30), 18);
  EXPECT_DOUBLE_EQ(slideBodyFloor(20), 16);
  EXPECT_DOUBLE_EQ(slideBodyFloor(12), 12);
}

TEST(SlideControls, ZonesKeysTargetsAndTheCounter) {
  // On a width of 1000 the outer zones end at 320 and begin at 680. Both edges belong to the
  // middle zone, which does not move the slide.
  EXPECT_EQ(slideTapDelta(0.32 * 1000 - 0.5, 1000), -1);
  EXPECT_EQ(slideTapDelta(0.32 * 1000, 1000), 0);
  EXPECT_EQ(slideTapDelta(500, 1000), 0);
  EXPECT_EQ(slideTapDelta(0.68 * 1000, 1000), 0);
  EXPECT_EQ(slideTapDelta(0.68 * 1000 + 0.5, 1000), 1);

  // Several key codes lead to one action. A failing code is printed in hex, to match how it is
  // written here.
  for (std::uint32_t next : {0xff53u, 0xff54u, 0xff56u, 0x20u, 0xff98u, 0xff99u, 0xff9bu, 0xff80u})
    EXPECT_EQ(slideKeyOf(next), SlideKey::next) << std::hex << next;
  for (std::uint32_t prev : {0xff51u, 0xff52u, 0xff55u, 0xff96u, 0xff97u, 0xff9au})
    EXPECT_EQ(slideKeyOf(prev), SlideKey::previous) << std::hex << prev;
  EXPECT_EQ(slideKeyOf(0xff1b), SlideKey::close);
  for (std::uint32_t first : {0xff50u, 0xff95u}) EXPECT_EQ(slideKeyOf(first), SlideKey::first) << std::hex << first;
  for (std::uint32_t last : {0xff57u, 0xff9cu}) EXPECT_EQ(slideKeyOf(last), SlideKey::last) << std::hex << last;
  // A code without an action must give none, so that other keys do not move or close the slides.
  EXPECT_EQ(slideKeyOf('a'), SlideKey::none);
  EXPECT_EQ(slideKeyOf(0xff0d), SlideKey::none);

  // -1 means there is nowhere to go: before the first slide, after the last one, or with no slides
  // at all. The slides do not wrap round.
  EXPECT_EQ(slideTarget(0, -1, 6), -1);
  EXPECT_EQ(slideTarget(5, 1, 6), -1);
  EXPECT_EQ(slideTarget(2, 1, 6), 3);
  EXPECT_EQ(slideTarget(0, 1, 0), -1);
  EXPECT_EQ(slideCounter(0, 1), "1 / 1");
  // Indexes are zero-based and the counter is one-based, so index 1 of 6 reads "2 / 6".
  EXPECT_EQ(slideCounter(1, 6), "2 / 6");
  EXPECT_EQ(slideCounter(0, 0), "");
}

}  // namespace
}  // namespace cv
