// The Bible reader in the real app window: opening from the Bible tab, red letters, chapter
// navigation by button, arrow key and fling, selection by click, the back request, Strong's
// marking and taps, the loading page, content that cannot load, commentary, a chapter the
// version lacks, and screenshots for a person to look at.
#include <gtest/gtest.h>
#include <gtkmm.h>

#include <fstream>
#include <memory>
#include <string>

#include "corvella_app_gtk.h"
#include "data/repository.h"
#include "platform/text.h"
#include "root_shell_gtk.h"
#include "screens/bible/bible_chapter_screen.h"
#include "screens/bible/bible_reader_screen.h"
#include "screens/bible/bible_screen.h"
#include "screens/bible/bible_verse_screen.h"
#include "screens/bible/reader_warmup.h"
#include "routes/screen_registry.h"
#include "screens/bible/verse_tile.h"
#include "support/app_harness.h"
#include "support/ui_support.h"
#include "text/rich_measure.h"
#include "screens/bible/bible_version_chip.h"
#include "widgets/cv_lazy_list.h"
#include "widgets/cv_navigator.h"
#include "widgets/cv_theme_host.h"
#include "widgets/highlight_palette_model.h"
#include "widgets/note_card.h"
#include "widgets/swipe_navigator.h"

namespace cv {
namespace {

using test::pumpFor;
using test::runUntil;

const std::string kBundleData = std::string(CV_BUNDLE_DIR) + "/data";

bool bundleHasKjv() {
  return g_file_test((kBundleData + "/assets/data/bible_kjv.json").c_str(), G_FILE_TEST_EXISTS);
}

// The fixture content with `replace` (asset name -> text) written over it.
std::string fixtureTree(const std::string& stem, const std::map<std::string, std::string>& replace) {
  const std::string root = test::makeTempDir(stem);
  EXPECT_TRUE(test::copyTree(std::string(CV_FIXTURES_DIR) + "/content/assets", root + "/assets"));
  for (const auto& [name, text] : replace) {
    std::ofstream out(root + "/assets/data/" + name, std::ios::binary | std::ios::trunc);
    out << text;
  }
  return root;
}

std::string readText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// One app window over `dataDir` with a fresh store.
struct ReaderWindow : test::AppWindow {
  explicit ReaderWindow(const std::string& dataDir, int width = 560, int height = 900, bool warmReader = false)
      : test::AppWindow({.width = width,
                         .height = height,
                         .dataDir = dataDir,
                         .app = [warmReader](CorvellaApp::Options& o) { o.warmReader = warmReader; }}) {}

  ScreenContext& bibleTab() { return shell().tabContext(RootShell::kBible); }
  CvNavigator& outer() { return bibleTab().outermostNavigator(); }

  // Opens the reader on the Bible tab and waits until its chapter shows.
  BibleReaderScreen& open(int book, int chapter) {
    shell().selectTab(RootShell::kBible);
    Gtk::Widget* page = openScreen("BibleReaderScreen", bibleTab(),
                                   {{"book", std::to_string(book)}, {"chapter", std::to_string(chapter)}});
    EXPECT_NE(page, nullptr);
    auto& reader = dynamic_cast<BibleReaderScreen&>(*page);
    waitForChapter(reader);
    return reader;
  }
  void waitForChapter(BibleReaderScreen& reader) {
    EXPECT_TRUE(runUntil([&] {
      return reader.get_mapped() && !reader.loading() &&
             (reader.page().verseCount() == 0 || reader.tileOf(1) != nullptr) &&
             reader.list().get_allocated_height() > 10;
    }));
  }

  void sendKey(guint keyval, GdkModifierType mods = GdkModifierType(0)) { test::sendKey(window, keyval, mods); }

