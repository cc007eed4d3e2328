// Tests of the UTF-8/UTF-16 conversions, byte-index maps, cuts, casing and trimming.
#include "platform/text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace cv::text {
namespace {

// "é" precomposed, "e" + combining acute, an emoji (a surrogate pair), Greek and CJK.
const std::string kMixed = "Caf\xC3\xA9 e\xCC\x81 \xF0\x9F\x99\x8F \xCE\xA9\xE6\x97\xA5";

TEST(TextTest, RoundTripsAndUnitCounts) {
  struct Case {
    std::string utf8;
    std::size_t units;
  };
  const std::vector<Case> cases = {
      {"", 0},
      {"In the beginning", 16},
      {"\xC3\x80\xC3\x89\xC3\x8E", 3},          // ÀÉÎ
      {"e\xCC\x81", 2},                          // combining mark stays its own unit
      {"\xF0\x9F\x99\x8F", 2},                   // emoji: one pair
      {"\xF4\x8F\xBF\xBF", 2},                   // U+10FFFF
      {kMixed, 13},
  };
  for (const auto& c : cases) {
    std::u16string s = toU16(c.utf8);
    EXPECT_EQ(s.size(), c.units) << c.utf8;
    EXPECT_EQ(toU8(s), c.utf8) << c.utf8;
  }
  EXPECT_EQ(toU16("\xF0\x9F\x99\x8F"), std::u16string(u"\U0001F64F"));
}

TEST(TextTest, NonAsciiAtEveryPositionOfALongAsciiRun) {
  // The ASCII run is converted in blocks; a non-ASCII byte at any position must end a block.
  const std::string ascii = "For God so loved the world";
  for (std::size_t pos = 0; pos <= ascii.size(); ++pos) {
    std::string withAccent = ascii;
    withAccent.insert(pos, "\xC3\xA9");
    EXPECT_EQ(toU8(toU16(withAccent)), withAccent) << pos;
    EXPECT_EQ(toU16(withAccent).size(), ascii.size() + 1) << pos;
    std::string withBadByte = ascii;
    withBadByte.insert(pos, "\xFF");
    std::u16string expected = toU16(ascii);
    expected.insert(pos, 1, u'\uFFFD');
    EXPECT_EQ(toU16(withBadByte), expected) << pos;
  }
}

TEST(TextTest, MalformedUtf8BecomesReplacement) {
  struct Case {
    std::string utf8;
    std::u16string expected;
  };
  const std::vector<Case> cases = {
      {"a\xFFz", u"a\uFFFDz"},                      // invalid byte
      {"a\x80z", u"a\uFFFDz"},                      // stray continuation
      {"a\xC3", u"a\uFFFD"},                        // truncated at the end
      {"\xE6\x97z", u"\uFFFDz"},                    // truncated 3-byte sequence: one U+FFFD
      {"\xC0\xAF", u"\uFFFD\uFFFD"},                // overlong '/'
      {"\xE0\x80\xAF", u"\uFFFD\uFFFD\uFFFD"},      // overlong 3-byte form
      {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},      // encoded surrogate
      {"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},  // above U+10FFFF
      {"\xF0\x9F\x99", u"\uFFFD"},                  // truncated emoji
  };
  for (const auto& c : cases) EXPECT_EQ(toU16(c.utf8), c.expected) << testing::PrintToString(c.utf8);
}

TEST(TextTest, LoneSurrogatesEncodeAsReplacement) {
  const std::u16string lone = {u'a', 0xD83D, u'b', 0xDE4F, 0xD83D};
  EXPECT_EQ(toU8(lone), "a\xEF\xBF\xBD" "b\xEF\xBF\xBD\xEF\xBF\xBD");
  // The byte map agrees with the encoding (3 bytes per replaced unit).
  EXPECT_EQ(utf8OffsetsOf(lone), (std::vector<int>{0, 1, 4, 5, 8, 11}));
}

TEST(TextTest, ByteOffsetMapBothWays) {
  const std::u16string s = toU16(kMixed);
  const std::vector<int> map = utf8OffsetsOf(s);
  ASSERT_EQ(map.size(), s.size() + 1);
  EXPECT_EQ(map.back(), static_cast<int>(kMixed.size()));
  // C a f é ␠ e ◌́ ␠ 🙏(2) ␠ Ω 日
  EXPECT_EQ(map, (std::vector<int>{0, 1, 2, 3, 5, 6, 7, 9, 10, 10, 14, 15, 17, 20}));
  struct Case {
    int byte;
    int unit;
  };
  const std::vector<Case> back = {
      {0, 0}, {3, 3}, {4, 3} /* inside é */, {5, 4}, {10, 8} /* emoji start */,
      {12, 8} /* inside emoji */, {14, 10}, {17, 12}, {19, 12}, {20, 13}, {99, 13}, {-1, 0},
  };
  for (const auto& c : back) EXPECT_EQ(utf16OffsetFor(map, c.byte), c.unit) << c.byte;
  // Every unit offset maps to a byte offset that maps back to the same character start.
  for (std::size_t i = 0; i <= s.size(); ++i)
    EXPECT_EQ(utf16OffsetFor(map, map[i]), static_cast<int>(safeCut(s, i))) << i;
}

TEST(TextTest, CutsNeverSplitAPair) {
  const std::u16string s = u"ab\U0001F64Fc";  // a b hi lo c
  struct Case {
    std::size_t pos;
    std::size_t cut;
  };
  const std::vector<Case> cases = {{0, 0}, {2, 2}, {3, 2}, {4, 4}, {5, 5}, {50, 5}};
  for (const auto& c : cases) {
    EXPECT_EQ(safeCut(s, c.pos), c.cut) << c.pos;
    EXPECT_EQ(cutTo(s, c.pos).size(), c.cut) << c.pos;
  }
  // A lone low surrogate is not a pair: the cut stays where it is.
  const std::u16string lone = {u'a', 0xDE4F, u'b'};
  EXPECT_EQ(safeCut(lone, 1), 1u);
}

TEST(TextTest, CodePointAt) {
  const std::u16string s = {u'A', 0xD83D, 0xDE4F, 0xD83D};
  std::size_t n = 0;
  EXPECT_EQ(codePointAt(s, 0, &n), U'A');
  EXPECT_EQ(n, 1u);
  EXPECT_EQ(codePointAt(s, 1, &n), U'\U0001F64F');
  EXPECT_EQ(n, 2u);
  EXPECT_EQ(codePointAt(s, 3, &n), char32_t(0xD83D));  // lone high at the end
  EXPECT_EQ(n, 1u);
}

TEST(TextTest, CodePointAndUnitOffsets) {
  // "a😀é\u0301b" with a lone high surrogate at the end: 7 units, 6 code points.
  std::u16string t = u"a\U0001F600e\u0301b";
  t.push_back(u'\xD83D');
  const std::vector<std::pair<std::size_t, std::size_t>> points = {{0, 0}, {1, 1}, {2, 3}, {3, 4}, {4, 5}, {5, 6}, {6, 7}};
  for (const auto& [cp, unit] : points) {
    EXPECT_EQ(utf16OffsetOfCodePoint(t, cp), unit) << cp;
    EXPECT_EQ(codePointOffsetOf(t, unit), cp) << unit;
  }
  EXPECT_EQ(utf16OffsetOfCodePoint(t, 99), t.size());
  EXPECT_EQ(codePointOffsetOf(t, 2), 2u);  // inside the pair counts the pair
  EXPECT_EQ(codePointOffsetOf(t, 99), 6u);
}

TEST(TextTest, CaseMappingKeepsOffsets) {
  struct Case {
    std::u16string in;
    std::u16string lower;
    std::u16string upper;
  };
  const std::vector<Case> cases = {
      {u"LORD God", u"lord god", u"LORD GOD"},
      {u"ÀÉÎ ÕÜ", u"àéî õü", u"ÀÉÎ ÕÜ"},
      {u"ΑΒΓ Ωμέγα", u"αβγ ωμέγα", u"ΑΒΓ ΩΜΈΓΑ"},
      {u"БОГ Слово", u"бог слово", u"БОГ СЛОВО"},
      {u"\U00010400x", u"\U00010428x", u"\U00010400X"},  // Deseret pair maps to a pair
      {u"🙏A", u"🙏a", u"🙏A"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(toLower(c.in), c.lower) << toU8(c.in);
    EXPECT_EQ(toUpper(c.in), c.upper) << toU8(c.in);
    EXPECT_EQ(toLower(c.in).size(), c.in.size());
  }
  const std::u16string lone = {0xD83D, u'A'};
  EXPECT_EQ(toLower(lone), (std::u16string{0xD83D, u'a'}));
  EXPECT_EQ(toLowerUnit(u'Ж'), u'ж');
  EXPECT_EQ(toLowerUnit(u'Q'), u'q');
  EXPECT_EQ(toLowerUnit(char16_t(0xDC00)), char16_t(0xDC00));
}

TEST(TextTest, TrimUnicodeWhiteSpace) {
  EXPECT_EQ(trim(std::u16string_view(u" \t\u00A0\u3000word one\u2029\uFEFF\n")), u"word one");
  EXPECT_EQ(trim(std::u16string_view(u"\u200B")), u"\u200B");  // zero-width space is not white space
  EXPECT_EQ(trim(std::u16string_view(u"   ")), u"");
  EXPECT_EQ(trim(std::string_view(" \xC2\xA0\xE3\x80\x80word\xE2\x80\xA8\r\n")), "word");
  EXPECT_EQ(trim(std::string_view("\xC3\xA9 ")), "\xC3\xA9");
  EXPECT_EQ(trim(std::string_view("\x80 x \xC2")), "\x80 x \xC2");  // broken bytes are kept
  EXPECT_TRUE(isWhiteSpace(0x2009));
  EXPECT_FALSE(isWhiteSpace(0x180E));
}

}  // namespace
}  // namespace cv::text
