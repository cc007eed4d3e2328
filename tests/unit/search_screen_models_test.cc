// What the Bible search and Strong's occurrences screens show, from plain values: the searched
// versions, the chip and status lines, grouping hits by verse, and the occurrence lines.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "data/strongs.h"
#include "platform/text.h"
#include "screens/bible/bible_search_model.h"
#include "screens/bible/strongs_occurrences_model.h"
#include "support/fixtures.h"

namespace cv {
namespace {

using text::u16;

const std::vector<BibleVersion>& table() {
  static const std::vector<BibleVersion> versions = {
      {"kjv", "King James Version", "KJV", "en"},
      {"web", "World English Bible", "WEB", "en"},
      {"asv", "American Standard Version", "ASV", "en"},
      {"sn", "Bhaibheri", "SNA", "sn"},
  };
  return versions;
}

TEST(BibleSearchModel, ScopedVersions) {
  using V = std::vector<std::string>;
  struct Case {
    V chosen;
    std::string primary;
    V want;
  } cases[] = {
      {{}, "web", {"web"}},
      {{"web", "kjv"}, "kjv", {"kjv", "web"}},               // table order
      {{"sn", "asv", "web", "kjv"}, "kjv", {"kjv", "web", "asv"}},  // at most three
      {{"gone"}, "web", {"web"}},                            // nothing left: the primary
      {{"gone"}, "gone", {"kjv"}},                           // nor that: the KJV
  };
  for (const Case& c : cases) {
    EXPECT_EQ(scopedVersions(c.chosen, c.primary, table()), c.want) << c.primary;
  }
  EXPECT_EQ(scopedVersions(V{"web"}, "kjv", {}), V{"kjv"});
}

TEST(BibleSearchModel, ChipBadgeStatusAndEmptyText) {
  using V = std::vector<std::string>;
  EXPECT_EQ(searchVersionsChipLabel(V{"kjv"}, table()), "KJV \u00b7 King James Version");
  EXPECT_EQ(searchVersionsChipLabel(V{"web", "kjv", "asv"}, table()), "WEB +2");
  EXPECT_EQ(searchVersionsChipLabel(V{"gone"}, table()), " \u00b7 ");
  EXPECT_EQ(versionBadge("web", table()), "WEB");
  EXPECT_EQ(versionBadge("xyz", table()), "XYZ");

  struct Case {
    std::u16string query;
    bool running;
    std::size_t groups;
    bool truncated;
    std::string text;
    bool narrow;
  } cases[] = {
      {u"", false, 0, false, "", false},
      {u" \u00a0 ", false, 0, false, "", false},  // NBSP is white space
      {u" l ", false, 0, false, "Type at least two letters", false},
      {u"lo", true, 4, true, "Searching\u2026", false},
      {u"lord", false, 12, true, "12+ results", true},
      {u"lord", false, 0, false, "0 results", false},
  };
  for (const Case& c : cases) {
    const SearchStatus s = searchStatus(c.query, c.running, c.groups, c.truncated);
    EXPECT_EQ(s.text, c.text) << text::u8(c.query);
    EXPECT_EQ(s.narrow, c.narrow) << text::u8(c.query);
  }
  EXPECT_EQ(searchEmptyKey(u"", true, false, false), "searchBibleHint");
  EXPECT_EQ(searchEmptyKey(u"\u00a0", false, false, false), "");  // recent searches show
  EXPECT_EQ(searchEmptyKey(u"lord", false, false, false), "noResults");
  EXPECT_EQ(searchEmptyKey(u"lord", false, true, false), "");
  EXPECT_EQ(searchEmptyKey(u"l", true, false, false), "");
  EXPECT_EQ(searchEmptyKey(u"lord", true, false, true), "");
}

BibleHit hit(const std::shared_ptr<const BibleBook>& book, int chapter, int verse, std::string version) {
  return BibleHit{book, chapter, verse, std::make_shared<const std::u16string>(u"x"), {}, std::move(version)};
}

TEST(BibleSearchModel, GroupsAppendOnlyTheNewHits) {
  const auto john = std::make_shared<const BibleBook>(test::fixtureBooks()[42]);
  const auto acts = std::make_shared<const BibleBook>(test::fixtureBooks()[43]);
  std::vector<BibleHit> hits = {hit(john, 3, 16, "kjv"), hit(john, 3, 16, "web"), hit(john, 3, 17, "kjv")};
  std::vector<VerseGroup> groups;
  EXPECT_EQ(appendVerseGroups(groups, hits, 0), 0u);
  ASSERT_EQ(groups.size(), 2u);
  EXPECT_EQ(groups[0].hits.size(), 2u);  // one verse in two versions: one group

  // The next frame repeats the hits and adds a book: only its groups are added.
  hits.push_back(hit(acts, 1, 1, "kjv"));
  hits.push_back(hit(acts, 1, 1, "web"));
  EXPECT_EQ(appendVerseGroups(groups, hits, 3), 2u);
  ASSERT_EQ(groups.size(), 3u);
  EXPECT_EQ(groups[2].hits.size(), 2u);
  EXPECT_EQ(groups[1].hits.size(), 1u);
  // A hit of the last group's verse joins it and reports that group changed.
  hits.push_back(hit(acts, 1, 1, "asv"));
  EXPECT_EQ(appendVerseGroups(groups, hits, 5), 2u);
  EXPECT_EQ(groups[2].hits.size(), 3u);

  EXPECT_EQ(text::u8(verseGroupHeader(groups[0], BookNameLanguage::english)), "John 3:16");
  EXPECT_EQ(versionNameLanguage("sn", table()), BookNameLanguage::shona);
  EXPECT_EQ(versionNameLanguage("gone", table()), BookNameLanguage::english);
}

TEST(StrongsOccurrencesModel, HeadingsReferencesAndBoldWords) {
  const auto& books = test::fixtureBooks();
  // Two verses of Genesis across chapters share a heading; a book not in the list shows its number.
  const std::vector<StrongsVerse> verses = {{1, 1, 1}, {1, 2, 4}, {19, 23, 1}, {70, 1, 1}};
  EXPECT_TRUE(occurrenceStartsBook(verses, 0));
  EXPECT_FALSE(occurrenceStartsBook(verses, 1));
  EXPECT_TRUE(occurrenceStartsBook(verses, 2));
  EXPECT_EQ(text::u8(occurrenceReference(books, verses[1], BookNameLanguage::english)), "Genesis 2:4");
  EXPECT_EQ(text::u8(occurrenceReference(books, verses[3], BookNameLanguage::english)), "70 1:1");
  EXPECT_EQ(occurrenceBookName(books, 1, BookNameLanguage::shona), books[0].nameSn());
  EXPECT_EQ(occurrencesCountLine(5519), "Where else it appears \u00b7 5519");

  Bible::Books text;
  text[1][1] = {u"In the beginning God created", u"And the earth"};
  const Bible bible(text);
  EXPECT_EQ(occurrenceVerseText(bible, {1, 1, 2}), u"And the earth");
  EXPECT_EQ(occurrenceVerseText(bible, {1, 1, 3}), u"");
  EXPECT_EQ(occurrenceVerseText(bible, {1, 2, 1}), u"");

  // Code 0 on two words of one verse, and on a word that also carries code 1.
  StrongsParts parts;
  parts.codes = {"H430", "H853"};
  parts.byVerse[strongsVerseKey(1, 1, 1)] = {0, 2, 0, 17, 20, 0, 21, 28, 0, 21, 28, 1};
  parts.byCode[0] = {strongsVerseKey(1, 1, 1)};
  const StrongsIndex index = StrongsIndex::fromParts(std::move(parts));
  EXPECT_EQ(strongsCodeIndex(index, "H853"), 1);
  EXPECT_EQ(strongsCodeIndex(index, "H3068"), -1);
  EXPECT_EQ(occurrenceEmphasis(index, 0, {1, 1, 1}),
            (std::vector<TextRange>{{0, 2}, {17, 20}, {21, 28}}));
  EXPECT_EQ(occurrenceEmphasis(index, 1, {1, 1, 1}), (std::vector<TextRange>{{21, 28}}));
}

}  // namespace
}  // namespace cv
