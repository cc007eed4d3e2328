// Reader of the statements of belief.
#include "models/belief.h"

#include "models/model_reads.h"

namespace cv {

Belief Belief::fromJson(const cv::json::Object& object) {
  // Both required texts and the number are read before the object is built, so a failing read
  // leaves no partly filled Belief behind.
  const int number = models_detail::reqInt32(object, "number");
  std::u16string title = cv::json::reqString(object, "title");
  std::u16string statement = cv::json::reqString(object, "statement");
  return Belief(number, std::move(title), std::move(statement),
                models_detail::optStr(object, "references"));
}

}  // namespace cv
