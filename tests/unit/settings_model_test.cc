// The settings area's pure parts: e-mail links, the text-size label, reminder times, whether the
// programme can be reminded of, the credit files and the linked libraries' index; and that the
// credits of the built bundle cover every data, picture and font file it ships.
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "build_config.h"
#include "data/plans.h"
#include "data/vad_adoru27.h"
#include "platform/asset_bundle.h"
#include "screens/settings/licenses_model.h"
#include "screens/settings/settings_model.h"
#include "support/plan_content.h"
#include "widgets/reading_aids_model.h"

namespace cv {
namespace {

using testing_plans::bookRef;

// Calls the settings functions with fixed inputs and compares their results with literal texts,
// then reads the built bundle from disk. The parsing tests feed small credit and index texts to
// the same parsers that the bundle test later relies on. That last test joins three sources: the
// manifest of shipped files, the credits loaded from the bundle, and the library names that
// readelf prints for the built binaries. It skips itself when there is no manifest, so the other
// tests also run without a built bundle.
TEST(SettingsModel, MailLinksEncodeTheSubjectAsAComponent) {
  EXPECT_EQ(mailtoLink("help@example.org", "Corvella feedback"), "mailto:help@example.org?subject=Corvella%20feedback");
  EXPECT_EQ(mailtoLink("help@example.org", "Corvella support"), "mailto:help@example.org?subject=Corvella%20support");
  // The subject is escaped byte by byte as UTF-8, so é becomes %C3%A9. A bare & would end the
  // subject and begin another field of the link, and a bare # would begin a fragment.
  EXPECT_EQ(mailtoLink("a@b.c", "x&y=z?#é"), "mailto:a@b.c?subject=x%26y%3Dz%3F%23%C3%A9");
  EXPECT_EQ(appPageUrl(), std::string("https://") + build::kWebHost + "/");
  EXPECT_EQ(donationPageUrl(), std::string("https://") + build::kWebHost + "/donate/");
  EXPECT_EQ(shareAppText(), "Corvella — hymnals, Bible doctrines and beliefs, offline and ad-free. " + appPageUrl());
  // The version is spelled out here, unlike the host above, so this text has to change together
  // with the program's version.
  EXPECT_EQ(versionText(), "Version 2.0.6");
}

TEST(SettingsModel, SliderLabelsAndReminderTimes) {
  struct Scale {
    double value;
    const char* label;
  };
  // The scale first becomes a slider step and the label is made from that step, so a row fails if
  // either conversion is off. The limits come from the constants, but their labels are fixed at
  // 80% and 180%.
  for (const Scale& s : {Scale{kTextScaleMin, "80%"}, Scale{1.0, "100%"}, Scale{1.2, "120%"}, Scale{kTextScaleMax, "180%"}}) {
    EXPECT_EQ(textScaleLabel(textScaleStep(s.value)), s.label) << s.value;
  }
  struct Time {
    int minutes;
    const char* label;
  };
  // Minutes count from midnight and wrap after a day: 24 * 60 + 61 is 1501, which leaves 61 and
  // reads 1:01 AM. Hour 0 and hour 12 both show as 12.
  for (const Time& t : {Time{0, "12:00 AM"}, Time{7 * 60 + 5, "7:05 AM"}, Time{12 * 60, "12:00 PM"},
                        Time{21 * 60 + 30, "9:30 PM"}, Time{24 * 60 + 61, "1:01 AM"}}) {
    EXPECT_EQ(reminderTimeLabel(t.minutes), t.label) << t.minutes;
  }
}

TEST(SettingsModel, ProgrammeRemindableUntilItsLastDay) {
  const std::vector<PelkBookRef> books = {bookRef("DA", 88, 180000)};
  const std::vector<PelkBookRef> none = {bookRef("GC", 42, 200000)};
  // The start day is itself day 1, so day n falls on start + n - 1 and the last day on start +
  // kVadAdoru27Days - 1.
  const int start = kVadAdoru27StartDay;
  struct Case {
    const char* name;
    // The rows refer to the two lists above rather than copying them, so those lists must outlive
    // the table.
    const std::vector<PelkBookRef>& books;
    int today;
    bool remindable;
  };
  const Case cases[] = {
      {"long before the start", books, epochDayOf(CivilDate{2026, 3, 10}), true},
      {"the day before the start", books, start - 1, true},
      {"day 1", books, start, true},
      {"day 361, the last", books, start + kVadAdoru27Days - 1, true},
      {"day 362, after the end", books, start + kVadAdoru27Days, false},
      {"no programme book", none, start, false},
  };
  for (const Case& c : cases) EXPECT_EQ(detail::programmeRemindable(c.books, c.today), c.remindable) << c.name;
}

TEST(LicensesModel, CreditFilesReadTheirHeaderAndParagraphs) {
  // The first empty line ends the header. Covers are split on white space, the text line without a
  // bar is dropped and the unknown key is ignored. In the body, lines of one paragraph are joined
  // with a space, a run of empty lines is a single break, and the names in braces are filled in
  // from the build settings.
  const auto section = parseCredit(
      "title: Fonts\n"
      "covers: assets/fonts/  assets/data/a.json\n"
      "text: assets/fonts/licenses/A.txt | Font A\n"
      "text: missing bar\n"
      "link: https://example.org/licence/\n"
      "colour: blue\n"
      "action: openSource\n"
      "\n"
      "First line\n"
      "joined.\n"
      "\n\n"
      "By {maker}. {copyright}.\n");
  ASSERT_TRUE(section);
  EXPECT_EQ(section->title, "Fonts");
  EXPECT_EQ(section->covers, (std::vector<std::string>{"assets/fonts/", "assets/data/a.json"}));
  EXPECT_EQ(section->texts, (std::vector<LicenseTextRef>{{"assets/fonts/licenses/A.txt", "Font A"}}));
  EXPECT_EQ(section->link, "https://example.org/licence/");
  EXPECT_TRUE(section->openSource);
  EXPECT_FALSE(section->thickDivider);
  EXPECT_EQ(section->paragraphs, (std::vector<std::string>{"First line joined.", std::string("By ") + build::kMaker +
                                                                                    ". " + build::kCopyright + "."}));
  EXPECT_TRUE(creditCovers(*section, "assets/fonts/Lato-Regular.ttf"));
  EXPECT_TRUE(creditCovers(*section, "assets/data/a.json"));
  // A cover without a final slash matches the exact path only. One with a slash matches what lies
  // below it, and because the slash is part of the match, assets/fontsx/ stays outside
  // assets/fonts/.
  EXPECT_FALSE(creditCovers(*section, "assets/data/a.json.bak"));
  EXPECT_FALSE(creditCovers(*section, "assets/fontsx/a.ttf"));

  EXPECT_FALSE(parseCredit("covers: assets/data/a.json\n\nNo title.\n"));
  EXPECT_FALSE(parseCredit(""));
  EXPECT_EQ(parseCreditIndex("kjv\n\n# a comment\n  web \n"), (std::vector<std::string>{"kjv", "web"}));
  // A row needs four fields separated by tabs. The row with two fields and the one with an empty
  // name are dropped, while the last row counts even without a line end.
  EXPECT_EQ(parseSoftwareIndex("libgtk-3-0\t3.24\tlibgtk-3.so.0, libgdk-3.so.0\tassets/licenses/software/libgtk-3-0.txt\n"
                               "short\tline\n"
                               "\t1\tx\tpath\n"
                               "Boost\t1.81\tlibboost_json.so.1.81.0\tassets/licenses/software/boost.txt"),
            (std::vector<SoftwareNotice>{
                {"libgtk-3-0", "3.24", "libgtk-3.so.0, libgdk-3.so.0", "assets/licenses/software/libgtk-3-0.txt"},
                {"Boost", "1.81", "libboost_json.so.1.81.0", "assets/licenses/software/boost.txt"}}));
}

// The built bundle: every data, picture and font file has a credit, every file a credit names
// is shipped, every licence text a credit opens exists, and every linked library has a notice.
TEST(LicensesModel, BundleCreditsCoverWhatShipsAndNothingElse) {
  FileAssetBundle bundle(std::string(CV_BUNDLE_DIR) + "/data");
  const auto manifest = bundle.manifest();
  if (!manifest) GTEST_SKIP() << "no bundle built";
  const std::vector<CreditSection> credits = loadCredits(bundle);
  // This has to stop the test on failure, because back() below is undefined on an empty list.
  ASSERT_GE(credits.size(), 10u);
  EXPECT_EQ(credits.back().title, "Open-source software");
  EXPECT_TRUE(credits.back().openSource);
  const std::set<std::string> shipped(manifest->begin(), manifest->end());
  for (const std::string& path : shipped) {
    // Licence texts under the fonts folder are left out: credits open them as texts and need not
    // cover them.
    const bool content = path.starts_with("assets/data/") || path.starts_with("assets/tiles/") ||
                         path.starts_with("assets/backdrops/") ||
                         (path.starts_with("assets/fonts/") && !path.starts_with("assets/fonts/licenses/"));
    if (!content) continue;
    // Counting instead of stopping at the first match also catches two credits with overlapping
    // covers, such as a folder and a file inside it.
    int n = 0;
    for (const CreditSection& c : credits) n += creditCovers(c, path) ? 1 : 0;
    EXPECT_EQ(n, 1) << path << " is credited " << n << " times";
  }
  for (const CreditSection& c : credits) {
    for (const std::string& cover : c.covers) {
      bool found = false;
      for (const std::string& path : shipped) found = found || path == cover || (cover.back() == '/' && path.starts_with(cover));
      EXPECT_TRUE(found) << c.title << " credits " << cover << ", which is not shipped";
    }
    for (const LicenseTextRef& t : c.texts) EXPECT_TRUE(bundle.loadString(t.path)) << t.path;
  }
  const auto index = bundle.loadString(kSoftwareIndexPath);
  ASSERT_TRUE(index) << "the build collects the linked libraries' notices";
  std::string listed;
  for (const SoftwareNotice& notice : parseSoftwareIndex(*index)) {
    const auto text = bundle.loadString(notice.path);
    EXPECT_TRUE(text && !text->empty()) << notice.name;
    // The added comma closes the last name of each notice as well. The search below looks for the
    // name plus a comma, so libx.so.1 does not match libx.so.12.
    listed += notice.libraries + ", ";
  }
  // Every library the program and its libraries link directly, as readelf lists them.
  const std::string dir = CV_BUNDLE_DIR;
  // These are built with the program itself, so they need no notice.
  const std::set<std::string> own = {"libapp_snapshot.so", "libcv_engine.so", "libapp_links_plugin.so",
                                     "libtime_zone_plugin.so", "liburl_launcher_plugin.so"};
  for (const std::string& binary : {dir + "/corvella", dir + "/lib/libapp_snapshot.so", dir + "/lib/libcv_engine.so"}) {
    // The quotes keep a path with spaces in one piece for the shell. The pipe opens even when
    // readelf cannot be run; the count after the loop is what reveals that.
    FILE* pipe = popen(("readelf -d '" + binary + "'").c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    char line[512];
    int needed = 0;
    while (fgets(line, sizeof line, pipe) != nullptr) {
      const std::string l = line;
      const std::size_t open = l.find("Shared library: [");
      if (open == std::string::npos) continue;
      // The marker is 17 characters long, so the name starts 17 after its beginning and runs up to
      // the closing bracket.
      const std::string soname = l.substr(open + 17, l.find(']', open) - open - 17);
      ++needed;
      if (own.count(soname) == 0) {
        EXPECT_NE(listed.find(soname + ","), std::string::npos) << soname << " of " << binary;
      }
    }
    pclose(pipe);
    // With no output at all the loop would check nothing and pass, so each binary must list at
    // least one library.
    EXPECT_GT(needed, 0) << binary;
  }
  EXPECT_TRUE(bundle.loadString(kPhosphorLicensePath));
}

}  // namespace
}  // namespace cv
