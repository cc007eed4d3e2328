// Reference parsing over the 66-book list: numeric forms, ordinals, abbreviations, ambiguity,
// clamping and verse lists; the shape check; labels; and the prose book lookup.
#include "data/bible_reference.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/json.h"
#include "platform/text.h"
#include "support/fixtures.h"

namespace cv {
namespace {

const std::vector<BibleBook>& books() { return test::fixtureBooks(); }

// Book number, chapter, verse, end verse, clamped.
struct Want {
  int book;
  int chapter;
  std::optional<int> verse = std::nullopt;
  std::optional<int> end = std::nullopt;
  bool clamped = false;
};

std::string describe(const std::vector<RefMatch>& got) {
  std::string s;
  for (const auto& m : got) s += m.toString() + " ";
  return s;
}

TEST(BibleReferenceTest, ParsesTypedReferences) {
  ASSERT_EQ(books().size(), 66u);
  const auto none = std::nullopt;
  struct Case {
    std::u16string text;
    std::vector<Want> want;
  };
  const std::vector<Case> cases = {
      // Nothing to go on.
      {u"", {}},
      {u"   ", {}},
      {u"John", {}},
      {u"45", {}},
      {u"2:3", {}},
      {u"j 3", {}},  // one letter matches only a whole key
      {u"John 3:16A", {}},  // capital letter after the verse
      {u"Hezekiah 3", {}},
      // Book numbers.
      {u"2 3", {{2, 3}}},
      {u"2 3:4", {{2, 3, 4}}},
      {u"66 1", {{66, 1}}},
      {u"67 1", {}},
      {u"02 3", {{2, 3}}},
      // Ordinals in every spelling.
      {u"1 John 3:16", {{62, 3, 16}}},
      {u"I John 3:16", {{62, 3, 16}}},
      {u"1st John 3:16", {{62, 3, 16}}},
      {u"first john 3:16", {{62, 3, 16}}},
      {u"  ii.kings 2", {{12, 2}}},
      {u"III John 1", {{64, 1}}},
      {u"Third John 1", {{64, 1}}},
      {u"isaiah 53", {{23, 53}}},  // a leading "i" is no ordinal without a space or dot
      // Abbreviations and separators.
      {u"Ps. 23", {{19, 23}}},
      {u"ps 23", {{19, 23}}},
      {u"1 Jn 3:16-18", {{62, 3, 16, 18}}},
      {u"Jn 3 vs 16", {{43, 3, 16}}},
      {u"Jn 3v16", {{43, 3, 16}}},
      {u"Jn 3 VS 16", {}},  // "vs" and "v" count only in lower case
      {u"John 3.16", {{43, 3, 16}}},
      {u"John 3:16\u201318", {{43, 3, 16, 18}}},
      {u"John 3:16a", {{43, 3, 16}}},
      {u"Rev 22:21.", {{66, 22, 21}}},
      {u"Phil 4:13", {{50, 4, 13}}},  // the whole key beats Philemon's longer keys
      {u"Song of Solomon 2:1", {{22, 2, 1}}},
      // Shona and Ndebele names, with the Ndebele "u" prefix dropped as a weak key.
      {u"Genesisi 1", {{1, 1}}},
      {u"1 uSamuweli 2", {{9, 2}}},
      {u"Joshuwa 1", {{6, 1}}},
      // Ambiguity: all best-scoring books in book order, at most six.
      {u"samuel 3", {{9, 3}, {10, 3}}},
      {u"jo 3", {{6, 3}, {18, 3}, {29, 3}, {32, 3}, {43, 3}}},
      {u"va 1", {{7, 1}, {45, 1}, {48, 1}, {49, 1}, {50, 1}, {51, 1}}},  // Hebrews (58) cut
      // Clamping.
      {u"Gen 0", {{1, 1, none, none, true}}},
      {u"Gen 51", {{1, 50, none, none, true}}},
      {u"Gen 99999999999999999999", {{1, 50, none, none, true}}},
      {u"Gen 1:0", {{1, 1, 1}}},
      {u"Gen 1:5-3", {{1, 1, 5}}},
      {u"Gen 1:5-5", {{1, 1, 5}}},
      // After a one-chapter book a lone number above 1 is the verse.
      {u"Jude 3", {{65, 1, 3}}},
      {u"Jude 1", {{65, 1}}},
      {u"Jude 1:3", {{65, 1, 3}}},
      {u"Obadiah 21", {{31, 1, 21}}},
      {u"Philemon 6", {{57, 1, 6}}},
      {u"2 John 12", {{63, 1, 12}}},
      {u"3 John 4", {{64, 1, 4}}},
      {u"65 3", {{65, 1, 3}}},
      {u"Jude 2:3", {{65, 1, 3, none, true}}},
      // ... and a range after it is a range of verses of its one chapter.
      {u"Jude 3-5", {{65, 1, 3, 5}}},
      {u"Jude 3\u20135", {{65, 1, 3, 5}}},
      {u"Jude 3 - 5", {{65, 1, 3, 5}}},
      {u"Jude 1-3", {{65, 1, 1, 3}}},
      {u"Jude 3-5, 7", {{65, 1, 3, 7}}},
      {u"Jude 5-3", {{65, 1, 5}}},
      {u"Jude 1:3-5", {{65, 1, 3, 5}}},
      {u"Jude 2:3-5", {{65, 1, 3, 5, true}}},
      {u"Obadiah 3-4", {{31, 1, 3, 4}}},
      {u"3 John 2\u20134", {{64, 1, 2, 4}}},
      {u"John 3-5", {{43, 3, 5}}},  // a book of many chapters: chapter 3, verse 5
      {u"Ruth 3", {{8, 3}}},
      // Lists: the end verse is the last item that carried a number.
      {u"John 3:16-18, 20", {{43, 3, 16, 20}}},
      {u"John 3:16-18, b", {{43, 3, 16, 18}}},
      {u"John 3:16-18,", {{43, 3, 16, 18}}},
      {u"John 3:16 & 18;", {{43, 3, 16, 18}}},
  };
  for (const auto& c : cases) {
    const auto got = parseBibleReference(books(), c.text);
    ASSERT_EQ(got.size(), c.want.size()) << text::u8(c.text) << " -> " << describe(got);
    for (std::size_t i = 0; i < got.size(); ++i) {
      const Want& w = c.want[i];
      EXPECT_EQ(got[i], (RefMatch{books()[w.book - 1], w.chapter, w.verse, w.end, w.clamped}))
          << text::u8(c.text);
    }
  }
}

TEST(BibleReferenceTest, RejectsLongTextAndEmptyBookList) {
  std::u16string text = u"John 3:16";
  EXPECT_EQ(parseBibleReference(books(), text).size(), 1u);
  EXPECT_TRUE(parseBibleReference({}, text).empty());
  text += std::u16string(191, u' ');  // trimmed away
  EXPECT_EQ(parseBibleReference(books(), text).size(), 1u);
  const std::u16string longText = u"John" + std::u16string(192, u'.') + u" 3:16";  // 201 units
  EXPECT_TRUE(parseBibleReference(books(), longText).empty());
  EXPECT_FALSE(looksLikeReference(longText));
}

TEST(BibleReferenceTest, ANewListIsIndexedAgainEvenInTheSameStorage) {
  std::vector<BibleBook> list = books();
  ASSERT_EQ(parseBibleReference(list, u"Johannes 3").size(), 0u);
  list[42] = BibleBook(43, "N", u"Johannes", u"Johane", u"uJohane", 21);  // edited in place
  const auto got = parseBibleReference(list, u"Johannes 3");
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].book.number(), 43);
  EXPECT_EQ(got[0].book.nameEn(), u"Johannes");  // the match carries the caller's book
}