  std::string screenshot(const std::string& name) { return test::saveScreenshot(window, name, 300); }
};

// A synthetic press or release of button 1 at a point of `widget`'s own window.
void sendButton(Gtk::Widget& widget, GdkEventType type, double x, double y) {
  GdkWindow* window = widget.get_window()->gobj();
  GdkDevice* pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_display_get_default()));
  GdkEvent* e = gdk_event_new(type);
  int ox = 0, oy = 0;
  gdk_window_get_origin(window, &ox, &oy);
  e->button.window = GDK_WINDOW(g_object_ref(window));
  e->button.send_event = TRUE;
  e->button.time = GDK_CURRENT_TIME;
  e->button.x = x;
  e->button.y = y;
  e->button.x_root = ox + x;
  e->button.y_root = oy + y;
  e->button.button = 1;
  e->button.state = type == GDK_BUTTON_RELEASE ? GDK_BUTTON1_MASK : 0;
  gdk_event_set_device(e, pointer);
  gdk_event_set_source_device(e, pointer);
  gtk_main_do_event(e);
  gdk_event_free(e);
}

// Clicks the tile at the centre of its text range [start, end).
void clickText(VerseTile& tile, int start, int end) {
  const auto boxes = tile.paragraph().layout().rangeBoxes(start, end);
  ASSERT_FALSE(boxes.empty());
  int x = 0, y = 0;
  tile.paragraph().translate_coordinates(tile, static_cast<int>(boxes[0].x + boxes[0].width / 2),
                                         static_cast<int>(boxes[0].y + boxes[0].height / 2), x, y);
  sendButton(tile, GDK_BUTTON_PRESS, x, y);
  sendButton(tile, GDK_BUTTON_RELEASE, x, y);
}

// Clicks a verse's number, which is never a Strong's word.
void clickVerse(BibleReaderScreen& reader, int verse) {
  VerseTile* tile = reader.tileOf(verse);
  ASSERT_NE(tile, nullptr);
  clickText(*tile, 0, 1);
}

std::u16string paragraphText(BibleReaderScreen& reader, int verse) {
  CvRichText* p = reader.paragraphOf(verse);
  return p ? p->text().text() : std::u16string();
}

bool startsWith(const std::u16string& text, std::string_view prefix) {
  return text.find(text::toU16(prefix)) != std::u16string::npos;
}

class BibleReaderReal : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!bundleHasKjv()) GTEST_SKIP() << "the converted KJV is not in the bundle";
  }
};

TEST_F(BibleReaderReal, BibleTabOpensGenesisOne) {
  ReaderWindow w(kBundleData);
  w.shell().chooseEntry(RootShell::kBible);
  // Book list, chapter grid, verse grid, "Read whole chapter".
  dynamic_cast<BibleScreen&>(w.tab().rootPage()).bookRow(1)->clicked();
  dynamic_cast<BibleChapterScreen&>(w.tab().topPage()).grid().activate(1);
  dynamic_cast<BibleVerseScreen&>(w.tab().topPage()).wholeChapterButton().clicked();
  ASSERT_EQ(w.tab().pageCount(), 4);
  auto& reader = dynamic_cast<BibleReaderScreen&>(w.tab().topPage());
  w.waitForChapter(reader);
  EXPECT_EQ(reader.appBar().title(), "Genesis 1");
  EXPECT_EQ(reader.page().verseCount(), 31);
  EXPECT_TRUE(startsWith(paragraphText(reader, 1), "In the beginning God created"));
  EXPECT_EQ(reader.chapterLabel().get_text(), "1 / 50");
  EXPECT_FALSE(reader.prevButton().get_sensitive());
  EXPECT_TRUE(reader.nextButton().get_sensitive());
  ASSERT_NE(reader.noteAction(), nullptr);
  ASSERT_NE(reader.noteCard(), nullptr);
  // The read is recorded with the chapter's key.
  EXPECT_TRUE(runUntil([&] {
    const auto& history = w.state().readingHistory();
    return !history.empty() && history.front().key == "bible:1:1";
  }));
}

