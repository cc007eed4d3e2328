// The item-key resolver over the content fixtures: every kind's entry and route, the language
// choices, the opening verse, the note rule, and the keys that must give nothing.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "data/item_keys.h"
#include "l10n.h"
#include "models/lesson.h"
#include "platform/text.h"
#include "screens/item_resolver.h"
#include "support/app_state_harness.h"
#include "widgets/passage_action_bar_model.h"
#include "widgets/passage_text_model.h"

namespace cv {

// GoogleTest finds this printer through the namespace of SavedEntry, so it has to stay in cv and
// outside the unnamed namespace below. Without it a failed comparison would not print the entry in
// this readable form.
void PrintTo(const SavedEntry& e, std::ostream* os) {
  *os << "{" << e.key << " | " << e.category << " | " << e.sortKey << " | " << e.title << " | " << e.detail
      << " | b" << e.bookmarked << " n" << e.hasNote << " h" << e.highlightCount << " | " << e.target.screen;
  for (const auto& [k, v] : e.target.args.values()) *os << " " << k << "=" << v;
  *os << " | " << e.extra.value_or("-") << "}";
}

namespace {

using test::AppStateHarness;

// The resolver takes its texts through a lookup passed in by the caller. This one passes the app's
// own strings on, and a later test swaps it to change the month names.
const TextLookup kText = [](std::string_view key) { return L::get(key); };

// What a case expects of an entry, without the key. The cases fill it by position, so the order of
// the fields matters. Those most cases leave alone come last and have defaults: no extra text, no
// bookmark, no note, no highlights.
struct Want {
  std::string category, sortKey;
  SavedIcon icon;
  std::string title, detail;
  ScreenRoute target;
  std::optional<std::string> extra = std::nullopt;
  bool bookmarked = false, hasNote = false;
  int highlightCount = 0;
};

// Adds the key to the expected values to make a complete entry, so that one equality check covers
// all of its fields.
SavedEntry entry(std::string key, const Want& w) {
  return SavedEntry{.key = std::move(key),
                    .category = w.category,
                    .sortKey = w.sortKey,
                    .icon = w.icon,
                    .title = w.title,
                    .detail = w.detail,
                    .bookmarked = w.bookmarked,
                    .hasNote = w.hasNote,
                    .highlightCount = w.highlightCount,
                    .target = w.target,
                    .extra = w.extra};
}

class ItemResolver : public AppStateHarness {
 protected:
  // Writes through the harness's current state, so start() must have run first. The key decides
  // what the note belongs to, and ref is an optional reference text stored with it.
  void note(const std::string& key, std::string body, std::optional<std::string> ref = std::nullopt) {
    RichNote n = RichNote::plain(text::u16(body));
    n.ref = std::move(ref);
    _state->setRichNote(key, n);
  }
};

TEST_F(ItemResolver, EveryKindResolvesToItsEntryAndRoute) {
  AppState& state = start();
  // Verse bookmarks and verse highlights count from 0. Indexes 4 and 15 are verses 5 and 16, which
  // is why the chapter is expected to open at verse 5.
  state.setVerseBookmarks("bible:43:3", {4, 15}, true);
  state.setHighlight("bible:43:3", 2);
  // In word marks the unit is the verse number itself, counted from 1. Unit 1 here is verse 1, and
  // unit 4 on the next line is verse 4.
  state.setWordHighlights("bible:19:23", "kjv", {UnitRange{1, 0, 3}}, "yellow", HighlightStyle::fill);
  state.setWordHighlights("bible:1:1", "kjv", {UnitRange{4, 0, 3}}, "yellow", HighlightStyle::fill);
  note("bible:43:3:15-15", "God so loved", "  John 3:16 ");
  note("pelk:DA:3:2.1-4.7", "Line one\nline two");
  state.setHighlight("pelk:DA:3", 0);
  state.toggleBookmark("hymn:new:12");
  state.setHighlight("hymn:new:12", 0);
  // The title is padded on purpose: the entry must show it trimmed. The edit is stored under "en",
  // the language in which this lesson is expected to open.
  state.setLessonEdit(27, "en", LessonEdit(u"  My Sabbath  ", u"", u"", {}));

  // A route without a verse opens the chapter at its top. It is expected for a note on verse 1,
  // where a verse argument would add nothing.
  const ScreenRoute john3{"BibleReaderScreen", {{"book", "43"}, {"chapter", "3"}}};
  auto reader = [](std::string book, std::string chapter, std::optional<std::string> verse = std::nullopt) {
    ScreenRoute r{"BibleReaderScreen", {{"book", book}, {"chapter", chapter}}};
    // The verse argument is left out when there is none, since routes are compared argument by
    // argument and an empty value would not be equal.
    if (verse) r.args.set("verse", *verse);
    return r;
  };
  // Numbers in sort keys are padded with zeros so that comparing them as text keeps number order,
  // as in "bible:43:003". A verse range in a key counts from 0: "bible:43:3:2-4" reads John 3:3-5
  // and opens at verse 3. A Sabbath School day counts from 1 in the key and from 0 in the route,
  // so day 2 opens "1". The devotion for 29 February gets a date in 2024, a leap year, where that
  // day exists.
  struct Case {
    std::string key;
    Want want;
    // An opening verse given by the caller. It takes the place of the one worked out from the
    // marks: John 3 opens at 12 instead of 5, while the rest of the entry stays the same.
    std::optional<int> verse = std::nullopt;
  } cases[] = {
      {"bible:65:1",
       {"bible", "bible:65:001", SavedIcon::book, "Jude 1", "Holy Bible", reader("65", "1"),
        "Holy Bible · KJV"}},
      // The first bookmark wins over an earlier highlight.
      {"bible:43:3",
       {"bible", "bible:43:003", SavedIcon::book, "John 3",
        "Holy Bible · 2 bookmarked · 1 highlighted", reader("43", "3", "5"), "Holy Bible · KJV",
        true, false, 1}},
      {"bible:43:3",
       {"bible", "bible:43:003", SavedIcon::book, "John 3",
        "Holy Bible · 2 bookmarked · 1 highlighted", reader("43", "3", "12"), "Holy Bible · KJV",
        true, false, 1},
       12},
      // A word mark in verse 1 opens at the top; one in verse 4 opens there.
      {"bible:19:23",
       {"bible", "bible:19:023", SavedIcon::book, "Psalms 23", "Holy Bible · 1 highlighted",
        reader("19", "23"), "Holy Bible · KJV", false, false, 1}},
      {"bible:1:1",
       {"bible", "bible:01:001", SavedIcon::book, "Genesis 1", "Holy Bible · 1 highlighted",
        reader("1", "1", "4"), "Holy Bible · KJV", false, false, 1}},
      {"bible:43:3:2-4",
       {"bible", "bible:43:003:0002:00000:0004", SavedIcon::book, "John 3:3-5", "Holy Bible",
        reader("43", "3", "3")}},
      {"bible:43:3:0-0",
       {"bible", "bible:43:003:0000:00000:0000", SavedIcon::book, "John 3:1", "Holy Bible", john3}},
      {"bible:43:3:15-15",
       {"bible", "bible:43:003:0015:00000:0015", SavedIcon::book, "John 3:16",
        "Holy Bible · God so loved", reader("43", "3", "16"), std::nullopt, false, true}},
      {"bible:43:3:2.4-3.9",
       {"bible", "bible:43:003:0002:00004:0003", SavedIcon::book, "John 3:3-4", "Holy Bible",
        reader("43", "3", "3")}},
      // Hymns: the main hymnal under any id but "old", the multilingual one under its ids.
      {"hymn:new:12",
       {"hymns",
        "hymn:new:0012",
        SavedIcon::musicNote,
        "12 · Morning Has Come",
        "SDA Hymnal · 1 highlighted",
        {"HymnDetailScreen", {{"hymnal", "new"}, {"number", "12"}}},
        std::nullopt,
        true,
        false,
        1}},
      {"hymn:xyz:7",
       {"hymns",
        "hymn:new:0007",
        SavedIcon::musicNote,
        "7 · Grace",
        "SDA Hymnal",
        {"HymnDetailScreen", {{"hymnal", "new"}, {"number", "7"}}}}},
      {"hymn:shona:2",
       {"hymns",
        "hymn:shona:0002",
        SavedIcon::musicNote,
        "2 · Mwari Ndimambo",
        "Christ In Song · ChiShona",
        {"HymnDetailScreen", {{"hymnal", "cis_shona"}, {"number", "2"}}}}},
      {"hymn:cis_shona:2",
       {"hymns",
        "hymn:cis_shona:0002",
        SavedIcon::musicNote,
        "2 · Mwari Ndimambo",
        "Christ In Song · ChiShona",
        {"HymnDetailScreen", {{"hymnal", "cis_shona"}, {"number", "2"}}}}},
      {"hymn:cis_ndebele:1",
       {"hymns",
        "hymn:cis_ndebele:0001",
        SavedIcon::musicNote,
        "1 · Nkosi Sibusise",
        "Christ In Song · IsiNdebele",
        {"HymnDetailScreen", {{"hymnal", "cis_ndebele"}, {"number", "1"}}}}},
      // Lessons and beliefs: the review title, an edited title, extra parts ignored.
      {"lesson:13",
       {"lessons",
        "lesson:0013",
        SavedIcon::openBook,
        "Review Lesson",
        "Bible Doctrines · Q1 L13",
        {"LessonDetailScreen", {{"lang", "en"}, {"number", "13"}}}}},
      {"lesson:27:sn",
       {"lessons",
        "lesson:0027",
        SavedIcon::openBook,
        "My Sabbath",
        "Bible Doctrines · Q3 L1",
        {"LessonDetailScreen", {{"lang", "en"}, {"number", "27"}}}}},
      {"belief:2",
       {"beliefs",
        "belief:0002",
        SavedIcon::sparkle,
        "2 · The Trinity",
        "28 Fundamental Beliefs",
        {"BeliefDetailScreen", {{"lang", "en"}, {"number", "2"}}}}},
      // Sabbath School.
      {"ssq:en:2025-01",
       {"sabbathSchool",
        "ssq:en:2025-01",
        SavedIcon::sunOutline,
        "Lessons of Faith",
        "January · February · March 2025",
        {"SabbathSchoolScreen", {}}}},
      {"ssday:en:2025-01:1:2",
       {"sabbathSchool",
        "ssday:en:2025-01:001:02",
        SavedIcon::sunOutline,
        "Light",
        "Sabbath School · Week 1",
        {"SsDayScreen", {{"lang", "en"}, {"quarter", "2025-01"}, {"week", "1"}, {"day", "1"}}},
        "Week 1 · Sun"}},
      {"ssteach:en-teacher:2025-01:1",
       {"sabbathSchool",
        "ssteach:en-teacher:2025-01:001",
        SavedIcon::sunOutline,
        "Teacher Comments · In the Beginning",
        "Sabbath School · Week 1",
        {"SsTeacherScreen", {{"lang", "en-teacher"}, {"quarter", "2025-01"}, {"week", "1"}}}}},
      // Book chapters: a library book and a guide.
      {"pelk:DA:3",
       {"pelkLibrary",
        "pelk:DA:003",
        SavedIcon::library,
        "The Desire of Ages",
        "3 of 3 · 1 highlighted",
        {"PelkChapterScreen", {{"code", "DA"}, {"chapter", "3"}}},
        "Pelk",
        false,
        false,
        1}},
      {"pelk:GSG:1",
       {"churchPrograms",
        "pelk:GSG:001",
        SavedIcon::library,
        "A Study Guide to Genesis",
        "1 of 1",
        {"PelkChapterScreen", {{"code", "GSG"}, {"chapter", "1"}}},
        "A. Teacher"}},
      // A note on words of a chapter opens the paragraph of its first unit (unit 2 is paragraph
      // index 1) and shows the chapter's label without its counts.
      {"pelk:DA:3:2.1-4.7",
       {"pelkLibrary",
        "pelk:DA:003:00002:000001",
        SavedIcon::library,
        "The Desire of Ages",
        "3 of 3 · Line one",
        {"PelkChapterScreen", {{"code", "DA"}, {"chapter", "3"}, {"paragraph", "1"}}},
        std::nullopt,
        false,
        true}},
      // A unit anchor takes the chapter rule, which ignores the extra part.
      {"pelk:DA:3:2-4",
       {"pelkLibrary",
        "pelk:DA:003",
        SavedIcon::library,
        "The Desire of Ages",
        "3 of 3",
        {"PelkChapterScreen", {{"code", "DA"}, {"chapter", "3"}}},
        "Pelk"}},
      {"ssday:en:2025-01:1:1:0.0-1.5",
       {"sabbathSchool",
        "ssday:en:2025-01:001:01:00000:000000",
        SavedIcon::sunOutline,
        "Introduction",
        "Sabbath School",
        {"SsDayScreen", {{"lang", "en"}, {"quarter", "2025-01"}, {"week", "1"}, {"day", "0"}}}}},
      // Devotions, 29 February included.
      {"devotion:OHC:2:29",
       {"devotional",
        "devotion:OHC:02:29",
        SavedIcon::openBookOutline,
        "Our High Calling",
        "Devotional · Feb 29",
        {"DevotionalDayScreen", {{"code", "OHC"}, {"date", "2024-02-29"}}}}},
  };
  for (const Case& c : cases) {
    // The whole entry is compared, with its route and counts. A key that resolves to nothing fails
    // here too, because an empty optional does not equal an entry.
    EXPECT_EQ(resolveItem(state, c.key, kText, c.verse), entry(c.key, c.want)) << c.key;
  }
}

// A note on selected words of a chapter, from the selection to its stored key and back: the
// saved entry opens the paragraph of its first unit, and the page underlines the same words.
TEST_F(ItemResolver, ProseWordNotesOpenWhereTheyWereMade) {
  AppState& state = start();
  // The chapter's own key. Note keys are this key, a colon and the anchor of the selected words.
  const std::string chapter = "pelk:DA:3";
  // The text length passed for each unit when a note is turned into a range. It is larger than the
  // greatest offset used below, 41, so no range is cut short.
  constexpr int kLength = 50;
  // The anchor names units from 1 while the route's paragraph is an index from 0, so paragraph is
  // expected to be firstUnit less one: unit 12 opens paragraph "11".
  struct Case {
    const char* name;
    WordSelection selection;
    std::string anchor;
    std::string paragraph;
    int firstUnit, start, lastUnit, end;
  };
  // A selection holds the word where it began and the word where it ended, each as unit, start and
  // end. The anchor puts them in text order. Dragging from {4, 2, 8} back to {2, 10, 15} gives
  // "2.10-4.8": the start of the earlier word and the end of the later one. Within one unit the
  // offsets decide, so {12, 30, 41} and {12, 3, 9} give "12.3-12.41".
  const std::vector<Case> cases = {
      {"the first unit", {{1, 0, 5}, {1, 0, 5}}, "1.0-1.5", "0", 1, 0, 1, 5},
      {"across the middle, dragged backwards",
       {{4, 2, 8}, {2, 10, 15}},
       "2.10-4.8",
       "1",
       2,
       10,
       4,
       8},
      {"the last unit, focus first", {{12, 30, 41}, {12, 3, 9}}, "12.3-12.41", "11", 12, 3, 12, 41},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string key = passageNoteKey(chapter, c.selection);
    EXPECT_EQ(key, chapter + ":" + c.anchor);
    note(key, "a note");
    const auto entry = resolveItem(state, key, kText);
    // The entry is read on the next line, so a missing one has to end the test here.
    ASSERT_TRUE(entry.has_value());
    EXPECT_EQ(entry->target.args.text("paragraph"), c.paragraph);
    const auto notes = passageNotesIn(state, chapter);
    // The one note must be this case's own. That holds because each round removes its note at the
    // end.
    ASSERT_EQ(notes.size(), 1u);
    const NoteAnchor& anchor = notes[0].anchor;
    // The units just before and just after the note must have no range. Otherwise the page would
    // underline words that were not selected.
    EXPECT_EQ(noteRangeIn(anchor, c.firstUnit - 1, kLength), std::nullopt);
    // The first unit fixes where the underline starts and the last unit where it ends. For a note
    // within a single unit both checks look at the same range.
    EXPECT_EQ(noteRangeIn(anchor, c.firstUnit, kLength)->start, c.start);
    EXPECT_EQ(noteRangeIn(anchor, c.lastUnit, kLength)->end, c.end);
    EXPECT_EQ(noteRangeIn(anchor, c.lastUnit + 1, kLength), std::nullopt);
    // Removes the note before the next case. If it stayed, the next round would find two notes in
    // the chapter and stop at the size check.
    state.setRichNote(key, std::nullopt);
  }
}

TEST_F(ItemResolver, MalformedUnknownOverflowingAndMissingKeysGiveNothing) {
  AppState& state = start();
  // The book has three chapters, so this note is stored under a chapter that does not exist.
  // Having a note in the store must not be enough for its key to resolve.
  note("pelk:DA:9:1.0-1.4", "a note on a chapter the book lacks");
  // Besides unknown kinds and missing parts, the list covers numbers that must be plain digits, so
  // "+3", " 3" and "1e2" fail. Numbers that do not fit give nothing: 2147483648 is one more than a
  // 32-bit int holds. Chapters count from 1, so "pelk:DA:0" fails like "pelk:DA:4", one past the
  // end. Dates must exist, which rules out 30 February and months 0 and 13.
  for (const char* key : {
           "", "old", "bible", "unknown:1:2", "bible:43", "bible:43:3:x", "bible:43:3:1-2:5", "bible:99:1",
           "bible:x:1", "bible:43:99999999999", "bible:43:+3", "bible:43: 3", "bible:43:3.0", "hymn:old:12",
           "hymn:new", "hymn:new:99", "hymn:new:2147483648", "hymn:cis_zulu:1", "hymn:shona:1", "lesson:99",
           "lesson:-1", "lesson", "belief:4", "belief:1e2", "ssq:en:1999-01", "ssq:en", "ssday:en:2025-01:1:3",
           "ssday:en:2025-01:9:1", "ssday:en:2025-01:1", "ssday:sn:2025-01:1:1", "ssteach:en:2025-01:1",
           "ssteach:en-teacher:2025-01:2", "ssteach:en-teacher:2025-01:x", "pelk:DA:0", "pelk:DA:4", "pelk:DA:-1",
           "pelk:NOPE:1", "pelk:NF:1", "pelk:DA", "pelk:DA:9:1.0-1.4", "devotion:OHC:2:30", "devotion:OHC:13:1",
           "devotion:OHC:0:1", "devotion:NONE:1:1", "devotion:OHC:1",
       }) {
    EXPECT_EQ(resolveItem(state, key, kText), std::nullopt) << key;
  }
}

TEST_F(ItemResolver, NamesAndTextsFollowTheChosenLanguages) {
  // Shona and Ndebele editions, so that those versions exist.
  const std::string web = test::readFixture("content/assets/data/bible_web.json");
  _assets.put("assets/data/bible_sn.json", web);
  _assets.put("assets/data/bible_nd.json", web);
  AppState& state = start();
  state.setContentLang("sn");
  // Shona lessons and beliefs first, the English list for numbers Shona lacks.
  const auto shonaLesson = resolveItem(state, "lesson:1", kText);
  // Stops the test before the entry is read if the key does not resolve.
  ASSERT_TRUE(shonaLesson);
  EXPECT_EQ(shonaLesson->title, "Shoko raMwari");
  // The route carries the language in which the lesson was found, so the page opens the same list
  // the title came from.
  EXPECT_EQ(shonaLesson->target, (ScreenRoute{"LessonDetailScreen", {{"lang", "sn"}, {"number", "1"}}}));
  const auto englishLesson = resolveItem(state, "lesson:14", kText);
  ASSERT_TRUE(englishLesson);
  EXPECT_EQ(englishLesson->title, "The Birth of Jesus");
  // The edited title is looked up in the chosen language, also for an English lesson.
  state.setLessonEdit(14, "sn", LessonEdit(u"Kuberekwa", u"", u"", {}));
  EXPECT_EQ(resolveItem(state, "lesson:14", kText)->title, "Kuberekwa");
  // The choice of language is made for each belief: number 2 has a Shona title, and number 3 falls
  // back to English although Shona is still chosen.
  EXPECT_EQ(resolveItem(state, "belief:2", kText)->title, "2 · Utatu");
  EXPECT_EQ(resolveItem(state, "belief:3", kText)->title, "3 · God the Father");

  // Book names follow the Bible version and not the content language. That language stays "sn"
  // throughout, and "web" still gives "John 3".
  struct Case {
    std::string bibleLang, title, extra;
  } cases[] = {
      {"sn", "Johane 3", "Holy Bible · Shona"},
      {"nd", "uJohane 3", "Holy Bible · Ndebele"},
      {"web", "John 3", "Holy Bible · WEB"},
  };
  for (const Case& c : cases) {
    state.setBibleLang(c.bibleLang);
    const auto e = resolveItem(state, "bible:43:3", kText);
    ASSERT_TRUE(e) << c.bibleLang;
    EXPECT_EQ(e->title, c.title) << c.bibleLang;
    EXPECT_EQ(e->extra, c.extra) << c.bibleLang;
  }
  // The day name of a devotion follows the month names the lookup gives.
  const TextLookup shonaMonths = [](std::string_view key) {
    return key == "monthsShort" ? std::string("Ndi,Kuk,Kur,Kub,Chv,Chk,Kur,Nya,Gun,Gum,Mbu,Zvi") : L::get(key);
  };
  EXPECT_EQ(resolveItem(state, "devotion:MAR:12:3", shonaMonths)->detail, "Devotional · Zvi 3");
}

TEST(NotePreview, CutsAtTheFirstLineAndSixtyUnitsWithoutSplittingAPair) {
  // Builds a plain note and returns its preview as a string of its own, since the note itself ends
  // with the call.
  auto preview = [](std::u16string body) {
    const RichNote n = RichNote::plain(std::move(body));
    return notePreview(&n);
  };
  // Sixty units is the longest text shown whole. One more and the preview keeps 59 and adds an
  // ellipsis, which makes sixty again.
  const std::u16string sixty(60, u'a');
  // No note at all and a note of blanks both give an empty preview.
  EXPECT_EQ(notePreview(nullptr), "");
  EXPECT_EQ(preview(u"  \n\t "), "");
  EXPECT_EQ(preview(sixty), text::u8(sixty));
  EXPECT_EQ(preview(sixty + u"b"), std::string(59, 'a') + "…");
  // The text is trimmed first and then cut at the line break. No ellipsis is added, although a
  // second line follows.
  EXPECT_EQ(preview(u"  first line  \nsecond"), "first line");
  // A pair across units 58 and 59 is left out whole.
  EXPECT_EQ(preview(std::u16string(58, u'a') + u"\U0001F600" + u"bcd"), std::string(58, 'a') + "…");
  RichNote spans = RichNote::plain(u"one ");
  // The preview joins the text of the spans and ignores their formatting, so a bold word reads on
  // from the plain text before it.
  spans.spans.push_back(NoteSpan{.text = u"two", .bold = true});
  EXPECT_EQ(notePreview(&spans), "one two");
}

TEST(SavedDetail, JoinsOnlyCountsAboveZero) {
  // A count of zero leaves its part out together with the separator. When both counts are present,
  // bookmarks come before highlights.
  EXPECT_EQ(savedDetail("Holy Bible", 0, 0), "Holy Bible");
  EXPECT_EQ(savedDetail("Holy Bible", 2, 0), "Holy Bible · 2 bookmarked");
  EXPECT_EQ(savedDetail("3 of 40", 0, 4), "3 of 40 · 4 highlighted");
  EXPECT_EQ(savedDetail("Holy Bible", 2, 1), "Holy Bible · 2 bookmarked · 1 highlighted");
}

}  // namespace
}  // namespace cv
