// Readers and writers of the doctrine lesson models.
#include "models/lesson.h"

#include "models/model_reads.h"

namespace cv {

using models_detail::optStr;

// Used for both lessons and edits. One bad element throws and no partial list is returned; the
// error from objectAt names "blocks" whatever key the array came from.
std::vector<LessonBlock> lessonBlocksFromJson(const json::Array& array) {
  std::vector<LessonBlock> out;
  out.reserve(array.size());
  for (std::size_t i = 0; i < array.size(); ++i) {
    out.push_back(LessonBlock::fromJson(models_detail::objectAt(array, i, "blocks")));
  }
  return out;
}

namespace {

json::Array blocksToJson(const std::vector<LessonBlock>& blocks) {
  json::Array out;
  out.reserve(blocks.size());
  for (const auto& b : blocks) out.push_back(b.toJson());
  return out;
}

}  // namespace

// ---- LessonBlock ----

LessonBlock LessonBlock::fromJson(const json::Object& object) {
  // Read in its own statement, so "t" is checked before "x"; the evaluation order of constructor
  // arguments would not guarantee that. The type is not compared with the known ones.
  std::string type = json::reqString8(object, "t");
  return LessonBlock(std::move(type), json::reqString(object, "x"));
}

json::Object LessonBlock::toJson() const {
  json::Object out;
  out["t"] = _type;
  out["x"] = models_detail::u16Value(_text);
  return out;
}

// ---- Lesson ----

Lesson Lesson::fromJson(const json::Object& object) {
  const int number = models_detail::reqInt32(object, "number");
  const int quarter = models_detail::reqInt32(object, "quarter");
  std::u16string quarterTheme = optStr(object, "quarterTheme");
  int lessonInQuarter;
  // A given value is only checked to fit in int, not to lie within 1 to 13.
  if (const auto given = json::optInt(object, "lessonInQuarter")) {
    lessonInQuarter = models_detail::narrowInt(*given, "lessonInQuarter");
  } else {
    // Widened to 64 bits first, since subtracting 1 from the lowest int would overflow. The
    // remainder takes the sign of the dividend, so 13 is added before the second modulo: number 14
    // gives 0 and then 1, while number 0 gives -1, then 12, then 13.
    const std::int64_t m = (static_cast<std::int64_t>(number) - 1) % 13;
    lessonInQuarter = static_cast<int>((m + 13) % 13) + 1;
  }
  std::u16string title = json::reqString(object, "title");
  std::u16string memoryVerse = optStr(object, "memoryVerse");
  std::u16string aim = optStr(object, "aim");
  std::vector<LessonBlock> blocks = lessonBlocksFromJson(json::reqArray(object, "blocks"));
  const bool review = json::optBool(object, "review").value_or(false);
  return Lesson(number, quarter, std::move(quarterTheme), lessonInQuarter, std::move(title),
                std::move(memoryVerse), std::move(aim), std::move(blocks), review);
}

// The edit replaces its four fields outright, even where they are empty; nothing is merged. An
// edit therefore has to be complete, as one started with fromLesson is.
Lesson Lesson::withEdit(const LessonEdit& edit) const {
  return Lesson(_number, _quarter, _quarterTheme, _lessonInQuarter, edit.title(),
                edit.memoryVerse(), edit.aim(), edit.blocks(), _review);
}

// ---- LessonEdit ----

LessonEdit LessonEdit::fromJson(const json::Object& object) {
  std::u16string title = optStr(object, "title");
  std::u16string memoryVerse = optStr(object, "memoryVerse");
  std::u16string aim = optStr(object, "aim");
  std::vector<LessonBlock> blocks;
  // Without the key the edit has no blocks, and applying it through withEdit gives a lesson with
  // no blocks.
  if (const json::Array* array = json::optArray(object, "blocks")) {
    blocks = lessonBlocksFromJson(*array);
  }
  return LessonEdit(std::move(title), std::move(memoryVerse), std::move(aim), std::move(blocks));
}

LessonEdit LessonEdit::fromLesson(const Lesson& lesson) {
  return LessonEdit(lesson.title(), lesson.memoryVerse(), lesson.aim(), lesson.blocks());
}

// Empty fields are written too, so the stored form always shows the full state of the edit.
json::Object LessonEdit::toJson() const {
  json::Object out;
  out["title"] = models_detail::u16Value(_title);
  out["memoryVerse"] = models_detail::u16Value(_memoryVerse);
  out["aim"] = models_detail::u16Value(_aim);
  out["blocks"] = blocksToJson(_blocks);
  return out;
}

}  // namespace cv
