// The JSON value types by name only, for headers that declare readers and writers. Code that
// builds, reads or encodes values includes platform/json.h (in .cc files).
#pragma once

#include <boost/json/fwd.hpp>

namespace cv::json {

using Value = boost::json::value;
using Object = boost::json::object;
using Array = boost::json::array;

class JsonError;

}  // namespace cv::json
