// Every text key the app asks the string table for in its sources is in the table, once.
#include "l10n.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <string_view>

namespace cv {
namespace {

namespace fs = std::filesystem;

struct Use {
  std::string key;
  std::string where;
};

// Every literal argument of L::get("…") and L::list("…") below app/.
std::vector<Use> literalKeys() {
  static const std::regex kCall(R"(L::(?:get|list)\(\s*"((?:[^"\\]|\\.)*)\"\s*\))");
  std::vector<Use> out;
  for (const auto& entry : fs::recursive_directory_iterator(fs::path(CV_SOURCE_DIR) / "app")) {
    const auto ext = entry.path().extension();
    if (!entry.is_regular_file() || (ext != ".cc" && ext != ".h")) continue;
    std::ifstream in(entry.path());
    std::stringstream text;
    text << in.rdbuf();
    const std::string source = text.str();
    for (std::sregex_iterator it(source.begin(), source.end(), kCall), end; it != end; ++it) {
      out.push_back({(*it)[1].str(), fs::relative(entry.path(), CV_SOURCE_DIR).string()});
    }
  }
  return out;
}

TEST(L10nKeys, EveryLiteralKeyInTheSourcesIsInTheTable) {
  const auto uses = literalKeys();
  ASSERT_FALSE(uses.empty()) << "no L::get call found below " << CV_SOURCE_DIR << "/app";
  for (const Use& use : uses) EXPECT_TRUE(L::has(use.key)) << '"' << use.key << "\" in " << use.where;
}

TEST(L10nKeys, NoKeyIsInTheTableTwice) {
  std::set<std::string_view> seen;
  for (const auto& e : L::entries()) EXPECT_TRUE(seen.insert(e.key).second) << "repeated key " << e.key;
}

}  // namespace
}  // namespace cv
