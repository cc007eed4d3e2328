// Library book models: catalogue entries, book files with junk elements, word counts and
// reading minutes.
#include <gtest/gtest.h>


#include "models/pelk_book.h"
#include "platform/json.h"
#include "support/fixtures.h"

namespace cv {
namespace {

json::Object obj(std::string_view text) { return json::parse(text).as_object(); }

json::Value fixture(const std::string& name) { return test::jsonFixture("content/" + name); }

// Just space, tab, line feed and carriage return separate words. No-break and em spaces count as
// part of a word, so a general Unicode white-space test would give other totals: the em-space row
// would be 2 instead of 1.
TEST(PelkWordsTest, CountsRunsBetweenSpaceTabLineFeedAndReturn) {
  const std::pair<std::u16string, std::int64_t> cases[] = {
      {u"In the beginning God", 4},
      {u"one\u00a0word\u00a0only", 1},
      {u"  lead\t\ttabs\r\nand  trail  ", 4},
      {u"", 0},
      {u" \t\r\n", 0},
      {u"\u2003em\u2003spaces\u2003", 1},
      {u"\U0001F600 \U0001F600", 2},
  };
  for (const auto& [text, words] : cases) EXPECT_EQ(pelkWordCount(text), words);
}

TEST(PelkWordsTest, ReadingMinutes) {
  const std::pair<std::int64_t, int> cases[] = {
      {4, 1}, {99, 1}, {299, 1}, {300, 2}, {100, 1}, {499, 2}, {500, 3}, {0, 0}, {-5, 0},
      {std::int64_t{1} << 50, 1 << 30},
  };
  for (const auto& [words, minutes] : cases) EXPECT_EQ(pelkReadingMinutes(words), minutes) << words;
}

TEST(PelkBookRefTest, ReadsEntries) {
  const PelkBookRef da = PelkBookRef::fromJson(
      obj(R"({"c":"DA","t":"The Desire of Ages","y":1898,"cat":"Life of Christ","ch":87,"w":300,"f":"pelk_da.json"})"));
  EXPECT_EQ(da.code(), "DA");
  EXPECT_EQ(da.year(), 1898);
  EXPECT_EQ(da.chapters(), 87);
  // Derived from the 300 words in "w": 1.5 minutes, rounded up.
  EXPECT_EQ(da.readingMinutes(), 2);
  EXPECT_FALSE(da.isGuide());
  EXPECT_EQ(da.toString(), "PelkBookRef(DA, The Desire of Ages, 87 ch)");

  const PelkBookRef bare = PelkBookRef::fromJson(obj(R"({"a":"A. Teacher"})"));
  EXPECT_TRUE(bare.isGuide());
  EXPECT_EQ(bare.words(), 0);
  EXPECT_EQ(bare.readingMinutes(), 0);
  // Missing keys are accepted, but a value of the wrong type fails the entry, and a word count of
  // 1.5 is not truncated.
  for (const char* bad : {R"({"y":"1900"})", R"({"ch":[]})", R"({"w":1.5})", R"({"c":1})", R"({"a":false})"}) {
    EXPECT_THROW(PelkBookRef::fromJson(obj(bad)), json::JsonError) << bad;
  }
}

TEST(PelkBookTest, SkipsJunkChaptersAndParagraphs) {
  const PelkBook book = PelkBook::fromJson(fixture("assets/data/pelk_da.json").as_object());
  EXPECT_EQ(book.code(), "DA");
  EXPECT_EQ(book.year(), 1898);
  ASSERT_EQ(book.chapters().size(), 4u);
  const PelkChapter& first = book.chapters()[0];
  ASSERT_EQ(first.paragraphs().size(), 3u);
  EXPECT_EQ(first.paragraphs()[0], u"In the beginning God");
  EXPECT_EQ(book.chapters()[1].paragraphs().size(), 1u);
  EXPECT_TRUE(book.chapters()[2].paragraphs().empty());
  EXPECT_EQ(book.chapters()[2].words(), 0);
  EXPECT_EQ(book.chapters()[3].words(), 1 + 6);
  // Summed separately here to check that the book's total agrees with its chapters after junk has
  // been skipped.
  std::int64_t sum = 0;
  for (const auto& c : book.chapters()) sum += c.words();
  EXPECT_EQ(book.words(), sum);
  EXPECT_EQ(book.toString(), "PelkBook(DA, 4 ch)");
  EXPECT_EQ(first.toString(), "PelkChapter(God With Us, 3p)");

  // Elements of the wrong kind are skipped at both levels: the 3 among the paragraphs and the 3
  // among the chapters. What remains is one chapter with two paragraphs.
  const PelkBook mixed = PelkBook::fromJson(obj(R"({"ch":[{"t":"A","p":["x","y",3]},3]})"));
  ASSERT_EQ(mixed.chapters().size(), 1u);
  EXPECT_EQ(mixed.chapters()[0].paragraphs().size(), 2u);
}

TEST(PelkBookTest, ChapterWordsAndMinutes) {
  const std::pair<int, int> cases[] = {{4, 1}, {300, 2}, {99, 1}, {0, 0}};
  for (const auto& [words, minutes] : cases) {
    std::u16string paragraph;
    // The trailing space after the last word must not add to the count.
    for (int i = 0; i < words; ++i) paragraph += u"w ";
    const PelkChapter c(u"", {paragraph});
    EXPECT_EQ(c.words(), words);
    EXPECT_EQ(c.readingMinutes(), minutes) << words;
  }
  // Words are counted across paragraph borders without joining them: gluing the two texts together
  // would give "thebeginning" and a total of 3.
  const PelkChapter two(u"", {u"In the", u"beginning God"});
  EXPECT_EQ(two.words(), 4);
}

// Skipping covers list elements, not fields: a chapter that is an object but has a number as title
// or a string as paragraphs fails the whole book instead of being left out.
TEST(PelkBookTest, WrongTypesFail) {
  EXPECT_THROW(PelkBook::fromJson(fixture("broken/assets/data/pelk_pp.json").as_object()),
               json::JsonError);
  const char* bad[] = {R"({"y":"1890"})", R"({"y":1890.5})", R"({"ch":{}})",
                       R"({"ch":[{"p":"text"}]})", R"({"ch":[{"t":7}]})", R"({"t":1})",
                       R"({"a":[]})"};
  for (const char* text : bad) EXPECT_THROW(PelkBook::fromJson(obj(text)), json::JsonError) << text;
  // An explicit null is read like a missing key, giving an empty list and the year 0.
  const PelkBook nulls = PelkBook::fromJson(obj(R"({"c":null,"y":null,"ch":null})"));
  EXPECT_TRUE(nulls.chapters().empty());
  EXPECT_EQ(nulls.year(), 0);
}

}  // namespace
}  // namespace cv
