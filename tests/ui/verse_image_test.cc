// The verse image card on the bundled KJV: from the reader's Image action to the saved PNG in
// the user's downloads folder, decoded; one save for two quick clicks; the Open link.
#include <gtest/gtest.h>
#include <gtkmm.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "corvella_app_gtk.h"
#include "cv_engine/services.h"
#include "root_shell_gtk.h"
#include "screens/bible/bible_reader_screen.h"
#include "screens/bible/reader_bars.h"
#include "screens/bible/verse_action_bar.h"
#include "widgets/word_action_bar.h"
#include "support/app_harness.h"
#include "support/fixed_user_dirs.h"
#include "support/ui_support.h"
#include "text/headless_fonts.h"
#include "text/verse_card_painter.h"
#include "theme.h"
#include "widgets/cv_navigator.h"
#include "widgets/cv_toast_host.h"

namespace cv {
namespace {

namespace fs = std::filesystem;
using test::findByName;
using test::runUntil;

// The engine's launcher service, recording what it is handed.
struct RecordingLauncher final : engine::UrlLauncher {
  bool canLaunch(const std::string&) const override { return true; }
  bool launch(const std::string& url) override {
    urls.push_back(url);
    return true;
  }
  std::vector<std::string> urls;
};

// The user's home with its Downloads folder, and the launcher; made before the app that uses
// them and removed after it.
struct CardHome {
  CardHome() : home(test::makeTempDir("card-home")), dirs(home + "/Downloads", home + "/Documents", home) {}
  ~CardHome() {
    std::error_code ec;
    fs::remove_all(home, ec);
  }
  std::string home;
  FixedUserDirs dirs;
  RecordingLauncher launcher;
};

struct CardWindow : CardHome, test::AppWindow {
  explicit CardWindow(int width = 560)
      : test::AppWindow({.width = width,
                         .dataDir = test::bundleDataDir(),
                         .prefsPath = home + "/prefs.sqlite3",
                         .app = [this](CorvellaApp::Options& o) {
                           o.userDirs = &dirs;
                           o.urlLauncher = &launcher;
                         }}) {}
  // The reader on `book` `chapter` with `verses` selected (John 3:16-17 unless given), the
  // image sheet open.
  Gtk::Widget& openSheet(int book = 43, int chapter = 3, std::vector<int> verses = {16, 17}) {
    app->shell()->selectTab(RootShell::kBible);
    ScreenContext ctx = app->shell()->tabContext(RootShell::kBible);
    reader = Gtk::make_managed<BibleReaderScreen>(ctx, book, chapter, std::nullopt);
    ctx.navigator.push(*reader);
    EXPECT_TRUE(runUntil([&] { return reader->get_mapped() && !reader->loading() && reader->page().verseCount() > 20; }));
    for (const int verse : verses) reader->onVerseTap(verse);
    reader->bars().verseBar()->imageButton().clicked();
    CvNavigator& root = *app->rootNavigator();
    EXPECT_TRUE(runUntil([&] { return root.topModal() != nullptr && findByName(*root.topModal(), "verseImageSave"); }));
    Gtk::Widget& sheet = *root.topModal();
    EXPECT_TRUE(runUntil([&] { return findByName(sheet, "verseImageCard")->get_mapped(); }));
    return sheet;
  }

