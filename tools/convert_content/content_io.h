// File helpers shared by the content converters: whole-file reads, atomic JSON writes, the
// KJV text as the Bible converter wrote it, and repairs of stray bytes in old e-texts.
#pragma once

#include <boost/json.hpp>

#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace cv::tools {

// Throws std::runtime_error naming the file when it cannot be read.
std::string readWholeFile(const std::filesystem::path& path);

// Writes `value` as one line of JSON through a temporary file, so a reader never sees half a
// file. The serialisation keeps the insertion order of every object, so equal input gives
// equal bytes.
void writeJsonFile(const std::filesystem::path& dir, const std::string& name,
                   const boost::json::value& value);

// Bytes that are not valid UTF-8 read as Latin-1 (old e-texts mix the two).
std::string repairUtf8(std::string_view bytes);

// book -> chapter -> verse texts (verse n at n - 1), read from a bible_*.json asset.
using VerseTexts = std::map<int, std::map<int, std::vector<std::string>>>;
VerseTexts readBibleAsset(const std::filesystem::path& path);

}  // namespace cv::tools
