// Readers of the Sabbath School models.
#include "models/sabbath_school.h"

#include "models/model_reads.h"
#include "platform/text.h"

namespace cv {

using models_detail::optInt32;
using models_detail::optStr;
using models_detail::optStr8;

namespace {

// An absent "blocks" key gives an empty list. When the array is there, all of it goes to the
// strict lesson reader, unlike the inside story, which filters its blocks itself.
std::vector<LessonBlock> optBlocks(const json::Object& object) {
  const json::Array* array = json::optArray(object, "blocks");
  return array ? lessonBlocksFromJson(*array) : std::vector<LessonBlock>{};
}

// Reads an array of objects into models through T::fromJson, keeping their order. An absent key
// gives an empty vector. No element is skipped: the result has one entry per array element, or an
// exception from a nested reader leaves this function and no partial list is returned.
template <typename T>
std::vector<T> optObjects(const json::Object& object, std::string_view key) {
  std::vector<T> out;
  if (const json::Array* array = json::optArray(object, key)) {
    out.reserve(array->size());
    for (std::size_t i = 0; i < array->size(); ++i) {
      out.push_back(T::fromJson(models_detail::objectAt(*array, i, key)));
    }
  }
  return out;
}

}  // namespace

SsQuarterRef SsQuarterRef::fromJson(const json::Object& object) {
  std::string lang = optStr8(object, "lang", "en");
  std::string id = optStr8(object, "id");
  (void)json::optString8(object, "title");
  (void)json::optString8(object, "humanDate");
  std::string file = optStr8(object, "file");
  (void)json::optInt(object, "weeks");
  // The fields are read into locals first because the evaluation order of constructor arguments is
  // unspecified; this way the first bad key in the order above is the one that throws.
  return SsQuarterRef(std::move(lang), std::move(id), std::move(file));
}

// Uses the get readers with fallbacks where the other models use the opt readers, so a malformed
// story does not cost the week that holds it.
SsInsideStory SsInsideStory::fromJson(const json::Object& object) {
  std::u16string title = json::getString(object, "title").value_or(u"");
  std::u16string byline = json::getString(object, "byline").value_or(u"");
  const auto dateText = json::getString(object, "date");
  std::string date = dateText ? cv::text::toU8(*dateText) : std::string();
  std::vector<LessonBlock> blocks;
  if (const json::Array* array = json::getArray(object, "blocks")) {
    for (const auto& element : *array) {
      const json::Object* block = json::asObject(element);
      if (!block) continue;
      auto type = json::getString(*block, "t");
      auto text = json::getString(*block, "x");
      // Trimming only decides whether the block is kept; the stored text keeps its outer white
      // space.
      if (!type || !text || cv::text::trim(*text).empty()) continue;
      blocks.emplace_back(cv::text::toU8(*type), std::move(*text));
    }
  }
  return SsInsideStory(std::move(title), std::move(byline), std::move(date), std::move(blocks));
}

SsDay SsDay::fromJson(const json::Object& object) {
  const int number = optInt32(object, "number", 0);
  std::u16string dayName = optStr(object, "dayName");
  std::u16string title = optStr(object, "title");
  std::string date = optStr8(object, "date");
  std::vector<LessonBlock> blocks = optBlocks(object);
  return SsDay(number, std::move(dayName), std::move(title), std::move(date), std::move(blocks));
}

SsWeek SsWeek::fromJson(const json::Object& object) {
  const int number = optInt32(object, "number", 0);
  std::u16string title = optStr(object, "title");
  std::string startDate = optStr8(object, "startDate");
  std::string endDate = optStr8(object, "endDate");
  std::u16string memoryText = optStr(object, "memoryText");
  std::u16string memoryRef = optStr(object, "memoryRef");
  std::vector<SsDay> days = optObjects<SsDay>(object, "days");
  std::optional<SsInsideStory> insideStory;
  // An empty object still yields a story, with empty fields, while a missing key or a value of
  // another type leaves the optional empty. A bad entry in "days", by contrast, throws and the
  // week is not built.
  if (const json::Object* story = json::getObject(object, "insideStory")) {
    insideStory = SsInsideStory::fromJson(*story);
  }
  return SsWeek(number, std::move(title), std::move(startDate), std::move(endDate),
                std::move(memoryText), std::move(memoryRef), std::move(days),
                std::move(insideStory));
}

SsQuarter SsQuarter::fromJson(const json::Object& object) {
  std::string id = optStr8(object, "id");
  std::string lang = optStr8(object, "lang", "en");
  std::u16string title = optStr(object, "title");
  std::u16string description = optStr(object, "description");
  std::u16string humanDate = optStr(object, "humanDate");
  std::string colorPrimary = optStr8(object, "colorPrimary");
  std::string colorPrimaryDark = optStr8(object, "colorPrimaryDark");
  // Weeks read their days and days read their blocks, with no catch on the way, so one malformed
  // block deep inside makes the whole quarter fail.
  std::vector<SsWeek> weeks = optObjects<SsWeek>(object, "weeks");
  return SsQuarter(std::move(id), std::move(lang), std::move(title), std::move(description),
                   std::move(humanDate), std::move(colorPrimary), std::move(colorPrimaryDark),
                   std::move(weeks));
}

}  // namespace cv
