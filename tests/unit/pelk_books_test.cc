// The library screens' rules: the catalogue's labels, filter and sorts; the book page's last
// read chapter, summary and chapter rows; the chapter reader's spans, citations and texts; and
// the in-book search, its snippets and its run over chapter batches on a manual timer.
#include <gtest/gtest.h>

#include <map>

#include "data/item_keys.h"
#include "support/manual_timer_source.h"
#include "platform/text.h"
#include "screens/library/pelk_book_model.h"
#include "screens/library/pelk_book_search_model.h"
#include "screens/library/pelk_chapter_model.h"
#include "screens/library/pelk_library_model.h"

namespace cv {
namespace {

using text::toU16;

// Gives the key itself back when the table has no text for it. The label code under test depends
// on that to notice a missing text and fall back to something readable.
std::string lookup(std::string_view key) {
  // std::less<> lets find() take the string_view directly, without building a string for each
  // lookup.
  static const std::map<std::string, std::string, std::less<>> table = {
      {"positionOf", "of"}, {"minsShort", "min"},    {"hoursShort", "h"},  {"chapterOne", "chapter"},
      {"chapters", "chapters"}, {"catHealth", "Health"}, {"sectionDivider", "Section"},
      {"result", "result"}, {"results", "results"}};
  auto it = table.find(key);
  return it == table.end() ? std::string(key) : it->second;
}

// The chapter count is fixed at 10, which is where the "10 chapters" in the subtitle checks comes
// from.
PelkBookRef libraryRef(std::string code, std::u16string title, int year, std::u16string category, std::int64_t words) {
  return PelkBookRef(std::move(code), std::move(title), year, std::move(category), 10, words, "", u"");
}

PelkChapter chapter(std::u16string title, std::vector<std::u16string> paragraphs) {
  return PelkChapter(std::move(title), std::move(paragraphs));
}

// A year of 0 stands for no year, and the lines built from the book then leave it out.
PelkBook book(std::vector<PelkChapter> chapters, int year = 1898) {
  return PelkBook("DA", u"The Desire of Ages", year, std::move(chapters), u"");
}

TEST(PelkLibraryLabels, CategoriesAndReadingTimes) {
  EXPECT_EQ(pelkCategoryKey("health"), "catHealth");
  // A category that is already a readable name passes through unchanged, so it needs no entry in
  // the table.
  EXPECT_EQ(pelkCategoryKey("Life of Christ"), "Life of Christ");
  EXPECT_EQ(pelkCategoryLabel("health", lookup), "Health");
  EXPECT_EQ(pelkCategoryLabel("Life of Christ", lookup), "Life of Christ");
  EXPECT_EQ(pelkCategoryLabel("prayer", lookup), "prayer") << "a key without text falls back to the slug";

  const std::pair<int, const char*> times[] = {
      {0, "0 min"}, {59, "59 min"}, {60, "1 h"}, {61, "1 h 1 min"}, {125, "2 h 5 min"}, {150, "2 h 30 min"}};
  // Hours and minutes are each left out when they are zero, so 60 gives "1 h" and 125 gives 2 h
  // and 5 min. Zero minutes still prints "0 min", so the text is never empty.
  for (const auto& [minutes, expected] : times) EXPECT_EQ(pelkReadingTime(minutes, lookup), expected) << minutes;

  // A book without words shows ~0 min on its tile, while the summary line on the book page shows
  // at least one minute.
  EXPECT_EQ(pelkBookTileSubtitle(libraryRef("DA", u"D", 1898, u"", 0), lookup), "10 chapters \u00B7 ~0 min \u00B7 1898");
  // 30000 words make 150 minutes further down, so 100 words are half a minute, shown as 1. The
  // year 0 drops the last part along with its dot.
  EXPECT_EQ(pelkBookTileSubtitle(libraryRef("DA", u"D", 0, u"", 100), lookup), "10 chapters \u00B7 ~1 min");
  EXPECT_EQ(pelkBadgeFontSize(u"ABCD"), 11);
  EXPECT_EQ(pelkBadgeFontSize(u"ABCDE"), 9);
}

TEST(PelkLibraryList, FilterAndSorts) {
  const std::vector<PelkBookRef> books = {
      libraryRef("MH", u"The Ministry of Healing", 1905, u"health", 90000),
      libraryRef("DA", u"The Desire of Ages", 1898, u"christian-living", 180000),
      libraryRef("SC", u"Steps to Christ", 1892, u"christian-living", 25000),
      libraryRef("XX", u"Ab\u00E9c", 0, u"", 25000),
      libraryRef("AA", u"acts", 1911, u"", 120000),
  };
  // Each code is followed by a space, so an expected string ends in one as well. The list holds
  // pointers, so the books passed to pelkVisibleBooks must outlive it.
  const auto codes = [](const std::vector<const PelkBookRef*>& list) {
    std::string out;
    for (const PelkBookRef* b : list) out += b->code() + " ";
    return out;
  };
  EXPECT_EQ(codes(pelkVisibleBooks(books, u"", u"", PelkSort::title)), "XX SC DA MH AA ")
      << "code units, case-sensitive: capitals before small letters";
  EXPECT_EQ(codes(pelkVisibleBooks(books, u"", u"", PelkSort::shortest)), "XX SC MH AA DA ")
      << "equal counts keep the title order";
  EXPECT_EQ(codes(pelkVisibleBooks(books, u"", u"", PelkSort::oldest)), "XX SC DA MH AA ") << "year 0 first";
  EXPECT_EQ(codes(pelkVisibleBooks(books, u"   ", u"", PelkSort::title)), "XX SC DA MH AA ") << "blanks filter nothing";
  EXPECT_EQ(codes(pelkVisibleBooks(books, u"mh", u"", PelkSort::title)), "MH ") << "the code matches";
  EXPECT_EQ(codes(pelkVisibleBooks(books, u" ABEC ", u"", PelkSort::title)), "XX ") << "case and accents folded";
  // Text and category must both match: "the" finds MH and DA, and the category then leaves DA.
  EXPECT_EQ(codes(pelkVisibleBooks(books, u"the", u"christian-living", PelkSort::title)), "DA ");
  EXPECT_EQ(codes(pelkVisibleBooks({}, u"", u"", PelkSort::title)), "");
}

TEST(PelkBookPage, LastReadTakesTheNewestNumberedEntry) {
  const auto history = [](std::vector<std::string> keys) {
    std::vector<ReadingEntry> out;
    for (auto& k : keys) out.push_back({k, std::nullopt});
    return out;
  };
  // Entries come newest first, so the first one for the book wins: 7, although 2 follows. Entries
  // of other books are skipped.
  EXPECT_EQ(pelkLastRead(history({"pelk:SC:3", "pelk:DA:7", "pelk:DA:2"}), "DA"), 7);
  // An entry whose chapter is not a number of at least 1 does not end the search; the next older
  // one is tried.
  EXPECT_EQ(pelkLastRead(history({"pelk:DA:x", "pelk:DA:0", "pelk:DA:-2", "pelk:DA:4"}), "DA"), 4);
  // The code must match whole, so "DAX" is not "DA", and the number must fill the rest of the key,
  // so "3a" and an empty end are refused.
  EXPECT_EQ(pelkLastRead(history({"pelk:DAX:3", "pelk:DA:3a", "pelk:DA:"}), "DA"), std::nullopt);
  EXPECT_EQ(pelkLastRead({}, "DA"), std::nullopt);
}

TEST(PelkBookPage, ReadActionResumeAndSummary) {
  std::vector<PelkChapter> five;
  // Chapter 3 has no title and the others have blanks around theirs, so the labels below show both
  // the trimming and the fallback to "3 of 5".
  for (int i = 1; i <= 5; ++i) five.push_back(chapter(i == 3 ? u"" : u"  Title " + toU16(std::to_string(i)) + u" ", {u"p"}));
  const PelkBook b = book(five);
  // A default PelkReadAction is the answer for a book not yet started.
  EXPECT_EQ(pelkReadAction(b, std::nullopt, lookup), (PelkReadAction{}));
  const PelkReadAction two = pelkReadAction(b, 2, lookup);
  EXPECT_TRUE(two.continues);
  EXPECT_EQ(two.chapter, 2);
  EXPECT_EQ(two.resumeLabel, "Title 2");
  EXPECT_EQ(pelkReadAction(b, 3, lookup).resumeLabel, "3 of 5");
  // The book shrank below the last read chapter: its last chapter opens, the history stays.
  const PelkReadAction shrank = pelkReadAction(b, 7, lookup);
  // Chapter 7 is limited to the last of the five, and the label is made from that limited number.
  EXPECT_EQ(shrank.chapter, 5);
  EXPECT_EQ(shrank.resumeLabel, "Title 5");
  // pelkResumeLabel does not limit the number it is given; pelkReadAction does so before asking
  // for a label.
  EXPECT_EQ(pelkResumeLabel(b, 7, lookup), "7 of 5");

  const PelkBook single = book({chapter(u"One", {u"a b"})}, 0);
  EXPECT_EQ(pelkReadAction(single, 4, lookup), (PelkReadAction{})) << "a single chapter always reads chapter 1";
  // The two words are far less than a minute and are raised to 1. With no year and no category,
  // the line starts at the chapter count.
  EXPECT_EQ(pelkBookSummaryLine(single, u"", lookup), "1 chapter \u00B7 ~1 min") << "at least a minute";

  std::u16string words;
  for (int i = 0; i < 30000; ++i) words += u"w ";
  const PelkBook long30k = book({chapter(u"A", {words}), chapter(u"B", {})});
  // 30000 words are 150 minutes, which this line splits into 2 h 30 min. The chapter without
  // paragraphs still counts as a chapter.
  EXPECT_EQ(pelkBookSummaryLine(long30k, u"health", lookup), "1898 \u00B7 Health \u00B7 2 chapters \u00B7 ~2 h 30 min");
}

TEST(PelkBookPage, ChapterRowsDividersAndFilter) {
  std::u16string words;
  for (int i = 0; i < 30000; ++i) words += u"w ";
  // A chapter without paragraphs is a divider, whether it has a title or not. The second chapter
  // has neither, so its row falls back to "2 of 4" as the title.
  const PelkBook b = book({chapter(u"God With Us", {words}), chapter(u"", {}), chapter(u"Part Two", {}),
                           chapter(u"The Ch\u00F3sen People", {u"p"})});
  const auto rows = pelkChapterRows(b, u"", lookup);
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[0].trailing, "~150 min") << "minutes are never turned into hours";
  EXPECT_FALSE(rows[0].divider);
  EXPECT_EQ(rows[1].title, "2 of 4");
  EXPECT_TRUE(rows[1].divider);
  EXPECT_EQ(rows[1].trailing, "Section");
  const auto chosen = pelkChapterRows(b, u"  CHOSEN ", lookup);
  ASSERT_EQ(chosen.size(), 1u);
  // The number comes from the chapter's place in the book, not from its row in the filtered list.
  // A row that lost it would open the wrong chapter.
  EXPECT_EQ(chosen[0].number, 4);
  // The untitled chapter's row shows "2 of 4", yet "2" does not find it, because the filter looks
  // at the book's own titles and not at the fallback label.
  EXPECT_TRUE(pelkChapterRows(b, u"2", lookup).empty()) << "numbers are not searched";
  EXPECT_TRUE(pelkChapterRows(b, u"zzz", lookup).empty());
}

TEST(PelkChapterReader, CitationsSpansAndTexts) {
  // A citation has a bracket at both ends once outer blanks are trimmed, and at least one
  // character between them.
  const std::pair<std::u16string, bool> citations[] = {
      {u"[Matt. 5:3]", true}, {u"  [abc]  ", true}, {u"[]", false}, {u"[a", false}, {u"a]", false}, {u"[a]", true}};
  for (const auto& [t, expected] : citations) EXPECT_EQ(pelkIsCitation(t), expected) << text::toU8(t);

  const auto run = [](std::optional<int> from, std::optional<int> to) {
    return ChapterRun{.book = 0, .fromChapter = 1, .toChapter = 1, .fromParagraph = from, .toParagraph = to};
  };
  // Spans are zero-based and include both ends, so 40 paragraphs without a run give 0 to 39.
  EXPECT_EQ(pelkParagraphSpan(40, std::nullopt), (PelkParagraphSpan{0, 39}));
  EXPECT_EQ(pelkParagraphSpan(40, run(6, 12)), (PelkParagraphSpan{6, 12}));
  // Both ends are held to the last paragraph: 90 becomes 39, and in the next check a start of 50
  // does too, which leaves one paragraph to show.
  EXPECT_EQ(pelkParagraphSpan(40, run(6, 90)), (PelkParagraphSpan{6, 39}));
  EXPECT_EQ(pelkParagraphSpan(40, run(50, std::nullopt)), (PelkParagraphSpan{39, 39}));
  EXPECT_EQ(pelkParagraphSpan(40, run(std::nullopt, 3)), (PelkParagraphSpan{0, 3}));
  // An end before the start is raised to the start, so paragraph 10 is still shown.
  EXPECT_EQ(pelkParagraphSpan(40, run(10, 4)), (PelkParagraphSpan{10, 10}));
  // With no paragraphs the last index is -1, so a loop from first to last runs zero times.
  EXPECT_EQ(pelkParagraphSpan(0, run(2, 3)), (PelkParagraphSpan{0, -1}));

  // With 4 ahead of 2 there is no range, and only the 4 is shown. A total of 0, as in the next
  // check, leaves off the "of" part.
  EXPECT_EQ(pelkRangeLabel(4, 2, 10, lookup), "4 of 10");
  EXPECT_EQ(pelkRangeLabel(2, 4, 0, lookup), "2\u20134");

  const PelkBook b = book({chapter(u"", {u"First.", u"Second."}), chapter(u"Titled", {u"One."})});
  EXPECT_EQ(pelkChapterLabel(b, 1, lookup), "1 of 2");
  EXPECT_EQ(pelkChapterLabel(b, 2, lookup), "Titled");
  // An untitled chapter is shared without a heading; the "1 of 2" label used on screen does not
  // get into the text.
  EXPECT_EQ(pelkShareText(b, b.chapters()[0]), u"First.\n\nSecond.\n\n\u2014 The Desire of Ages, Pelk");
  EXPECT_EQ(pelkShareText(b, b.chapters()[1]), u"Titled\n\nOne.\n\n\u2014 The Desire of Ages, Pelk");
  EXPECT_EQ(pelkCreditLine(b), u"The Desire of Ages (1898) \u00B7 Pelk");
  const PelkBook guide("G", u"Guide", 0, {}, u"A. Teacher");
  // The last field of the book, when filled, takes the place of "Pelk" in the credit, and the year
  // 0 drops the brackets.
  EXPECT_EQ(pelkCreditLine(guide), u"Guide \u00B7 A. Teacher");

  // The first two arguments are a zero-based place and a count. Place 0 of 2 has more to follow; 1
  // of 2 and 0 of 1 are the last, where the two flags choose the ending.
  EXPECT_EQ(pelkDayFooter(0, 2, true, false), PelkDayFooter::continueDay);
  EXPECT_EQ(pelkDayFooter(1, 2, false, false), PelkDayFooter::endUnheld);
  EXPECT_EQ(pelkDayFooter(1, 2, true, false), PelkDayFooter::endMark);
  EXPECT_EQ(pelkDayFooter(0, 1, true, true), PelkDayFooter::endDone);
}

TEST(PelkSearchSnippet, CutsAtSpacesAndNeverInsideAPair) {
  // A short paragraph is shown whole.
  const std::u16string shortText = u"Twenty units of text";
  EXPECT_EQ(pelkSnippet(shortText, {{7, 12}}), (PelkSnippet{shortText, {{7, 12}}}));

  // 500 units of words: cut after a space before the match and at a space after it, "…" both ends.
  std::u16string longText;
  while (longText.size() < 500) longText += u"word ";
  // Words start at multiples of 5, so MARK replaces exactly one word and the spaces around it
  // stay.
  longText.replace(250, 4, u"MARK");
  // The window reaches 70 units before the first match and 160 after it: 250 - 70 = 180 and 254 +
  // 160 = 414. The second match at 495 lies beyond that.
  const PelkSnippet cut = pelkSnippet(longText, {{250, 254}, {495, 499}});
  ASSERT_FALSE(cut.text.empty());
  EXPECT_EQ(cut.text.front(), u'\u2026');
  EXPECT_EQ(cut.text.back(), u'\u2026');
  // a = 180 moves past the first space at or after it (184); b = 414 is a space already.
  EXPECT_EQ(cut.text.substr(1, 5), u"word ");
  ASSERT_EQ(cut.spans.size(), 1u) << "a range outside the snippet is dropped";
  // The cut text starts at 185, so the match moves to 250 - 185 + 1 = 66.
  EXPECT_EQ(cut.text.substr(static_cast<std::size_t>(cut.spans[0].start), 4), u"MARK") << "shifted by the leading …";

  // No spaces, with a non-BMP character across both cuts: the pair is kept whole or dropped.
  std::u16string dense(400, u'x');
  const std::u16string pair = u"\U0001F600";
  dense.replace(99, 2, pair);   // units 99,100: the start cut (170 - 70 = 100) falls inside
  dense.replace(339, 2, pair);  // units 339,340: the end cut (180 + 160 = 340) falls inside
  // Without a space to move to, the cuts stay at 100 and 340, each between the two halves of a
  // character.
  const PelkSnippet noSpaces = pelkSnippet(dense, {{170, 180}});
  EXPECT_EQ(noSpaces.text.substr(1, 2), pair) << "the start moves left to take the pair";
  // Units 99 up to 339 are kept, 240 in all, with an ellipsis at each end.
  EXPECT_EQ(noSpaces.text.size(), 1u + (339 - 99) + 1u) << "the end drops the split pair";
  EXPECT_EQ(noSpaces.spans, (std::vector<TextRange>{{170 - 99 + 1, 180 - 99 + 1}}));
  for (std::size_t i = 0; i < noSpaces.text.size(); ++i) {
    if (text::isHighSurrogate(noSpaces.text[i])) {
      // A high surrogate in the last place would be half a character; stopping here also avoids
      // reading past the end.
      ASSERT_LT(i + 1, noSpaces.text.size());
      EXPECT_TRUE(text::isLowSurrogate(noSpaces.text[i + 1]));
    }
  }
  EXPECT_EQ(pelkResultCount(450, lookup), "450 RESULTS");
  // One result takes the singular key, and the text from the table is put in capitals.
  EXPECT_EQ(pelkResultCount(1, lookup), "1 RESULT");
}

// A book of `chapters` chapters whose every paragraph holds "grace"; every third also "truth".
std::shared_ptr<const PelkBook> searchBook(int chapters, int paragraphs) {
  std::vector<PelkChapter> list;
  for (int c = 0; c < chapters; ++c) {
    std::vector<std::u16string> ps;
    // In the longer text "grace" is at 0 to 5, "truth" at 10 to 15 and "Grace" at 17 to 22, the
    // spans the tests expect.
    for (int p = 0; p < paragraphs; ++p) ps.push_back(p % 3 == 0 ? u"grace and truth, Grace" : u"grace alone");
    list.emplace_back(u"", std::move(ps));
  }
  return std::make_shared<const PelkBook>("DA", u"DA", 1898, std::move(list), u"");
}

struct SearchFixture {
  explicit SearchFixture(std::shared_ptr<const PelkBook> b)
      : search(Future<PelkBookSearch::BookPtr>::ready(std::move(b)), timers, [this] { ++changes; }) {}
  // Runs idle steps until none is left; returns how many ran.
  int drain() {
    // A step may queue the next one, so the loop goes on until a call runs nothing. The count then
    // tells how many batches a search took.
    int steps = 0;
    while (timers.runIdle() > 0) ++steps;
    return steps;
  }
  // Members are built in the order declared and destroyed in reverse. The search uses the timers,
  // and its callback writes to the counter, so both must come before it.
  test::ManualTimerSource timers;
  int changes = 0;
  PelkBookSearch search;
};

TEST(PelkBookSearchRun, KeepsThreeHundredCountsAllAndStepsByEightChapters) {
  SearchFixture f(searchBook(18, 25));  // 450 paragraphs
  f.search.run(u"  grace ");
  // The search counts as running from the call itself, before the first idle step has read a
  // chapter.
  EXPECT_TRUE(f.search.searching());
  EXPECT_EQ(f.drain(), 3) << "18 chapters in batches of 8";
  EXPECT_FALSE(f.search.searching());
  EXPECT_EQ(f.search.total(), 450);
  // Hits stop being stored at 300, but the run goes on to the end so that the total is right.
  EXPECT_EQ(f.search.hits().size(), 300u);
  EXPECT_EQ(f.search.shownQuery(), u"grace");
  // Chapters count from 1 and paragraphs from 0. Blanks around the query are trimmed, and "Grace"
  // matches although the query is in small letters.
  EXPECT_EQ(f.search.hits().front(), (PelkSearchHit{1, 0, {{0, 5}, {17, 22}}}));
  // At 25 hits a chapter, 300 hits are used up at the end of chapter 12.
  EXPECT_EQ(f.search.hits().back().chapter, 12);

  f.search.run(u"truth grace");
  f.drain();
  EXPECT_EQ(f.search.total(), 9 * 18) << "both words needed: paragraphs 0, 3, ... 24 of each chapter";
  // Spans are ordered by their place in the text, not by the order of the words in the query.
  EXPECT_EQ(f.search.hits()[0].spans, (std::vector<TextRange>{{0, 5}, {10, 15}, {17, 22}}));
}

TEST(PelkBookSearchRun, DebounceAndNewerQueriesStopOlderRuns) {
  // Twenty chapters need batches of 8, 8 and 4, so after one idle step a run is still unfinished.
  // The checks below depend on that.
  SearchFixture f(searchBook(20, 3));
  f.search.textChanged(u"g");
  f.search.textChanged(u"gr");
  f.search.textChanged(u"grace");
  // Each edit starts the pause of 350 ms again, so only the time since the last edit counts.
  f.timers.advance(std::chrono::milliseconds(349));
  EXPECT_EQ(f.timers.pendingIdle(), 0u) << "no run before the pause ends";
  f.timers.advance(std::chrono::milliseconds(1));
  EXPECT_EQ(f.timers.pendingIdle(), 1u) << "three quick edits, one run";
  f.drain();
  EXPECT_EQ(f.search.shownQuery(), u"grace");

  // A newer query during a yield: the older run never publishes.
  f.search.run(u"truth");
  EXPECT_EQ(f.timers.runIdle(), 1);
  f.search.run(u"alone");
  // Steps left by the older run may still be queued here, and they have to notice that a newer
  // query has taken over.
  f.drain();
  EXPECT_EQ(f.search.shownQuery(), u"alone");
  // "alone" is in two of the three paragraphs of each chapter: 2 * 20 = 40.
  EXPECT_EQ(f.search.total(), 40);

  // Emptied during a yield: cleared at once, and the older run never publishes either.
  f.search.textChanged(u"grace");
  f.timers.advance(PelkBookSearch::kDebounce);
  EXPECT_EQ(f.timers.runIdle(), 1);
  // Blank text does not wait for the pause, since old results under an empty field would be
  // misleading.
  f.search.textChanged(u"   ");
  EXPECT_EQ(f.search.shownQuery(), u"");
  EXPECT_EQ(f.search.total(), 0);
  EXPECT_FALSE(f.search.searching());
  f.drain();
  // Going well past the pause shows that no timer is left to bring the old query back.
  f.timers.advance(std::chrono::seconds(1));
  EXPECT_EQ(f.search.shownQuery(), u"");
  EXPECT_TRUE(f.search.hits().empty());
}

TEST(PelkBookSearchRun, AnUnopenableBookEndsTheRunAndKeepsTheResults) {
  // The future is ready and holds null, so the run can end inside the call, without queuing an
  // idle step.
  SearchFixture f(nullptr);
  f.search.run(u"grace");
  EXPECT_FALSE(f.search.searching());
  EXPECT_EQ(f.search.loaded(), nullptr);
  // The shown query changes when results are published, not when a run starts, so here it is still
  // empty.
  EXPECT_EQ(f.search.shownQuery(), u"");
  EXPECT_EQ(f.timers.pendingIdle(), 0u);
}

}  // namespace
}  // namespace cv
