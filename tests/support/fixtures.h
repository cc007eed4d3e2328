// Test helper: reads files and the shared fixtures under tests/fixtures/.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "models/bible.h"
#include "platform/json.h"

namespace cv::test {

// The whole file as bytes; empty when it cannot be opened.
std::string readFile(const std::filesystem::path& path);

// A file under the fixtures directory, e.g. "study/strongs_kjv.json". A file that cannot be
// opened is a test failure (non-fatal) and reads as empty.
std::string readFixture(const std::string& relative);

// The fixture file parsed as JSON.
json::Value jsonFixture(const std::string& relative);

// The 66-book list of the content fixtures, read once.
const std::vector<BibleBook>& fixtureBooks();

}  // namespace cv::test
