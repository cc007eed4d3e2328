// Hymn models: strict readers, shown text per language, sections, search text and the
// all-or-nothing multilingual hymnal.
#include <gtest/gtest.h>


#include "models/hymn.h"
#include "platform/json.h"
#include "support/fixtures.h"

namespace cv {
namespace {

// Gives the tests an object of their own, independent of the parsed temporary. Literals passed
// here must be valid JSON, so that a failure check exercises the model reader and not the parser.
json::Object obj(std::string_view text) { return json::parse(text).as_object(); }

json::Value fixture(const std::string& name) { return test::jsonFixture("content/" + name); }

using Strings = std::vector<std::u16string>;

// Flattens sections to "kind:number:index " so that one string comparison covers their count,
// order and fields. Each entry ends in a space, which expected strings must include. The section
// text is left out and needs its own check.
std::string describe(const std::vector<HymnSection>& sections) {
  std::string out;
  for (const auto& s : sections) {
    out += s.kind() + ":" + std::to_string(s.number()) + ":" + std::to_string(s.index()) + " ";
  }
  return out;
}

// Spaces around verses and choruses are kept as written; just the two titles are trimmed.
TEST(HymnTest, ReadsFieldsTrimmingTitlesOnly) {
  const Hymn h = Hymn::fromJson(obj(
      R"({"number":12,"title":"  Morning  ","verses":[" a ","b"],"chorus":" c ",)"
      R"("enTitle":" E ","enVerses":["x"],"enChorus":" y "})"));
  EXPECT_EQ(h.number(), 12);
  EXPECT_EQ(h.title(), u"Morning");
  EXPECT_EQ(h.verses(), (Strings{u" a ", u"b"}));
  EXPECT_EQ(h.chorus(), u" c ");
  EXPECT_EQ(h.enTitle(), u"E");
  EXPECT_EQ(h.enChorus(), u" y ");
}

TEST(HymnTest, StrictAboutRequiredKeysAndTypes) {
  // The first three rows leave out a required key: number, title, then verses. The rest show that
  // one bad verse fails the hymn, and that optional keys such as "chorus" and "enVerses" are still
  // type-checked when present.
  const char* cases[] = {
      R"({"title":"T","verses":[]})",
      R"({"number":1,"verses":[]})",
      R"({"number":1,"title":"T"})",
      R"({"number":"1","title":"T","verses":[]})",
      R"({"number":1,"title":"T","verses":["a",2]})",
      R"({"number":1,"title":"T","verses":"a"})",
      R"({"number":1,"title":"T","verses":[],"chorus":1})",
      R"({"number":1,"title":"T","verses":[],"enVerses":[1]})",
      R"({"number":1,"title":"T","verses":[],"enTitle":false})",
  };
  for (const char* text : cases) EXPECT_THROW(Hymn::fromJson(obj(text)), json::JsonError) << text;
}

TEST(HymnTest, TextPerLanguage) {
  // An empty "enVerses" list does not count as having English, so asking for "en" falls back to
  // the hymn's own text.
  const Hymn own = Hymn::fromJson(obj(R"({"number":1,"title":"T","verses":["v"],"enVerses":[]})"));
  EXPECT_FALSE(own.hasEnglish());
  EXPECT_EQ(own.text("en").title(), u"T");

  const Hymn both = Hymn::fromJson(obj(
      R"({"number":1,"title":"T","verses":["v"],"chorus":"c","enTitle":"E","enVerses":["ev"],"enChorus":"ec"})"));
  EXPECT_TRUE(both.hasEnglish());
  const HymnText en = both.text("en");
  EXPECT_EQ(en.title(), u"E");
  EXPECT_EQ(en.verses(), (Strings{u"ev"}));
  EXPECT_EQ(en.chorus(), u"ec");
  // Just the exact code "en" selects English. Another case, a longer code such as "en-teacher" or
  // an empty one gives the hymn's own language.
  for (const char* lang : {"sn", "EN", "en-teacher", ""}) {
    EXPECT_EQ(both.text(lang).title(), u"T") << lang;
    EXPECT_EQ(both.text(lang).chorus(), u"c") << lang;
  }
}

// The parts are joined by single spaces in a fixed order: number, title, verses, chorus, English
// title, English verses. An empty part still leaves its separator, which is why "-2 T a" ends in
// three spaces. The English chorus is left out, as the missing "Z" in the second row shows.
TEST(HymnTest, SearchText) {
  const std::pair<const char*, std::u16string> cases[] = {
      {R"({"number":7,"title":"Grace","verses":["A","B"],"enTitle":"Grace"})", u"7 Grace A B  Grace "},
      {R"({"number":3,"title":"T","verses":[],"chorus":"C","enTitle":"E","enVerses":["x","y"],"enChorus":"Z"})",
       u"3 T  C E x y"},
      {R"({"number":-2,"title":"T","verses":["a"]})", u"-2 T a   "},
  };
  for (const auto& [text, expected] : cases) {
    EXPECT_EQ(Hymn::fromJson(obj(text)).searchText(), expected) << text;
  }
}

// The chorus is repeated after each verse. Verses carry a number from 1 and an index from 0, while
// a chorus has number 0 and index -1, so its index must not be used to look up a verse.
TEST(HymnTextTest, Sections) {
  struct Case {
    HymnText text;
    std::string expected;
  };
  // A chorus of white space counts as none, but a chorus without verses is shown once. An empty
  // verse still makes a section, which keeps the numbering of later verses in step with the list.
  const Case cases[] = {
      {HymnText(u"", {u"one", u"two"}, u"Refrain"), "verse:1:0 chorus:0:-1 verse:2:1 chorus:0:-1 "},
      {HymnText(u"", {u"one", u"two"}, u"   "), "verse:1:0 verse:2:1 "},
      {HymnText(u"", {}, u"Refrain"), "chorus:0:-1 "},
      {HymnText(u"", {}, u" \n "), ""},
      {HymnText(u"", {u""}, u""), "verse:1:0 "},
  };
  for (const auto& c : cases) EXPECT_EQ(describe(c.text.sections()), c.expected);

  const HymnText lone(u"", {}, u"  Refrain\n");
  ASSERT_EQ(lone.sections().size(), 1u);
  EXPECT_EQ(lone.sections()[0].text(), u"  Refrain\n");  // the chorus stays untrimmed
  EXPECT_EQ(lone.sections()[0].kind(), "chorus");
  EXPECT_TRUE(lone.hasChorus());
  EXPECT_FALSE(HymnText(u"", {}, u"\t").hasChorus());
  // Without a chorus nothing is placed between the verses, so section 1 is the second verse.
  EXPECT_EQ(HymnText(u"", {u"a", u"b"}, u"").sections()[1].text(), u"b");
}

TEST(HymnTextTest, JsonRoundTripAndDefaults) {
  // Covers an accented letter and a character that takes two UTF-16 units, both of which must come
  // back unchanged.
  const HymnText t(u"T\u00e9", {u"a", u"\U0001F600"}, u"c");
  const HymnText back = HymnText::fromJson(t.toJson());
  EXPECT_EQ(back.title(), t.title());
  EXPECT_EQ(back.verses(), t.verses());
  EXPECT_EQ(back.chorus(), t.chorus());
  // Empty fields are written out rather than omitted, in this key order.
  EXPECT_EQ(json::encode(HymnText().toJson()), R"({"title":"","verses":[],"chorus":""})");

  // Unlike the hymn reader, this one accepts missing keys and leaves the fields empty. Wrong
  // types, including a null among the verses, still fail.
  const HymnText empty = HymnText::fromJson(obj("{}"));
  EXPECT_TRUE(empty.title().empty());
  EXPECT_TRUE(empty.verses().empty());
  for (const char* bad : {R"({"title":1})", R"({"verses":["a",null]})", R"({"chorus":[]})"}) {
    EXPECT_THROW(HymnText::fromJson(obj(bad)), json::JsonError) << bad;
  }
}

TEST(CisHymnalTest, ReadsFixtureSortedByNumber) {
  const CisHymnal hymnal = CisHymnal::fromJson(fixture("assets/data/cis_hymnal.json").as_object());
  ASSERT_EQ(hymnal.languages().size(), 2u);
  EXPECT_FALSE(hymnal.isEmpty());
  EXPECT_EQ(hymnal.languages()[0].key(), "shona");
  EXPECT_EQ(hymnal.languages()[0].count(), 3);
  // The second language reports 0 although both hymn lists in this fixture hold entries, three and
  // one, so count() is not the length of a list and must not be used as a loop bound.
  EXPECT_EQ(hymnal.languages()[1].count(), 0);
  const auto& shona = hymnal.hymns("shona");
  ASSERT_EQ(shona.size(), 3u);
  EXPECT_EQ(shona[0].number(), 2);
  EXPECT_EQ(shona[1].number(), 4);
  EXPECT_EQ(shona[2].number(), 9);
  EXPECT_EQ(shona[2].enTitle(), u"I Love Jesus");
  EXPECT_EQ(shona[2].text("en").verses().size(), 2u);
  EXPECT_EQ(hymnal.hymns("ndebele").size(), 1u);
  // An unknown language gives an empty hymn list here, whereas lang() falls back to the first
  // language.
  EXPECT_TRUE(hymnal.hymns("tswana").empty());
  ASSERT_EQ(hymnal.hymnsByLang().size(), 2u);
  EXPECT_EQ(hymnal.hymnsByLang()[0].first, "shona");  // document order
}

// An unknown key such as "zulu" gets the first language. A null pointer comes back when there are
// no languages, so callers must check before using the result.
TEST(CisHymnalTest, LangFallsBackToFirstThenNone) {
  const CisHymnal hymnal = CisHymnal::fromJson(fixture("assets/data/cis_hymnal.json").as_object());
  ASSERT_NE(hymnal.lang("ndebele"), nullptr);
  EXPECT_EQ(hymnal.lang("ndebele")->title(), u"Amagama okuDumisa");
  ASSERT_NE(hymnal.lang("zulu"), nullptr);
  EXPECT_EQ(hymnal.lang("zulu")->key(), "shona");
  EXPECT_EQ(CisHymnal::empty()->lang("shona"), nullptr);
  EXPECT_TRUE(CisHymnal::empty()->isEmpty());
  EXPECT_TRUE(CisHymnal::fromJson(obj("{}")).isEmpty());
}

TEST(CisHymnalTest, AnyFailureFailsTheWholeHymnal) {
  EXPECT_THROW(CisHymnal::fromJson(fixture("broken/assets/data/cis_hymnal.json").as_object()),
               json::JsonError);
  // Rows with a valid first element, such as the language followed by 3 or the hymn followed by
  // "x", show that what was already read is discarded as well.
  const char* cases[] = {
      R"({"languages":"shona"})",
      R"({"languages":[{"key":"shona","language":"S"}]})",
      R"({"languages":[{"key":"shona","language":"S","title":"T"},3]})",
      R"({"hymns":[]})",
      R"({"hymns":{"shona":{}}})",
      R"({"hymns":{"shona":[{"number":1,"title":"T","verses":[]},"x"]}})",
  };
  for (const char* text : cases) {
    EXPECT_THROW(CisHymnal::fromJson(obj(text)), json::JsonError) << text;
  }
}

// The hymn reader is strict about one entry and knows nothing of the list, so skipping is up to
// the caller: a failure caught inside the loop costs one entry and reading goes on.
TEST(HymnTest, FixtureHymnalSkipsRejectedEntries) {
  std::vector<Hymn> hymns;
  int rejected = 0;
  const json::Value list = fixture("assets/data/hymnal_new.json");
  for (const auto& v : list.as_array()) {
    try {
      hymns.push_back(Hymn::fromJson(v.as_object()));
    } catch (const json::JsonError&) {
      ++rejected;
    }
  }
  EXPECT_EQ(hymns.size(), 8u);
  EXPECT_EQ(rejected, 2);
  EXPECT_EQ(hymns[0].title(), u"Morning Has Come");
}

}  // namespace
}  // namespace cv
