// The stand-in screens' model: every stand-in has a title in the string table and a unique
// screen name, and other names have no view. Nothing here counts or names the stand-ins, so a
// screen leaving the table edits no test.
#include "screens/placeholders/placeholder_model.h"

#include <gtest/gtest.h>

#include <cctype>
#include <set>
#include <string>
#include <vector>

#include "l10n.h"

namespace cv {
namespace {

TEST(PlaceholderModel, EveryStandInHasATitleInTheTableAndAUniqueName) {
  std::set<std::string> names;
  for (const PlaceholderScreenSpec& spec : placeholderScreens()) {
    EXPECT_TRUE(L::has(spec.titleKey)) << spec.screen << ": " << spec.titleKey;
    EXPECT_FALSE(L::get(spec.titleKey).empty()) << spec.screen;
    EXPECT_TRUE(names.insert(std::string(spec.screen)).second) << spec.screen;
    const auto view = placeholderView(spec.screen);
    ASSERT_TRUE(view.has_value()) << spec.screen;
    EXPECT_EQ(view->name, spec.screen);
    EXPECT_EQ(view->title, L::get(spec.titleKey));
  }
}

// Names are matched exactly, and a screen that was built has no stand-in.
TEST(PlaceholderModel, OnlyTheStandInsHaveAView) {
  std::vector<std::string> others = {"NoSuchScreen", "", "BibleScreen", "BibleReaderScreen"};
  for (const PlaceholderScreenSpec& spec : placeholderScreens()) {
    std::string lower(spec.screen);
    for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    others.push_back(lower);
    others.push_back(std::string(spec.screen) + " ");
  }
  for (const std::string& name : others) EXPECT_FALSE(placeholderView(name).has_value()) << '"' << name << '"';
}

}  // namespace
}  // namespace cv
