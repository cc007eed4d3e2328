// The reader's split view and verse jumps on the real bundle: opening at a far verse, the jump
// sheet, the split toggle and its picker, side by side and stacked, the second version's chip,
// the verse at the top kept across split view, a version change and a resize,
// a picker that answers after its reader was popped, and Psalm 119:105 in split view for a
// person to look at.
#include <gtest/gtest.h>
#include <gtkmm.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

#include "data/repository.h"
#include "platform/text.h"
#include "root_shell_gtk.h"
#include "screens/bible/bible_reader_screen.h"
#include "routes/screen_registry.h"
#include "screens/bible/verse_tile.h"
#include "support/app_harness.h"
#include "support/ui_support.h"
#include "widgets/cv_icon_button.h"
#include "widgets/cv_lazy_list.h"
#include "widgets/cv_modal.h"
#include "widgets/cv_theme_host.h"
#include "screens/bible/parallel_verse.h"
#include "screens/bible/split_version_chip.h"
#include "screens/bible/verse_grid.h"
#include "widgets/version_sheet.h"

namespace cv {
namespace {

using test::pumpFor;
using test::runUntil;

const std::string kBundleData = std::string(CV_BUNDLE_DIR) + "/data";

class SplitViewReal : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"bible_kjv.json", "bible_web.json"}) {
      if (!g_file_test((kBundleData + "/assets/data/" + name).c_str(), G_FILE_TEST_EXISTS)) {
        GTEST_SKIP() << name << " is not in the bundle";
      }
    }
  }
};

// Opens the reader on the Bible tab and waits until its chapter shows. The study data is loaded
// first: arriving after the reader has placed its verse, it would shrink the list under a verse
// that then keeps its pixel place, not its alignment.
BibleReaderScreen& openReader(test::AppWindow& w, int book, int chapter, std::optional<int> verse = std::nullopt) {
  EXPECT_TRUE(test::loadStudyData(w.state()));
  w.app->shell()->selectTab(RootShell::kBible);
  ScreenArgs args{{"book", std::to_string(book)}, {"chapter", std::to_string(chapter)}};
  if (verse) args.set("verse", std::to_string(*verse));
  Gtk::Widget* page = openScreen("BibleReaderScreen", w.app->shell()->tabContext(RootShell::kBible), args);
  EXPECT_NE(page, nullptr);
  auto& reader = dynamic_cast<BibleReaderScreen&>(*page);
  EXPECT_TRUE(runUntil(
      [&] {
        return reader.get_mapped() && !reader.loading() && reader.tileOf(1) != nullptr &&
               reader.list().get_allocated_height() > 10;
      },
      20000));
  return reader;
}

CvNavigator& outer(test::AppWindow& w) {
  return w.app->shell()->tabContext(RootShell::kBible).outermostNavigator();
}

VersionSheet* waitForPicker(test::AppWindow& w) {
  VersionSheet* sheet = nullptr;
  runUntil([&] { return (sheet = dynamic_cast<VersionSheet*>(outer(w).topModal())) != nullptr; });
  return sheet;
}

// The row's top in the list's viewport, logical pixels.
int topInList(BibleReaderScreen& reader, int verse) {
  int x = 0, y = -10000;
  if (VerseTile* tile = reader.tileOf(verse)) tile->translate_coordinates(reader.list(), 0, 0, x, y);
  return y;
}

// Waits until verse `verse` rests at alignment 0.08 of the viewport.
bool restsNearTheTop(BibleReaderScreen& reader, int verse) {
  return runUntil([&] {
    VerseTile* tile = reader.tileOf(verse);
    if (tile == nullptr || !tile->get_child_visible()) return false;
    const double page = reader.scrollAdjustment()->get_page_size();
    const double want = 0.08 * (page - tile->get_allocated_height());
    return std::abs(topInList(reader, verse) - want) <= 3;
  });
}

// Waits until the split view shows on built rows, stacked or side by side.
bool splitShows(BibleReaderScreen& reader, bool stacked) {
  return runUntil(
      [&] {
        VerseTile* tile = reader.tileOf(1);
        return reader.page().splitActive() && reader.narrow() == stacked && tile != nullptr &&
               tile->parallel() != nullptr && tile->parallel()->stacked() == stacked &&
               tile->parallel()->get_allocated_width() > 1;
      },
      20000);
}

// The verse whose row holds the viewport's top, or 0.
int topVerse(BibleReaderScreen& reader) {
  for (int v = 1; v <= reader.list().rowCount(); ++v) {
    VerseTile* tile = reader.tileOf(v);
    if (tile == nullptr || !tile->get_child_visible()) continue;
    const int top = topInList(reader, v);
    if (top <= 0 && top + tile->get_allocated_height() > 0) return v;
  }
  return 0;
}

