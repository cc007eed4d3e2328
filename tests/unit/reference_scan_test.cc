// References in running prose: what is taken and what is refused, tail lists, the separators
// prose uses, references that would overlap, length limits and the per-text memo (the scan's
// speed is measured in bench/); the links made of them spell their text exactly.
#include "data/reference_scan.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/json.h"
#include "platform/text.h"
#include "support/fixtures.h"
#include "widgets/prose_links.h"
#include "widgets/span_tree.h"

namespace cv {
namespace {

const std::vector<BibleBook>& books() { return test::fixtureBooks(); }

ProseRef ref(int start, int end, int book, int chapter, std::optional<int> verse = std::nullopt,
             std::optional<int> endVerse = std::nullopt) {
  return ProseRef{start, end, RefMatch{books()[book - 1], chapter, verse, endVerse, false}};
}

std::string describe(const std::vector<ProseRef>& refs) {
  std::string s;
  for (const auto& r : refs) s += r.toString() + " ";
  return s;
}

TEST(ReferenceScanTest, FindsReferencesInProse) {
  const auto none = std::nullopt;
  struct Case {
    std::u16string text;
    std::vector<ProseRef> want;
  };
  const std::vector<Case> cases = {
      {u"See John 3:16 today", {ref(4, 13, 43, 3, 16)}},
      {u"Ps. 23:1-4, 6", {ref(0, 13, 19, 23, 1, 6)}},
      {u"John 3:16; 4:2", {ref(0, 14, 43, 3, 16)}},  // a chapter change drops the end verse
      {u"Matthew 5:3-12; 6:1 says", {ref(0, 19, 40, 5, 3)}},
      {u"Psalm 23, 24", {ref(0, 12, 19, 23)}},  // no verse, so no end verse
      {u"I John 1:9", {ref(0, 10, 62, 1, 9)}},
      {u"1 John 1:9", {ref(0, 10, 62, 1, 9)}},
      {u"First John 1:9", {ref(0, 14, 62, 1, 9)}},
      {u"III John 1:2", {ref(0, 12, 64, 1, 2)}},
      {u"read 2 Cor. 5:17.", {ref(5, 16, 47, 5, 17)}},
      {u"Gen 1:1", {ref(0, 7, 1, 1, 1)}},
      {u"Gen. 1:1", {ref(0, 8, 1, 1, 1)}},
      {u"(Jn. 3:16)", {ref(1, 9, 43, 3, 16)}},
      {u"John 3:16 and 18", {ref(0, 16, 43, 3, 16, 18)}},
      {u"John 3:16, and 18", {ref(0, 17, 43, 3, 16, 18)}},
      {u"John 3:16\u201318", {ref(0, 12, 43, 3, 16, 18)}},
      {u"John 3:16 \u2014 18b", {ref(0, 15, 43, 3, 16, 18)}},
      {u"Jude 5 and 7", {ref(0, 12, 65, 1)}},  // chapter clamped; no verse, no end
      // Separators prose uses between the parts.
      {u"John\u00A03:16", {ref(0, 9, 43, 3, 16)}},
      {u"John\u202F3\u202F:\u202F16", {ref(0, 11, 43, 3, 16)}},
      {u"1\u00A0John\u20091:9", {ref(0, 10, 62, 1, 9)}},
      {u"John 3:16\u00A0-\u202F18", {ref(0, 14, 43, 3, 16, 18)}},
      // Only those four: a tab or a line break is no separator.
      {u"John\t3:16", {}},
      {u"John 3:16\n-18", {ref(0, 9, 43, 3, 16)}},
      // Two references; a tail item never runs into the next one.
      {u"John 3:16, Acts 2:38", {ref(0, 9, 43, 3, 16), ref(11, 20, 44, 2, 38)}},
      {u"John 3:16, 2 John 1:9", {ref(0, 9, 43, 3, 16), ref(11, 21, 63, 1, 9)}},
      // References never overlap: a number that starts the next book token belongs to it, so
      // the earlier reference ends before it and drops the verse it would have taken.
      {u"Compare Romans 8: 1 Corinthians 2:9.", {ref(8, 16, 45, 8), ref(18, 35, 46, 2, 9)}},
      {u"Read John 3: 1 Kings 2:4", {ref(5, 11, 43, 3), ref(13, 24, 11, 2, 4)}},
      {u"Romans 8:1 Corinthians 2:9", {ref(0, 8, 45, 8), ref(9, 26, 46, 2, 9)}},
      {u"John 3:\u00A01\u00A0Kings 2:4", {ref(0, 6, 43, 3), ref(8, 19, 11, 2, 4)}},
      {u"Romans 8: 1 Corinthians 2: 2 Kings 5:1",
       {ref(0, 8, 45, 8), ref(10, 25, 46, 2), ref(27, 38, 12, 5, 1)}},
      {u"John 3: 1 John 1:9, 12", {ref(0, 6, 43, 3), ref(8, 22, 62, 1, 9, 12)}},
      // ... and when it was the chapter, nothing is left of the earlier one.
      {u"Psalm 2 Samuel 7", {ref(6, 16, 10, 7)}},
      // A number followed by no book token stays the earlier reference's verse.
      {u"John 3: 16 and more", {ref(0, 10, 43, 3, 16)}},
      {u"Romans 8: 1 John said", {ref(0, 11, 45, 8, 1)}},
      {u"Romans 8: 1 Xyz 2:9", {ref(0, 11, 45, 8, 1)}},
      // Refused.
      {u"john 3:16", {}},
      {u"Song of Solomon 2:1", {}},
      {u"Is 53 and Am 5", {}},
      {u"Jn 3:16", {}},
      {u"Samuel 3", {}},
      {u"John 1234", {}},
      {u"xJohn 3:16", {}},
      {u"Hezekiah 3:1", {}},
      {u"John chapter 3", {}},
  };
  (void)none;
  for (const auto& c : cases) {
    const ProseRefs got = scanProseRefs(books(), c.text);
    ASSERT_TRUE(got) << text::u8(c.text);
    EXPECT_EQ(*got, c.want) << text::u8(c.text) << " -> " << describe(*got);
    // As links, the text is spelt exactly once: each reference is one link over its range.
    const Span span = proseLinkSpan(books(), c.text, SpanStyle{}, Rgba{}, true, nullptr);
    EXPECT_EQ(spanText(span), c.text) << text::u8(c.text);
    std::vector<std::u16string> links, want;
    for (const RichRun& run : flattenSpan(span, RichStyle{}).runs) {
      if (run.onTap) links.push_back(run.text);
    }
    for (const ProseRef& r : c.want) want.push_back(c.text.substr(r.start, r.end - r.start));
    EXPECT_EQ(links, want) << text::u8(c.text);
  }
}

TEST(ReferenceScanTest, LinksSpellTheTextWhateverRangesTheyAreGiven) {
  // Out of order, overlapping, empty, and past either end of the text.
  const std::u16string text = u"See John 3:16 and Acts 2:38 now";
  const std::vector<ProseRef> refs = {ref(18, 27, 44, 2, 38), ref(4, 13, 43, 3, 16),
                                      ref(8, 20, 43, 3),      ref(10, 12, 43, 3),
                                      ref(25, 99, 44, 2),     ref(-5, 2, 1, 1),
                                      ref(14, 14, 1, 1),      ref(40, 50, 1, 1)};
  std::vector<std::string> opened;
  const Span span = proseLinkSpan(text, refs, SpanStyle{}, Rgba{}, true,
                                  [&](const RefMatch& m) { opened.push_back(m.toString()); });
  EXPECT_EQ(spanText(span), text);
  std::vector<std::u16string> links;
  for (const RichRun& run : flattenSpan(span, RichStyle{}).runs) {
    if (!run.onTap) continue;
    links.push_back(run.text);
    (*run.onTap)();
  }
  // Sorted by start; each range starts no earlier than the end of the one before it.
  EXPECT_EQ(links, (std::vector<std::u16string>{u"Se", u"John 3:16", u" and Ac", u"ts 2:38",
                                                u" now"}));
  EXPECT_EQ(opened.size(), links.size());

  const Span none = proseLinkSpan(text, std::vector<ProseRef>{ref(3, 3, 1, 1), ref(60, 70, 1, 1)},
                                  SpanStyle{}, Rgba{}, true, nullptr);
  EXPECT_EQ(spanText(none), text);
  EXPECT_TRUE(none->children.empty());
}

TEST(ReferenceScanTest, OffsetsCountUtf16Units) {
  const std::u16string text = u"\U0001F64F See John 3:16";  // the emoji takes two units
  const ProseRefs got = scanProseRefs(books(), text);
  ASSERT_EQ(got->size(), 1u);
  EXPECT_EQ((*got)[0], ref(7, 16, 43, 3, 16));
}

TEST(ReferenceScanTest, LengthLimitsAndEmptyBookList) {
  std::u16string text = u"John 3:16 ";
  text.resize(8000, u'x');
  EXPECT_EQ(scanProseRefs(books(), text)->size(), 1u);
  text.push_back(u'x');
  EXPECT_TRUE(scanProseRefs(books(), text)->empty());
  EXPECT_TRUE(scanProseRefs(books(), u"J 1")->empty());
  EXPECT_TRUE(scanProseRefs({}, u"John 3:16")->empty());
}

TEST(ReferenceScanTest, ChapterClampedIsNotCompared) {
  const ProseRef a = ref(0, 6, 65, 1);
  ProseRef b = a;
  b.ref.chapterClamped = !a.ref.chapterClamped;
  EXPECT_EQ(a, b);
  EXPECT_EQ(a.hash(), b.hash());
  EXPECT_NE(a, ref(0, 6, 65, 1, 1));
  EXPECT_EQ(ref(4, 13, 43, 3, 16, 18).toString(), "ProseRef(4-13, John 3:16-18)");
}

TEST(ReferenceScanTest, RemembersTheLast64Texts) {
  const std::u16string text = u"Remembered: Romans 8:28";
  const ProseRefs first = scanProseRefs(books(), text);
  EXPECT_EQ(scanProseRefs(books(), text), first);  // the same list object

  auto other = [](int i) { return u"Other text " + text::u16(std::to_string(i)) + u": Jude 1:1"; };
  for (int i = 0; i < 63; ++i) scanProseRefs(books(), other(i));
  EXPECT_EQ(scanProseRefs(books(), text), first) << "63 newer texts keep it";
  for (int i = 100; i < 164; ++i) scanProseRefs(books(), other(i));
  const ProseRefs again = scanProseRefs(books(), text);
  EXPECT_NE(again, first) << "64 newer texts push it out";
  EXPECT_EQ(*again, *first);

  // A different book list object forgets everything, even with the same contents.
  const std::vector<BibleBook> copy = books();
  const ProseRefs fromCopy = scanProseRefs(copy, text);
  EXPECT_NE(fromCopy, again);
  EXPECT_EQ(*fromCopy, *again);
  EXPECT_EQ(scanProseRefs(copy, text), fromCopy);
}

TEST(ReferenceScanTest, RepeatedLayoutsOfAParagraphReuseItsList) {
  // Dense lesson prose: a reference with a tail about every 60 units, up to the 8000 limit.
  // Laying out a page again asks for every paragraph again; each gives back the very list
  // it gave the first time, so no matching is repeated.
  const char16_t* refs[] = {u"John 3:16-18, 20", u"Ps. 23:1-4; 6:2", u"1 John 1:9 and 12"};
  std::vector<std::u16string> paragraphs;
  for (int salt = 0; salt < 4; ++salt) {
    std::u16string p;
    for (int i = 0; p.size() < 7900; ++i) {
      p += u"The lesson (" + text::u16(std::to_string(salt * 1000 + i)) + u") reads ";
      p += refs[i % 3];
      p += u" with care. ";
    }
    paragraphs.push_back(std::move(p));
  }
  std::vector<ProseRefs> first;
  for (const auto& p : paragraphs) first.push_back(scanProseRefs(books(), p));
  for (std::size_t i = 0; i < paragraphs.size(); ++i) {
    EXPECT_GT(first[i]->size(), 100u);
    EXPECT_EQ(scanProseRefs(books(), paragraphs[i]), first[i]) << "paragraph " << i;
  }
}

TEST(ReferenceScanTest, AnOverLongTextIsNotSearchedAtAll) {
  // References all the way through, but longer than the limit: nothing is looked for, so
  // nothing is found (not merely the part past the limit).
  std::u16string text;
  while (text.size() <= 50000) text += u"See John 3:16. ";
  EXPECT_TRUE(scanProseRefs(books(), text)->empty());
  EXPECT_EQ(scanProseRefs(books(), text.substr(0, 7995))->size(), 533u);
}

}  // namespace
}  // namespace cv
