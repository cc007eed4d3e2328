// Devotional readers, the date index, the reading chosen for a date and devotion item keys.
#include <gtest/gtest.h>

#include <sstream>

#include "data/devotionals.h"
#include "models/devotional.h"
#include "platform/json.h"
#include "platform/text.h"
#include "support/fixtures.h"

namespace cv {
namespace {

using text::u16;

Devotional readFixture(const std::string& name) {
  return Devotional::fromJson(test::jsonFixture("plans/" + name).as_object());
}

Devotional fromText(std::string_view text) { return Devotional::fromJson(json::parse(text).as_object()); }

DevotionalDay dayFrom(std::string_view text) {
  return DevotionalDay::fromJson(json::parse(text).as_object());
}

TEST(DevotionalReader, FixtureDaysIndexAndLaterDuplicateWins) {
  const Devotional d = readFixture("devotional_leap.json");
  EXPECT_EQ(d.code(), "TST");
  EXPECT_EQ(d.title(), u"Test Mornings");
  EXPECT_EQ(d.year(), 2024);
  // An assertion rather than an expectation, because the lines below index into days and must not
  // run on a shorter list.
  ASSERT_EQ(d.days().size(), 6u);  // the string element is skipped
  EXPECT_EQ(d.days()[0].paragraphs(), (std::vector<std::u16string>{u"First.", u"Second."}));
  // 3/1 appears twice: the later entry (position 3) wins.
  EXPECT_EQ(d.indexOf(3, 1), 3);
  EXPECT_EQ(d.days()[3].title(), u"Mar 1");
  EXPECT_EQ(d.indexOf(2, 28), 1);
  // The index matches exactly: a missing 29 February gives nothing here, and borrowing the reading
  // of 28 February is left to devotionForDate.
  EXPECT_EQ(d.indexOf(2, 29), std::nullopt);
  // Keys are month times 100 plus day, so 31 December is 12 * 100 + 31 = 1231.
  EXPECT_EQ(d.dayIndex().count(1231), 1u);
  EXPECT_FALSE(d.isEmpty());
}

TEST(DevotionalReader, LeapDayAndFirstOfMarchKeys) {
  const Devotional d = readFixture("devotional_leap_day.json");
  EXPECT_EQ(d.dayIndex(), (std::map<int, int>{{229, 0}, {301, 1}}));
}

TEST(DevotionalReader, VerseKeyIsLenient) {
  struct Case {
    const char* k;
    std::optional<DevotionalDay::VerseKey> expected;
  };
  // A verse key is taken from the first three elements and a fourth is ignored. Too few elements,
  // a string or a fraction among them, or a value that is no array gives an empty key instead of
  // an exception, so a bad key does not stop the day from being read.
  const Case cases[] = {
      {"[43, 3, 16, 99]", DevotionalDay::VerseKey{43, 3, 16}},
      {"[43, 3, 16]", DevotionalDay::VerseKey{43, 3, 16}},
      {"[43, 3]", std::nullopt},
      {"[43, \"3\", 16]", std::nullopt},
      {"[43, 3.5, 16]", std::nullopt},
      {"\"John 3:16\"", std::nullopt},
      {"null", std::nullopt},
      {"{}", std::nullopt},
  };
  for (const Case& c : cases) {
    // The case text is spliced in as raw JSON, which is why a string case carries its own quotes.
    const DevotionalDay day = dayFrom(std::string("{\"k\": ") + c.k + "}");
    EXPECT_EQ(day.verseKey(), c.expected) << c.k;
  }
}

TEST(DevotionalReader, AbsentKeysTakeDefaults) {
  const Devotional d = fromText("{}");
  EXPECT_TRUE(d.isEmpty());
  EXPECT_EQ(d.code(), "");
  EXPECT_EQ(d.year(), 0);
  const DevotionalDay day = dayFrom("{}");
  EXPECT_EQ(day.month(), 0);
  EXPECT_EQ(day.verse(), u"");
  EXPECT_TRUE(day.paragraphs().empty());
  const DevotionalRef ref = DevotionalRef::fromJson(json::parse("{\"c\": \"OHC\"}").as_object());
  EXPECT_EQ(ref.code(), "OHC");
  EXPECT_EQ(ref.file(), "");
}

TEST(DevotionalReader, WrongTypesFail) {
  // A key that is present with the wrong type throws, while an absent key takes its default. A
  // fractional year counts as a wrong type and is not rounded.
  const char* devotionals[] = {
      R"({"t": 5})",
      R"({"y": "2024"})",
      R"({"y": 2024.5})",
      R"({"days": {}})",
      R"({"days": [{"m": "2"}]})",      // one bad day fails the whole devotional
      R"({"days": [{"b": "text"}]})",
      R"({"days": [{"v": ["x"]}]})",
  };
  for (const char* text : devotionals) {
    EXPECT_THROW(fromText(text), json::JsonError) << text;
  }
  const char* refs[] = {R"({"c": 1})", R"({"n": "12"})", R"({"f": false})", R"({"y": 1.5})"};
  for (const char* text : refs) {
    EXPECT_THROW(DevotionalRef::fromJson(json::parse(text).as_object()), json::JsonError) << text;
  }
}

TEST(DevotionalReader, TextForms) {
  const Devotional d = readFixture("devotional_leap.json");
  std::ostringstream a, b, c;
  a << d;
  b << d.days()[1];
  c << DevotionalRef("OHC", u16("Our High Calling"), 1961, "ohc.json");
  EXPECT_EQ(a.str(), "Devotional(TST, 6 days)");
  EXPECT_EQ(b.str(), "DevotionalDay(2/28, Feb 28)");
  EXPECT_EQ(c.str(), "DevotionalRef(OHC, Our High Calling, 1961)");
}

TEST(DevotionForDate, FallsBackToEarlierDaysThenToTheLast) {
  const Devotional d = readFixture("devotional_leap.json");
  struct Case {
    CivilDate date;
    int expectedIndex;
    bool substitute;
  };
  // The lookup tries the date, then one and two days before it, and then takes the last entry. For
  // 3/4 the keys 304, 303 and 302 are absent, so the result is position 5, even though 3/1 exists
  // one day further back.
  const Case cases[] = {
      {{2025, 2, 28}, 1, false},
      {{2028, 2, 29}, 1, true},   // leap day: 28 February's reading
      {{2025, 3, 1}, 3, false},
      {{2025, 3, 2}, 3, true},
      {{2025, 3, 3}, 3, true},    // two days before is 1 March
      {{2025, 3, 4}, 5, true},    // 3/4, 3/3, 3/2 all missing: the last day
      {{2025, 3, 5}, 4, false},
      {{2026, 1, 1}, 5, true},    // the days before cross into December of the year before
      {{2026, 1, 2}, 5, true},
      {{2026, 1, 3}, 5, true},
  };
  for (const Case& c : cases) {
    const DevotionalDay* day = devotionForDate(d, c.date);
    ASSERT_NE(day, nullptr);
    EXPECT_EQ(devotionIndexForDate(d, c.date), c.expectedIndex)
        << c.date.year << "-" << c.date.month << "-" << c.date.day;
    // Comparing addresses shows that the reading is an element of d and not a copy, so the pointer
    // is good only while d lives.
    EXPECT_EQ(day, &d.days()[static_cast<std::size_t>(c.expectedIndex)]);
    // A reading counts as a substitute when it belongs to another day than the one asked for; the
    // year plays no part.
    EXPECT_EQ(devotionIsSubstitute(d, c.date), c.substitute);
  }
  // 1 March of a leap year steps back over 29 February.
  const Devotional leap = readFixture("devotional_leap_day.json");
  EXPECT_EQ(devotionIndexForDate(leap, {2025, 3, 2}), 1);
  EXPECT_EQ(devotionIndexForDate(leap, {2024, 2, 29}), 0);
}

TEST(DevotionForDate, EmptyDevotionalHasNoReading) {
  // Neither element is an object, so both are skipped and even the last-entry fallback has nothing
  // to return.
  const Devotional empty = fromText(R"({"c": "X", "days": ["no", 1]})");
  EXPECT_EQ(devotionForDate(empty, {2026, 1, 1}), nullptr);
  EXPECT_EQ(devotionIndexForDate(empty, {2026, 1, 1}), std::nullopt);
  EXPECT_FALSE(devotionIsSubstitute(empty, {2026, 1, 1}));
}

TEST(DevotionKeys, ItemKeyAndCollapsePrefix) {
  EXPECT_EQ(devotionItemKey("OHC", 2, 29), "devotion:OHC:2:29");
  EXPECT_EQ(devotionItemKey("OHC", 12, 1), "devotion:OHC:12:1");
  // The prefix ends in the separator, so it cannot match the items of a code that merely starts
  // with the same letters.
  EXPECT_EQ(devotionCollapsePrefix("OHC"), "devotion:OHC:");
}

}  // namespace
}  // namespace cv
