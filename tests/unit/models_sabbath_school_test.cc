// Sabbath School models: index entries, quarters, weeks and days (absent keys default, wrong
// types fail) and the lenient inside story.
#include <gtest/gtest.h>


#include "models/sabbath_school.h"
#include "platform/json.h"
#include "support/fixtures.h"

namespace cv {
namespace {

json::Object obj(std::string_view text) { return json::parse(text).as_object(); }

json::Value fixture(const std::string& name) { return test::jsonFixture("content/" + name); }

// A missing language means "en", while other missing texts are empty, so an empty id or file name
// has to be expected from an entry that was read without error.
TEST(SsQuarterRefTest, DefaultsAndTypeChecks) {
  const SsQuarterRef bare = SsQuarterRef::fromJson(obj("{}"));
  EXPECT_EQ(bare.lang(), "en");
  EXPECT_EQ(bare.id(), "");
  EXPECT_EQ(bare.file(), "");
  const SsQuarterRef teacher = SsQuarterRef::fromJson(
      obj(R"({"lang":"en-teacher","id":"2025-01","file":"q.json","title":"T","weeks":13})"));
  EXPECT_EQ(teacher.lang(), "en-teacher");
  EXPECT_EQ(teacher.file(), "q.json");
  const char* bad[] = {R"({"weeks":"13"})", R"({"weeks":13.5})", R"({"title":1})",
                       R"({"humanDate":[]})", R"({"lang":2})", R"({"file":{}})"};
  for (const char* text : bad) EXPECT_THROW(SsQuarterRef::fromJson(obj(text)), json::JsonError) << text;
}

TEST(SsQuarterRefTest, FixtureIndex) {
  // Must stay alive through the loop, because the object pointer taken below points into it.
  const json::Value index = fixture("assets/data/ss_index.json");
  std::vector<SsQuarterRef> refs;
  for (const auto& v : index.as_array()) {
    const json::Object* o = json::asObject(v);
    // Entries fall out in two ways: one that is not an object is passed over here, and one with a
    // wrong type is dropped by the empty handler below. Neither ends the loop.
    if (!o) continue;
    try {
      refs.push_back(SsQuarterRef::fromJson(*o));
    } catch (const json::JsonError&) {
    }
  }
  ASSERT_EQ(refs.size(), 4u);
  EXPECT_EQ(refs[2].lang(), "en");  // no "lang" given
  EXPECT_EQ(refs[2].id(), "2025-02");
}

TEST(SsQuarterTest, ReadsFixtureQuarter) {
  const SsQuarter q = SsQuarter::fromJson(fixture("assets/data/ss_2025-01_en.json").as_object());
  EXPECT_EQ(q.id(), "2025-01");
  EXPECT_EQ(q.colorPrimary(), "#7B3F2B");
  EXPECT_EQ(q.humanDate(), u"January \u00b7 February \u00b7 March 2025");
  ASSERT_EQ(q.weeks().size(), 3u);

  // This and the story reference below point into the quarter, which therefore has to outlive
  // them.
  const SsWeek& w1 = q.weeks()[0];
  // Dates are kept as text in day/month/year form and are not converted.
  EXPECT_EQ(w1.startDate(), "28/12/2024");
  EXPECT_EQ(w1.memoryRef(), u"Genesis 1:1");
  ASSERT_EQ(w1.days().size(), 2u);
  EXPECT_EQ(w1.days()[1].dayName(), u"Sunday");
  EXPECT_EQ(w1.days()[0].blocks()[1].type(), "quote");
  // Asserted because the next line dereferences the optional, which is undefined when it is empty.
  ASSERT_TRUE(w1.insideStory().has_value());
  const SsInsideStory& story = *w1.insideStory();
  EXPECT_EQ(story.title(), u"A Light in the Village");
  ASSERT_EQ(story.blocks().size(), 1u);
  // The spaces around the text are kept; trimming serves just to decide whether a block is blank.
  EXPECT_EQ(story.blocks()[0].text(), u"  Tendai lit the lamp every evening.  ");

  // An inside story that is not an object counts as absent and does not fail the quarter, unlike a
  // wrong type elsewhere in a week.
  EXPECT_FALSE(q.weeks()[1].insideStory().has_value());  // an array
  EXPECT_FALSE(q.weeks()[2].insideStory().has_value());  // a string
  EXPECT_TRUE(q.weeks()[2].days().empty());

  const SsQuarter teacher =
      SsQuarter::fromJson(fixture("assets/data/ss_2025-01_en-teacher.json").as_object());
  EXPECT_EQ(teacher.lang(), "en-teacher");
  EXPECT_FALSE(teacher.weeks()[0].insideStory().has_value());
  EXPECT_EQ(teacher.weeks()[0].memoryText(), u"");
}

// A wrong type fails the quarter however deep it lies, from a quarter field down to a block within
// a day.
TEST(SsQuarterTest, WrongTypesFailTheQuarter) {
  EXPECT_THROW(SsQuarter::fromJson(fixture("assets/data/ss_2025-02_en.json").as_object()),
               json::JsonError);
  EXPECT_THROW(SsQuarter::fromJson(fixture("broken/assets/data/ss_2025-01_en.json").as_object()),
               json::JsonError);
  // In the row with two blocks the first is valid, so a bad neighbour is enough. In the last row
  // the false title is what fails, since a null language on its own is accepted and reads as "en",
  // as the check after the loop shows.
  const char* bad[] = {
      R"({"weeks":{}})",
      R"({"weeks":[1]})",
      R"({"weeks":[{"number":"1"}]})",
      R"({"weeks":[{"days":[{"date":4}]}]})",
      R"({"weeks":[{"days":["Sunday"]}]})",
      R"({"weeks":[{"days":[{"blocks":[{"t":"p","x":"a"},"b"]}]}]})",
      R"({"weeks":[{"memoryRef":["John 3:16"]}]})",
      R"({"colorPrimary":123})",
      R"({"lang":null,"title":false})",
  };
  for (const char* text : bad) EXPECT_THROW(SsQuarter::fromJson(obj(text)), json::JsonError) << text;
  const SsQuarter defaults = SsQuarter::fromJson(obj(R"({"lang":null})"));
  EXPECT_EQ(defaults.lang(), "en");
  EXPECT_TRUE(defaults.weeks().empty());
}

// The story is read field by field: a value of the wrong type becomes empty, and a bad block is
// dropped while the rest of the story is kept.
TEST(SsInsideStoryTest, NeverFails) {
  // The second row has one block for each reason to drop it: not an object, null, text that is a
  // number, a type that is an array, and text that is just white space.
  const char* cases[] = {
      R"({"title":1,"byline":[],"date":{},"blocks":"x"})",
      R"({"blocks":[1,null,{"t":"p","x":5},{"t":[],"x":"a"},{"t":"p","x":"\n\t "}]})",
      "{}",
  };
  for (const char* text : cases) {
    const SsInsideStory s = SsInsideStory::fromJson(obj(text));
    EXPECT_EQ(s.title(), u"") << text;
    EXPECT_EQ(s.byline(), u"") << text;
    EXPECT_EQ(s.date(), "") << text;
    EXPECT_TRUE(s.blocks().empty()) << text;
  }
  // The counterpart to the junk rows: valid blocks are kept in order with their spaces, so the
  // reader does not simply return an empty story.
  const SsInsideStory s = SsInsideStory::fromJson(
      obj(R"({"title":"T","byline":"B","date":"1/2/2025","blocks":[{"t":"p","x":" a "},{"t":"head","x":"b"}]})"));
  EXPECT_EQ(s.date(), "1/2/2025");
  ASSERT_EQ(s.blocks().size(), 2u);
  EXPECT_EQ(s.blocks()[0].text(), u" a ");
  EXPECT_EQ(s.blocks()[1].type(), "head");
}

}  // namespace
}  // namespace cv