// Waits until `ready` holds and the main loop has nothing left to do (no layout, idle slice or
// frame pending) on two checks in a row.
bool settles(const std::function<bool()>& ready) {
  int quiet = 0;
  return runUntil(
      [&] {
        quiet = ready() && !g_main_context_pending(nullptr) ? quiet + 1 : 0;
        return quiet >= 2;
      },
      20000);
}

// Rows change height when split view comes or goes, the second version changes or the window
// is resized (and the rows above and below the viewport are only estimated): the verse at the
// top of the viewport stays there through all of them.
TEST_F(SplitViewReal, TheVerseAtTheTopStaysAcrossSplitViewAVersionChangeAndAResize) {
  test::AppWindow w(560, 900, kBundleData);
  BibleReaderScreen& reader = openReader(w, 19, 119, 105);
  ASSERT_TRUE(restsNearTheTop(reader, 105));
  ASSERT_TRUE(settles([&] { return reader.exactEstimates() && !reader.pendingVerse(); }));
  const int top = topVerse(reader);
  ASSERT_GE(top, 103);
  ASSERT_LE(top, 105);
  auto settled = [&](bool split, bool narrow) {
    return settles([&] {
      VerseTile* tile = reader.tileOf(top);
      return reader.page().splitActive() == split && reader.narrow() == narrow && tile != nullptr &&
             (tile->parallel() != nullptr) == split && reader.exactEstimates();
    });
  };

  reader.splitToggle().clicked();
  VersionSheet* sheet = waitForPicker(w);
  ASSERT_NE(sheet, nullptr);
  ASSERT_NE(sheet->row("web"), nullptr);
  sheet->row("web")->clicked();
  ASSERT_TRUE(settled(true, true));
  EXPECT_EQ(topVerse(reader), top) << "split view on";

  w.window.resize(1200, 900);
  ASSERT_TRUE(settled(true, false));
  EXPECT_EQ(topVerse(reader), top) << "wider";

  const auto& versions = w.state().repo().versions();
  const auto other = std::find_if(versions.begin(), versions.end(),
                                  [](const BibleVersion& v) { return v.key() != "kjv" && v.key() != "web"; });
  if (other != versions.end()) {
    w.state().setBibleSplitLang(other->key());
    ASSERT_TRUE(runUntil([&] { return reader.page().secondAbbreviation == other->abbreviation(); }, 20000));
    ASSERT_TRUE(settled(true, false));
    EXPECT_EQ(topVerse(reader), top) << "another second version";
  }

  w.window.resize(560, 900);
  ASSERT_TRUE(settled(true, true));
  EXPECT_EQ(topVerse(reader), top) << "narrower";

  reader.splitToggle().clicked();
  ASSERT_TRUE(settled(false, true));
  EXPECT_EQ(topVerse(reader), top) << "split view off";
}

TEST_F(SplitViewReal, PsalmOneNineteenOpenedAtVerse150ShowsItNearTheTopTintedThenPlain) {
  test::AppWindow w(560, 900, kBundleData);
  BibleReaderScreen& reader = openReader(w, 19, 119, 150);
  ASSERT_EQ(reader.page().verseCount(), 176);
  // Tinted once it is reached.
  ASSERT_TRUE(runUntil([&] {
    VerseTile* tile = reader.tileOf(150);
    return tile != nullptr && tile->inputs().flashing && !reader.pendingVerse();
  }));
  EXPECT_GT(reader.scrollAdjustment()->get_value(), 0);
  EXPECT_TRUE(restsNearTheTop(reader, 150)) << topInList(reader, 150);
  // Then plain.
  EXPECT_TRUE(runUntil([&] { return !reader.flash(); }, 10000));
  ASSERT_NE(reader.tileOf(150), nullptr);
  EXPECT_FALSE(reader.tileOf(150)->inputs().flashing);
}