// The shell's floating tab bar covers the bottom of the tab: the chapter bar stays above it,
// narrow and wide, and takes the room back when the bar hides (keyboard up).
TEST_F(BibleReaderReal, ChapterBarClearsTheFloatingTabBar) {
  for (int width : {560, 1200}) {
    SCOPED_TRACE(width);
    ReaderWindow w(kBundleData, width, 900);
    BibleReaderScreen& reader = w.open(1, 1);
    Gtk::Widget& bar = reader.chapterBar();
    Gtk::Widget& tabs = w.shell().tabBar().box();
    ASSERT_TRUE(runUntil([&] {
      return bar.get_mapped() && tabs.get_mapped() &&
             test::toplevelTop(bar) + bar.get_allocated_height() <= test::toplevelTop(tabs);
    })) << "chapter bar ends at "
        << test::toplevelTop(bar) + bar.get_allocated_height() << ", tab bar starts at "
        << test::toplevelTop(tabs);
    EXPECT_GT(test::toplevelTop(bar),
              test::toplevelTop(reader.list()) + reader.list().get_allocated_height() - 1);
    w.shell().setKeyboardInset(300);
    ASSERT_TRUE(runUntil([&] { return !w.shell().tabBar().get_visible() && bar.get_mapped(); }));
    EXPECT_TRUE(runUntil([&] {
      return test::toplevelTop(bar) + bar.get_allocated_height() + bar.get_margin_bottom() >=
             test::toplevelTop(reader) + reader.get_allocated_height();
    }));
    w.shell().setKeyboardInset(0);
  }
}

// Both "Chapter" buttons are text buttons in the theme's accent in either brightness, the
// count between them in the muted colour; the toolkit's own button grey read as dimmed on the
// dark page.
TEST_F(BibleReaderReal, ChapterButtonsTakeTheAccentInLightAndDark) {
  for (bool dark : {false, true}) {
    SCOPED_TRACE(dark ? "dark" : "light");
    ReaderWindow w(kBundleData);
    w.app->theme().overrideDesktopDark(dark);
    BibleReaderScreen& reader = w.open(43, 3);
    const CvTokens& tokens = dark ? CvTokens::dark() : CvTokens::light();
    ASSERT_TRUE(runUntil([&] { return cvTokensOf(reader) == tokens; }));
    for (Gtk::Button* button : {&reader.prevButton(), &reader.nextButton()}) {
      SCOPED_TRACE(button->get_name());
      EXPECT_TRUE(button->get_sensitive());
      std::vector<Gtk::Label*> labels;
      test::collectAll(*button, labels);  // the chevron icon and the text
      ASSERT_EQ(labels.size(), 2u);
      for (Gtk::Label* label : labels) {
        EXPECT_TRUE(runUntil([&] {
          return label->get_style_context()->get_color(Gtk::STATE_FLAG_NORMAL) == cvRgba(tokens.accent);
        })) << label->get_text();
      }
    }
    EXPECT_EQ(reader.chapterLabel().get_style_context()->get_color(Gtk::STATE_FLAG_NORMAL), cvRgba(tokens.muted));
  }
}

TEST_F(BibleReaderReal, JohnThreeShowsTheWordsOfChristInRed) {
  ReaderWindow w(kBundleData);
  BibleReaderScreen& reader = w.open(43, 3);
  const Rgba red = wordsOfChristColor(cvThemeOf(reader));
  auto hasRed = [&](int verse) {
    for (const RichRun& run : reader.paragraphOf(verse)->text().runs) {
      if (run.style.color == red) return true;
    }
    return false;
  };
  EXPECT_FALSE(hasRed(1));  // narrative
  EXPECT_TRUE(hasRed(3));   // "Jesus answered and said unto him, ..."
  w.state().setRedLetter(false);
  EXPECT_FALSE(hasRed(3));
}