TEST(BibleReferenceTest, LooksLikeReference) {
  const std::vector<std::pair<std::u16string, bool>> cases = {
      {u"Hezekiah 5:1", true},  // no such book, but the shape of one
      {u"1 John 3:16", true},
      {u"  ps 23 ", true},
      {u"2 3", false},  // no book text
      {u"3", false},
      {u"john", false},
      {u"John 3:16A", false},
      {u"\u00E9 3", false},  // nothing left of the book text once normalised
      {u"", false},
  };
  for (const auto& [text, want] : cases) EXPECT_EQ(looksLikeReference(text), want) << text::u8(text);
}

TEST(BibleReferenceTest, FormatsRangesAndSets) {
  EXPECT_EQ(formatVerseRange(u"John", 3, 16, 16), u"John 3:16");
  EXPECT_EQ(formatVerseRange(u"John", 3, 16, 18), u"John 3:16-18");
  EXPECT_EQ(formatVerseRange(u"John", 3, 16, 15), u"John 3:16");  // never a backwards range

  struct Case {
    std::vector<int> verses;
    std::u16string want;
  };
  const std::vector<Case> cases = {
      {{}, u"1 John 3"},
      {{7}, u"1 John 3:7"},
      {{5, 16, 17, 18}, u"1 John 3:5, 16-18"},
      {{18, 16, 5, 17, 16, 5}, u"1 John 3:5, 16-18"},
      {{1, 3, 5}, u"1 John 3:1, 3, 5"},
      {{2, 1}, u"1 John 3:1-2"},
  };
  for (const auto& c : cases) EXPECT_EQ(formatVerseSet(u"1 John", 3, c.verses), c.want);
}

TEST(BibleReferenceTest, ProseBookNamedNeedsOneBook) {
  const std::vector<std::pair<std::u16string, int>> cases = {
      {u"John", 43},
      {u"1 John", 62},
      {u"I\u00A0John", 62},
      {u"First John", 62},
      {u"Ps.", 19},
      {u"Gen.", 1},
      {u"Song", 22},
      {u"Johane", 43},   // the strong key wins over the weak "johane" of 1-3 John
      {u"Ps", 0},        // two letters need a dot
      {u"Is", 0},
      {u"Jo.", 0},       // whole keys only, no prefixes
      {u"Samuel", 0},    // a weak key of two books
      {u"Samueri", 0},
      {u"J.", 0},
      {u"", 0},
      {u"Johnjohnjohnjohnjohnjohnjohnjohnj", 0},  // over 32 units
  };
  for (const auto& [token, want] : cases) {
    const BibleBook* got = proseBookNamed(books(), token);
    EXPECT_EQ(got ? got->number() : 0, want) << text::u8(token);
    if (got) {
      EXPECT_GE(got, books().data());  // points into the caller's list
    }
  }
  EXPECT_EQ(proseBookNamed({}, u"John"), nullptr);
}

}  // namespace
}  // namespace cv
