// Belief and doctrine lesson models: strict readers, the lesson-in-quarter default, edits.
#include <gtest/gtest.h>

#include <climits>

#include "models/belief.h"
#include "models/lesson.h"
#include "platform/json.h"
#include "support/fixtures.h"

namespace cv {
namespace {

json::Object obj(std::string_view text) { return json::parse(text).as_object(); }

json::Value fixture(const std::string& name) { return test::jsonFixture("content/" + name); }

// Works for a type T with a static fromJson that takes an object. Accepted entries keep their
// order, but an index in the result can differ from the one in the JSON, since rejected entries
// leave no gap.
template <typename T>
std::vector<T> readAll(const json::Value& list, int* rejected) {
  std::vector<T> out;
  for (const auto& v : list.as_array()) {
    // The try block is inside the loop and also covers the conversion to an object, so one bad
    // entry does not end the read.
    try {
      out.push_back(T::fromJson(v.as_object()));
    } catch (const json::JsonError&) {
      // Adds to the caller's counter without resetting it, so it must be set to zero beforehand.
      ++*rejected;
    }
  }
  return out;
}

TEST(BeliefTest, ReadsFixtureAndRejectsMissingTitle) {
  int rejected = 0;
  const auto beliefs = readAll<Belief>(fixture("assets/data/beliefs.json"), &rejected);
  ASSERT_EQ(beliefs.size(), 3u);
  EXPECT_EQ(rejected, 1);
  // The number comes from the entry, not from its position: the first belief read is number 2.
  EXPECT_EQ(beliefs[0].number(), 2);
  EXPECT_EQ(beliefs[0].references(), u"Gen. 1:26; Deut. 6:4; Matt. 28:19");
  EXPECT_EQ(beliefs[2].references(), u"");
  // Number, title and statement are required. "references" may be absent, but an array in its
  // place fails the read.
  const char* bad[] = {R"({"number":1,"title":"T"})", R"({"number":1,"statement":"S"})",
                       R"({"title":"T","statement":"S"})",
                       R"({"number":1,"title":"T","statement":"S","references":[]})"};
  for (const char* text : bad) EXPECT_THROW(Belief::fromJson(obj(text)), json::JsonError) << text;
}

// Without an explicit value the position wraps through 13 lessons and stays within 1 to 13:
// subtract 1, take the remainder by 13, add 1. So 27 gives 26, remainder 0, position 1.
TEST(LessonTest, LessonInQuarterDefaults) {
  // Zero and negatives need a remainder that is not negative: 0 becomes -1, which wraps to 12 and
  // gives 13. INT_MIN guards the subtraction, which would overflow in an int; the right answer is
  // 2.
  const std::pair<int, int> cases[] = {{27, 1}, {13, 13}, {0, 13}, {1, 1}, {14, 1},
                                       {-1, 12}, {-12, 1}, {INT_MIN, 2}};
  for (const auto& [number, expected] : cases) {
    const std::string text = R"({"number":)" + std::to_string(number) +
                             R"(,"quarter":1,"title":"T","blocks":[]})";
    EXPECT_EQ(Lesson::fromJson(obj(text)).lessonInQuarter(), expected) << number;
  }
  // A value in the file wins over the default, which would be 1 for lesson 27.
  EXPECT_EQ(Lesson::fromJson(obj(R"({"number":27,"quarter":3,"lessonInQuarter":5,"title":"T","blocks":[]})"))
                .lessonInQuarter(),
            5);
}

TEST(LessonTest, ReadsFixtureAndRejectsBadBlocks) {
  int rejected = 0;
  const auto lessons = readAll<Lesson>(fixture("assets/data/doctrines_en.json"), &rejected);
  ASSERT_EQ(lessons.size(), 4u);
  EXPECT_EQ(rejected, 1);  // the block without "x"
  // Refers into the list, so the size has to be asserted first and the list must outlive it.
  const Lesson& birth = lessons[0];
  EXPECT_EQ(birth.number(), 14);
  EXPECT_EQ(birth.quarter(), 2);
  // Lesson 14 is the first of the second run of 13.
  EXPECT_EQ(birth.lessonInQuarter(), 1);
  EXPECT_EQ(birth.quarterTheme(), u"The Life of Christ");
  ASSERT_EQ(birth.blocks().size(), 4u);
  EXPECT_EQ(birth.blocks()[3].type(), "quote");
  EXPECT_FALSE(birth.review());
  EXPECT_TRUE(lessons[2].review());
  EXPECT_EQ(lessons[2].aim(), u"");

  // A block needs both "t" and "x" as strings, and one bad block fails its whole lesson. The last
  // two rows show that optional keys are type-checked too.
  const char* bad[] = {
      R"({"number":1,"quarter":1,"title":"T","blocks":[{"t":"p"}]})",
      R"({"number":1,"quarter":1,"title":"T","blocks":[{"x":"text"}]})",
      R"({"number":1,"quarter":1,"title":"T","blocks":["p"]})",
      R"({"number":1,"quarter":1,"title":"T","blocks":[{"t":"p","x":3}]})",
      R"({"number":1,"quarter":1,"title":"T"})",
      R"({"number":1,"title":"T","blocks":[]})",
      R"({"number":1,"quarter":1,"title":"T","blocks":[],"review":"yes"})",
      R"({"number":1,"quarter":1,"title":"T","blocks":[],"lessonInQuarter":"2"})",
  };
  for (const char* text : bad) EXPECT_THROW(Lesson::fromJson(obj(text)), json::JsonError) << text;
}

// An edit replaces title, memory verse, aim and blocks. Number, quarter, theme, position in the
// quarter and the review flag must survive from the original lesson.
TEST(LessonEditTest, WithEditAndRoundTrip) {
  const Lesson lesson = Lesson::fromJson(obj(
      R"({"number":14,"quarter":2,"quarterTheme":"Q","title":"T","memoryVerse":"M","aim":"A",)"
      R"("blocks":[{"t":"p","x":"one"}],"review":true})"));
  const LessonEdit start = LessonEdit::fromLesson(lesson);
  EXPECT_EQ(start.title(), u"T");
  EXPECT_EQ(start.blocks().size(), 1u);

  // The empty memory verse is deliberate: it has to overwrite "M", not be taken as "leave
  // unchanged". The block list is likewise replaced as a whole, not merged.
  const LessonEdit edit(u"New", u"", u"Aim \u00e9", {LessonBlock("head", u"H"), LessonBlock("p", u"x")});
  const Lesson edited = lesson.withEdit(edit);
  EXPECT_EQ(edited.title(), u"New");
  EXPECT_EQ(edited.memoryVerse(), u"");
  EXPECT_EQ(edited.aim(), u"Aim \u00e9");
  ASSERT_EQ(edited.blocks().size(), 2u);
  EXPECT_EQ(edited.blocks()[0].type(), "head");
  EXPECT_EQ(edited.number(), 14);
  EXPECT_EQ(edited.quarter(), 2);
  EXPECT_EQ(edited.quarterTheme(), u"Q");
  EXPECT_EQ(edited.lessonInQuarter(), 1);
  EXPECT_TRUE(edited.review());

  // Pins the stored form: the key order, the empty string written out, and the accented letter as
  // its two UTF-8 bytes instead of an escape.
  EXPECT_EQ(json::encode(edit.toJson()),
            "{\"title\":\"New\",\"memoryVerse\":\"\",\"aim\":\"Aim \xC3\xA9\","
            "\"blocks\":[{\"t\":\"head\",\"x\":\"H\"},{\"t\":\"p\",\"x\":\"x\"}]}");
  const LessonEdit back = LessonEdit::fromJson(edit.toJson());
  EXPECT_EQ(back.aim(), edit.aim());
  ASSERT_EQ(back.blocks().size(), 2u);
  EXPECT_EQ(back.blocks()[1].text(), u"x");

  // An edit may lack any of its keys, but a block inside it is held to the same rule as in a
  // lesson and fails without its text.
  EXPECT_TRUE(LessonEdit::fromJson(obj("{}")).blocks().empty());
  for (const char* bad : {R"({"blocks":[{"t":"p"}]})", R"({"title":5})", R"({"blocks":{}})"}) {
    EXPECT_THROW(LessonEdit::fromJson(obj(bad)), json::JsonError) << bad;
  }
}

}  // namespace
}  // namespace cv