TEST_F(SplitViewReal, JumpSheetTakesSixTenthsAndJumpsToTheTappedVerse) {
  test::AppWindow w(560, 900, kBundleData);
  BibleReaderScreen& reader = openReader(w, 19, 119);
  EXPECT_FALSE(reader.pendingVerse()) << "opened at the top";
  reader.jumpButton().clicked();
  Gtk::Widget* box = nullptr;
  ASSERT_TRUE(runUntil([&] {
    CvModal* modal = outer(w).topModal();
    box = modal ? test::findByName(*modal, "verseJumpSheet") : nullptr;
    return box != nullptr && box->get_allocated_height() > 1;
  }));
  EXPECT_NEAR(box->get_allocated_height(), 0.6 * w.window.get_allocated_height(), 2);
  std::vector<VerseGrid*> grids;
  test::collectAll(*box, grids);
  ASSERT_EQ(grids.size(), 1u);
  ASSERT_GT(grids[0]->cellRect(100).get_width(), 0);
  ASSERT_TRUE(grids[0]->activate(100));
  ASSERT_TRUE(runUntil([&] { return outer(w).topModal() == nullptr; }));
  ASSERT_TRUE(runUntil([&] { return reader.flash() == 100; }));
  EXPECT_TRUE(restsNearTheTop(reader, 100)) << topInList(reader, 100);

  // Verse 1 goes straight to the top and flashes, with no retry.
  reader.jumpTo(1);
  EXPECT_EQ(reader.scrollAdjustment()->get_value(), 0);
  EXPECT_EQ(reader.flash(), 1);
  EXPECT_FALSE(reader.pendingVerse());
  // A chapter change drops the flash.
  reader.goTo(19, 120);
  EXPECT_FALSE(reader.flash());
}

TEST_F(SplitViewReal, FirstToggleOpensThePickerAndWebStandsBesideKjvAt600AndUnderItAt599) {
  test::AppWindow w(600, 900, kBundleData);
  BibleReaderScreen& reader = openReader(w, 43, 3);
  ASSERT_TRUE(reader.splitToggle().get_visible());
  EXPECT_EQ(reader.splitToggle().icon().font(), CvIconFont::phosphorRegular);
  EXPECT_FALSE(reader.secondChip().get_parent()->get_visible());
  ASSERT_FALSE(w.state().bibleSplitLang());

  reader.splitToggle().clicked();
  VersionSheet* sheet = waitForPicker(w);
  ASSERT_NE(sheet, nullptr);
  ASSERT_NE(sheet->row("web"), nullptr);
  sheet->row("web")->clicked();
  ASSERT_TRUE(splitShows(reader, /*stacked=*/false));
  EXPECT_TRUE(w.state().bibleSplit());
  EXPECT_EQ(w.state().bibleSplitLang(), "web");
  EXPECT_EQ(reader.splitToggle().icon().font(), CvIconFont::phosphorFill);
  EXPECT_TRUE(reader.secondChip().get_parent()->get_visible());
  const auto web = w.state().repo().versionFor("web");
  ASSERT_TRUE(web);
  EXPECT_EQ(reader.secondChip().labelText(), web->abbreviation() + " · " + web->name());
  VerseTile* tile = reader.tileOf(1);
  const std::u16string second = tile->parallel()->secondText().text().text();
  EXPECT_EQ(second, w.state().repo().bibleIfLoaded("web")->chapter(43, 3).front());
  // Side by side: the second column starts right of the first.
  int x = 0, y = 0;
  tile->parallel()->secondText().translate_coordinates(tile->paragraph(), 0, 0, x, y);
  EXPECT_GT(x, 0);

  w.window.resize(599, 900);
  ASSERT_TRUE(splitShows(reader, /*stacked=*/true));
  tile = reader.tileOf(1);
  tile->parallel()->secondText().translate_coordinates(tile->paragraph(), 0, 0, x, y);
  EXPECT_GT(y, 0) << "under the primary verse";

  // Deleting the chip ends split view and forgets the version; the toggle asks again.
  reader.secondChip().closeButton().clicked();
  ASSERT_TRUE(runUntil([&] {
    VerseTile* t = reader.tileOf(1);
    return !reader.page().splitActive() && t != nullptr && t->parallel() == nullptr;
  }));
  EXPECT_FALSE(w.state().bibleSplit());
  EXPECT_FALSE(w.state().bibleSplitLang());
  EXPECT_FALSE(reader.secondChip().get_parent()->get_visible());
  reader.splitToggle().clicked();
  sheet = waitForPicker(w);
  ASSERT_NE(sheet, nullptr);
  sheet->close();
  ASSERT_TRUE(runUntil([&] { return outer(w).topModal() == nullptr; }));
  pumpFor(100);
  EXPECT_FALSE(w.state().bibleSplit()) << "a dismissed picker changes nothing";

  // With the version stored, the toggle turns split view off and on without asking.
  w.state().setBibleSplitLang("web");
  ASSERT_TRUE(splitShows(reader, true));
  reader.splitToggle().clicked();
  EXPECT_FALSE(w.state().bibleSplit());
  EXPECT_EQ(w.state().bibleSplitLang(), "web");
  reader.splitToggle().clicked();
  EXPECT_TRUE(w.state().bibleSplit());
  EXPECT_EQ(outer(w).topModal(), nullptr);
}