TEST_F(BibleReaderReal, ChaptersTurnAcrossBooksByButtonArrowAndFlingAndStopAtTheEnds) {
  ReaderWindow w(kBundleData);
  BibleReaderScreen& reader = w.open(39, 4);
  CvNavigator& tab = w.tab();
  auto at = [&](const std::string& title) {
    return runUntil([&] { return reader.appBar().title() == title && reader.tileOf(1) != nullptr; });
  };
  EXPECT_EQ(reader.appBar().title(), "Malachi 4");
  reader.nextButton().clicked();
  ASSERT_TRUE(at("Matthew 1"));
  EXPECT_TRUE(startsWith(paragraphText(reader, 1), "The book of the generation of Jesus Christ"));
  EXPECT_EQ(reader.chapterLabel().get_text(), "1 / 28");
  reader.prevButton().clicked();
  ASSERT_TRUE(at("Malachi 4"));

  reader.swipeNavigator().grab_focus();
  w.sendKey(GDK_KEY_Right);
  ASSERT_TRUE(at("Matthew 1"));
  w.sendKey(GDK_KEY_Left);
  ASSERT_TRUE(at("Malachi 4"));

  // A fling to the left turns to the next chapter, to the right back.
  EXPECT_EQ(reader.swipeNavigator().handleSwipe(-900, 20), PageTurn::next);
  ASSERT_TRUE(at("Matthew 1"));
  EXPECT_EQ(reader.swipeNavigator().handleSwipe(900, -20), PageTurn::previous);
  ASSERT_TRUE(at("Malachi 4"));
  EXPECT_EQ(tab.pageCount(), 2);  // the same screen throughout

  // The ends of the Bible.
  reader.goTo(66, 22);
  ASSERT_TRUE(at("Revelation 22"));
  EXPECT_FALSE(reader.nextButton().get_sensitive());
  EXPECT_TRUE(reader.prevButton().get_sensitive());
  EXPECT_EQ(reader.swipeNavigator().handleSwipe(-900, 0), PageTurn::none);
  w.sendKey(GDK_KEY_Right);
  pumpFor(100);
  EXPECT_EQ(reader.appBar().title(), "Revelation 22");
  reader.goTo(1, 1);
  ASSERT_TRUE(at("Genesis 1"));
  EXPECT_FALSE(reader.prevButton().get_sensitive());
  EXPECT_EQ(reader.swipeNavigator().handleSwipe(900, 0), PageTurn::none);
  pumpFor(100);
  EXPECT_EQ(reader.appBar().title(), "Genesis 1");
}

TEST_F(BibleReaderReal, ClickSelectsAndDeselectsAndBackClearsBeforeItLeaves) {
  ReaderWindow w(kBundleData);
  BibleReaderScreen& reader = w.open(43, 3);
  CvNavigator& tab = w.tab();
  clickVerse(reader, 3);
  ASSERT_TRUE(runUntil([&] { return reader.selected() == std::set<int>{3}; }));
  EXPECT_EQ(reader.tileOf(3)->inputs().runPos, RunPos::single);
  clickVerse(reader, 4);
  ASSERT_TRUE(runUntil([&] { return reader.selected() == std::set<int>{3, 4}; }));
  EXPECT_EQ(reader.tileOf(3)->inputs().runPos, RunPos::start);
  EXPECT_EQ(reader.tileOf(4)->inputs().runPos, RunPos::end);
  clickVerse(reader, 3);
  ASSERT_TRUE(runUntil([&] { return reader.selected() == std::set<int>{4}; }));

  // Alt+Left: the first request clears, the next one leaves.
  w.sendKey(GDK_KEY_Left, GDK_MOD1_MASK);
  EXPECT_TRUE(reader.selected().empty());
  EXPECT_EQ(tab.pageCount(), 2);
  EXPECT_EQ(reader.tileOf(4)->inputs().runPos, RunPos::none);
  w.sendKey(GDK_KEY_Left, GDK_MOD1_MASK);
  EXPECT_EQ(tab.pageCount(), 1);
}

TEST_F(BibleReaderReal, AppBarArrowAsksThePageButTheTabBarPopsToTheRoot) {
  ReaderWindow w(kBundleData);
  BibleReaderScreen& reader = w.open(43, 3);
  CvNavigator& tab = w.tab();
  clickVerse(reader, 3);
  ASSERT_TRUE(runUntil([&] { return !reader.selected().empty(); }));
  reader.appBar().backButton().clicked();
  EXPECT_TRUE(reader.selected().empty());
  EXPECT_EQ(tab.pageCount(), 2);

  clickVerse(reader, 3);
  ASSERT_TRUE(runUntil([&] { return !reader.selected().empty(); }));
  w.shell().chooseEntry(RootShell::kBible);  // the current tab again: pop to its root
  EXPECT_EQ(tab.pageCount(), 1);
}