  BibleReaderScreen* reader = nullptr;
};

bool bundleHasKjv() { return fs::exists(std::string(CV_BUNDLE_DIR) + "/data/assets/data/bible_kjv.json"); }

std::uint32_t pixel(const Cairo::RefPtr<Cairo::ImageSurface>& image, int x, int y) {
  return reinterpret_cast<const std::uint32_t*>(image->get_data() + y * image->get_stride())[x] & 0xFFFFFF;
}

// What the painter lays out: numbers only for two or more verses, " …" when cut, italics as
// their own runs, a version line without "()" when there is no abbreviation; the image is three
// times the card.
TEST(VerseImage, PainterLayout) {
  VerseCardPainter painter(headlessPangoContext());
  const Theme theme = buildTheme(Brightness::light);
  const auto runs = [&] {
    std::vector<std::u16string> out;
    for (const RichRun& r : painter.verseLayout().text().runs) out.push_back(r.text);
    return out;
  };
  painter.set(VerseCardContent{.reference = u"John 3:16", .versionName = "King James", .abbreviation = "",
                               .verses = {{16, u"For God so loved"}}, .italics = {{16, {{4, 7}}}}},
              theme);
  EXPECT_EQ(runs(), (std::vector<std::u16string>{u"For ", u"God", u" so loved"}));
  EXPECT_TRUE(painter.verseLayout().text().runs[1].style.italic);
  EXPECT_FALSE(painter.cut());
  const double oneVerse = painter.height();
  // The paragraph's lines are 1.45 × its 20-pixel type apart, 29 pixels, whatever the font's
  // own line height.
  painter.set(VerseCardContent{.reference = u"John 3:16", .versionName = "King James", .abbreviation = "KJV",
                               .verses = {{16, u"For God so loved the world, that he gave his only begotten Son, "
                                               u"that whosoever believeth in him should not perish."}},
                               .italics = {}},
              theme);
  ASSERT_GE(painter.verseLayout().lineCount(), 3);
  EXPECT_NEAR(painter.verseLayout().height() / painter.verseLayout().lineCount(), 29, 0.5);
  painter.set(VerseCardContent{.reference = u"John 3:16-17", .versionName = "King James", .abbreviation = "KJV",
                               .verses = {{16, u"A"}, {17, u"B"}},
                               .italics = {}},
              theme, 1.8);
  EXPECT_EQ(runs(), (std::vector<std::u16string>{u"16", u" ", u"A", u" ", u"17", u" ", u"B"}));
  EXPECT_TRUE(painter.verseLayout().text().runs[0].style.superscript);
  EXPECT_LE(painter.height(), oneVerse + 1) << "the card does not grow with the text scale";
  std::vector<CardVerse> twelve;
  for (int v = 1; v <= 12; ++v) twelve.push_back({v, u"word"});
  painter.set(VerseCardContent{.reference = u"Psalms 119:1-12", .versionName = "", .abbreviation = "",
                               .verses = twelve, .italics = {}},
              theme);
  EXPECT_TRUE(painter.cut());
  EXPECT_EQ(runs().back(), u" …");
  const auto image = painter.render(kCardPixelRatio);
  EXPECT_EQ(image->get_width(), 1080);
  EXPECT_EQ(image->get_height(), static_cast<int>(painter.height() * 3));
}

TEST(VerseImage, ReaderSelectionSavesAPngToDownloads) {
  if (!bundleHasKjv()) GTEST_SKIP() << "the converted KJV is not in the bundle";
  CardWindow w;
  Gtk::Widget& sheet = w.openSheet();
  auto& save = dynamic_cast<Gtk::Button&>(*findByName(sheet, "verseImageSave"));
  test::saveScreenshot(w.window, "verse_image_sheet_light");
  // Two quick clicks start one save.
  save.clicked();
  save.clicked();
  EXPECT_FALSE(save.is_sensitive());
  CvToastHost& toasts = w.app->toasts();
  ASSERT_TRUE(runUntil([&] { return toasts.isShowing() && toasts.text().starts_with("Saved"); }));
  EXPECT_EQ(toasts.text(), "Saved to Downloads as john-3-16-17.png");
  EXPECT_TRUE(runUntil([&] { return w.app->rootNavigator()->topModal() == nullptr; })) << "the sheet closes";
  const fs::path file = fs::path(w.home) / "Downloads" / "john-3-16-17.png";
  ASSERT_TRUE(fs::exists(file));
  // Kept beside the screenshots, for a person to look at the card as it was saved.
  std::error_code ec;
  fs::create_directories(std::string(CV_BINARY_DIR) + "/screenshots", ec);
  fs::copy_file(file, std::string(CV_BINARY_DIR) + "/screenshots/verse_card_saved_john-3-16-17.png",
                fs::copy_options::overwrite_existing, ec);
  EXPECT_FALSE(fs::exists(fs::path(w.home) / "Downloads" / "john-3-16-17-2.png")) << "one file for two clicks";

  // The PNG: 1080 wide, three times the card's height, the stripe in primary, ink in the text.
  auto image = Cairo::ImageSurface::create_from_png(file.string());
  EXPECT_EQ(image->get_width(), 1080);
  EXPECT_EQ(image->get_height() % 3, 0);
  const Rgb primary = buildTheme(Brightness::light).colors.primary;
  EXPECT_EQ(pixel(image, 3, image->get_height() / 2),
            (std::uint32_t(primary.r) << 16) | (std::uint32_t(primary.g) << 8) | primary.b);
  int ink = 0;
  const std::uint32_t paper = pixel(image, 1070, 80);
  for (int y = 72; y < 200; ++y) {
    for (int x = 60; x < 1000; ++x) ink += pixel(image, x, y) != paper ? 1 : 0;
  }
  EXPECT_GT(ink, 2000) << "the first line of the verses is drawn";

  // Open hands the file's link to the launcher; the link names the file.
  toasts.actionButton().clicked();
  ASSERT_EQ(w.launcher.urls.size(), 1u);
  gchar* back = g_filename_from_uri(w.launcher.urls[0].c_str(), nullptr, nullptr);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(std::string(back), file.string());
  g_free(back);
}

TEST(VerseImage, AFailedWriteKeepsTheSheetOpenToTryAgain) {
  if (!bundleHasKjv()) GTEST_SKIP() << "the converted KJV is not in the bundle";
  CardWindow w;
  // The downloads folder cannot be made: a file stands at its place.
  std::ofstream(w.home + "/Downloads") << "x";
  Gtk::Widget& sheet = w.openSheet();
  auto& save = dynamic_cast<Gtk::Button&>(*findByName(sheet, "verseImageSave"));
  save.clicked();
  CvToastHost& toasts = w.app->toasts();
  ASSERT_TRUE(runUntil([&] { return toasts.isShowing() && toasts.text() == "Could not create the image"; }));
  EXPECT_TRUE(runUntil([&] { return save.is_sensitive(); }));
  EXPECT_NE(w.app->rootNavigator()->topModal(), nullptr);
  // Once the place is free, the same sheet saves.
  fs::remove(w.home + "/Downloads");
  save.clicked();
  ASSERT_TRUE(runUntil([&] { return toasts.text() == "Saved to Downloads as john-3-16-17.png"; }));
}

// The saved image as the save renders it, light and dark: one verse; and ten verses with
// italics, numbers and the cut, the card at its full budget.
TEST(VerseImageScreenshots, CardsLightAndDark) {
  VerseCardPainter painter(headlessPangoContext());
  std::vector<CardVerse> many;
  const std::u16string words = u"Blessed are the undefiled in the way, who walk in the law of the LORD.";
  for (int v = 1; v <= 12; ++v) many.push_back({v, words});
  const VerseCardContent cards[] = {
      {.reference = u"John 3:16", .versionName = "King James Version", .abbreviation = "KJV",
       .verses = {{16, u"For God so loved the world, that he gave his only begotten Son, that whosoever "
                       u"believeth in him should not perish, but have everlasting life."}},
       .italics = {{16, {{50, 58}}}}},
      {.reference = u"Psalms 119:1-12", .versionName = "King James Version", .abbreviation = "KJV",
       .verses = many, .italics = {{2, {{4, 7}}}, {5, {{37, 41}}}}},
  };
  const std::string dir = std::string(CV_BINARY_DIR) + "/screenshots";
  fs::create_directories(dir);
  for (const Brightness brightness : {Brightness::light, Brightness::dark}) {
    for (std::size_t i = 0; i < std::size(cards); ++i) {
      painter.set(cards[i], buildTheme(brightness));
      const auto image = painter.render(kCardPixelRatio);
      EXPECT_EQ(image->get_width(), 1080);
      EXPECT_EQ(painter.cut(), i == 1);
      image->write_to_png(dir + "/verse_card_" + (i == 0 ? "one" : "ten") +
                          (brightness == Brightness::dark ? "_dark" : "_light") + ".png");
    }
  }
}

// In the dark theme the sheet's card and the saved image are dark; a card taller than the room
// left scrolls above the Save button, which stays in the window.
TEST(VerseImage, TheCardFollowsTheThemeAndScrollsAboveTheButton) {
  if (!bundleHasKjv()) GTEST_SKIP() << "the converted KJV is not in the bundle";
  CardWindow w;
  w.state().setThemeMode(ThemeMode::dark);
  std::vector<int> twelve;
  for (int v = 1; v <= 12; ++v) twelve.push_back(v);
  Gtk::Widget& sheet = w.openSheet(19, 119, twelve);
  auto& save = dynamic_cast<Gtk::Button&>(*findByName(sheet, "verseImageSave"));
  auto& scroll = dynamic_cast<Gtk::ScrolledWindow&>(*findByName(sheet, "verseImageCardScroll"));
  ASSERT_TRUE(test::waitForFrame(sheet));
  EXPECT_GT(scroll.get_vadjustment()->get_upper(), scroll.get_vadjustment()->get_page_size() + 1);
  int x = 0, y = 0;
  ASSERT_TRUE(save.translate_coordinates(w.window, 0, 0, x, y));
  EXPECT_TRUE(save.get_mapped());
  EXPECT_LE(y + save.get_allocated_height(), w.window.get_allocated_height());

  save.clicked();
  CvToastHost& toasts = w.app->toasts();
  ASSERT_TRUE(runUntil([&] { return toasts.isShowing() && toasts.text().starts_with("Saved"); }));
  auto image = Cairo::ImageSurface::create_from_png(w.home + "/Downloads/psalms-119-1-12.png");
  const ColorScheme dark = buildTheme(Brightness::dark).colors;
  EXPECT_EQ(pixel(image, 3, image->get_height() / 2),
            (std::uint32_t(dark.primary.r) << 16) | (std::uint32_t(dark.primary.g) << 8) | dark.primary.b);
  const std::uint32_t paper = pixel(image, 1070, image->get_height() - 6);
  const int luminance = int((paper >> 16) & 0xFF) + int((paper >> 8) & 0xFF) + int(paper & 0xFF);
  EXPECT_LT(luminance, 3 * 96) << "a dark card, not the light one";
}

// The sheet as the reader opens it, light and dark, at 560 and 1200 wide: two verses, and twelve
// verses of Psalm 119 (the card cut at ten, taller than the room it has).
TEST(VerseImageScreenshots, SheetLightAndDark) {
  if (!bundleHasKjv()) GTEST_SKIP() << "the converted KJV is not in the bundle";
  for (const int width : {560, 1200}) {
    for (const bool dark : {false, true}) {
      for (const bool many : {false, true}) {
        CardWindow w(width);
        if (dark) w.state().setThemeMode(ThemeMode::dark);
        std::vector<int> twelve;
        for (int v = 1; v <= 12; ++v) twelve.push_back(v);
        Gtk::Widget& sheet = many ? w.openSheet(19, 119, twelve) : w.openSheet();
        ASSERT_TRUE(test::waitForFrame(sheet));
        test::saveScreenshot(w.window, std::string("verse_image_sheet_") + std::to_string(width) +
                                           (many ? "_cut" : "_two") + (dark ? "_dark" : "_light"));
      }
    }
  }
}

}  // namespace
}  // namespace cv
