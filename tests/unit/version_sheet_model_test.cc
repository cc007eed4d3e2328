// The version sheet's rows, its selection rule and the pickers' version lists.
#include "widgets/version_sheet_model.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace cv {
namespace {

const std::vector<BibleVersion>& four() {
  static const std::vector<BibleVersion> v = {
      {"kjv", "King James Version", "KJV", "en"},
      {"asv", "American Standard Version", "ASV", "en"},
      {"web", "World English Bible", "WEB", "en"},
      {"sn", "Bhaibheri", "SN", "sn"},
  };
  return v;
}

using Keys = std::vector<std::string>;

TEST(VersionSheetModel, ToggleKeepsOneTickHoldsTheCapAndReportsInTableOrder) {
  struct Tap {
    std::string key;
    Keys reported;
  };
  std::set<std::string> selected = {"sn", "kjv"};  // stored out of table order
  const std::vector<Tap> taps = {
      {"web", {"kjv", "web", "sn"}},  // ticks; order is the table's
      {"asv", {"kjv", "web", "sn"}},  // at the cap: changes nothing, still reports
      {"kjv", {"web", "sn"}},         // unticks
      {"asv", {"asv", "web", "sn"}},  // below the cap again
      {"asv", {"web", "sn"}},
      {"web", {"sn"}},
      {"sn", {"sn"}},  // the last tick stays, and is reported
  };
  for (const Tap& t : taps) {
    EXPECT_EQ(detail::toggle(selected, t.key, four(), 3), t.reported) << t.key;
  }
  // No cap: every row can be ticked.
  std::set<std::string> open = {"kjv"};
  for (const char* k : {"asv", "web", "sn"}) detail::toggle(open, k, four(), 0);
  EXPECT_EQ(open.size(), 4u);
}

TEST(VersionSheetModel, RowsGroupByLanguageAndDisableAtTheCap) {
  const auto rows = versionSheetRows(four(), {"kjv", "web", "sn"}, {.multiSelect = true, .maxSelected = 3});
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[0].header, "ENGLISH");
  EXPECT_EQ(rows[1].header, "");
  EXPECT_EQ(rows[3].header, "SHONA");
  EXPECT_TRUE(rows[0].ticked && rows[0].enabled);
  EXPECT_FALSE(rows[1].ticked);
  EXPECT_FALSE(rows[1].enabled) << "an unticked row is disabled at the cap";
  EXPECT_TRUE(rows[3].enabled);

  // Below the cap, and in single choice, every row is enabled.
  for (const auto& r : versionSheetRows(four(), {"kjv", "web"}, {.multiSelect = true, .maxSelected = 3}))
    EXPECT_TRUE(r.enabled);
  for (const auto& r : versionSheetRows(four(), {"kjv", "asv", "web"}, {.multiSelect = false, .maxSelected = 3}))
    EXPECT_TRUE(r.enabled);
  // An unavailable primary ticks nothing.
  for (const auto& r : versionSheetRows(four(), {"bsb"}, {})) EXPECT_FALSE(r.ticked);
  EXPECT_EQ(versionGroupHeader("nd"), "NDEBELE");
}

TEST(VersionSheetModel, SecondPickerNeverListsThePrimary) {
  auto keysOf = [](const std::vector<BibleVersion>& vs) {
    Keys k;
    for (const auto& v : vs) k.push_back(v.key());
    return k;
  };
  EXPECT_EQ(keysOf(secondVersionChoices(four(), "web")), (Keys{"kjv", "asv", "sn"}));
  EXPECT_EQ(keysOf(secondVersionChoices(four(), "en")), (Keys{"asv", "web", "sn"})) << "en is the KJV";
  const std::vector<BibleVersion> two(four().begin(), four().begin() + 2);
  EXPECT_EQ(keysOf(secondVersionChoices(two, "kjv")), (Keys{"asv"}));
}

TEST(VersionSheetModel, SearchSelectionDropsKeysThatAreNotShown) {
  // "asv" left the list (its text loaded empty): it must not hold a place under the cap, nor
  // keep "kjv" from being the last tick.
  const std::vector<BibleVersion> shown = {four()[0], four()[2], four()[3]};
  std::set<std::string> selected = searchPickerSelection({"asv", "kjv", "gone"}, shown);
  EXPECT_EQ(selected, (std::set<std::string>{"kjv"}));
  EXPECT_EQ(detail::toggle(selected, "kjv", shown, 3), (Keys{"kjv"}));
  EXPECT_EQ(detail::toggle(selected, "web", shown, 3), (Keys{"kjv", "web"}));
}

}  // namespace
}  // namespace cv