TEST_F(BibleReaderReal, ChapterChangeDropsTheSelectionAndStartsAtTheTop) {
  ReaderWindow w(kBundleData);
  BibleReaderScreen& reader = w.open(19, 119);
  auto adj = reader.scrollAdjustment();
  adj->set_value(4000);
  ASSERT_TRUE(runUntil([&] { return adj->get_value() > 3000; }));
  int visible = 0;
  ASSERT_TRUE(runUntil([&] {
    for (int v = 1; v <= 176; ++v) {
      if (reader.tileOf(v) != nullptr && reader.list().rowTop(v - 1) >= adj->get_value() + 50) {
        visible = v;
        return true;
      }
    }
    return false;
  }));
  clickVerse(reader, visible);
  ASSERT_TRUE(runUntil([&] { return reader.selected().size() == 1; }));
  reader.nextButton().clicked();
  ASSERT_TRUE(runUntil([&] { return reader.appBar().title() == "Psalms 120" && reader.tileOf(1) != nullptr; }));
  EXPECT_TRUE(reader.selected().empty());
  EXPECT_EQ(adj->get_value(), 0);
  EXPECT_EQ(reader.tileOf(1)->inputs().runPos, RunPos::none);
  EXPECT_FALSE(reader.consumeBack());  // nothing left to clear
}

TEST_F(BibleReaderReal, StrongsChipMarksWordsAndATaggedWordOpensTheSheetWithoutSelecting) {
  ReaderWindow w(kBundleData);
  BibleReaderScreen& reader = w.open(43, 3);
  EXPECT_TRUE(reader.strongsChip().get_visible());
  EXPECT_FALSE(reader.strongsChip().get_active());
  EXPECT_TRUE(reader.tileOf(3)->tags().segments().empty());

  reader.strongsChip().set_active(true);
  EXPECT_TRUE(w.state().strongsEnabled());
  ASSERT_TRUE(runUntil([&] { return !reader.tileOf(3)->tags().handlers().empty(); }));
  VerseTile& tile = *reader.tileOf(3);
  const RichText& text = tile.paragraph().text();
  int dotted = 0;
  int tagged = -1, offset = 0, taggedStart = 0, taggedEnd = 0;
  for (std::size_t i = 0; i < text.runs.size(); ++i) {
    const RichRun& run = text.runs[i];
    const int len = static_cast<int>(run.text.size());
    if (run.style.underline && run.style.underline->style == LineStyle::dotted) ++dotted;
    if (run.onTap && tagged < 0 && len > 2) {
      tagged = static_cast<int>(i);
      taggedStart = offset;
      taggedEnd = offset + len;
    }
    offset += len;
  }
  EXPECT_GT(dotted, 5);
  ASSERT_GE(tagged, 0);

  CvNavigator& outer = w.outer();
  const int modals = outer.modalCount();
  clickText(tile, taggedStart, taggedEnd);
  ASSERT_TRUE(runUntil([&] { return outer.modalCount() == modals + 1; }));
  EXPECT_TRUE(reader.selected().empty());
  EXPECT_TRUE(outer.dismissTopModal());

  // Off again: the marks go, the spans are dropped.
  reader.strongsChip().set_active(false);
  EXPECT_FALSE(w.state().strongsEnabled());
  EXPECT_TRUE(reader.strongsSpans().empty());
  EXPECT_TRUE(reader.tileOf(3)->tags().handlers().empty());
}

TEST_F(BibleReaderReal, LoadingPageThenTheChapter) {
  ReaderWindow w(kBundleData);
  BibleReaderScreen& reader = w.open(43, 3);
  ASSERT_EQ(w.state().repo().bibleIfLoaded("web"), nullptr);
  w.state().setBibleLang("web");
  // The notification that changed the version shows the loading page at once.
  EXPECT_TRUE(reader.loading());
  EXPECT_FALSE(reader.consumeBack());
  ASSERT_TRUE(runUntil([&] { return !reader.loading() && reader.tileOf(1) != nullptr; }));
  EXPECT_EQ(reader.page().versionKey, "web");
  EXPECT_TRUE(startsWith(paragraphText(reader, 1), "Nicodemus"));
  EXPECT_FALSE(reader.strongsChip().get_parent()->get_visible());  // no Strong's outside the KJV
}

