// The stored-data codec: older shapes, skipped entries, caps, and encode-then-decode.
#include "data/prefs_codec.h"
#include "platform/json.h"

#include <gtest/gtest.h>

#include <chrono>
#include <climits>

#include "unit/support/fixtures.h"

namespace cv {
namespace {

// Feeds stored JSON to the decoders, from fixture files under "stored/" and from inline text, and
// compares the results with literal values. The tests pin which entries are skipped, which odd
// ones are kept, and where the caps and windows cut. Encoders are checked mainly by decoding their
// own output, so a cap or a rounding seen there may come from either side of the pair. The tests
// share only the fixture reader and the default highlight, and they can run in any order.
std::string fixture(const std::string& name) { return test::readFixture("stored/" + name); }

// The highlight expected for indexes that carry no colour or style of their own in the decoded
// result.
const Highlight kDefault = Highlight::defaultHighlight();

TEST(PrefsCodecTest, HighlightsAcceptTheOlderListShape) {
  const HighlightMap h = decodeHighlights(fixture("highlights.json"));
  // Collecting the keys checks two things at once: that no further entry got in, and the order in
  // which the map iterates.
  std::vector<std::string> keys;
  for (const auto& [k, v] : h) keys.push_back(k);
  EXPECT_EQ(keys, (std::vector<std::string>{"bible:1:1", "hymn:new:5", "lesson:2"}));
  EXPECT_EQ(h.at("bible:1:1"), (IndexHighlights{{0, kDefault}, {2, kDefault}}));
  // Index -1 is a valid key here and must survive decoding next to the ordinary indexes 3 and 4.
  EXPECT_EQ(h.at("hymn:new:5"), (IndexHighlights{{-1, {"red", HighlightStyle::underline}},
                                                 {3, kDefault},
                                                 {4, {"green", HighlightStyle::strike}}}));
  // The last entry has an empty colour string and is still kept with its style, so an empty colour
  // is no reason to skip a highlight.
  EXPECT_EQ(h.at("lesson:2"), (IndexHighlights{{0, {"yellow", HighlightStyle::fill}},
                                               {1, {"orange", HighlightStyle::fill}},
                                               {2, {"", HighlightStyle::underline}}}));
}

TEST(PrefsCodecTest, WordMarksSkipUnusableElements) {
  const WordMarkMap m = decodeWordHighlights(fixture("word_highlights.json"));
  // An assertion rather than an expectation, since the lookups below need both keys to be there.
  ASSERT_EQ(m.size(), 2u);
  // Marks keep their stored order and may repeat the leading number, as 16 does. The negative -3
  // is kept too, so a reader that demanded numbers from zero up would lose the third mark.
  EXPECT_EQ(m.at("bible:43:3"),
            (std::vector<WordMark>{{16, 0, 3, {"yellow", HighlightStyle::fill}, "kjv"},
                                   {16, 9, 12, {"blue", HighlightStyle::underline}, "web"},
                                   {-3, 0, 1, {"red", HighlightStyle::fill}, "kjv"}}));
  EXPECT_EQ(m.at("ssday:en:2024-01:1:1"),
            (std::vector<WordMark>{{0, 3, 9, {"green", HighlightStyle::strike}, "ss"}}));
}

TEST(PrefsCodecTest, VerseBookmarksKeepKeysWithoutIntegers) {
  const VerseBookmarkMap b = decodeVerseBookmarks(fixture("verse_bookmarks.json"));
  ASSERT_EQ(b.size(), 2u);
  EXPECT_EQ(b.at("bible:1:1"), (std::set<int>{0, 2, 4}));
  // A key left with no usable integer stays in the map with an empty set. Dropping it would turn
  // two entries into one and fail the size check above.
  EXPECT_EQ(b.at("bible:2:1"), std::set<int>{});
}

TEST(PrefsCodecTest, NotesAcceptPlainStringsAndSkipDamagedNotes) {
  const NoteMap n = decodeNotes(fixture("notes_rich.json"));
  std::vector<std::string> keys;
  for (const auto& [k, v] : n) keys.push_back(k);
  EXPECT_EQ(keys, (std::vector<std::string>{"bible:1:1", "bible:1:3", "bible:1:4", "bible:43:3:15-16"}));
  // A note decoded from a bare string must equal the one RichNote::plain builds, so callers need
  // not know which shape was stored.
  EXPECT_EQ(n.at("bible:1:1"), RichNote::plain(u"In the beginning"));
  EXPECT_EQ(n.at("bible:1:3").spans, (std::vector<NoteSpan>{{u"God", true, false, false}}));
  // Empty text still makes a note; the key is not treated as absent.
  EXPECT_EQ(n.at("bible:1:4"), RichNote::plain(u""));
  EXPECT_EQ(n.at("bible:43:3:15-16").ref, "John 3:16-17");
  EXPECT_EQ(n.at("bible:43:3:15-16").plainText(), u"For God");
}

TEST(PrefsCodecTest, MigratePlainNotesNeverOverwrites) {
  NoteMap notes;
  notes.insertOrAssign("b", RichNote::plain(u"already"));
  // The return value counts the notes added, not the entries read. Here "c" and "e" go in while
  // "b" is already taken, giving 2, and with the note put in first the map ends at 3.
  EXPECT_EQ(migratePlainNotes(fixture("notes_legacy.json"), notes), 2);
  EXPECT_EQ(notes.at("b"), RichNote::plain(u"already"));
  EXPECT_EQ(notes.at("c"), RichNote::plain(u"new"));
  EXPECT_EQ(notes.at("e"), RichNote::plain(u" spaced "));  // stored untrimmed
  EXPECT_FALSE(notes.contains("a"));
  // Neither an absent text nor a list in place of an object adds anything, and the notes already
  // in the map stay as they are.
  EXPECT_EQ(migratePlainNotes(std::nullopt, notes), 0);
  EXPECT_EQ(migratePlainNotes("[\"x\"]", notes), 0);
  EXPECT_EQ(notes.size(), 3u);
}

TEST(PrefsCodecTest, FoldersAndFolderItems) {
  // Folders are not made unique by id: "f1" appears twice, in stored order, unlike history and
  // plans, where the first occurrence wins. A folder without a usable name is kept under an empty
  // one.
  EXPECT_EQ(decodeFolders(fixture("folders.json")),
            (std::vector<Folder>{{"f1", "Psalms"}, {"f2", ""}, {"f1", "again"}, {"f6", ""}}));
  const FolderItemMap items = decodeFolderItems(fixture("folder_items.json"));
  EXPECT_EQ(items, (FolderItemMap{{"bible:1:1", "f1"}, {"belief:3", "f2"}}));
}

TEST(PrefsCodecTest, HistoryKeepsFirstOccurrenceAndCapsAt30) {
  // An entry without a usable index is kept with nullopt, which is distinct from index 0.
  EXPECT_EQ(decodeHistory(fixture("reading_history.json")),
            (std::vector<ReadingEntry>{{"bible:1:1", 3}, {"hymn:new:5", std::nullopt},
                                       {"belief:1", std::nullopt}}));
  // Forty distinct keys, "bible:1:1" to "bible:1:40", so that only the cap can shorten the list
  // and not the removal of repeats.
  std::vector<ReadingEntry> forty;
  for (int i = 0; i < 40; ++i) forty.push_back({"bible:1:" + std::to_string(i + 1), i});
  const auto read = decodeHistory(encodeHistory(forty));
  ASSERT_EQ(read.size(), kMaxReadingHistory);
  EXPECT_EQ(read.front(), forty.front());
  // The cap keeps the front of the list: 30 entries means the last one left is forty[29],
  // "bible:1:30".
  EXPECT_EQ(read.back(), forty[29]);
}

TEST(PrefsCodecTest, ActiveDaysAndTheirWindow) {
  const std::set<int> days = decodeActiveDays(fixture("active_days.json"));
  EXPECT_EQ(days, (std::set<int>{5, 19950, 19951, 20000}));
  // The window is 60 days with today included. For today 20010 the oldest day kept is 20010 - 59 =
  // 19951; 19950 goes, though it was still inside the window a day earlier, as the next two checks
  // show.
  EXPECT_EQ(pruneActiveDays({5, 20000}, 20010), std::set<int>{20000});
  EXPECT_EQ(pruneActiveDays(days, 20009), (std::set<int>{19950, 19951, 20000}));
  EXPECT_EQ(pruneActiveDays(days, 20010), (std::set<int>{19951, 20000}));
  // Today itself is kept and tomorrow, 20011, is dropped, so the window is closed at both ends.
  EXPECT_EQ(pruneActiveDays({19950, 19951, 20010, 20011}, 20010), (std::set<int>{19951, 20010}));
  // Today minus 59 would fall below INT_MIN here, so the window must be worked out without int
  // overflow. INT_MIN lies three days back and stays; -5 and 1 are in the future and go.
  EXPECT_EQ(pruneActiveDays({INT_MIN, -5, 1}, INT_MIN + 3), std::set<int>{INT_MIN});
  EXPECT_EQ(encodeActiveDays({30, 2, 11}), "[2,11,30]");
}

TEST(PrefsCodecTest, ReadingProgressClampsAndCaps) {
  // Expected fractions end at 1.0, so values above it are clamped and not skipped.
  EXPECT_EQ(decodeReadingProgress(fixture("reading_progress.json")),
            (ReadingProgressMap{{"a", 0.5}, {"b", 1.0}, {"f", 1.0}}));
  ReadingProgressMap many;
  // Seventy entries exceed the cap, and "k0", the first one inserted, must be among those that
  // remain.
  for (int i = 0; i < 70; ++i) many.insertOrAssign("k" + std::to_string(i), 0.5);
  const auto read = decodeReadingProgress(encodeReadingProgress(many));
  ASSERT_EQ(read.size(), kMaxReadingProgress);
  EXPECT_EQ(read.begin()->first, "k0");
  // 1e400 is beyond the range of a double. Whether the parser refuses it or yields an infinity,
  // nothing may come out, so it must not be clamped to 1.0 like an ordinary large number.
  EXPECT_TRUE(decodeReadingProgress(R"({"x": 1e400, "y": -1e400})").empty());
}

TEST(PrefsCodecTest, ReadingProgressIsWrittenWithThreeDecimals) {
  // 0.0625 is exact in binary and lies halfway between 0.062 and 0.063, so it pins rounding halves
  // upward; rounding halves to even would write 0.062. The whole number must come out as 1.0 and
  // not as 1.
  ReadingProgressMap p{{"a", 0.33333}, {"b", 0.6667}, {"c", 0.0625}, {"d", 1.0}, {"e", 0.0004}};
  EXPECT_EQ(encodeReadingProgress(p), R"({"a":0.333,"b":0.667,"c":0.063,"d":1.0,"e":0.0})");
  // 0 after rounding is dropped when read back, as a fraction of nothing read.
  EXPECT_EQ(decodeReadingProgress(encodeReadingProgress(p)),
            (ReadingProgressMap{{"a", 0.333}, {"b", 0.667}, {"c", 0.063}, {"d", 1.0}}));
}

TEST(PrefsCodecTest, SearchHistoryIsCleaned) {
  auto parsed = json::parse(fixture("search_history.json")).as_array();
  std::vector<std::string> list;
  // The result is dereferenced without a check, so the fixture may hold nothing but strings.
  for (const auto& v : parsed) list.emplace_back(*json::asStr8(v));
  // The kept queries retain their capitals and accents, so cleaning does not return the folded
  // form that foldSearchQuery gives.
  EXPECT_EQ(cleanSearchHistory(list), (std::vector<std::string>{"Grace", "Faith", "\u00c9den"}));
  std::vector<std::string> many;
  for (int i = 0; i < 20; ++i) many.push_back("q" + std::to_string(i));
  EXPECT_EQ(cleanSearchHistory(many).size(), kMaxSearchHistory);
  // Folding trims spaces and tabs at both ends and lowers letters outside ASCII as well, so an
  // ASCII-only lowercase would fail here.
  EXPECT_EQ(foldSearchQuery("  \u00c9DEN Grace\t"), "\u00e9den grace");
  // One astral character is two UTF-16 units: long enough to keep.
  EXPECT_EQ(cleanSearchHistory({"\U0001F600"}), std::vector<std::string>{"\U0001F600"});
}

TEST(PrefsCodecTest, PlansKeepFirstOfEachIdAndCapAt12) {
  const auto plans = decodePlanProgress(fixture("plans.json"));
  // Stops the test before the indexing below if fewer plans came back.
  ASSERT_EQ(plans.size(), 3u);
  EXPECT_EQ(plans[0].id, "c1");
  EXPECT_EQ(plans[0].start, 20000);
  EXPECT_EQ(plans[0].done, (std::set<int>{1, 2, 3, 5}));
  EXPECT_EQ(plans[1].id, "c2");
  EXPECT_EQ(plans[1].pelkCode, "DA");
  EXPECT_EQ(plans[1].kind, PlanKind::pelk);
  EXPECT_EQ(plans[2].id, "c4");
  // A plan with no usable kind is kept with the kind left unset.
  EXPECT_FALSE(plans[2].kind);
  std::vector<PlanProgress> thirteen;
  // Ids run from p0 to p12; the cap of 12 drops the last, which leaves p11 at the back.
  for (int i = 0; i < 13; ++i) thirteen.emplace_back("p" + std::to_string(i), i);
  const auto read = decodePlanProgress(encodePlanProgress(thirteen));
  ASSERT_EQ(read.size(), kMaxPlans);
  EXPECT_EQ(read.back().id, "p11");
}

TEST(PrefsCodecTest, RepeatedPlansWithLongDayRunsDecodeQuickly) {
  // Thousands of entries that are all skipped must not each expand their day runs.
  std::string runs = "[[1,4001],[4002,8002],[8003,12003],[12004,16004],[16005,20005]]";
  std::string text = "[";
  // Each round adds three plans: a repeated id "a", an empty id, and a fresh id whose "s" is the
  // fraction 0.5. Of these 9000 only the first "a" is kept, so expanding the runs before the
  // checks would mean about 180 million day insertions.
  for (int i = 0; i < 3000; ++i) text += R"({"id":"a","d":)" + runs + R"(},{"id":"","d":)" + runs +
                                         R"(},{"id":"x)" + std::to_string(i) + R"(","s":0.5,"d":)" + runs + "},";
  // The closing 1 follows the last comma to keep the JSON valid, and is itself an element that is
  // not an object and must be skipped.
  text += "1]";
  const auto start = std::chrono::steady_clock::now();
  const auto plans = decodePlanProgress(text);
  const auto took = std::chrono::steady_clock::now() - start;
  ASSERT_EQ(plans.size(), 1u);
  // The five runs join without a gap and hold 4001 days each: 5 * 4001 = 20005.
  EXPECT_EQ(plans[0].done.size(), 20005u);
  // A wall-clock limit, meant to tell a decoder that skips early from one that expands every
  // entry, not to measure speed closely.
  EXPECT_LT(took, std::chrono::seconds(2));
}

TEST(PrefsCodecTest, DamagedOrForeignTextsGiveEmptyCollections) {
  // Covers nothing stored, empty text, text that is not JSON, JSON cut off in the middle, and two
  // valid documents that are neither object nor list.
  for (std::optional<std::string_view> text :
       {std::optional<std::string_view>{}, std::optional<std::string_view>{""},
        std::optional<std::string_view>{"abc"}, std::optional<std::string_view>{"{\"a\":"},
        std::optional<std::string_view>{"null"}, std::optional<std::string_view>{"7"}}) {
    EXPECT_TRUE(decodeHighlights(text).empty());
    EXPECT_TRUE(decodeWordHighlights(text).empty());
    EXPECT_TRUE(decodeVerseBookmarks(text).empty());
    EXPECT_TRUE(decodeNotes(text).empty());
    EXPECT_TRUE(decodeFolders(text).empty());
    EXPECT_TRUE(decodeFolderItems(text).empty());
    EXPECT_TRUE(decodeHistory(text).empty());
    EXPECT_TRUE(decodeActiveDays(text).empty());
    EXPECT_TRUE(decodeReadingProgress(text).empty());
    EXPECT_TRUE(decodePlanProgress(text).empty());
  }
  // The wrong top-level type: objects where arrays belong and the reverse.
  EXPECT_TRUE(decodeHighlights("[0, 1]").empty());
  EXPECT_TRUE(decodeNotes("[\"x\"]").empty());
  EXPECT_TRUE(decodeFolders(R"({"id": "f1"})").empty());
  EXPECT_TRUE(decodeHistory(R"({"k": "a"})").empty());
  EXPECT_TRUE(decodeActiveDays(R"({"1": 1})").empty());
  EXPECT_TRUE(decodePlanProgress(R"({"id": "c1"})").empty());
  EXPECT_TRUE(decodeReadingProgress("[0.5]").empty());
  EXPECT_TRUE(decodeHighlights(fixture("not_json.txt")).empty());
}

TEST(PrefsCodecTest, AMalformedUtf8ByteCostsOnlyThatByte) {
  // A lone surrogate has no UTF-8 form, so it cannot survive a round trip. It must come back as
  // one U+FFFD, with the text around it and the other note intact.
  const NoteMap notes{{"bible:1:1", RichNote::plain(u"good")},
                      {"bible:1:2", RichNote::plain(u"bad \xD800 unit")}};  // a lone surrogate
  EXPECT_EQ(decodeNotes(encodeNotes(notes)),
            (NoteMap{{"bible:1:1", RichNote::plain(u"good")},
                     {"bible:1:2", RichNote::plain(u"bad \uFFFD unit")}}));
  HighlightMap h;
  // 0xC3 opens a two-byte sequence, and the next byte in the encoded text is the closing quote. A
  // decoder that took the quote as the second byte would run on past the string and lose the whole
  // document.
  h["bible:1:1"].insertOrAssign(0, {"re\xc3", HighlightStyle::underline});
  h["bible:1:2"].insertOrAssign(3, kDefault);
  const HighlightMap read = decodeHighlights(encodeHighlights(h));
  ASSERT_EQ(read.size(), 2u);
  EXPECT_EQ(read.at("bible:1:1").at(0), (Highlight{"re\uFFFD", HighlightStyle::underline}));
  // ED A0 80 is a surrogate written as UTF-8 bytes, which the encoding forbids. The entry is kept
  // with a repaired key and does not take its neighbour with it.
  EXPECT_EQ(decodeHistory("[{\"k\": \"bible:1:1\"}, {\"k\": \"x\xed\xa0\x80\"}]").size(), 2u);
}

TEST(PrefsCodecTest, EncodeThenDecodeIsTheIdentity) {
  HighlightMap h;
  h["bible:1:1"].insertOrAssign(4, {"red", HighlightStyle::underline});
  // Inserted after index 4 on purpose, so the round trip is also tried with indexes that were not
  // added in rising order.
  h["bible:1:1"].insertOrAssign(0, kDefault);
  h["hymn:cis_shona:8"].insertOrAssign(-1, {"blue", HighlightStyle::strike});
  EXPECT_EQ(decodeHighlights(encodeHighlights(h)), h);

  WordMarkMap w;
  w["bible:43:3"] = {{16, 0, 3, {"yellow", HighlightStyle::fill}, "kjv"},
                     {16, 2, 9, {"red", HighlightStyle::strike}, "web"}};
  w["pelk:DA:1"] = {{-1, 5, 6, {"", HighlightStyle::underline}, "pelk"}};
  EXPECT_EQ(decodeWordHighlights(encodeWordHighlights(w)), w);

  // The second key has an empty set, which both directions must keep.
  VerseBookmarkMap b{{"bible:1:1", {0, 3, 7}}, {"bible:2:2", {}}};
  EXPECT_EQ(decodeVerseBookmarks(encodeVerseBookmarks(b)), b);

  RichNote rich;
  rich.ref = "Gen 1:1 \u201cquoted\u201d";
  // Quotes, a line break, a character outside the basic plane and a Hebrew letter exercise the
  // escaping and the conversion between UTF-16 and UTF-8.
  rich.spans = {{u"In the \"beginning\"\n", true, false, true}, {u"\U0001F600 \u05d0", false, true, false}};
  // A note with empty text and a default-built note must both come back as entries and not vanish
  // as blank.
  NoteMap n{{"bible:1:1", rich}, {"bible:1:1:0.3-2.9", RichNote::plain(u"")}, {"x", RichNote{}}};
  EXPECT_EQ(decodeNotes(encodeNotes(n)), n);

  std::vector<Folder> f{{"f1", "Psalms"}, {"f3", ""}, {"f1", "dup"}};
  EXPECT_EQ(decodeFolders(encodeFolders(f)), f);

  FolderItemMap fi{{"bible:1:1", "f1"}, {"lesson:2", "f3"}};
  EXPECT_EQ(decodeFolderItems(encodeFolderItems(fi)), fi);

  // Covers an index, no index and the index -1; no index must not be written as -1, or the last
  // two would become alike.
  std::vector<ReadingEntry> r{{"bible:1:1", 3}, {"hymn:new:1", std::nullopt}, {"pelk:DA:2", -1}};
  EXPECT_EQ(decodeHistory(encodeHistory(r)), r);

  std::set<int> days{1, 19999, 20000};
  EXPECT_EQ(decodeActiveDays(encodeActiveDays(days)), days);

  // These fractions need at most three decimals, so the rounding on write leaves them unchanged;
  // 0.33333 would not come back equal.
  ReadingProgressMap rp{{"z", 0.25}, {"a", 1.0}, {"m", 0.125}};
  EXPECT_EQ(decodeReadingProgress(encodeReadingProgress(rp)), rp);

  PlanProgress p1("c1", 20000);
  p1.done = {1, 2, 3, 9};
  p1.kind = PlanKind::bible;
  p1.books = {1, 2, 66};
  p1.days = 365;
  // Leaves done, books and days untouched, so the encoder is also tried on a plan whose optional
  // parts are missing.
  PlanProgress p2("zi27-DA", 20727);
  p2.pelkCode = "DA";
  p2.kind = PlanKind::pelk;
  std::vector<PlanProgress> plans{p1, p2};
  EXPECT_EQ(decodePlanProgress(encodePlanProgress(plans)), plans);
}

TEST(PrefsCodecTest, CountWords) {
  EXPECT_EQ(cvCountWords(std::vector<std::string>{"  In the beginning  ", ""}), 3);
  // The no-break space, the ideographic space and the line break all separate words, giving 4, and
  // the lone emoji counts as the fifth.
  EXPECT_EQ(cvCountWords(std::vector<std::u16string>{u"a\u00a0b\u3000c\nd", u"\U0001F600"}), 5);
  EXPECT_EQ(cvCountWords(std::vector<std::string>{}), 0);
}

// The smallest type decodeEditMap and encodeEditMap can work with: a static reader from a JSON
// object and a writer back to one. Equality lets whole maps be compared.
struct FakeEdit {
  int n = 0;
  static FakeEdit fromJson(const json::Object& o) { return {static_cast<int>(json::reqInt(o, "n"))}; }
  json::Object toJson() const { return json::Object{{"n", n}}; }
  bool operator==(const FakeEdit&) const = default;
};

TEST(PrefsCodecTest, EditMapsSkipEntriesTheirReaderRejects) {
  // Only "a" is usable: "b" has the wrong type under "n", "c" is not an object and "d" lacks the
  // field. The reader's refusal costs that entry alone and not the map.
  const auto edits = decodeEditMap<FakeEdit>(R"({"a": {"n": 1}, "b": {"n": "x"}, "c": 3, "d": {}})");
  EXPECT_EQ(edits, (OrderedMap<std::string, FakeEdit>{{"a", {1}}}));
  EXPECT_EQ(decodeEditMap<FakeEdit>(encodeEditMap(edits)), edits);
  EXPECT_TRUE(decodeEditMap<FakeEdit>("abc").empty());
}

TEST(PrefsCodecTest, HymnAndLessonEdits) {
  // The second entry fails on a title that is a number and the third is not an object, which
  // leaves one hymn. The empty chorus does not disqualify the first.
  const auto hymns = decodeHymnEdits(
      R"({"hymnEdit:new:5:en": {"title": "Amazing", "verses": ["one", "two"], "chorus": ""},)"
      R"( "hymnEdit:new:6:en": {"title": 3}, "hymnEdit:new:7:en": "x"})");
  ASSERT_EQ(hymns.size(), 1u);
  // The pointer refers to the hymn inside the map, so the map must stay alive and unchanged while
  // it is used.
  const HymnText* h = hymns.get("hymnEdit:new:5:en");
  ASSERT_TRUE(h);
  EXPECT_EQ(h->title(), u"Amazing");
  EXPECT_EQ(h->verses().size(), 2u);
  const auto again = decodeHymnEdits(encodeHymnEdits(hymns));
  ASSERT_EQ(again.size(), 1u);
  // Comparing the written JSON covers whatever toJson puts out, beyond the title and verse count
  // checked above.
  EXPECT_EQ(json::encode(again.begin()->second.toJson()), json::encode(h->toJson()));

  // The second lesson has a list where the aim's text belongs; one field of the wrong type rejects
  // the whole edit.
  const auto lessons = decodeLessonEdits(
      R"({"lessonEdit:1:en": {"title": "Creation", "aim": "know"}, "lessonEdit:2:en": {"aim": []}})");
  ASSERT_EQ(lessons.size(), 1u);
  EXPECT_EQ(lessons.begin()->second.title(), u"Creation");
  EXPECT_EQ(decodeLessonEdits(encodeLessonEdits(lessons)).size(), 1u);
  EXPECT_TRUE(decodeLessonEdits("[1]").empty());
}

}  // namespace
}  // namespace cv
