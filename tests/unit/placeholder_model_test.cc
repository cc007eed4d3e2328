// The stand-in screens' model: every stand-in has a title in the string table and a unique
// screen name, and unknown names have no view.
#include "screens/placeholder_model.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "l10n.h"

namespace cv {
namespace {

TEST(PlaceholderModel, EveryStandInHasATitleInTheTableAndAUniqueName) {
  std::set<std::string> names;
  for (const PlaceholderScreenSpec& spec : placeholderScreens()) {
    EXPECT_TRUE(L::has(spec.titleKey)) << spec.screen << ": " << spec.titleKey;
    EXPECT_TRUE(names.insert(std::string(spec.screen)).second) << spec.screen;
    const auto view = placeholderView(spec.screen);
    ASSERT_TRUE(view.has_value()) << spec.screen;
    EXPECT_EQ(view->name, spec.screen);
    EXPECT_EQ(view->title, L::get(spec.titleKey));
  }
  EXPECT_EQ(names.size(), 11u);
}

TEST(PlaceholderModel, TitlesAndUnknownScreens) {
  struct Case {
    const char* screen;
    std::optional<std::string> title;
  };
  const Case cases[] = {
      {"HomeScreen", "Home"},
      {"BeliefsScreen", "28 Fundamental Beliefs"},
      {"SettingsScreen", "Settings"},
      {"NoSuchScreen", std::nullopt},
      {"", std::nullopt},
      {"homescreen", std::nullopt},
  };
  for (const Case& c : cases) {
    const auto view = placeholderView(c.screen);
    EXPECT_EQ(view.has_value(), c.title.has_value()) << c.screen;
    if (view && c.title) {
      EXPECT_EQ(view->title, *c.title) << c.screen;
    }
  }
}

}  // namespace
}  // namespace cv
