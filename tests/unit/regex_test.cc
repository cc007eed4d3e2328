// Tests of the regular-expression layer: JavaScript semantics on UTF-16 text.
#include "platform/regex.h"

#include "platform/text.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace cv {
namespace {

using Groups = std::vector<std::optional<std::u16string>>;

// Collects groups 1 to groupCount(), leaving out the whole match at 0. An unset group becomes
// nullopt while a group that matched nothing becomes an empty string, so the cases can tell the
// two apart: "2 3" expects an empty book, "Ps. 23" an unset verse.
Groups groupsOf(const Regex::Match& m) {
  Groups g;
  for (int i = 1; i <= m.groupCount(); ++i) {
    auto v = m.group(i);
    g.push_back(v ? std::optional<std::u16string>(*v) : std::nullopt);
  }
  return g;
}

// A reference as typed: lazy book text, chapter, verse, and the last numbered item of a
// repeated list of ranges.
const char16_t* const kRefPattern =
    u"^(.*?)\\s*(\\d+)\\s*(?:[:.,\\-]|vs|v)?\\s*(\\d+)?[a-z]?"
    u"(?:\\s*[-–—,;&](?:\\s*(\\d+)[a-z]?|\\s*[a-z])?)*\\s*[.;]?\\s*$";

// The lazy book group grows one character at a time until the rest fits. In "1 John 3:16a" an
// empty book would make 1 the chapter, but then the capital J fits nothing, so the book grows to
// "1 John". In "John 3:16-18, b" the repetition "-18" sets group 4 and ", b" takes the branch
// without a capture; the expected 18 means that a later repetition does not clear the group. "16A"
// fails because the suffix is [a-z] and case counts.
TEST(RegexTest, LazyBookAndLastRepetitionCapture) {
  const Regex re(kRefPattern);
  const auto none = std::nullopt;
  struct Case {
    std::u16string text;
    std::optional<Groups> groups;  // nullopt: no match
  };
  const std::vector<Case> cases = {
      {u"John 3:16-18, 20", Groups{u"John", u"3", u"16", u"20"}},
      {u"John 3:16-18, b", Groups{u"John", u"3", u"16", u"18"}},  // last repetition with a number
      {u"John 3:16–18", Groups{u"John", u"3", u"16", u"18"}},     // en dash
      {u"1 John 3:16a", Groups{u"1 John", u"3", u"16", none}},
      {u"Ps. 23", Groups{u"Ps.", u"23", none, none}},
      {u"2 3", Groups{u"", u"2", u"3", none}},
      {u"Gen 1 vs 2;", Groups{u"Gen", u"1", u"2", none}},
      {u"John 3:16A", std::nullopt},
      {u"John", std::nullopt},
  };
  for (const auto& c : cases) {
    auto m = re.find(c.text);
    // Ends the test when the two sides disagree, because *c.groups below may be read only for a
    // case that expects a match.
    ASSERT_EQ(m.has_value(), c.groups.has_value()) << text::u8(c.text);
    if (m) {
      EXPECT_EQ(groupsOf(*m), *c.groups) << text::u8(c.text);
    }
  }
}

TEST(RegexTest, LookbehindLookaheadAndUtf16Offsets) {
  const Regex token(
      u"(?<![A-Za-z0-9])((?:(?:[123]|III|II|I|First|Second|Third)[ \u00A0\u2009\u202F]+)?"
      u"[A-Z][A-Za-z]*\\.?)(?=[ \u00A0\u2009\u202F]+\\d)");
  // The first emoji fills units 0 and 1, so John starts at 7. "xRom 5" gives nothing: x is no
  // capital, and at R the lookbehind sees the x. The numeral at 29 joins its John across a
  // no-break space.
  const std::u16string text = u"🙏 see John 3:16, xRom 5 and 1\u00A0John 1:9 🙏Gen. 2";
  std::vector<std::pair<int, std::u16string>> found;
  for (const auto& m : token.findAll(text)) found.emplace_back(m.start(1), m.str(1));
  // Offsets count UTF-16 units: each emoji takes two.
  EXPECT_EQ(found, (std::vector<std::pair<int, std::u16string>>{
                       {7, u"John"}, {29, u"1\u00A0John"}, {42, u"Gen."}}));

  // Lookbehind sees the text before the start offset.
  const Regex afterA(u"(?<=a)b");
  auto m = afterA.find(u"ab", 1);
  ASSERT_TRUE(m);
  EXPECT_EQ(m->start(), 1);
  EXPECT_FALSE(afterA.matchAt(u"cb", 1));
  EXPECT_TRUE(Regex(u"\\d(?!\\d)").matchAt(u"12", 1));
  // matchAt tries this one position: at 0 the digit 1 is followed by 2 and fails, though a search
  // from there would go on to the 2.
  EXPECT_FALSE(Regex(u"\\d(?!\\d)").matchAt(u"12", 0));
}

TEST(RegexTest, JavaScriptClassesAndAnchors) {
  struct Case {
    const char16_t* pattern;
    unsigned flags;
    std::u16string text;
    bool matches;
  };
  // Neighbouring rows often differ only in the flag or the text, which shows the rule that
  // decides. In [^\Sx] the class holds the non-space characters, x among them, so its negation
  // leaves white space: U+2009 matches and x does not. An empty class matches nothing, and its
  // negation takes even a line feed.
  const std::vector<Case> cases = {
      {u"^\\s+$", 0, u" \t\u00A0\u2009\u3000\uFEFF\u2028", true},
      {u"^\\s$", 0, u"\u200B", false},         // zero-width space is not white space
      {u"^[\\s]$", 0, u"\u00A0", true},
      {u"^[^\\s]$", 0, u"\u00A0", false},
      {u"^[\\Sx]$", 0, u"é", true},
      {u"^[\\Sx]$", 0, u"\u2009", false},
      {u"^[^\\Sx]$", 0, u"\u2009", true},
      {u"^[^\\Sx]$", 0, u"x", false},
      {u"^\\d$", 0, u"\u0663", false},         // \d is ASCII
      {u"^\\d$", Regex::kUnicode, u"\u0663", true},
      {u"^\\w+$", 0, u"café", false},
      {u"^\\w+$", Regex::kUnicode, u"café", true},
      {u"^.$", 0, u"🙏", true},                // a pair is one character
      {u"^.$", 0, u"\r", false},
      {u"^.$", 0, u"\u2028", false},
      {u"^.$", Regex::kDotAll, u"\n", true},
      {u"a$", 0, u"a\n", false},               // $ only at the very end
      {u"^b$", 0, u"a\nb", false},
      {u"^b$", Regex::kMultiline, u"a\nb\r\nc", true},
      {u"^c", Regex::kMultiline, u"a\u2028c", true},
      {u"éλж", Regex::kIgnoreCase, u"ÉΛЖ", true},
      {u"ÀÉÎ", Regex::kIgnoreCase, u"àéî", true},
      {u"éλж", 0, u"ÉΛЖ", false},
      {u"^\\u00e9\\x41$", 0, u"éA", true},
      {u"^\\uD83D\\uDE4F\\u{1F64F}$", 0, u"🙏🙏", true},
      {u"^[\\u{1F600}-\\u{1F64F}]$", 0, u"🙏", true},
      {u"^(a)?b\\1$", 0, u"b", true},          // an unset group's backreference is empty
      {u"^a\\/b$", 0, u"a/b", true},
      {u"^[[]$", 0, u"[", true},
      {u"[]", 0, u"a", false},
      {u"^[^]$", 0, u"\n", true},
  };
  // test() looks for a match anywhere, hence the anchors: without them \w+ would be satisfied by
  // the "caf" of "café".
  for (const auto& c : cases)
    EXPECT_EQ(Regex(c.pattern, c.flags).test(c.text), c.matches)
        << text::u8(c.pattern) << " on " << text::u8(c.text);
}

// In "zb" the second alternative matches, so group 1 takes no part and group 2, named y, holds the
// b.
TEST(RegexTest, UnsetAndNamedGroups) {
  const Regex re(u"(?<x>a)|(?<y>b)");
  auto m = re.find(u"zb");
  ASSERT_TRUE(m);
  EXPECT_EQ(m->start(), 1);
  EXPECT_EQ(m->start(1), -1);
  EXPECT_EQ(m->end(1), -1);
  EXPECT_FALSE(m->group(1));
  // str() gives an empty string for an unset group too; code that must tell unset from empty has
  // to ask group() or start().
  EXPECT_EQ(m->str(1), u"");
  EXPECT_EQ(m->group("y"), std::u16string_view(u"b"));
  EXPECT_FALSE(m->group("x"));
  EXPECT_FALSE(m->group("nope"));
  // A number beyond the last group acts like an unset group and does not throw.
  EXPECT_EQ(m->start(7), -1);
  EXPECT_EQ(re.groupIndex("y"), 2);
  EXPECT_EQ(re.groupIndex("z"), -1);
  EXPECT_EQ(re.groupCount(), 2);
}

TEST(RegexTest, FindAllAdvancesPastEmptyMatchesByCodePoint) {
  struct Case {
    const char16_t* pattern;
    std::u16string text;
    std::vector<int> starts;
  };
  // The text a🙏b has four units, and the empty pattern matches at 0, 1, 3 and 4: 2 lies inside the
  // pair and 4 is the end. For a* on "baa" there is an empty match at 0, "aa" at 1, and an empty
  // one at the end, 3.
  const std::vector<Case> cases = {
      {u"", u"a🙏b", {0, 1, 3, 4}},
      {u"a*?", u"aa", {0, 1, 2}},
      {u"a*", u"baa", {0, 1, 3}},
      {u"\\d+", u"1 22 333", {0, 2, 5}},
      {u"x", u"", {}},
  };
  for (const auto& c : cases) {
    std::vector<int> starts;
    for (const auto& m : Regex(c.pattern).findAll(c.text)) starts.push_back(m.start());
    EXPECT_EQ(starts, c.starts) << text::u8(c.pattern) << " on " << text::u8(c.text);
  }
  // A start offset inside a pair moves past it.
  auto m = Regex(u"").find(u"🙏", 1);
  ASSERT_TRUE(m);
  EXPECT_EQ(m->start(), 2);
}

TEST(RegexTest, ReplaceAndSplit) {
  struct Case {
    const char16_t* pattern;
    std::u16string text;
    std::u16string replacement;
    bool all;
    std::u16string expected;
  };
  // On "abc" with match b, the three marks insert what precedes the match (a), the match itself
  // and what follows it (c), and the untouched a and c stay around the brackets. A name unknown to
  // a pattern with named groups inserts nothing, while without named groups the same text is kept
  // literally.
  const std::vector<Case> cases = {
      {u"\\s+", u" a \u00A0 b\n", u" ", true, u" a b "},
      {u"(\\w+) (\\w+)", u"john smith", u"$2, $1", false, u"smith, john"},
      {u"b", u"abc", u"[$`|$&|$']", false, u"a[a|b|c]c"},
      {u"b", u"abc", u"$$1 $1 $", false, u"a$1 $1 $c"},  // no group 1: "$1" stays
      {u"(a)|(b)", u"ab", u"<$1$2>", true, u"<a><b>"},   // unset groups insert nothing
      {u"(?<d>\\d)", u"x1y2", u"#$<d>$<zz>", true, u"x#1y#2"},
      {u"(a)", u"a", u"$<d>", false, u"$<d>"},           // no named groups: literal
      {u"(\\d)(\\d)?", u"12", u"$10$2", false, u"102"},  // $10 is $1 then "0" with 2 groups
      {u"^(\\d*)u", u"1usamuweli", u"$1", false, u"1samuweli"},
      {u"", u"a🙏", u"-", true, u"-a-🙏-"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Regex(c.pattern).replace(c.text, c.replacement, c.all), c.expected)
        << text::u8(c.pattern) << " on " << text::u8(c.text);

  EXPECT_EQ(Regex(u"\\d").replace(u"a1b2", [](const Regex::Match& m) { return m.str() + m.str(); },
                                  true),
            u"a11b22");

  using Pieces = std::vector<std::u16string>;
  // A run of white space is one separator, and the empty pieces before the first and after the
  // last separator are kept.
  EXPECT_EQ(Regex(u"\\s+").split(u"  in the\u3000beginning "), (Pieces{u"", u"in", u"the", u"beginning", u""}));
  EXPECT_EQ(Regex(u"").split(u"a🙏"), (Pieces{u"a", u"🙏"}));
  // An empty text gives one empty piece when the pattern does not match it, and no piece at all
  // when the pattern matches the empty text, as in the next line.
  EXPECT_EQ(Regex(u",").split(u""), (Pieces{u""}));
  EXPECT_EQ(Regex(u"").split(u""), (Pieces{}));
}

TEST(RegexTest, InvalidPatternsThrowWithTheirText) {
  // In order: an open group, an open class, bounds in the wrong order, nothing to repeat, a group
  // name used twice, and a lone backslash at the end.
  for (const char* bad : {"(", "[a", "a{2,1}", "*a", "(?<n>a)(?<n>b)", "\\"}) {
    try {
      Regex re(bad);
      ADD_FAILURE() << bad;
    } catch (const RegexError& e) {
      EXPECT_NE(std::string(e.what()).find(bad), std::string::npos) << e.what();
    }
  }
}

TEST(RegexTest, SharedAcrossThreads) {
  // Each repetition of the text gives two matches, "3:16" and "4"; the 16 follows a colon, not
  // white space, and starts none. 2000 repetitions give 4000.
  const Regex re(u"(?<=\\s)(\\d{1,3})(?::(\\d{1,3}))?");
  std::u16string text;
  for (int i = 0; i < 2000; ++i) text += u"🙏 John 3:16 and 4 ";
  std::vector<std::size_t> counts(4);
  std::vector<std::thread> threads;
  // Each thread writes its own element, and the vector keeps its size, so no lock is needed; the
  // counts are read after the joins. t is captured by value because the loop goes on changing it.
  for (std::size_t t = 0; t < counts.size(); ++t)
    threads.emplace_back([&, t] { counts[t] = re.findAll(text).size(); });
  for (auto& th : threads) th.join();
  for (auto n : counts) EXPECT_EQ(n, 4000u);
}

// Sticky matching deep inside a long text, with pairs and lone surrogates about: at every
// position matchAt gives exactly the match that a search from there finds starting there (none
// inside a pair), groups included, also with several threads starting on one Regex at once.
TEST(RegexTest, MatchAtOnALongTextAgreesWithFindAtEveryPosition) {
  std::u16string text;
  for (int i = 0; text.size() < 8000; ++i) {
    text += u"🙏 John 3:16 and 4\nrom 5:1 Éph 2\u2028";
    if (i % 7 == 3) text += u'\xD800';  // lone high surrogate
    // When both conditions hold, first at i = 38, this unit directly follows the high one and the
    // two form a real pair. A high surrogate added by itself stays single, since the next piece
    // begins with another high one.
    if (i % 11 == 5) text += u'\xDC00';  // lone low surrogate
  }
  // The checks further down pick patterns 0, 3 and 6 by index, so a new pattern belongs at the
  // end.
  const std::vector<Regex> patterns = {
      Regex(u"(?<=\\s)(\\d{1,3})(?::(\\d{1,3}))?"),
      Regex(u"\\s*(\\d{1,3})(?:\\s*:\\s*(\\d{1,3}))?"),
      Regex(u"(?<![A-Za-z])([A-Z][a-z]+)\\b(?= )"),
      Regex(u"(?<=🙏 )\\w+"),
      Regex(u"éph|john", Regex::kIgnoreCase),
      Regex(u"^rom \\d+", Regex::kMultiline),
      Regex(u"."),
      Regex(u"$"),
      Regex(u""),
  };
  // Records one entry for each position, the end included: six offsets for a match, an empty
  // vector for none. Groups that are unset or that the pattern lacks give -1, so patterns with
  // fewer than two groups compare the same way.
  auto sweep = [&](const Regex& re) {
    std::vector<std::vector<int>> got;
    for (std::size_t p = 0; p <= text.size(); ++p) {
      auto m = re.matchAt(text, p);
      got.push_back(m ? std::vector<int>{m->start(), m->end(), m->start(1), m->end(1),
                                         m->start(2), m->end(2)}
                      : std::vector<int>{});
    }
    return got;
  };
  for (std::size_t k = 0; k < patterns.size(); ++k) {
    SCOPED_TRACE("pattern " + std::to_string(k));
    const Regex& re = patterns[k];
    std::size_t hits = 0;
    const auto got = sweep(re);
    for (std::size_t p = 0; p <= text.size(); ++p) {
      const bool insidePair = p > 0 && p < text.size() && text::isHighSurrogate(text[p - 1]) &&
                              text::isLowSurrogate(text[p]);
      // find may go on to a later match, which counts as no match at p. With pattern 0, a search
      // from 0 finds the 3 at 8, so positions 0 to 7 expect nothing and 8 expects {8, 12, 8, 9,
      // 10, 12}.
      auto f = re.find(text, p);
      std::vector<int> expected;
      if (f && !insidePair && f->start() == static_cast<int>(p))
        expected = {f->start(), f->end(), f->start(1), f->end(1), f->start(2), f->end(2)};
      ASSERT_EQ(got[p], expected) << "at " << p;
      hits += !expected.empty();
    }
    // Without a hit, the comparisons above would pass with nothing but empty entries on both
    // sides.
    EXPECT_GT(hits, 0u);
  }

  // Deep in the text: the lookbehind sees what comes before the position.
  const std::size_t deep = text.rfind(u"John 3:16");
  ASSERT_GT(deep, 7000u);
  // From the J, +5 is the 3 and +7 the first digit of 16; -3 is the start of the emoji and -2 its
  // second half.
  auto ref = patterns[0].matchAt(text, deep + 5);
  ASSERT_TRUE(ref);
  EXPECT_EQ(ref->str(1), u"3");
  EXPECT_EQ(ref->str(2), u"16");
  EXPECT_FALSE(patterns[0].matchAt(text, deep + 7));  // after ':' not white space
  auto john = patterns[3].matchAt(text, deep);
  ASSERT_TRUE(john);
  EXPECT_EQ(john->str(), u"John");
  auto pair = patterns[6].matchAt(text, deep - 3);
  ASSERT_TRUE(pair);
  EXPECT_EQ(pair->str(), u"🙏");
  EXPECT_FALSE(patterns[6].matchAt(text, deep - 2));  // inside that pair

  // A failed sticky match never goes on past a lone surrogate to a later match.
  std::u16string broken = u"\n";
  broken += u'\xD800';
  broken += u"🙏x";
  // None of these patterns accepts the line feed at 0, though each would accept the emoji at 2, so
  // a match here would mean the sticky search had moved on.
  for (const char16_t* p : {u".", u"\\d|🙏", u"[^\\n]"})
    EXPECT_FALSE(Regex(p).matchAt(broken, 0)) << text::u8(p);
  EXPECT_EQ(Regex(u".").matchAt(broken, 2).value().end(), 4);

  // Several threads making the first sticky match on one Regex at once.
  const Regex fresh(u"(?<=\\s)(\\d{1,3})(?::(\\d{1,3}))?");
  const auto expected = sweep(patterns[0]);
  std::vector<std::thread> threads;
  // The elements are int, not bool: std::vector<bool> packs its elements into shared words, and
  // threads writing neighbouring ones would race.
  std::vector<int> same(4);
  for (std::size_t t = 0; t < same.size(); ++t)
    threads.emplace_back([&, t] { same[t] = sweep(fresh) == expected; });
  for (auto& th : threads) th.join();
  for (std::size_t t = 0; t < same.size(); ++t) EXPECT_TRUE(same[t]) << "thread " << t;
}

TEST(RegexTest, EscapeMakesALiteral) {
  // Unescaped, the parentheses would be a group, the brackets a class, {2} a count and the bar an
  // alternative, so the text would not match itself.
  const std::u16string literal = u"1 Cor. (3:16) [a-b] $5 ^x | y+ {2} \\ é";
  const Regex re(Regex::escape(literal));
  const std::u16string text = u"see " + literal + u"!";
  auto m = re.find(text);
  ASSERT_TRUE(m);
  EXPECT_EQ(m->start(), 4);
  EXPECT_EQ(m->str(), literal);
}

}  // namespace
}  // namespace cv