TEST(BibleReaderFixtures, BibleThatCannotLoadShowsAnEmptyPageAndIsNotAskedAgain) {
  const std::string broken = std::string(CV_FIXTURES_DIR) + "/content/broken/assets/data/";
  const std::string root = fixtureTree("nobible", {{"bible_kjv.json", readText(broken + "bible_kjv.json")},
                                                   {"bible_web.json", readText(broken + "bible_web.json")}});
  ReaderWindow w(root);
  ASSERT_TRUE(w.state().repo().versions().empty());
  BibleReaderScreen& reader = w.open(1, 1);
  EXPECT_FALSE(reader.loading());
  EXPECT_EQ(reader.page().verseCount(), 0);
  EXPECT_EQ(reader.list().rowCount(), 0);
  EXPECT_NE(reader.noteCard(), nullptr);
  EXPECT_EQ(reader.appBar().title(), "Genesis 1");
  // No further loads and notifications: the page stays as it is.
  int notified = 0;
  auto sub = w.state().listen([&] { ++notified; });
  pumpFor(400);
  EXPECT_LE(notified, 1);  // at most the deferred read record
  EXPECT_FALSE(reader.loading());
  EXPECT_FALSE(w.state().repo().isBibleLoading("kjv"));
}

// With the warm-up on, as in the app: once it has walked the primary Bible, opening a chapter
// shapes no word, since the reader shares its measurer; a new text scale walks it again.
TEST(BibleReaderFixtures, WarmUpShapesThePrimaryBibleBeforeAChapterOpens) {
  ReaderWindow w(std::string(CV_FIXTURES_DIR) + "/content", 560, 900, true);
  const ReaderWarmup* warm = w.app->readerWarmup();
  ASSERT_NE(warm, nullptr);
  ASSERT_TRUE(runUntil([&] { return warm->done(); }));
  const int shaped = warm->measure()->counts().shaped;
  EXPECT_GT(shaped, 0);
  BibleReaderScreen& reader = w.open(43, 3);
  ASSERT_NE(reader.tileOf(1), nullptr);
  EXPECT_EQ(RichMeasure::forContext(reader.create_pango_context()), warm->measure());
  EXPECT_EQ(warm->measure()->counts().shaped, shaped);
  w.state().setTextScale(1.4);
  EXPECT_TRUE(runUntil([&] { return warm->done() && warm->measure()->counts().shaped > shaped; }));
}

TEST(BibleReaderFixtures, CommentaryChipAndIconsAndAChapterTheVersionLacks) {
  const std::string root = fixtureTree("commentary", {{"pelk_commentary.json", R"({
    "1": {
      "0": [{"t": "On Genesis", "x": "a", "src": "PP"}, {"t": "Genesis again", "x": "b", "src": "PP"}],
      "1": [{"v": "2", "t": "Two", "x": "c", "src": "PP"}, {"v": "4-5", "t": "Four", "x": "d", "src": "PP"},
            {"t": "The chapter", "x": "e", "src": "PP"}]
    }
  })"}});
  ReaderWindow w(root);
  BibleReaderScreen& reader = w.open(1, 1);
  ASSERT_TRUE(runUntil([&] { return reader.commentaryChip().get_parent()->get_visible(); }));
  auto* label = dynamic_cast<Gtk::Label*>(test::findByName(reader.commentaryChip(), "commentaryChipLabel"));
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->get_text(), "PELK · 5");
  ASSERT_TRUE(runUntil([&] { return reader.tileOf(2)->inputs().hasComment; }));
  EXPECT_FALSE(reader.tileOf(1)->inputs().hasComment);
  EXPECT_TRUE(reader.tileOf(4)->inputs().hasComment);
  EXPECT_TRUE(reader.tileOf(5)->inputs().hasComment);
  EXPECT_EQ(paragraphText(reader, 2).find(kIconMenuBook), 2u);  // after "2 "

  CvNavigator& outer = w.outer();
  const int modals = outer.modalCount();
  reader.commentaryChip().clicked();
  ASSERT_TRUE(runUntil([&] { return outer.modalCount() == modals + 1; }));
  EXPECT_TRUE(outer.dismissTopModal());

  // Genesis 2 is not in the fixture KJV: no verse rows, the note card still closes the list.
  reader.nextButton().clicked();
  ASSERT_TRUE(runUntil([&] { return reader.appBar().title() == "Genesis 2"; }));
  EXPECT_EQ(reader.page().verseCount(), 0);
  EXPECT_EQ(reader.list().rowCount(), 0);
  EXPECT_NE(reader.noteCard(), nullptr);
  EXPECT_TRUE(reader.commentaryChip().get_parent()->get_visible());  // the whole-book entries
  EXPECT_EQ(label->get_text(), "PELK · 2");
}