TEST_F(SplitViewReal, APickerAnsweringAfterItsReaderWasPoppedChangesNothing) {
  test::AppWindow w(600, 900, kBundleData);
  BibleReaderScreen& reader = openReader(w, 43, 3);
  reader.splitToggle().clicked();
  VersionSheet* sheet = waitForPicker(w);
  ASSERT_NE(sheet, nullptr);
  CvNavigator& tab = w.app->shell()->tabNavigator(RootShell::kBible);
  const int pages = tab.pageCount();
  bool gone = false;
  reader.add_destroy_notify_callback(&gone, [](void* data) -> void* {
    *static_cast<bool*>(data) = true;
    return nullptr;
  });
  test::LogWatch log;
  ASSERT_TRUE(tab.pop());
  ASSERT_EQ(tab.pageCount(), pages - 1);
  ASSERT_TRUE(runUntil([&] { return gone; })) << "the popped reader is destroyed";
  EXPECT_TRUE(log.messages().empty()) << "its teardown logs nothing: " << log.messages().front();
  ASSERT_NE(sheet->row("web"), nullptr);
  sheet->row("web")->clicked();
  ASSERT_TRUE(runUntil([&] { return outer(w).topModal() == nullptr; }));
  pumpFor(200);
  EXPECT_FALSE(w.state().bibleSplit());
  EXPECT_FALSE(w.state().bibleSplitLang());
}

// Split view wide and stacked, light and dark, and the flash of a jump, for a person to look at.
TEST(SplitViewScreenshots, WideAndStackedLightAndDarkAndTheJumpFlash) {
  if (!g_file_test((kBundleData + "/assets/data/bible_web.json").c_str(), G_FILE_TEST_EXISTS)) {
    GTEST_SKIP() << "the converted WEB is not in the bundle";
  }
  test::AppWindow w(1000, 900, kBundleData);
  w.state().setStrongsMarking(true);
  BibleReaderScreen& reader = openReader(w, 43, 3);
  w.state().setBibleSplitLang("web");
  ASSERT_TRUE(splitShows(reader, false));
  ASSERT_TRUE(runUntil([&] { return !reader.strongsSpans().empty(); }));
  for (bool dark : {false, true}) {
    w.app->theme().overrideDesktopDark(dark);
    w.window.resize(1000, 900);
    ASSERT_TRUE(splitShows(reader, false));
    w.screenshot(std::string("reader_split_wide_") + (dark ? "dark" : "light"));
    w.window.resize(560, 900);
    ASSERT_TRUE(splitShows(reader, true));
    w.screenshot(std::string("reader_split_stacked_") + (dark ? "dark" : "light"));
  }
  w.app->theme().overrideDesktopDark(false);
  reader.jumpTo(16);
  ASSERT_TRUE(runUntil([&] { return reader.flash() == 16; }));
  restsNearTheTop(reader, 16);
  test::saveScreenshot(w.window, "reader_jump_flash", 100);
}

// Psalm 119 opened at verse 105 with split view on beside the WEB, narrow and wide, light and
// dark, for a person to look at. Each picture is taken after a jump back to 105: the verse at
// the top does not yet keep its place through a split or a resize.
TEST(SplitViewScreenshots, Psalm119Verse105SplitNarrowAndWideLightAndDark) {
  if (!g_file_test((kBundleData + "/assets/data/bible_web.json").c_str(), G_FILE_TEST_EXISTS)) {
    GTEST_SKIP() << "the converted WEB is not in the bundle";
  }
  test::AppWindow w(560, 900, kBundleData);
  BibleReaderScreen& reader = openReader(w, 19, 119, 105);
  ASSERT_TRUE(restsNearTheTop(reader, 105));
  w.state().setBibleSplitLang("web");
  for (bool dark : {false, true}) {
    w.app->theme().overrideDesktopDark(dark);
    for (int width : {560, 1200}) {
      w.window.resize(width, 900);
      ASSERT_TRUE(runUntil([&] { return reader.page().splitActive() && reader.narrow() == (width < 600); }));
      reader.jumpTo(105);
      ASSERT_TRUE(runUntil([&] {
        VerseTile* tile = reader.tileOf(105);
        return tile != nullptr && tile->parallel() != nullptr && tile->parallel()->stacked() == (width < 600);
      }));
      pumpFor(300);
      w.screenshot(std::string("reader_split_ps119_105_") + std::to_string(width) + (dark ? "_dark" : "_light"));
    }
  }
}

}  // namespace
}  // namespace cv
