// File and fixture readers shared by the unit tests.
#include "platform/json.h"
#include "support/fixtures.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace cv::test {

// Reads whole files in binary mode, so the bytes come back unchanged, and turns fixtures into JSON
// and book lists: fixtureBooks goes through jsonFixture, which parses what readFixture returns.
std::string readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

std::string readFixture(const std::string& relative) {
  const std::filesystem::path path = std::filesystem::path(CV_FIXTURES_DIR) / relative;
  std::ifstream in(path, std::ios::binary);
  // The check records a failure without stopping, so jsonFixture still passes the empty text to
  // the parser.
  EXPECT_TRUE(in) << relative;
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

json::Value jsonFixture(const std::string& relative) { return json::parse(readFixture(relative)); }

const std::vector<BibleBook>& fixtureBooks() {
  // Built on the first call and shared afterwards, so the returned reference stays valid between
  // tests.
  static const std::vector<BibleBook> list = [] {
    const json::Value parsed = jsonFixture("content/assets/data/bible_books.json");
    std::vector<BibleBook> books;
    for (const auto& v : parsed.as_array()) books.push_back(BibleBook::fromJson(v.as_object()));
    return books;
  }();
  return list;
}

}  // namespace cv::test
