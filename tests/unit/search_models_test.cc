// The search header thresholds, the recent-searches rows and the go-to-reference card.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "data/bible_reference.h"
#include "platform/text.h"
#include "unit/support/fixtures.h"
#include "widgets/reference_suggestions_model.h"
#include "widgets/search_header_model.h"

namespace cv {
namespace {

using text::u16;
using text::u8;

TEST(SearchHeader, CompactAndTightThresholds) {
  // Used by one row below: 175 above the keyboard with a NaN scale is expected to be compact, so
  // NaN has to count as scale 1. Comparisons with NaN are false, so it would slip through plain
  // limit checks.
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  // The rows sit on both sides of each limit. The room is height minus keyboard, and a value equal
  // to the limit still passes. The compact limit is 176 at scale 1 and grows by 112 for each
  // further unit of scale, so scale 2 gives 288 and scale 4 gives 512. The tight limit at scale 1
  // is 44. A top inset raises both: with 24 they become 200 and 68, so 367 - 300 = 67 is tight.
  struct Case {
    double height, keyboard, top;
    std::optional<double> scale;
    bool compact, tight;
  } cases[] = {
      {100, 0, 0, 1, false, false},  // keyboard down: never, however small
      {10, 0, 0, 4, false, false},
      {476, 300, 0, 1, false, false},  // 176 above the keyboard
      {475.5, 300, 0, 1, true, false},
      {344, 300, 0, 1, true, false},  // 44
      {343, 300, 0, 1, true, true},
      {588, 300, 0, 2, false, false},  // scale 2: 288
      {587, 300, 0, 2, true, false},
      {812, 300, 0, 5, false, false},  // scale 5 counts as 4: 512
      {811, 300, 0, 5, true, false},
      {476, 300, 0, 0.5, false, false},  // below 1 counts as 1
      {476, 300, 0, std::nullopt, false, false},
      {475, 300, 0, kNaN, true, false},
      {500, 300, 24, 1, false, false},  // the top inset adds: 200
      {499, 300, 24, 1, true, false},
      {367, 300, 24, 1, true, true},
  };
  for (const Case& c : cases) {
    SearchMediaMetrics m{c.height, c.keyboard, c.top, 0, c.scale};
    EXPECT_EQ(compactSearchHeader(m), c.compact) << c.height << " " << c.keyboard;
    EXPECT_EQ(tightSearchHeader(m), c.tight) << c.height << " " << c.keyboard;
  }
  // The scale by itself: 2.5 passes unchanged, 9 is cut to 4, and an absent scale reads as 1.
  EXPECT_EQ(searchHeaderTextScale(SearchMediaMetrics{0, 0, 0, 0, 2.5}), 2.5);
  EXPECT_EQ(searchHeaderTextScale(SearchMediaMetrics{0, 0, 0, 0, 9}), 4);
  EXPECT_EQ(searchHeaderTextScale({}), 1);
}

TEST(SearchHeader, ListBottomInset) {
  // The keyboard's 280 takes the place of the bottom inset of 20 instead of adding to it: 280 + 16
  // = 296. With the keyboard down the inset counts: 20 + 16 = 36.
  EXPECT_EQ(searchListBottomInset(SearchMediaMetrics{800, 280, 0, 20, std::nullopt}, 16), 296);
  EXPECT_EQ(searchListBottomInset(SearchMediaMetrics{800, 0, 0, 20, std::nullopt}, 16), 36);
  EXPECT_EQ(searchListBottomInset({}), 0);
}

TEST(RecentSearches, RowsInHistoryOrder) {
  EXPECT_FALSE(recentSearchesView({}).visible);
  EXPECT_TRUE(recentSearchesView({}).rows.empty());
  const RecentSearchesView v = recentSearchesView({"grace", "John 3:16", "in the beginning"});
  ASSERT_TRUE(v.visible);
  EXPECT_EQ(v.header, "RECENT SEARCHES");
  EXPECT_EQ(v.clearLabel, "Clear all");
  // The size is asserted before the indexing below, since reading past the end of a vector is
  // undefined. Rows 0 and 2 together rule out sorting: by bytes "John 3:16" would come first, and
  // ignoring case it would come last.
  ASSERT_EQ(v.rows.size(), 3u);
  EXPECT_EQ(v.rows[0].query, "grace");
  EXPECT_EQ(v.rows[2].query, "in the beginning");
  EXPECT_EQ(v.rows[1].tooltip, "Delete");
}

// John 3 has 36 verses and Genesis 50 has 26 in memory; nothing else is.
int countInMemory(int book, int chapter) {
  // Book numbers start at 1, so John is 43 here but index 42 in the fixture list.
  if (book == 43 && chapter == 3) return 36;
  if (book == 1 && chapter == 50) return 26;
  return 0;
}

RefMatch parseOne(const char16_t* text) {
  const auto matches = parseBibleReference(test::fixtureBooks(), text);
  // A fatal assertion can't be used in a function that returns a value, so a wrong count is only
  // recorded. The fallback match below lets the table loop go on to its other rows.
  EXPECT_EQ(matches.size(), 1u) << u8(text);
  if (!matches.empty()) return matches[0];
  return detail::_match(test::fixtureBooks()[0], 1, std::nullopt, std::nullopt);
}

TEST(ReferenceSuggestions, ResolveAndOpenVerse) {
  // The wanted values are the clamped flag, the end of the range and the verse. Only a cut chapter
  // or first verse sets the flag: 16-99 becomes 16-36 with the flag off. An end that lands on the
  // verse itself leaves no range, as in 36-40. Verse 1 resolves to 1 but opens no verse, just like
  // a whole chapter.
  struct Case {
    const char16_t* text;
    bool inMemory;
    ResolvedRef want;
    std::optional<int> opens;
  } cases[] = {
      {u"Gen 99", true, {true, std::nullopt, std::nullopt}, std::nullopt},
      {u"John 3", true, {false, std::nullopt, std::nullopt}, std::nullopt},
      {u"John 3:99", true, {true, std::nullopt, 36}, 36},
      {u"John 3:99", false, {false, std::nullopt, 99}, 99},  // nothing known: as typed
      {u"John 3:1", true, {false, std::nullopt, 1}, std::nullopt},
      {u"John 3:16", true, {false, std::nullopt, 16}, 16},
      {u"John 3:16-99", true, {false, 36, 16}, 16},
      {u"John 3:16-18", false, {false, 18, 16}, 16},
      {u"John 3:40-50", true, {true, std::nullopt, 36}, 36},  // the end falls to the verse
      {u"John 3:36-40", true, {false, std::nullopt, 36}, 36},
  };
  for (const Case& c : cases) {
    // Rows without counts pass a default-constructed function, so both calls below have to manage
    // without a counter.
    const VerseCountFn count = c.inMemory ? VerseCountFn(countInMemory) : VerseCountFn();
    const RefMatch m = parseOne(c.text);
    EXPECT_EQ(resolveRef(count, m), c.want) << u8(c.text);
    // This takes the match as parsed, not the resolved one, so it must apply the same limits
    // itself: 3:99 opens 36.
    EXPECT_EQ(openVerseFor(count, m), c.opens) << u8(c.text);
  }
}

std::vector<std::string> labels(const ReferenceSuggestionsView& v) {
  std::vector<std::string> out;
  // Folding the flag into the text lets one comparison check the wording, the order and the
  // clamping of the rows.
  for (const auto& r : v.rows) out.push_back(u8(r.label) + (r.clamped ? " (clamped)" : ""));
  return out;
}

TEST(ReferenceSuggestions, CardRowsAndNotFoundLine) {
  using Kind = ReferenceSuggestionsView::Kind;
  const auto& books = test::fixtureBooks();
  const VerseCountFn count = countInMemory;
  // One candidate gives the go-to header and several give the ambiguous one. The showNotFound flag
  // matters only when nothing matched and the text still looks like a reference, as the two "Xyz
  // 3" rows show. A range's end is left out of the label.
  struct Case {
    const char16_t* text;
    bool showNotFound;
    Kind kind;
    std::string header;
    std::vector<std::string> rows;
  } cases[] = {
      {u"Gen 99", false, Kind::card, "goToReference", {"Genesis 50 (clamped)"}},
      {u"John 3:99", false, Kind::card, "goToReference", {"John 3:36 (clamped)"}},
      {u"John 3:16-99", false, Kind::card, "goToReference", {"John 3:16"}},
      {u"Samuel 3", false, Kind::card, "refAmbiguous", {"1 Samuel 3", "2 Samuel 3"}},
      {u"Xyz 3", true, Kind::notFound, "", {}},
      {u"Xyz 3", false, Kind::nothing, "", {}},
      {u"grace", true, Kind::nothing, "", {}},  // not shaped like a reference
      {u"", true, Kind::nothing, "", {}},
      {u"   ", true, Kind::nothing, "", {}},
  };
  for (const Case& c : cases) {
    // The typed text goes in beside the matches because an empty match list alone can't tell "Xyz
    // 3" from "grace".
    const auto v = referenceSuggestionsView(parseBibleReference(books, c.text), c.text,
                                            c.showNotFound, BookNameLanguage::english, count);
    EXPECT_EQ(v.kind, c.kind) << u8(c.text);
    EXPECT_EQ(v.headerKey, c.header) << u8(c.text);
    EXPECT_EQ(labels(v), c.rows) << u8(c.text);
  }
  // A blank text shows nothing even when given candidates.
  const auto given = parseBibleReference(books, u"John 3");
  // The no-break space must count as blank too, and showNotFound is on to prove that not even the
  // not-found line appears.
  EXPECT_EQ(
      referenceSuggestionsView(given, u" \u00A0", true, BookNameLanguage::english, count).kind,
      Kind::nothing);
  // Rows keep the candidate they open.
  const auto v =
      referenceSuggestionsView(given, u"John 3", false, BookNameLanguage::english, count);
  ASSERT_EQ(v.rows.size(), 1u);
  EXPECT_EQ(v.rows[0].match, given[0]);
}

TEST(ReferenceSuggestions, NameLanguageByPrimaryVersion) {
  const std::vector<std::string> available = {"kjv", "web", "sn", "nd"};
  EXPECT_EQ(bookNameLanguage("sn", available), BookNameLanguage::shona);
  EXPECT_EQ(bookNameLanguage("nd", available), BookNameLanguage::ndebele);
  EXPECT_EQ(bookNameLanguage("web", available), BookNameLanguage::english);
  // A version missing from the available list falls back to English, even when its id would select
  // Shona.
  EXPECT_EQ(bookNameLanguage("sn", std::vector<std::string>{"kjv"}), BookNameLanguage::english);
  const BibleBook& john = test::fixtureBooks()[42];
  const auto v =
      referenceSuggestionsView(parseBibleReference(test::fixtureBooks(), u"John 3:16"),
                               u"John 3:16", false, BookNameLanguage::shona, countInMemory);
  ASSERT_EQ(v.rows.size(), 1u);
  EXPECT_EQ(v.rows[0].label, john.nameSn() + u" 3:16");
  // Without this the label check above would prove nothing, because equal names would let an
  // English label pass.
  EXPECT_NE(john.nameSn(), john.nameEn());
}

}  // namespace
}  // namespace cv
