// Bible content models: the strict Bible and book readers, the lenient overlay reader, verse
// labels, commentary entries and cross-reference values.
#include <gtest/gtest.h>

#include <climits>
#include <unordered_set>

#include "models/bible.h"
#include "platform/json.h"
#include "platform/text.h"
#include "support/fixtures.h"

namespace cv {
namespace {

// Returned by value because the parsed root is a temporary that dies with the statement. In the
// failure tests this call sits inside EXPECT_THROW, so a literal must be well-formed JSON with an
// object at its root and break just the rule under test.
json::Object obj(std::string_view text) { return json::parse(text).as_object(); }

json::Value fixture(const std::string& name) { return test::jsonFixture("content/" + name); }

using Ranges = std::vector<RedLetter::Range>;

// chapter() takes book and chapter numbers and gives the verses as a zero-based list, so verse n
// sits at index n - 1.
TEST(BibleTest, ReadsFixtureVersions) {
  const Bible kjv = Bible::fromJson(fixture("assets/data/bible_kjv.json").as_object());
  // ASSERT rather than EXPECT: the next line indexes into the list, which would be undefined
  // behaviour if it were shorter.
  ASSERT_EQ(kjv.chapter(43, 3).size(), 17u);
  // Index 15 is verse 16. The cut at 27 is the exact length of the expected text in UTF-16 units,
  // so the rest of the verse is left unchecked.
  EXPECT_EQ(kjv.chapter(43, 3)[15].substr(0, 27), u"For God so loved the world,");
  EXPECT_EQ(kjv.chapter(1, 1).front(), u"In the beginning God created the heaven and the earth.");
  EXPECT_EQ(kjv.books().size(), 4u);

  const Bible web = Bible::fromJson(fixture("assets/data/bible_web.json").as_object());
  ASSERT_EQ(web.chapter(1, 1).size(), 3u);
  EXPECT_EQ(web.chapter(1, 1)[2], u"God said, \u201cLet there be light,\u201d and there was light.");
}

// A lookup that misses gives an empty list instead of throwing, both for a missing chapter of a
// present book and for a missing book, so callers can loop over the result without a check.
TEST(BibleTest, AbsentBookOrChapterGivesEmptyList) {
  const Bible kjv = Bible::fromJson(fixture("assets/data/bible_kjv.json").as_object());
  EXPECT_TRUE(kjv.chapter(1, 999).empty());
  EXPECT_TRUE(kjv.chapter(99, 1).empty());
  EXPECT_TRUE(Bible::empty()->isEmpty());
  EXPECT_TRUE(Bible::empty()->chapter(1, 1).empty());
}

// The strict reader gives no partial Bible. In the first row book 1 is well formed, yet the stray
// key "x" beside it makes the whole read throw.
TEST(BibleTest, AnyViolationFailsTheWholeRead) {
  // The label is printed on failure to tell the rows apart. The last row's book number is all
  // digits but exceeds 2147483647, so it has to be refused rather than wrapped to some other book.
  const std::pair<const char*, const char*> cases[] = {
      {"top-level key x", R"({"1":{"1":["a"]},"x":{"1":["b"]}})"},
      {"chapter key not a number", R"({"1":{"one":["a"]}})"},
      {"book value not an object", R"({"1":["a"]})"},
      {"chapter value not an array", R"({"1":{"1":"a"}})"},
      {"verse not a string", R"({"1":{"1":["a",2]}})"},
      {"verse null", R"({"1":{"1":["a",null]}})"},
      {"book number beyond int", R"({"99999999999":{"1":["a"]}})"},
  };
  for (const auto& [name, text] : cases) {
    EXPECT_THROW(Bible::fromJson(obj(text)), json::JsonError) << name;
  }
  EXPECT_THROW(Bible::fromJson(fixture("broken/assets/data/bible_kjv.json").as_object()),
               json::JsonError);
  EXPECT_THROW(Bible::fromJson(fixture("broken/assets/data/bible_web.json").as_object()),
               json::JsonError);
}

TEST(BibleBookTest, ReadsAll66FixtureBooks) {
  // Kept in a named variable so that the array outlives the loop over it.
  const json::Value list = fixture("assets/data/bible_books.json");
  std::vector<BibleBook> books;
  for (const auto& v : list.as_array()) books.push_back(BibleBook::fromJson(v.as_object()));
  ASSERT_EQ(books.size(), 66u);
  // The list must be in canonical order without gaps: index 0 is book 1, index 38 is book 39 and
  // the last "O", index 39 is book 40 and the first "N".
  for (std::size_t i = 0; i < books.size(); ++i) {
    EXPECT_EQ(books[i].number(), static_cast<int>(i) + 1);
    EXPECT_EQ(books[i].testament(), i < 39 ? "O" : "N");
    EXPECT_NE(books[i].nameSn(), books[i].nameEn());
    // Since a missing Ndebele name falls back to the English one, a difference here shows that the
    // fixture carries a name of its own for the book.
    EXPECT_NE(books[i].nameNd(), books[i].nameEn());
  }
  // Index is number minus one: 42 is book 43, and 18 below is book 19.
  EXPECT_EQ(books[42].nameEn(), u"John");
  EXPECT_EQ(books[42].chapters(), 21);
  EXPECT_EQ(books[18].chapters(), 150);
}

// A missing "nd" and an explicit null are treated alike. A name that is present wins over the
// fallback, as the last check shows.
TEST(BibleBookTest, NdebeleNameFallsBackToEnglish) {
  for (const char* text : {R"({"n":43,"t":"N","en":"John","sn":"Johane","ch":21})",
                           R"({"n":43,"t":"N","en":"John","sn":"Johane","nd":null,"ch":21})"}) {
    EXPECT_EQ(BibleBook::fromJson(obj(text)).nameNd(), u"John") << text;
  }
  EXPECT_EQ(BibleBook::fromJson(obj(R"({"n":1,"t":"O","en":"Genesis","sn":"G","nd":"uG","ch":50})"))
                .nameNd(),
            u"uG");
}

TEST(BibleBookTest, MissingOrMistypedRequiredKeyFails) {
  // The first five rows each leave out one required key. The others mistype one: a number in
  // quotes is not converted, 43.5 is not truncated to 43, and "nd", though optional, must be a
  // string when it has a value other than null.
  const char* cases[] = {
      R"({"t":"N","en":"John","sn":"Johane","ch":21})",
      R"({"n":43,"en":"John","sn":"Johane","ch":21})",
      R"({"n":43,"t":"N","sn":"Johane","ch":21})",
      R"({"n":43,"t":"N","en":"John","ch":21})",
      R"({"n":43,"t":"N","en":"John","sn":"Johane"})",
      R"({"n":"43","t":"N","en":"John","sn":"Johane","ch":21})",
      R"({"n":43,"t":"N","en":"John","sn":"Johane","nd":5,"ch":21})",
      R"({"n":43.5,"t":"N","en":"John","sn":"Johane","ch":21})",
  };
  for (const char* text : cases) EXPECT_THROW(BibleBook::fromJson(obj(text)), json::JsonError) << text;
}

// Bad elements are dropped one by one while their neighbours stay. [3] is too short and ["a",2]
// has no numeric start, but [1,4,7] is kept as {1,4}, its third number ignored. The kept pairs
// stay in document order, not sorted by start.
TEST(RedLetterTest, KeepsOnlyWellFormedPairs) {
  const RedLetter overlay =
      RedLetter::fromJson(obj(R"({"43":{"3":{"16":[[5,9],[3],["a",2],[1,4,7]]}}})"));
  EXPECT_EQ(overlay.verse(43, 3, 16), (Ranges{{5, 9}, {1, 4}}));
}

TEST(RedLetterTest, SkipsJunkAndDropsLevelsLeftEmpty) {
  const RedLetter overlay = RedLetter::fromJson(fixture("assets/data/redletter_kjv.json").as_object());
  // Book 44 and chapter 43:4 had no valid pair; keys "x" and "book" are no numbers.
  ASSERT_EQ(overlay.ranges().size(), 1u);
  // The size check above does not say which book was kept; at(43) throws if it is another one.
  ASSERT_EQ(overlay.ranges().at(43).size(), 1u);
  EXPECT_EQ(overlay.chapter(43, 3).size(), 7u);
  EXPECT_EQ(overlay.verse(43, 3, 3), (Ranges{{34, 128}}));  // "Verily, ..." to the verse end
  // Overlapping ranges are neither merged nor sorted: {1,4} lies inside {0,108} and is still
  // listed, so code that draws them must cope with overlap.
  EXPECT_EQ(overlay.verse(43, 3, 17), (Ranges{{0, 108}, {1, 4}}));
  // Dropped or unknown levels read as empty lists, whether the chapter, the verse or the book is
  // absent.
  EXPECT_TRUE(overlay.chapter(43, 4).empty());
  EXPECT_TRUE(overlay.verse(43, 3, 1).empty());
  EXPECT_TRUE(overlay.verse(1, 1, 1).empty());

  const RedLetter italics = RedLetter::fromJson(fixture("assets/data/italics_kjv.json").as_object());
  EXPECT_EQ(italics.verse(1, 1, 2), (Ranges{{14, 17}}));
  EXPECT_EQ(italics.ranges().count(2), 0u);

  // Three ways to hold no pair: an empty verse list, an array where book 2 should be an object,
  // and an array where a chapter of book 3 should be. With each emptied level removed, nothing is
  // left and isEmpty() holds.
  const RedLetter none = RedLetter::fromJson(obj(R"({"1":{"1":{"1":[]}},"2":[],"3":{"1":[]}})"));
  EXPECT_TRUE(none.isEmpty());
  EXPECT_TRUE(RedLetter::empty()->verse(43, 3, 16).empty());
}

// 99999999999 does not fit an int and is clamped to INT_MAX, so the range still reaches past the
// verse end. The negative start is passed on as it is, so users of a range cannot assume that it
// begins at zero or later.
TEST(RedLetterTest, HugeOffsetsSaturateInsteadOfWrapping) {
  const RedLetter overlay = RedLetter::fromJson(obj(R"({"1":{"1":{"1":[[-5,99999999999]]}}})"));
  EXPECT_EQ(overlay.verse(1, 1, 1), (Ranges{{-5, INT_MAX}}));
}

// A missing reference becomes an empty string, but one of the wrong type still fails the read.
TEST(DailyVerseTest, TextRequiredReferenceOptional) {
  EXPECT_EQ(DailyVerse::fromJson(obj(R"({"text":"T"})")).reference(), u"");
  EXPECT_EQ(DailyVerse::fromJson(obj(R"({"text":"T","reference":"John 3:16"})")).reference(),
            u"John 3:16");
  EXPECT_THROW(DailyVerse::fromJson(obj(R"({"reference":"John 3:16"})")), json::JsonError);
  EXPECT_THROW(DailyVerse::fromJson(obj(R"({"text":3})")), json::JsonError);
  EXPECT_THROW(DailyVerse::fromJson(obj(R"({"text":"T","reference":3})")), json::JsonError);
}

TEST(CrossRefTest, EqualityHashAndText) {
  const CrossRef one(43, 3, 16, 16);
  EXPECT_EQ(one.toString(), "CrossRef(43 3:16)");
  // The end verse is printed just when it lies after the start: 16 to 18 gives "3:16-18", while an
  // end of 12 before the start of 16 is shown as the single verse 3:16.
  EXPECT_EQ(CrossRef(43, 3, 16, 18).toString(), "CrossRef(43 3:16-18)");
  EXPECT_EQ(CrossRef(43, 3, 16, 12).toString(), "CrossRef(43 3:16)");
  EXPECT_EQ(one, CrossRef(43, 3, 16, 16));
  EXPECT_NE(one, CrossRef(43, 3, 16, 17));
  EXPECT_NE(one, CrossRef(42, 3, 16, 16));
  // The second element duplicates the first and is dropped. The third holds the same four numbers
  // in another order, so it must stay distinct even if a hash were to collide. That leaves two.
  std::unordered_set<CrossRef> set{one, CrossRef(43, 3, 16, 16), CrossRef(16, 3, 43, 16)};
  EXPECT_EQ(set.size(), 2u);
}

// The result is a flat list of start and end pairs, so a single verse appears twice: "1-3, 5"
// becomes 1,3 and 5,5. One bad part empties the whole result, as "1-3, x" shows, so a label is
// never half understood.
TEST(VerseSegmentsTest, ParsesLabels) {
  // Hyphen, U+2010, en dash and em dash all separate a range. Empty parts between commas are
  // skipped, and parts keep the label's order. Verse 0, a reversed range, a missing start and a
  // number beyond int are refused, while 2147483647 itself still fits.
  const std::pair<std::u16string, std::vector<int>> cases[] = {
      {u"1-3, 5", {1, 3, 5, 5}},
      {u"7\u20139", {7, 9}},
      {u"7\u20149", {7, 9}},
      {u"7\u20109", {7, 9}},
      {u"12", {12, 12}},
      {u" 4 - 6 ,, 2 ", {4, 6, 2, 2}},
      {u"9, 1-2", {9, 9, 1, 2}},
      {u"3-3", {3, 3}},
      {u"3-1", {}},
      {u"5a", {}},
      {u"-2", {}},
      {u"\u20132", {}},
      {u"1-3-5", {}},
      {u"0", {}},
      {u"1-3, x", {}},
      {u"", {}},
      {u"   ", {}},
      {u"1-99999999999", {}},
      {u"1-2147483647", {1, 2147483647}},
  };
  for (const auto& [label, expected] : cases) {
    EXPECT_EQ(parseVerseSegments(label), expected) << text::u8(label);
  }
}

// The label is trimmed and parsed first. "vs" and "ve" stand in just when a non-empty label does
// not parse; with an empty or missing label they are ignored and the comment has no segments.
TEST(PelkCommentTest, ReadsLabelAndFallback) {
  struct Case {
    const char* json;
    std::u16string label;
    std::vector<int> segments;
  };
  // In the fallback an end that is missing or before the start collapses to the start: "vs" 4 with
  // "ve" 2 gives {4,4}. A start of 0 gives no segments at all.
  const Case cases[] = {
      {R"({"v":" 12 "})", u"12", {12, 12}},
      {R"({"v":"","vs":4})", u"", {}},
      {R"({"vs":4,"ve":6})", u"", {}},
      {R"({"v":"see note","vs":4,"ve":2})", u"see note", {4, 4}},
      {R"({"v":"see note","vs":4,"ve":6})", u"see note", {4, 6}},
      {R"({"v":"see note","vs":4})", u"see note", {4, 4}},
      {R"({"v":"see note"})", u"see note", {}},
      {R"({"v":"see note","vs":0,"ve":3})", u"see note", {}},
      // "vs"/"ve" are not looked at when the label parses.
      {R"({"v":"2-3","vs":"x"})", u"2-3", {2, 3}},
  };
  for (const auto& c : cases) {
    const PelkComment comment = PelkComment::fromJson(obj(c.json));
    EXPECT_EQ(comment.verses(), c.label) << c.json;
    EXPECT_EQ(comment.segments(), c.segments) << c.json;
  }
  const PelkComment full =
      PelkComment::fromJson(obj(R"({"v":"1-3","t":"Title","x":"Body","src":"BC"})"));
  EXPECT_EQ(full.title(), u"Title");
  EXPECT_EQ(full.text(), u"Body");
  EXPECT_EQ(full.source(), "BC");
  EXPECT_EQ(full.toString(), "PelkComment(BC 1-3)");
  // With no verse label the text form says "(chapter)" in its place.
  EXPECT_EQ(PelkComment::fromJson(obj(R"({"src":"BC"})")).toString(), "PelkComment(BC (chapter))");
}

// The last two rows need a label that does not parse, since otherwise the wrong types in "vs" and
// "ve" would go unread and nothing would throw.
TEST(PelkCommentTest, WrongTypesFail) {
  const char* cases[] = {
      R"({"v":3})",
      R"({"t":1})",
      R"({"x":[]})",
      R"({"src":{}})",
      R"({"v":"see note","vs":"4"})",
      R"({"v":"see note","vs":4,"ve":2.5})",
  };
  for (const char* text : cases) {
    EXPECT_THROW(PelkComment::fromJson(obj(text)), json::JsonError) << text;
  }
}

TEST(PelkCommentTest, Intersects) {
  // Sets the segments directly, bypassing label parsing, so these checks depend on the overlap
  // logic alone.
  const auto with = [](std::vector<int> segments) {
    return PelkComment(u"", std::move(segments), u"", u"", "");
  };
  // The bounds may come in either order: (5, 3) means verses 3 to 5. So {1,3} touches at 3 and
  // {4,4} lies inside, while {6,9} begins one verse too late.
  EXPECT_TRUE(with({1, 3}).intersects(5, 3));
  EXPECT_TRUE(with({4, 4}).intersects(5, 3));
  EXPECT_FALSE(with({6, 9}).intersects(5, 3));
  // The match is in the second pair, so the search must not stop at the first or assume that pairs
  // are sorted.
  EXPECT_TRUE(with({6, 9, 1, 1}).intersects(1, 1));
  EXPECT_FALSE(with({}).intersects(1, 200));
}

TEST(PelkCommentTest, ParagraphsAndPointers) {
  // Paragraphs are trimmed, and the empty and space-only lines around them yield no entries.
  const PelkComment c(u"", {}, u"", u" First \n\n  \nSecond\n", "");
  EXPECT_EQ(c.paragraphs(), (std::vector<std::u16string>{u"First", u"Second"}));
  EXPECT_FALSE(c.isPointer());
  EXPECT_EQ(c.pointerRef(), std::nullopt);

  // Trailing dots and spaces are stripped from the reference, but inner dots stay: "Gen. 1:1."
  // gives "Gen. 1:1". When nothing remains the comment still counts as a pointer but has no
  // reference, so isPointer() does not guarantee a value from pointerRef().
  const std::pair<std::u16string, std::optional<std::u16string>> pointers[] = {
      {u"  See PELK comment on John 3:16. .", u"John 3:16"},
      {u"See PELK comment on Gen. 1:1.", u"Gen. 1:1"},
      {u"See PELK comment on", std::nullopt},
      {u"See PELK comment on . . ", std::nullopt},
  };
  for (const auto& [textIn, ref] : pointers) {
    const PelkComment p(u"", {}, u"", textIn, "");
    EXPECT_TRUE(p.isPointer()) << text::u8(textIn);
    EXPECT_EQ(p.pointerRef(), ref) << text::u8(textIn);
  }
  // The opening phrase is matched with its case, so a lower-case "see" makes it ordinary text.
  EXPECT_FALSE(PelkComment(u"", {}, u"", u"see PELK comment on John 1:1", "").isPointer());
}

}  // namespace
}  // namespace cv
