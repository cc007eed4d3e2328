// The book list's filter, view and submit rule on the bundled book table.
#include "screens/bible/bible_screen_model.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/json.h"
#include "platform/text.h"
#include "screens/bible/bible_chapter_model.h"
#include "screens/bible/bible_verse_model.h"
#include "support/fixtures.h"

namespace cv {
namespace {

// The converted book table the app ships.
const std::vector<BibleBook>& realBooks() {
  // Parsed once, on the first call, and kept for the rest of the run, so the tests share one list
  // and the returned reference stays valid.
  static const std::vector<BibleBook> books = [] {
    const std::string text =
        test::readFile(std::filesystem::path(CV_BINARY_DIR) / "generated_assets" / "data" / "bible_books.json");
    std::vector<BibleBook> list;
    // An empty read gives an empty list without reaching the parser; the size checks of 66 in the
    // tests then stop with a plain failure.
    if (text.empty()) return list;
    const json::Value parsed = json::parse(text);
    for (const auto& v : parsed.as_array()) list.push_back(BibleBook::fromJson(v.as_object()));
    return list;
  }();
  return books;
}

// Both ends are included: range(1, 39) gives the 39 Old Testament numbers. If from is above to,
// the result is empty.
std::vector<int> range(int from, int to) {
  std::vector<int> out;
  for (int i = from; i <= to; ++i) out.push_back(i);
  return out;
}

// The number of a book has to match whole, while names match in part. Query "1" takes Genesis by
// number and leaves out 10 and 19, yet it takes 9, 11 and 13 because their names begin with "1 ".
TEST(BibleScreenModel, FilterTableOnTheBundledBooks) {
  const auto& books = realBooks();
  ASSERT_EQ(books.size(), 66u) << "the converted bible_books.json is missing";
  struct Case {
    std::u16string query;
    std::vector<int> oldBooks, newBooks;
    std::optional<bool> candidates;  // unset: the table does not care
    bool noResults;
  };
  const Case cases[] = {
      {u"", range(1, 39), range(40, 66), {}, false},
      {u"  ", range(1, 39), range(40, 66), {}, false},
      // Genesis by its number, and every "1 …" book by its name.
      {u"1", {1, 9, 11, 13}, {46, 52, 54, 60, 62}, {}, false},
      {u"19", {19}, {}, {}, false},
      {u"mapisarema", {19}, {}, {}, false},
      {u"amahubo", {19}, {}, {}, false},
      {u" Amahubo ", {19}, {}, {}, false},
      {u"JOHN", {}, {43, 62, 63, 64}, {}, false},
      {u"xyz", {}, {}, false, true},
      {u"Xyz 3", {}, {}, false, true},
      {u"John 3:16", {}, {}, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(text::toU8(c.query));
    // The second argument is the count of versions. It decides showChip, which is false for one
    // version and true for two, as the checks after the table show.
    const BibleScreenView view = bibleScreenView(books, 2, c.query);
    EXPECT_EQ(view.oldTestament, c.oldBooks);
    EXPECT_EQ(view.newTestament, c.newBooks);
    if (c.candidates) {
      EXPECT_EQ(!view.candidates.empty(), *c.candidates);
    }
    EXPECT_EQ(view.noResults, c.noResults);
  }
  // The reference card: John 3:16 names John, chapter 3, verse 16.
  const BibleScreenView john = bibleScreenView(books, 1, u"John 3:16");
  // An assertion and not an expectation, because the next lines index the first candidate.
  ASSERT_EQ(john.candidates.size(), 1u);
  EXPECT_EQ(john.candidates[0].book.number(), 43);
  EXPECT_EQ(john.candidates[0].verse, 16);
  EXPECT_FALSE(john.showChip) << "one version: no chip";
  EXPECT_TRUE(bibleScreenView(books, 2, u"").showChip);
}

TEST(BibleScreenModel, FilterFoldsCaseBeyondAscii) {
  // Upper case outside ASCII still matches (a made-up book).
  const BibleBook book(7, "O", u"Ézéchiel", u"Ezekieri", u"Ezekiyeli", 48);
  // The needle is trimmed and lowered to "ézé", which begins "ézéchiel". The next check finds
  // "kiyel" in the middle of the Ndebele name, so the match is not tied to the start of a name.
  EXPECT_TRUE(bookPassesFilter(book, bookFilterNeedle(u"  ÉZÉ ")));
  EXPECT_TRUE(bookPassesFilter(book, bookFilterNeedle(u"kiyel")));
  EXPECT_TRUE(bookPassesFilter(book, bookFilterNeedle(u"7")));
  // The number is compared as text: "07" is not "7", although the reference parser reads "02 3" as
  // book 2.
  EXPECT_FALSE(bookPassesFilter(book, bookFilterNeedle(u"07")));
  EXPECT_FALSE(bookPassesFilter(book, bookFilterNeedle(u"70")));
}

TEST(BibleScreenModel, EnterOpensOnlyASingleCandidate) {
  const auto& books = realBooks();
  ASSERT_EQ(books.size(), 66u);
  // No match and an empty query both give an empty result, the same answer as for several matches
  // below.
  EXPECT_FALSE(bibleScreenSubmit(books, u"xyz"));
  EXPECT_FALSE(bibleScreenSubmit(books, u""));
  const auto one = bibleScreenSubmit(books, u"John 3:16");
  ASSERT_TRUE(one);
  EXPECT_EQ(one->book.number(), 43);
  EXPECT_EQ(one->chapter, 3);
  EXPECT_EQ(one->verse, 16);
  // "Jo 3" fits several books: Enter does nothing.
  ASSERT_GE(parseBibleReference(books, u"Jo 3").size(), 2u);
  EXPECT_FALSE(bibleScreenSubmit(books, u"Jo 3"));
}

TEST(BibleGridModels, TitlesFollowThePrimaryKeyAndTheReaderArgs) {
  const BibleBook psalms(19, "O", u"Psalms", u"Mapisarema", u"Amahubo", 150);
  // The key of the primary version picks the name: "sn" gives the Shona one, "nd" the Ndebele one,
  // and both "kjv" and "web" the English one.
  EXPECT_EQ(bibleChapterTitle(psalms, "kjv"), "Psalms");
  EXPECT_EQ(bibleChapterTitle(psalms, "sn"), "Mapisarema");
  EXPECT_EQ(bibleChapterTitle(psalms, "nd"), "Amahubo");
  EXPECT_EQ(bibleChapterTitle(psalms, "web"), "Psalms");
  EXPECT_EQ(bibleVerseTitle(psalms, 119, "sn"), "Mapisarema 119");
  EXPECT_EQ(readerArgs(19, 119, 105), (ScreenArgs{{"book", "19"}, {"chapter", "119"}, {"verse", "105"}}));
  // Without a verse the "verse" key is left out altogether; it is not sent as zero or as an empty
  // string.
  EXPECT_EQ(readerArgs(19, 119), (ScreenArgs{{"book", "19"}, {"chapter", "119"}})) << "the chapter's top";
  EXPECT_EQ(verseScreenArgs(19, 23), (ScreenArgs{{"book", "19"}, {"chapter", "23"}}));
}

}  // namespace
}  // namespace cv
