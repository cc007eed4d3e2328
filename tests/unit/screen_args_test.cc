// Screen arguments as links and the shell hand them over: typed reads that refuse near-numbers.
#include "screens/screen_args.h"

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
