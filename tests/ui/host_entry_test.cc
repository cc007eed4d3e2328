// What the engine hands the compiled app: entry arguments in order, incoming links, the time zone.
#include <gtest/gtest.h>
#include <glib.h>

#include <map>
#include <string>
#include <vector>

#include "support/ui_support.h"

namespace {

using cv::test::ChildProcess;

constexpr int kStartTimeoutMs = 30000;

// The probe's record as (key, value) lines in the order written.
std::vector<std::pair<std::string, std::string>> readRecord(const std::string& path) {
  // A file that can't be read gives an empty list, so a poll sees "nothing recorded yet" rather
  // than an error.
  std::vector<std::pair<std::string, std::string>> lines;
  gchar* contents = nullptr;
  if (!g_file_get_contents(path.c_str(), &contents, nullptr, nullptr)) return lines;
  gchar** rows = g_strsplit(contents, "\n", -1);
  g_free(contents);
  for (gchar** row = rows; *row != nullptr; ++row) {
    const std::string line = *row;
    // Only the first space separates key from value, so "arg two words" becomes ("arg", "two
    // words"), and "arg " yields an empty value. A row without a space, such as the empty one
    // g_strsplit leaves after a final newline, is skipped.
    const auto space = line.find(' ');
    if (space == std::string::npos) continue;
    // Undoes backslash escapes, so a value with a line break can sit on one row as \n and still
    // compare equal to the original argument. The result is a new allocation, freed once it has
    // been copied into the list.
    gchar* value = g_strcompress(line.c_str() + space + 1);
    lines.emplace_back(line.substr(0, space), value);
    g_free(value);
  }
  g_strfreev(rows);
  return lines;
}

std::vector<std::string> valuesOf(const std::vector<std::pair<std::string, std::string>>& record,
                                  const std::string& key) {
  // Keeps duplicates and their order, so comparing the whole vector checks count and sequence as
  // well as content.
  std::vector<std::string> values;
  for (const auto& [k, v] : record) {
    if (k == key) values.push_back(v);
  }
  return values;
}

class HostEntry : public ::testing::Test {
 protected:
  void SetUp() override {
    _bundle = cv::test::copyBundle(CV_UI_PROBE);
    ASSERT_FALSE(_bundle.empty());
  }

  // Starts the probe bundle and returns its record once the first frame was painted.
  std::vector<std::pair<std::string, std::string>> run(const std::vector<std::string>& args,
                                                       std::map<std::string, std::string> env = {},
                                                       std::size_t expectedLinks = 0) {
    const std::string record = cv::test::makeTempDir("probe") + "/record";
    // Replaces any CV_PROBE_OUT supplied by the caller, so the probe is pointed at the same path
    // that is polled below.
    env["CV_PROBE_OUT"] = record;
    ChildProcess app;
    // EXPECT is needed here because gtest's ASSERT macros return without a value and can't be used
    // in a function that returns one.
    EXPECT_TRUE(cv::test::startBundle(app, args, _bundle, env));
    // The file is read afresh on each poll. expectedLinks is a minimum, not an exact count;
    // surplus links are left for the caller's comparison to catch.
    const bool painted = cv::test::runUntil(
        [&] {
          const auto r = readRecord(record);
          return !valuesOf(r, "mapped-at-paint").empty() && valuesOf(r, "link").size() >= expectedLinks;
        },
        kStartTimeoutMs);
    EXPECT_TRUE(painted) << app.stderrText();
    // Give late deliveries (a second link, a second subscriber) a chance to show up.
    cv::test::pumpFor(300);
    return readRecord(record);
  }

  std::string _bundle;
};

TEST_F(HostEntry, ArgumentsAfterTheProgramNameArriveInOrder) {
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"one"},
      {"--gapplication-service", "--help", "-x"},
      {"two words", "", "ümlaut – dash", "line\nbreak", "https://corvella.example/bible/John.3.16"},
  };
  for (const auto& args : cases) {
    const auto record = run(args, {}, 0);
    // Comparing with a one-element vector also fails if argc was recorded twice. For the empty
    // case it must be "0", with no arg rows at all.
    EXPECT_EQ(valuesOf(record, "argc"), std::vector<std::string>{std::to_string(args.size())});
    EXPECT_EQ(valuesOf(record, "arg"), args);
  }
}

TEST_F(HostEntry, WebLinksAmongTheArgumentsReachTheFirstSubscriberOnly) {
  const std::vector<std::string> args = {"--verbose", "HTTPS://corvella.example/bible/John.3.16",
                                         "mailto:a@b.c", "http://www.corvella.example/bible/Ps.23",
                                         "corvella.example/bible/Gen.1", "https:no-slashes"};
  // Waiting for two links keeps the record from being read between the first and second delivery.
  // The uppercase scheme must be accepted with its spelling unchanged, while the mailto,
  // scheme-less and slash-less arguments must not appear.
  const auto record = run(args, {}, 2);
  EXPECT_EQ(valuesOf(record, "link"),
            (std::vector<std::string>{"HTTPS://corvella.example/bible/John.3.16",
                                      "http://www.corvella.example/bible/Ps.23"}));
  EXPECT_TRUE(valuesOf(record, "second-link").empty());
}

TEST_F(HostEntry, ServicesAndFoldersAreInPlace) {
  const auto record = run({}, {{"TZ", "America/Sao_Paulo"}});
  EXPECT_EQ(valuesOf(record, "tz"), std::vector<std::string>{"America/Sao_Paulo"});
  EXPECT_EQ(valuesOf(record, "can-launch-relative"), std::vector<std::string>{"0"});
  // The expected path lies inside this test's copied bundle, so a folder resolved from anywhere
  // else fails.
  EXPECT_EQ(valuesOf(record, "assets"), std::vector<std::string>{_bundle + "/data/assets"});
  EXPECT_TRUE(valuesOf(record, "link").empty());
}

}  // namespace
