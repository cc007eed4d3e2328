// Stored user-data records: stored forms, anchors, note keys, day runs, JSON forms.
#include "data/item_keys.h"
#include "models/records.h"
#include "platform/json.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>

namespace cv {
namespace {

// Returns the object by value, because the parsed value it comes from ends with this call.
json::Object obj(std::string_view text) { return json::parse(text).as_object(); }

// The colour is the text before the first "|". A style counts when exactly "u" or "s" follows a
// single "|"; anything else reads as fill, which is written without a suffix. Reading is therefore
// lossy for odd input: "red|uu" comes back as "red", and "a|u|s" as "a".
TEST(HighlightTest, StoredFormsReadAndWriteBack) {
  struct Case {
    const char* stored;
    const char* color;
    HighlightStyle style;
    const char* written;
  };
  const Case cases[] = {
      {"red|u", "red", HighlightStyle::underline, "red|u"},
      {"red|s", "red", HighlightStyle::strike, "red|s"},
      {"red|x", "red", HighlightStyle::fill, "red"},
      {"red|", "red", HighlightStyle::fill, "red"},
      {"|u", "", HighlightStyle::underline, "|u"},
      {"blue", "blue", HighlightStyle::fill, "blue"},
      {"red|uu", "red", HighlightStyle::fill, "red"},
      {"a|u|s", "a", HighlightStyle::fill, "a"},
      {"", "", HighlightStyle::fill, ""},
  };
  for (const Case& c : cases) {
    Highlight h = Highlight::parse(c.stored);
    EXPECT_EQ(h.color, c.color) << c.stored;
    EXPECT_EQ(h.style, c.style) << c.stored;
    EXPECT_EQ(h.encode(), c.written) << c.stored;
  }
}

TEST(HighlightTest, CopyWithKeepsWhatIsNotGivenAndDefaultIsShared) {
  const Highlight red{"red", HighlightStyle::underline};
  EXPECT_EQ(red.copyWith("default"), (Highlight{"default", HighlightStyle::underline}));
  EXPECT_EQ(red.copyWith(std::nullopt, HighlightStyle::strike),
            (Highlight{"red", HighlightStyle::strike}));
  // Compares addresses, not values: both calls must give the same object.
  EXPECT_EQ(&Highlight::defaultHighlight(), &Highlight::defaultHighlight());
  EXPECT_EQ(Highlight::defaultHighlight(), (Highlight{"default", HighlightStyle::fill}));
  EXPECT_EQ(red.toString(), "Highlight(red|u)");
  EXPECT_EQ(toString(HighlightStyle::strike), "HighlightStyle.strike");
}

// An anchor is either two whole units ("4-6") or two unit.offset pairs ("3.5-4.0"). The end unit
// may equal the start unit but not lie below it. Nine digits are the longest number taken, which
// keeps each one within a 32-bit int.
TEST(NoteAnchorTest, AcceptedTexts) {
  struct Case {
    const char* text;
    NoteAnchor anchor;
  };
  const Case cases[] = {
      {"0-0", NoteAnchor::units(0, 0)},
      {"3.5-4.0", NoteAnchor::words(3, 5, 4, 0)},
      {"3.40-3.10", NoteAnchor::words(3, 40, 3, 10)},  // offsets are not compared
      {"4-6", NoteAnchor::units(4, 6)},
      {"999999999-999999999", NoteAnchor::units(999999999, 999999999)},
  };
  for (const Case& c : cases) {
    auto a = NoteAnchor::parse(c.text);
    ASSERT_TRUE(a.has_value()) << c.text;
    EXPECT_EQ(*a, c.anchor) << c.text;
    // Encoding must give back the exact text that was parsed, since the anchor is part of a stored
    // note key.
    EXPECT_EQ(a->encode(), c.text);
  }
}

TEST(NoteAnchorTest, RejectedTexts) {
  // These cover signs, mixed forms such as "1.2-3", missing parts, an end unit below the start,
  // white space, ten-digit numbers, digits outside ASCII and hexadecimal. Each must be refused as
  // a whole, with no valid prefix taken: "1-2-3" does not become 1-2.
  for (const char* text :
       {"-1-2", "1--2", "1-2-3", "1.2-3", "1-2.3", "1.2.3-4.5", "5-4", "+1-2", "1 -2", "1a-2",
        "1234567890-1234567891", "1-1234567890", "", "-", "1-", "1.-2.3", ".1-2.3", "1.2-3.",
        "\xd9\xa1-\xd9\xa2", "1\n-2", "0x1-2"}) {
    EXPECT_FALSE(NoteAnchor::parse(text).has_value()) << text;
  }
}

// The start unit decides first, then the kind of anchor, and the end comes after that. So
// "1.7-3.0" leads by its start, and "2-3" stands before "2.0-2.5" although it ends later.
TEST(NoteAnchorTest, SortsWholeUnitsBeforeWordsInTheSameUnit) {
  std::vector<NoteAnchor> anchors;
  for (const char* t : {"2-2", "2.0-2.5", "1.7-3.0", "2-3"}) anchors.push_back(*NoteAnchor::parse(t));
  std::sort(anchors.begin(), anchors.end());
  std::vector<std::string> order;
  for (const auto& a : anchors) order.push_back(a.encode());
  EXPECT_EQ(order, (std::vector<std::string>{"1.7-3.0", "2-2", "2-3", "2.0-2.5"}));
  EXPECT_EQ(NoteAnchor::units(1, 2).compareTo(NoteAnchor::units(1, 2)), 0);
  // The two cover similar ground but are of different kinds, and so are not equal.
  EXPECT_NE(NoteAnchor::units(1, 2), NoteAnchor::words(1, 0, 2, 0));
  EXPECT_EQ(NoteAnchor::units(1, 2).toString(), "NoteAnchor(1-2)");
}

// The text after the last colon is cut off when it parses as an anchor and something stands before
// that colon; otherwise the whole key is the item key. This leans on NoteAnchor refusing an end
// below its start: "2024-01" is 2024 to 1, so the quarter key stays whole. If the parser took it,
// the item key would shrink to "ssq:en".
TEST(NoteKeyTest, SplitNoteKey) {
  struct Case {
    const char* key;
    const char* item;
    std::optional<NoteAnchor> anchor;
  };
  const Case cases[] = {
      {"bible:43:3", "bible:43:3", std::nullopt},
      {"bible:43:3:15-16", "bible:43:3", NoteAnchor::units(15, 16)},
      {":1-2", ":1-2", std::nullopt},
      {"pelk:DA:12:3.0-3.41", "pelk:DA:12", NoteAnchor::words(3, 0, 3, 41)},
      {"ssq:en:2024-01", "ssq:en:2024-01", std::nullopt},  // quarter id: end below start
      {"ssday:en:2024-01:3:2:0-1", "ssday:en:2024-01:3:2", NoteAnchor::units(0, 1)},
      {"devotion:x:12:25", "devotion:x:12:25", std::nullopt},
      {"lesson:3", "lesson:3", std::nullopt},
      {"", "", std::nullopt},
      {"a:", "a:", std::nullopt},
  };
  for (const Case& c : cases) {
    NoteKeyParts p = splitNoteKey(c.key);
    EXPECT_EQ(p.itemKey, c.item) << c.key;
    EXPECT_EQ(p.anchor, c.anchor) << c.key;
  }
  const NoteAnchor a = NoteAnchor::words(2, 4, 5, 9);
  EXPECT_EQ(anchoredNoteKey("bible:1:1", a), "bible:1:1:2.4-5.9");
  // Building a key and splitting it must give back both parts, or a note could not be matched to
  // its item and place again.
  EXPECT_EQ(splitNoteKey(anchoredNoteKey("bible:1:1", a)), (NoteKeyParts{"bible:1:1", a}));
}

// These strings identify stored records, so a changed spelling would no longer match keys already
// saved. Two builders do more than join their arguments: lessonBlockKey leaves out "en" but
// appends "sn", and ssTeachKey adds "-teacher" to the language.
TEST(ItemKeyTest, BuildersAndCanonicalForm) {
  EXPECT_EQ(bibleKey(43, 3), "bible:43:3");
  EXPECT_EQ(hymnKey("cis_shona", 12), "hymn:cis_shona:12");
  EXPECT_EQ(lessonKey(4), "lesson:4");
  EXPECT_EQ(lessonBlockKey(4, "en"), "lesson:4");
  EXPECT_EQ(lessonBlockKey(4, "sn"), "lesson:4:sn");
  EXPECT_EQ(beliefKey(7), "belief:7");
  EXPECT_EQ(ssQuarterKey("en", "2024-01"), "ssq:en:2024-01");
  EXPECT_EQ(ssDayKey("en", "2024-01", 3, 2), "ssday:en:2024-01:3:2");
  EXPECT_EQ(ssTeachKey("en", "2024-01", 3), "ssteach:en-teacher:2024-01:3");
  EXPECT_EQ(devotionKey("ml", 2, 29), "devotion:ml:2:29");
  EXPECT_EQ(pelkKey("DA", 12), "pelk:DA:12");
  EXPECT_EQ(hymnEditKey("new", 5, "en"), "hymnEdit:new:5:en");
  EXPECT_EQ(lessonEditKey(3, "sn"), "lessonEdit:3:sn");
  EXPECT_EQ(devotionPrefix("ml"), "devotion:ml:");
  EXPECT_EQ(pelkPrefix("DA"), "pelk:DA:");
  EXPECT_EQ(canonicalItemKey("lesson:3"), "lesson:3");
  // The language part is dropped for a lesson, so its versions share one item. "hymn:new:5" also
  // has three parts but must stay as it is.
  EXPECT_EQ(canonicalItemKey("lesson:3:sn"), "lesson:3");
  EXPECT_EQ(canonicalItemKey("hymn:new:5"), "hymn:new:5");
  // An empty part between two colons is kept, so later parts hold their positions. The parts are
  // views into the key, which must outlive them.
  EXPECT_EQ(splitKeyParts("a::b"), (std::vector<std::string_view>{"a", "", "b"}));
}

// A flag is on for true or a number equal to 1, so 1.0 counts and the string "1" does not. A
// missing or null "t" reads as empty text, while any other non-string fails the span. Writing puts
// 1 for a set flag and leaves out the rest.
TEST(RichNoteTest, SpanFlagsReadLenientlyAndWriteOnlyWhenSet) {
  auto span = NoteSpan::fromJson(obj(R"({"b": true, "i": 1, "u": 0})"));
  ASSERT_TRUE(span);
  EXPECT_EQ(*span, (NoteSpan{u"", true, true, false}));
  EXPECT_EQ(json::encode(span->toJson()), R"({"t":"","b":1,"i":1})");
  EXPECT_FALSE(NoteSpan::fromJson(obj(R"({"t": 5})")));
  EXPECT_EQ(NoteSpan::fromJson(obj(R"({"t": null, "b": "1", "u": 1.0})")),
            (NoteSpan{u"", false, false, true}));
}

// A spans entry that is not an object, like the 3 here, is skipped; an object that fails as a span
// fails the whole note. So does a "ref" or "spans" of the wrong type, while an empty object reads
// as an empty note.
TEST(RichNoteTest, ReadsWritesAndFails) {
  auto note = RichNote::fromJson(
      obj(R"({"v": 1, "ref": "John 3:16", "spans": [{"t": "For God "}, 3, {"t": "so", "b": 1}]})"));
  ASSERT_TRUE(note);
  EXPECT_EQ(note->ref, "John 3:16");
  ASSERT_EQ(note->spans.size(), 2u);
  EXPECT_EQ(note->plainText(), u"For God so");
  EXPECT_EQ(json::encode(note->toJson()),
            R"({"v":1,"ref":"John 3:16","spans":[{"t":"For God "},{"t":"so","b":1}]})");
  EXPECT_EQ(RichNote::fromJson(note->toJson()), note);
  EXPECT_EQ(RichNote::fromJson(obj("{}")), RichNote{});
  EXPECT_FALSE(RichNote::fromJson(obj(R"({"spans": {}})")));
  EXPECT_FALSE(RichNote::fromJson(obj(R"({"ref": 3})")));
  EXPECT_FALSE(RichNote::fromJson(obj(R"({"spans": [{"t": []}]})")));
  EXPECT_EQ(json::encode(RichNote::plain(u"x").toJson()), R"({"v":1,"spans":[{"t":"x"}]})");
}

// Emptiness looks at the text alone: tabs, no-break and ideographic spaces count as blank, and a
// bold flag on them changes nothing.
TEST(RichNoteTest, EmptinessAndText) {
  RichNote blank;
  blank.spans = {NoteSpan{u" ", false, false, false}, NoteSpan{u"\t\u00a0\u3000", true, false, false}};
  EXPECT_TRUE(blank.isEmpty());
  EXPECT_TRUE(RichNote{}.isEmpty());
  EXPECT_TRUE(RichNote::plain(u" x ").isNotEmpty());
  // Clipped at 24 UTF-16 units; an emoji counts two and is never cut in half.
  EXPECT_EQ(RichNote::plain(u"abcdefghijklmnopqrstuvwxyz").toString(),
            "RichNote(abcdefghijklmnopqrstuvwx\u2026)");
  // 23 letters and the two-unit emoji make 25 units. A cut at 24 would split the pair, so the clip
  // falls back to 23.
  EXPECT_EQ(RichNote::plain(u"abcdefghijklmnopqrstuvw\U0001F600z").toString(),
            "RichNote(abcdefghijklmnopqrstuvw\u2026)");
  RichNote withRef = RichNote::plain(u"hi");
  withRef.ref = "Gen 1:1";
  EXPECT_EQ(withRef.toString(), "RichNote(hi @Gen 1:1)");
  EXPECT_EQ((NoteSpan{u"a", false, true, false}).toString(), "NoteSpan(a *)");
  EXPECT_NE(withRef, RichNote::plain(u"hi"));
  // Equal notes must hash alike, or a hashed container would miss them.
  EXPECT_EQ(std::hash<RichNote>{}(RichNote::plain(u"hi")), std::hash<RichNote>{}(RichNote::plain(u"hi")));
}

TEST(RecordsTest, FolderAndReadingEntryForms) {
  EXPECT_EQ(json::encode(Folder{"f1", "Psalms"}.toJson()), R"({"id":"f1","name":"Psalms"})");
  EXPECT_EQ(json::encode(ReadingEntry{"bible:1:1", std::nullopt}.toJson()), R"({"k":"bible:1:1"})");
  EXPECT_EQ(json::encode(ReadingEntry{"bible:1:1", 4}.toJson()), R"({"k":"bible:1:1","v":4})");
  EXPECT_EQ((ReadingEntry{"bible:1:1", 4}).toString(), "ReadingEntry(bible:1:1:4)");
  EXPECT_EQ((Folder{"f1", "Psalms"}).toString(), "Folder(f1, Psalms)");
}

// Goes through JSON text so that the decoder meets raw values of any type, as it would in stored
// data.
std::set<int> runs(std::string_view text) { return decodeDayRunsRaw(json::parse(text)); }

// A lone day is written as a pair with equal ends, and days below 1 are left out. At INT_MAX the
// search for the next consecutive day must not add 1, which would overflow.
TEST(DayRunsTest, WritesGroupsOfConsecutiveDays) {
  EXPECT_EQ(json::encode(encodeDayRunsRaw({5, 1, 2, 3, 7})), "[[1,3],[5,5],[7,7]]");
  EXPECT_EQ(json::encode(encodeDayRunsRaw({-2, 0, 4})), "[[4,4]]");
  EXPECT_EQ(json::encode(encodeDayRunsRaw({INT_MAX - 1, INT_MAX})),
            "[[" + std::to_string(INT_MAX - 1) + "," + std::to_string(INT_MAX) + "]]");
  EXPECT_EQ(json::encode(encodeDayRunsRaw({})), "[]");
}

TEST(DayRunsTest, ReadsLeniently) {
  // A reversed run is skipped, and so is [0, 2], which is not trimmed to 1-2. A bare 4 and the
  // one-element [6] each count as a single day.
  EXPECT_EQ(runs(R"([[3, 1], [0, 2], 4, -1, [6], ["7", 8]])"), (std::set<int>{4, 6}));
  // Elements after the second are ignored, so [2, 4, 99] is 2 to 4. A whole number written as 1.0
  // is not taken as a day.
  EXPECT_EQ(runs("[[2, 4, 99], [], {}, \"5\", null, true, 1.0, [1.0, 2]]"), (std::set<int>{2, 3, 4}));
  EXPECT_EQ(runs("{}"), std::set<int>{});
  EXPECT_EQ(runs("7"), std::set<int>{});
  // A run is read up to its first day + 4000, so this one stops at 4001 and a damaged end cannot
  // fill memory.
  const std::set<int> big = runs("[[1, 1000000]]");
  EXPECT_EQ(big.size(), 4001u);
  EXPECT_EQ(*big.rbegin(), 4001);
}

TEST(DayRunsTest, HugeIntegersNeitherOverflowNorCountAsDays) {
  const std::string max = std::to_string(INT_MAX);
  // A run at the top of int: first + 4000 would overflow.
  const std::set<int> top = runs("[[" + std::to_string(INT_MAX - 2) + ", " + max + "]]");
  EXPECT_EQ(top, (std::set<int>{INT_MAX - 2, INT_MAX - 1, INT_MAX}));
  // Here the last day is the largest int, so a loop that steps an int past the end would overflow.
  EXPECT_EQ(runs("[[" + max + ", " + max + "]]"), std::set<int>{INT_MAX});
  // Integers beyond int (and beyond int64) are not integers of a day.
  EXPECT_EQ(runs("[2147483648, [1, 2147483648], [9223372036854775807], 18446744073709551615, "
                 "[-9223372036854775808, 3], 1e400, 5]"),
            std::set<int>{5});
}

// The writer splits at 4001 days because the reader cuts longer runs: 1-4001, 4002-8002, then the
// remaining 998 days. Written as one run, 9000 days would come back as 4001. The two limits must
// change together.
TEST(DayRunsTest, LongGroupsAreWrittenAsRunsTheReaderTakesWhole) {
  std::set<int> days;
  for (int d = 1; d <= 9000; ++d) days.insert(d);
  EXPECT_EQ(json::encode(encodeDayRunsRaw(days)), "[[1,4001],[4002,8002],[8003,9000]]");
  EXPECT_EQ(decodeDayRunsRaw(encodeDayRunsRaw(days)), days);
}

// Each round repeats [1,4001] and adds a run starting where the one before was cut, so uncapped
// reading would gather 20000 * 4001 = 80,020,000 days. The runs join without a gap, which is why
// the highest day kept equals kMaxDoneDays.
TEST(DayRunsTest, ManyRunsStayBoundedAndFast) {
  std::string text = "[";
  for (int i = 0; i < 20000; ++i) text += "[1,4001],[" + std::to_string(i * 4001 + 1) + ",999999999],";
  text += "1]";
  const std::set<int> days = runs(text);
  EXPECT_EQ(days.size(), kMaxDoneDays);
  EXPECT_EQ(*days.begin(), 1);
  EXPECT_EQ(*days.rbegin(), static_cast<int>(kMaxDoneDays));
}

// id, d and s are written even when the optional fields are unset; k, c, b and n follow in that
// order when they hold something. An empty pelkCode is left out like an unset one.
TEST(PlanProgressTest, WritesKeysInOrderAndOnlyWhatIsSet) {
  PlanProgress p("c1", 20000);
  p.done = {5, 1, 2, 3, 7};
  EXPECT_EQ(json::encode(p.toJson()), R"({"id":"c1","d":[[1,3],[5,5],[7,7]],"s":20000})");
  p.kind = PlanKind::pelk;
  p.pelkCode = "DA";
  p.books = {1, 40};
  p.days = 90;
  EXPECT_EQ(json::encode(p.toJson()),
            R"({"id":"c1","d":[[1,3],[5,5],[7,7]],"s":20000,"k":"pelk","c":"DA","b":[1,40],"n":90})");
  EXPECT_EQ(PlanProgress::fromJson(p.toJson()), p);
  p.pelkCode = "";
  EXPECT_EQ(json::encode(p.toJson()).find("\"c\""), std::string::npos);
  EXPECT_EQ(p.toString(), "PlanProgress(c1, 5 done, start 20000)");
}

// Leniency differs by field. An unknown kind reads as unset, and book entries that are not
// integers are dropped, but a wrong type or a number beyond int in id, s, c, b or n fails the
// whole record.
TEST(PlanProgressTest, ReadsLenientlyAndFailsOnWrongTypes) {
  auto p = PlanProgress::fromJson(obj(R"({"id": "x", "k": "bible", "b": [1, "2", 3.5, 4]})"));
  ASSERT_TRUE(p);
  EXPECT_EQ(p->kind, PlanKind::bible);
  EXPECT_EQ(p->start, 0);
  EXPECT_EQ(p->books, (std::vector<int>{1, 4}));
  for (const char* k : {R"("Bible")", "1", "null", "[]"}) {
    auto q = PlanProgress::fromJson(obj(std::string(R"({"id": "x", "k": )") + k + "}"));
    ASSERT_TRUE(q) << k;
    EXPECT_FALSE(q->kind.has_value()) << k;
    // An unrecognised kind is not kept, so writing the record back loses it.
    EXPECT_EQ(json::encode(q->toJson()).find("\"k\""), std::string::npos);
  }
  for (const char* bad : {R"({"id": 1})", R"({"id": "x", "s": 1.5})", R"({"id": "x", "s": "3"})",
                          R"({"id": "x", "c": 3})", R"({"id": "x", "b": {}})",
                          R"({"id": "x", "n": true})", R"({"id": "x", "s": 2147483648})"}) {
    EXPECT_FALSE(PlanProgress::fromJson(obj(bad))) << bad;
  }
  // A null start or code counts as absent, and a "d" that is no list gives no done days instead of
  // a failure.
  auto nulls = PlanProgress::fromJson(obj(R"({"id": "x", "s": null, "c": null, "d": "bad"})"));
  ASSERT_TRUE(nulls);
  EXPECT_FALSE(nulls->pelkCode);
  EXPECT_TRUE(nulls->done.empty());
}

// copyWith replaces the done days and the start, and carries kind, books and days over. Passing
// the values p already has must give an equal object with an equal hash.
TEST(PlanProgressTest, CopyWithAndEquality) {
  PlanProgress p("x", 3);
  p.done = {1};
  p.kind = PlanKind::bible;
  p.books = {2};
  p.days = 4;
  PlanProgress q = p.copyWith({1, 2}, 9);
  EXPECT_EQ(q.done, (std::set<int>{1, 2}));
  EXPECT_EQ(q.start, 9);
  EXPECT_EQ(q.kind, p.kind);
  EXPECT_EQ(q.books, p.books);
  EXPECT_EQ(q.days, p.days);
  EXPECT_NE(p, q);
  EXPECT_EQ(p.copyWith({1}, 3), p);
  EXPECT_EQ(std::hash<PlanProgress>{}(p), std::hash<PlanProgress>{}(p.copyWith({1}, 3)));
}

}  // namespace
}  // namespace cv