TEST(BibleReaderScreenshots, KjvSelectionAndStrongsLightAndDark) {
  if (!bundleHasKjv()) GTEST_SKIP() << "the converted KJV is not in the bundle";
  for (int width : {560, 1200}) {
    for (bool dark : {false, true}) {
      ReaderWindow w(kBundleData, width, 900);
      w.app->theme().overrideDesktopDark(dark);
      BibleReaderScreen& reader = w.open(43, 3);
      const std::string suffix = std::to_string(width) + (dark ? "_dark" : "_light");
      // The chapter's commentary comes a moment after its verses: the picture waits for it.
      ASSERT_TRUE(runUntil([&] { return reader.commentaryChip().get_parent()->get_visible(); }));
      clickVerse(reader, 3);
      clickVerse(reader, 4);
      clickVerse(reader, 5);
      ASSERT_TRUE(runUntil([&] { return reader.selected().size() == 3; }));
      w.screenshot("reader_john3_selected_" + suffix);
      reader.clearSel();
      reader.strongsChip().set_active(true);
      ASSERT_TRUE(runUntil([&] { return !reader.strongsSpans().empty() && !reader.tileOf(1)->tags().handlers().empty(); }));
      w.screenshot("reader_john3_strongs_" + suffix);
      w.state().setStrongsMarking(false);
    }
  }
}

// The long psalm with Strong's marking, at the top and after one scroll to verse 100: the
// chapter shows before its rows below are measured; once they are (soon after, also after a
// chapter change), their estimates put verse 100 where it lands once built, and nothing is
// clipped or overlaps.
TEST(BibleReaderScreenshots, Psalm119WithStrongsLandsAJumpAtOnce) {
  if (!bundleHasKjv()) GTEST_SKIP() << "the converted KJV is not in the bundle";
  for (int width : {560, 1200}) {
    ReaderWindow w(kBundleData, width, 900);
    w.state().setStrongsMarking(true);
    BibleReaderScreen& reader = w.open(19, 118);
    ASSERT_TRUE(runUntil([&] { return reader.exactEstimates(); }));
    reader.goTo(19, 119);
    EXPECT_FALSE(reader.exactEstimates());
    ASSERT_TRUE(runUntil([&] { return !reader.strongsSpans().empty() && reader.tileOf(1) != nullptr; }));
    ASSERT_TRUE(runUntil([&] { return reader.exactEstimates(); }));
    w.screenshot("reader_psalm119_top_" + std::to_string(width));
    CvLazyList& list = reader.list();
    const double top = list.rowTop(99);
    list.scrollToRow(99);
    ASSERT_TRUE(runUntil([&] { return list.isBuilt(99) && list.rowWidget(99)->get_mapped(); }));
    EXPECT_DOUBLE_EQ(list.rowTop(99), top);
    EXPECT_NEAR(list.vadjustment()->get_value(), top, 0.5);
    w.screenshot("reader_psalm119_v100_" + std::to_string(width));
  }
}

}  // namespace
}  // namespace cv
