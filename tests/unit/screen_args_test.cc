// Screen arguments as links and the shell hand them over: typed reads that refuse near-numbers.
#include "routes/screen_args.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>

namespace cv {
namespace {

TEST(ScreenArgs, IntegerReadsAcceptOnlyWholeDecimalNumbersInRange) {
  struct Case {
    const char* value;
    std::optional<long long> expected;
  };
  const Case cases[] = {
      {"3", 3},
      {"-12", -12},
      {"+7", 7},
      {"0", 0},
      {"9223372036854775807", std::numeric_limits<long long>::max()},
      {"9223372036854775808", std::nullopt},
      {"", std::nullopt},
      {"+", std::nullopt},
      {"-", std::nullopt},
      {"+-5", std::nullopt},
      {"12a", std::nullopt},
      {" 12", std::nullopt},
      {"12 ", std::nullopt},
      {"1.5", std::nullopt},
      {"0x10", std::nullopt},
  };
  for (const Case& c : cases) {
    const ScreenArgs args{{"n", c.value}};
    EXPECT_EQ(args.integer("n"), c.expected) << '"' << c.value << '"';
  }
}

// What a factory reads: a number within the range it can open, else nothing (or its default).
TEST(ScreenArgs, RangedIntegerReadsRefuseWhatTheRangeDoesNotHold) {
  constexpr int kMin = std::numeric_limits<int>::min();
  constexpr int kMax = std::numeric_limits<int>::max();
  struct Case {
    const char* value;  // nullptr: the key is absent
    int lo, hi;
    std::optional<int> expected;
  };
  const Case cases[] = {
      {nullptr, 1, 150, std::nullopt},
      {"", 1, 150, std::nullopt},
      {"19", 1, 150, 19},
      {"+19", 1, 150, 19},
      {"-19", 1, 150, std::nullopt},
      {"-19", -20, 0, -19},
      {"1", 1, 150, 1},  // both bounds are in the range
      {"150", 1, 150, 150},
      {"0", 1, 150, std::nullopt},
      {"151", 1, 150, std::nullopt},
      {"-0", 0, 0, 0},
      {"2147483647", kMin, kMax, kMax},
      {"-2147483648", kMin, kMax, kMin},
      // Beyond int: never truncated into the range.
      {"2147483648", kMin, kMax, std::nullopt},
      {"-2147483649", kMin, kMax, std::nullopt},
      {"4294967297", 0, 10, std::nullopt},
      {"99999999999999999999", kMin, kMax, std::nullopt},
      {"12a", 1, 150, std::nullopt},
      {"5", 10, 1, std::nullopt},  // an empty range holds nothing
  };
  for (const Case& c : cases) {
    ScreenArgs args;
    if (c.value != nullptr) args.set("n", c.value);
    const std::string what = std::string(c.value != nullptr ? c.value : "(absent)") + " in [" + std::to_string(c.lo) +
                             ", " + std::to_string(c.hi) + "]";
    EXPECT_EQ(args.intIn("n", c.lo, c.hi), c.expected) << what;
    EXPECT_EQ(args.intOr("n", -7, c.lo, c.hi), c.expected.value_or(-7)) << what;
  }
}

TEST(ScreenArgs, AbsentKeysAndReplacedValues) {
  ScreenArgs args{{"book", "John"}};
  EXPECT_EQ(args.text("book"), std::optional<std::string>("John"));
  EXPECT_FALSE(args.text("chapter").has_value());
  EXPECT_FALSE(args.integer("chapter").has_value());
  args.set("book", "Ruth");
  args.set("chapter", "2");
  EXPECT_EQ(args, (ScreenArgs{{"book", "Ruth"}, {"chapter", "2"}}));
  EXPECT_EQ(args.integer("chapter"), 2);
}

}  // namespace
}  // namespace cv
