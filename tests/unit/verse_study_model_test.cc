// What the verse study sheet and its tabs show, on the content fixtures with the study overlay:
// tab counts and choice as loads arrive, titles and links, cross-reference joins and labels,
// compare rows, comment tiles, and the exact share and copy texts.
#include <gtest/gtest.h>

#include "data/repository.h"
#include "l10n.h"
#include "platform/text.h"
#include "support/app_state_harness.h"
#include "screens/bible/commentary_list_model.h"
#include "screens/bible/compare_list_model.h"
#include "widgets/cross_ref_list_model.h"
#include "widgets/verse_study_model.h"

namespace cv {
namespace {

using text::u16;
using text::u8;

// ---- previewText ----

std::u16string spaced(std::size_t size, std::size_t spaceAt) {
  // spaceAt must be below size, since the write is not checked.
  std::u16string s(size, u'a');
  s[spaceAt] = u' ';
  return s;
}

// The limit is 220 unless given, and a space serves as the cut only in the later half: at 220, 150
// is used and 100 is not; at 1200, 700 is used and 500 is not.
TEST(PreviewText, CutsAtALateSpaceElseAtTheLimitWithoutSplittingAPair) {
  EXPECT_EQ(previewText(spaced(300, 150)), std::u16string(150, u'a') + u"…");
  EXPECT_EQ(previewText(spaced(300, 100)), spaced(300, 100).substr(0, 220) + u"…");
  // A text of exactly 220 units is within the limit and comes back unchanged, without an ellipsis.
  EXPECT_EQ(previewText(spaced(220, 10)), spaced(220, 10));
  // A space exactly at the limit counts; trailing blanks before it go.
  std::u16string blanks = std::u16string(200, u'a') + u"   " + std::u16string(17, u' ') + u"tail";
  EXPECT_EQ(previewText(blanks), std::u16string(200, u'a') + u"…");
  // An emoji across the cut at 220 is left out whole rather than split.
  std::u16string emoji = std::u16string(219, u'a') + u"🙏" + std::u16string(50, u'b');
  // Checks the set-up: unit 219 must be the first half of the emoji, or the cut at 220 would not
  // fall inside the pair and the case would prove nothing.
  ASSERT_TRUE(text::isHighSurrogate(emoji[219]));
  EXPECT_EQ(previewText(emoji), std::u16string(219, u'a') + u"…");
  EXPECT_EQ(previewText(spaced(1300, 700), 1200), std::u16string(700, u'a') + u"…");
  // The ellipsis is added after the limit is applied, hence 1200 + 1.
  EXPECT_EQ(previewText(spaced(1300, 500), 1200).size(), 1201u) << "no space past 600: cut at 1200";
}

// ---- tab choice ----

TEST(StudyTabChoice, PickedRequestedAndFirstWithEntries) {
  using T = StudyTab;
  struct Case {
    T requested;
    std::optional<T> picked;
    // The counts stand in tab order: references, commentary, compare. The search for the first tab
    // with data follows the same order.
    StudyCounts counts;
    T shown;
  } cases[] = {
      {T::crossRefs, {}, {3, 3, 6}, T::crossRefs},
      {T::crossRefs, {}, {0, 2, 6}, T::commentary},   // no references: the first tab with data
      {T::crossRefs, {}, {0, 0, 6}, T::compare},
      {T::commentary, {}, {0, 0, 0}, T::commentary},  // nothing anywhere: the requested tab
      {T::commentary, T::compare, {3, 3, 6}, T::compare},
      {T::crossRefs, T::compare, {0, 0, 0}, T::compare},
      // A picked tab that lost its entries falls to the first with data, not to the request.
      {T::compare, T::commentary, {4, 0, 6}, T::crossRefs},
  };
  for (const Case& c : cases) {
    // The picked tab, or else the requested one, is shown if it has entries. If not, the first tab
    // with entries takes over, and if every count is 0 the wanted tab stays. In the last row
    // commentary was picked but has 0, so references with 4 win over the requested compare.
    EXPECT_EQ(resolveStudyTab(c.requested, c.picked, c.counts), c.shown)
        << static_cast<int>(c.requested) << " counts " << c.counts.crossRefs << "/" << c.counts.commentary << "/"
        << c.counts.compare;
  }
}

// ---- on the fixture content with the study overlay ----

class StudySheetModel : public test::AppStateHarness {
 protected:
  void SetUp() override {
    AppStateHarness::SetUp();
    // The overlay and the small Bibles below are put in place before a test calls start().
    test::putTree(_assets, std::filesystem::path(CV_FIXTURES_DIR) / "verse_study");
    // These three versions hold only John 3, cut to two verses, so the compare rows can show what
    // happens when verse 16 is past the end of a chapter.
    for (const char* file : {"bible_asv.json", "bible_bsb.json", "bible_nd.json"}) {
      _assets.put(std::string("assets/data/") + file, R"({"43": {"3": ["one", "two"]}})");
    }
  }
  AppState& startWithStudy() {
    AppState& app = start();
    // Both loads are awaited, so the tests that follow see final counts. The full set of Bibles is
    // not requested here; tests that read verse text wait for ensureAllBibles themselves.
    EXPECT_TRUE(test::waitFor(app.ensureStudyData()));
    EXPECT_TRUE(test::waitFor(app.ensureCrossRefs()));
    return app;
  }
  // The lookup result is dereferenced unchecked, so n must be a book the repository knows, and the
  // tests use this only after start().
  const BibleBook& book(int n) { return *_state->repo().bibleBook(n); }
  static StudyTarget verse(int b, int c, int v, std::optional<int> end = std::nullopt) {
    // The closing false means verse scope; tests of chapter scope build their StudyTarget by hand
    // with true.
    return StudyTarget{b, c, v, end, false};
  }
};

TEST_F(StudySheetModel, TabFollowsTheLoadsUntilTheUserPicks) {
  AppState& app = start();
  const ContentRepository& repo = app.repo();
  const StudyTarget john316 = verse(43, 3, 16);
  // Before any load only the versions count.
  StudySnapshot s = studySnapshot(repo, john316);
  EXPECT_EQ(s.counts, (StudyCounts{0, 0, 6}));
  EXPECT_FALSE(s.crossRefsLoaded);
  // The requested tab has 0 entries and so does commentary, which leaves compare. As the loads
  // below fill the earlier tabs, the same request moves to commentary and then to references.
  EXPECT_EQ(resolveStudyTab(StudyTab::crossRefs, std::nullopt, s.counts), StudyTab::compare);

  ASSERT_TRUE(test::waitFor(app.ensureStudyData()));
  s = studySnapshot(repo, john316);
  EXPECT_EQ(s.counts, (StudyCounts{0, 3, 6})) << "two verse comments and one chapter comment";
  EXPECT_EQ(resolveStudyTab(StudyTab::crossRefs, std::nullopt, s.counts), StudyTab::commentary);

  ASSERT_TRUE(test::waitFor(app.ensureCrossRefs()));
  s = studySnapshot(repo, john316);
  EXPECT_EQ(s.counts, (StudyCounts{3, 3, 6})) << "the duplicate target counts once";
  EXPECT_EQ(resolveStudyTab(StudyTab::crossRefs, std::nullopt, s.counts), StudyTab::crossRefs);
  // A pick with entries holds, even though the requested tab now has 3 of its own.
  EXPECT_EQ(resolveStudyTab(StudyTab::crossRefs, StudyTab::compare, s.counts), StudyTab::compare);

  // Chapter scope: no references, no comparison; every comment of the chapter and the book.
  s = studySnapshot(repo, StudyTarget{43, 3, 1, std::nullopt, true});
  // The verse number 1 in the target plays no part in chapter scope: the comments are not narrowed
  // to that verse.
  EXPECT_EQ(s.counts, (StudyCounts{0, 6, 0}));
  s = studySnapshot(repo, StudyTarget{65, 1, 1, std::nullopt, true});
  EXPECT_EQ(s.counts, (StudyCounts{0, 1, 0}));
}

TEST_F(StudySheetModel, ARangeTitlesAndLinksTheRangeButListsItsFirstVersesTargets) {
  AppState& app = startWithStudy();
  const StudyTarget range = verse(43, 3, 5, 7);
  EXPECT_EQ(u8(studyTitle(book(43), range, "en")), "John 3:5-7");
  EXPECT_TRUE(studyLink(book(43), range).ends_with("/bible/John.3.5-7")) << studyLink(book(43), range);
  const StudySnapshot s = studySnapshot(app.repo(), range);
  // References are looked up for verse 5 alone. Verses 6 and 7 add none, although the title and
  // the link name the whole range.
  EXPECT_EQ(s.refs, app.repo().loadedCrossRefs()->refsForVerse(43, 3, 5));
  EXPECT_EQ(s.counts.crossRefs, 4);
  // Comments meet the whole range: 3-5 only (14-17 and 16 lie outside).
  ASSERT_EQ(s.comments.verse.size(), 1u);
  // The comment on 3-5 shares only verse 5 with the range 5-7, and that is enough to list it.
  EXPECT_EQ(s.comments.verse[0].verses(), u"3-5");

  // In chapter scope the verse is left out of both the title and the link. The book name follows
  // the language passed in, while the link keeps the English name.
  EXPECT_EQ(u8(studyTitle(book(43), StudyTarget{43, 3, 1, std::nullopt, true}, "sn")), "Johane 3");
  EXPECT_TRUE(studyLink(book(43), StudyTarget{43, 3, 1, std::nullopt, true}).ends_with("/bible/John.3"));
  EXPECT_EQ(u8(studyTitle(book(43), verse(43, 3, 16), "nd")), "uJohane 3:16");
  EXPECT_EQ(studyLanguage(app.repo(), "sn"), "sn");
  // A key that is not known falls back to English instead of being passed on.
  EXPECT_EQ(studyLanguage(app.repo(), "nope"), "en");
}

TEST(CrossRefJoin, SingleVersesRangesAndChapterEnds) {
  // Verse n is at index n - 1, so the empty string is verse 3.
  const Bible::Chapter verses = {u"a", u"b", u"", u"d", u"e"};
  struct Case {
    CrossRef ref;
    const char16_t* joined;
  } cases[] = {
      {CrossRef(1, 1, 2, 0), u"b"},                  // the index's single verse: end 0
      {CrossRef(1, 1, 2, 2), u"b"},
      {CrossRef(1, 1, 4, 1), u"d"},                  // an end below the verse is that verse alone
      {CrossRef(1, 1, 1, 2), u"1 a 2 b"},
      {CrossRef(1, 1, 2, 5), u"2 b 4 d 5 e"},        // an empty verse adds nothing, not even a space
      {CrossRef(1, 1, 4, 9), u"4 d 5 e"},            // past the chapter: stops at its last verse
      {CrossRef(1, 1, 0, 1), u"1 a"},                // verse numbers below 1 add nothing
      {CrossRef(1, 1, 3, 0), u""},
      {CrossRef(1, 1, 7, 0), u""},
  };
  // A single verse gives its bare text, while a range puts the number before each verse. For 2 to
  // 5 that is "2 b", nothing for the empty verse 3, then "4 d" and "5 e". The number stays even if
  // only one verse of a range is left, as with 0 to 1.
  for (const Case& c : cases) EXPECT_EQ(joinCrossRef(verses, c.ref), c.joined) << c.ref;
  EXPECT_EQ(joinCrossRef({}, CrossRef(1, 1, 1, 3)), u"");
}

TEST_F(StudySheetModel, CrossRefRowsLabelsFallbackAndCopy) {
  AppState& app = startWithStudy();
  // The rows read verse text from Bibles in memory, and the Shona half of this test needs that
  // version loaded as well.
  ASSERT_TRUE(test::waitFor(app.repo().ensureAllBibles()));
  const ContentRepository& repo = app.repo();
  const auto refs5 = repo.loadedCrossRefs()->refsForVerse(43, 3, 5);
  auto rows = crossRefRows(repo, "kjv", "en", refs5);
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(u8(rows[0].label), "Psalms 23:5-9");
  // The chapter is indexed from 0, so [4] and [5] are verses 5 and 6. The text stops there, at the
  // last verse, while the label still says 5-9 as the reference has it.
  EXPECT_EQ(u8(rows[0].text.text), "5 " + u8(repo.bible("kjv")->chapter(19, 23)[4]) + " 6 " +
                                       u8(repo.bible("kjv")->chapter(19, 23)[5]));
  EXPECT_EQ(u8(rows[1].label), "John 3:4") << "end verse 2 is below verse 4";
  EXPECT_EQ(rows[1].text.text, repo.bible("kjv")->chapter(43, 3)[3]);
  // With no book to name, the label falls back to the bare number, and the row can be neither
  // opened nor copied.
  EXPECT_EQ(u8(rows[2].label), "70 1:1");
  EXPECT_FALSE(rows[2].canOpen);
  EXPECT_FALSE(rows[2].canCopy) << "no text for an unknown book";
  EXPECT_TRUE(rows[3].canOpen);
  EXPECT_EQ(u8(rows[3].label), "Jude 1:1-2");

  // Shona primary: a verse Shona leaves empty, or a chapter it lacks, falls back to the KJV.
  const auto refs16 = repo.loadedCrossRefs()->refsForVerse(43, 3, 16);
  rows = crossRefRows(repo, "sn", "sn", refs16);
  ASSERT_EQ(rows.size(), 3u);
  // The label stays in Shona even where the text is taken from the KJV; fromKjv is what tells the
  // reader about the switch. The third row has Shona text of its own and is not flagged.
  EXPECT_EQ(u8(rows[0].label), "Genesisi 1:1");
  EXPECT_TRUE(rows[0].text.fromKjv);
  EXPECT_EQ(rows[0].text.text, repo.bible("kjv")->chapter(1, 1)[0]);
  EXPECT_TRUE(rows[1].text.fromKjv);
  EXPECT_EQ(u8(rows[2].text.text), "Shona John 3:3");
  EXPECT_FALSE(rows[2].text.fromKjv);

  // KJV primary and no text: empty, no badge, nothing to copy.
  const auto none = crossRefRows(repo, "kjv", "en", {CrossRef(43, 4, 1, 0)});
  EXPECT_EQ(none[0].text, (CrossRefText{u"", false}));
  EXPECT_FALSE(none[0].canCopy);

  // A long text is shortened on screen; the copy is whole, then the label and the credit.
  const std::u16string longText(400, u'x');
  EXPECT_EQ(crossRefCopyText(longText, u"John 3:16"),
            u8(longText) + "\n— John 3:16\n\n" + crossRefCredit());
  const auto shown = crossRefRows(repo, "kjv", "en", {CrossRef(19, 23, 1, 6)});
  // The preview limit of 220 units plus the ellipsis. The row keeps the shortened text in shown,
  // apart from the full one in text.
  EXPECT_LE(shown[0].shown.size(), 221u);
  EXPECT_TRUE(shown[0].shown.ends_with(u"…"));
}

TEST_F(StudySheetModel, ShareTextsAreExact) {
  AppState& app = startWithStudy();
  const ContentRepository& repo = app.repo();
  // Turns a source code into its title. The lambda holds repo by reference, so it must not outlive
  // this test.
  const auto sourceTitle = [&repo](std::string_view c) { return repo.studyData().sourceTitleFor(c); };
  const std::string link = "https://example.org/bible/John.3.3";

  // Without comments there is nothing to share, so the result is nullopt rather than a title and a
  // link alone.
  EXPECT_EQ(commentaryShareText(u"John 3:3", StudyComments{}, sourceTitle, link), std::nullopt);
  StudyComments one;
  // The arguments are label, verses, heading, text and source code. The label "3" is what becomes
  // "3. " before the text.
  one.verse.emplace_back(u"3", std::vector<int>{3, 3}, u"", u"Born of water.", "DA");
  EXPECT_EQ(commentaryShareText(u"John 3:3", one, sourceTitle, link),
            "John 3:3\n\n3. Born of water.\n— Days of Advent\n\n" + link);
  StudyComments mixed;
  mixed.chapter.emplace_back(u"", std::vector<int>{}, u"Night", u"A visit.", "ED");
  mixed.book.emplace_back(u"", std::vector<int>{}, u"", u"Whole.", "ZZ");
  // Without a label the number is left out, and a heading gets its own line above the text. The
  // chapter comment precedes the book comment, and a source code with no known title, "ZZ", is
  // printed as it stands.
  EXPECT_EQ(commentaryShareText(u"John 3", mixed, sourceTitle, link),
            "John 3\n\nNight\nA visit.\n— Notes on Teaching\n\nWhole.\n— ZZ\n\n" + link);

  const std::vector<std::u16string> labels = {u"Genesis 1:1", u"Psalms 23:1-3"};
  // The credit and the link share the last block, one line feed apart, while the other parts are
  // separated by a blank line.
  EXPECT_EQ(crossRefShareText(u"John 3:16", labels, link),
            "Cross-references — John 3:16\n\nGenesis 1:1\nPsalms 23:1-3\n\n" + crossRefCredit() + "\n" + link);
  EXPECT_EQ(crossRefShareText(u"John 3:16", {}, link), std::nullopt);
}

TEST_F(StudySheetModel, CompareRowsClampShareAndCopy) {
  AppState& app = start();
  const ContentRepository& repo = app.repo();
  EXPECT_FALSE(compareReady(repo));
  // A version not in memory reads as empty.
  auto rows = compareRows(repo, 43, 3, 16);
  // Each version has a row whether or not it is loaded, so the list keeps its length and order
  // when texts arrive.
  ASSERT_EQ(rows.size(), 6u);
  EXPECT_EQ(rows[1].version.key(), "asv");
  EXPECT_TRUE(rows[1].text.empty());

  ASSERT_TRUE(test::waitFor(app.repo().ensureAllBibles()));
  EXPECT_TRUE(compareReady(repo));
  rows = compareRows(repo, 43, 3, 16);
  ASSERT_EQ(rows.size(), 6u);
  EXPECT_EQ(u8(rows[0].label), "John 3:16");
  EXPECT_EQ(u8(rows[1].label), "John 3:2") << "ASV's chapter has two verses: its last is used";
  EXPECT_EQ(u8(rows[1].text), "two");
  // Shona's chapter does reach verse 16, so the label is not clamped. The empty text means the
  // verse is left out, which differs from ASV's chapter ending early.
  EXPECT_EQ(u8(rows[4].label), "Johane 3:16");
  EXPECT_TRUE(rows[4].text.empty()) << "Shona leaves the verse out";
  EXPECT_EQ(u8(rows[5].label), "uJohane 3:2");
  // The caller supplies the wording for an empty verse. It is used only when the row has no text,
  // as the next line shows.
  EXPECT_EQ(compareCopyText(rows[4], L::get("verseOmitted")), "[ omitted in this version ]\n— Johane 3:16 (Shona)");
  EXPECT_EQ(compareCopyText(rows[1], L::get("verseOmitted")), "two\n— John 3:2 (ASV)");

  const std::vector<CompareRow> two = {rows[1], rows[4]};
  EXPECT_EQ(compareRowsText(two, "[gone]"), "ASV · John 3:2\ntwo\n\nShona · Johane 3:16\n[gone]");
  const std::string share = compareShareText(repo, 43, 3, 16);
  EXPECT_TRUE(share.starts_with("KJV · John 3:16\n" + u8(rows[0].text) + "\n\nASV · John 3:2\ntwo\n\n")) << share;
  // The last row is followed by a single line feed and then the link, not by the blank line that
  // separates rows.
  EXPECT_NE(share.find("\n\nNdebele · uJohane 3:2\ntwo\nhttps://"), std::string::npos) << share;
  // The link names the verse that was asked for, 16, although some rows were clamped to verse 2.
  EXPECT_TRUE(share.ends_with("/bible/John.3.16")) << share;
  EXPECT_EQ(compareCurrentKey(repo, "en"), "kjv");
  // A key that is no Bible version, such as the language "en" above or this one, gives the KJV;
  // "web" is a version and is kept.
  EXPECT_EQ(compareCurrentKey(repo, "gone"), "kjv");
  EXPECT_EQ(compareCurrentKey(repo, "web"), "web");
}

TEST_F(StudySheetModel, APointerOpensTheFirstPartThatParses) {
  start();
  const auto& books = _state->repo().bibleBooks();
  // The parts are divided by semicolons. "Nowhere 99" names no known book and is passed over, so
  // the second part decides the target.
  const auto target = studyPointerTarget(books, u"Nowhere 99; Psalm 23:2");
  ASSERT_TRUE(target.has_value());
  EXPECT_EQ(target->book.number(), 19);
  EXPECT_EQ(target->verse, 2);
  EXPECT_EQ(studyPointerTarget(books, u"Nowhere; nothing at all"), std::nullopt);
  const auto chapter = studyPointerTarget(books, u"Genesis 1");
  ASSERT_TRUE(chapter.has_value());
  // A pointer without a verse opens the whole chapter; verse is then set to 1 as a mere filler.
  const StudyTarget t = studyTargetFor(*chapter);
  EXPECT_TRUE(t.chapterScope);
  EXPECT_EQ(t.verse, 1);
  const auto ranged = studyPointerTarget(books, u"John 3:3-5");
  ASSERT_TRUE(ranged.has_value());
  EXPECT_EQ(studyTargetFor(*ranged).rangeEnd, std::nullopt) << "the end verse is not passed on";
  EXPECT_FALSE(studyTargetFor(*ranged).chapterScope);
}

// ---- comment tiles and sections ----

PelkComment comment(std::u16string text, std::u16string label = u"3", std::string source = "DA") {
  // The verses and the heading stay empty, so these tests vary just the label, the text and the
  // source.
  return PelkComment(std::move(label), {}, u"", std::move(text), std::move(source));
}

TEST(CommentTile, CollapseAtTwelveHundredPointersAndTheChip) {
  // Exactly 1200 units still counts as short: the text is shown whole, although it has a space
  // past 600 where it could be cut.
  const std::u16string exact = spaced(1200, 900);
  auto v = commentTileView(comment(exact), false, false, u"Days of Advent");
  EXPECT_FALSE(v.showMore);
  EXPECT_EQ(v.paragraphs, std::vector<std::u16string>{exact});

  // The parts add up to 700 + 1 + 500 = 1201, one over the limit. The only space is at 701 + 200 =
  // 901, past the half-way mark, so the preview is cut there.
  const std::u16string longer = std::u16string(700, u'a') + u"\n" + spaced(500, 200);
  ASSERT_EQ(longer.size(), 1201u);
  v = commentTileView(comment(longer), false, false, u"Days of Advent");
  EXPECT_TRUE(v.showMore);
  ASSERT_EQ(v.paragraphs.size(), 1u);
  EXPECT_EQ(v.paragraphs[0], previewText(longer, 1200));
  EXPECT_EQ(v.paragraphs[0], longer.substr(0, 901) + u"…") << "cut from the raw text, line feed included";
  v = commentTileView(comment(longer), true, false, u"Days of Advent");
  EXPECT_FALSE(v.showMore);
  // Once expanded, the text is split at its line feed; collapsed, the same line feed stays inside
  // a single paragraph.
  EXPECT_EQ(v.paragraphs.size(), 2u);

  v = commentTileView(comment(u"  See PELK comment on John 3:3 ... "), false, false, u"T");
  // Outer blanks, the fixed opening words and the trailing dots are taken off, and what remains is
  // the pointer. It replaces the text, so no paragraphs are left.
  EXPECT_EQ(v.seeAlso, std::optional<std::u16string>(u"John 3:3"));
  EXPECT_TRUE(v.paragraphs.empty());
  v = commentTileView(comment(u"See PELK comment on ."), false, false, u"T");
  EXPECT_EQ(v.seeAlso, std::nullopt) << "nothing left: an ordinary comment";
  EXPECT_EQ(v.paragraphs, std::vector<std::u16string>{u"See PELK comment on ."});

  EXPECT_EQ(commentTileView(comment(u"x"), false, false, u"Days of Advent").chip, u"DA");
  // The third argument chooses the full source title for the chip; otherwise the chip shows the
  // short source code.
  EXPECT_EQ(commentTileView(comment(u"x"), false, true, u"Days of Advent").chip, u"Days of Advent");
  // Each line is trimmed and blank ones are dropped, so the double line feed makes no empty
  // paragraph.
  EXPECT_EQ(commentTileView(comment(u"\n a \n\n  b\n "), false, false, u"").paragraphs,
            (std::vector<std::u16string>{u"a", u"b"}));
}

TEST(CommentarySections, HeadingsOnlyOverSectionsWithComments) {
  StudyComments c;
  EXPECT_TRUE(commentaryItems(c).empty());
  c.book.push_back(comment(u"whole", u""));
  auto items = commentaryItems(c);
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0].headingKey, "onThisBook");
  // Items point at the comments inside c rather than copying them. They are valid only while c
  // lives and its vectors do not grow, so the list is built again after the additions below.
  EXPECT_EQ(items[1].comment, &c.book[0]);
  c.verse.push_back(comment(u"v"));
  c.chapter.push_back(comment(u"ch", u""));
  items = commentaryItems(c);
  // One verse comment without a heading, then a heading and a comment each for the chapter and the
  // book: 1 + 2 + 2. That puts the headings at 1 and 3.
  ASSERT_EQ(items.size(), 5u);
  EXPECT_EQ(items[0].comment, &c.verse[0]);
  EXPECT_EQ(items[1].headingKey, "onThisChapter");
  EXPECT_EQ(items[3].headingKey, "onThisBook");
}

}  // namespace
}  // namespace cv
