// The reader's selection controls in a real window: the verse action bar (copy, share, image,
// highlight swatches, bookmark, remove, the sideways action row), the word action bar, and the
// word popup's "Look Up" and "Cross-ref", with a fake clipboard; and screenshots of the bars
// and the popup for a person to look at.
#include <gtest/gtest.h>
#include <gtkmm.h>

#include <memory>
#include <optional>
#include <string>

#include "build_config.h"
#include "corvella_app_gtk.h"
#include "data/repository.h"
#include "platform/text.h"
#include "root_shell_gtk.h"
#include "screens/bible/bible_reader_screen.h"
#include "screens/bible/reader_bars.h"
#include "screens/bible/reader_layout_gtk.h"
#include "screens/bible/reader_selection.h"
#include "screens/bible/verse_action_bar.h"
#include "screens/bible/verse_tile.h"
#include "support/app_harness.h"
#include "support/fake_clipboard.h"
#include "support/ui_support.h"
#include "widgets/cv_lazy_list.h"
#include "widgets/cv_navigator.h"
#include "widgets/cv_rich_text.h"
#include "widgets/cv_theme_host.h"
#include "widgets/cv_toast_host.h"
#include "screens/bible/verse_study_sheet.h"
#include "widgets/word_action_bar.h"
#include "screens/bible/word_actions_popup.h"

namespace cv {
namespace {

using detail::VerseActionBar;
using test::findByName;
using test::runUntil;

// It ends without a slash, so what is appended to it begins with one.
const std::string kBundleData = std::string(CV_BUNDLE_DIR) + "/data";
// Bare verse text, without number, reference or quotation marks, because the expected strings wrap
// it differently: one verse has its reference after it, a pair has a number before each verse.
const std::string kJohn316 =
    "For God so loved the world, that he gave his only begotten Son, that whosoever believeth in him should not "
    "perish, but have everlasting life.";
const std::string kJohn317 =
    "For God sent not his Son into the world to condemn the world; but that the world through him might be saved.";

// Tests only that the file exists, not that it can be read as a Bible. The tests that quote the
// King James text skip when it is absent.
bool bundleHasKjv() {
  return g_file_test((kBundleData + "/assets/data/bible_kjv.json").c_str(), G_FILE_TEST_EXISTS);
}

// The host comes from the build configuration, so the expected links follow whatever host the app
// was built with.
std::string link(const std::string& tail) { return std::string("https://") + build::kWebHost + "/bible/" + tail; }

// The fixture content with the study overlay (cross references of John 3), copied once per run.
const std::string& studyFixtures() {
  // The lambda runs on the first call only, and later calls get the same directory. Both trees go
  // into that one directory, the content first and the study data over it. The copies are checked
  // with EXPECT because ASSERT cannot be used in a function that returns a value.
  static const std::string dir = [] {
    const std::string d = test::makeTempDir("bars-study");
    EXPECT_TRUE(test::copyTree(std::string(CV_FIXTURES_DIR) + "/content", d));
    EXPECT_TRUE(test::copyTree(std::string(CV_FIXTURES_DIR) + "/verse_study", d));
    return d;
  }();
  return dir;
}

// Gives an empty string for null and for a widget that is not a label, so the result of a search
// by name can be passed in unchecked while a sheet is still being built.
std::string labelText(Gtk::Widget* w) {
  auto* label = dynamic_cast<Gtk::Label*>(w);
  return label != nullptr ? std::string(label->get_text()) : std::string();
}

// The app over `dataDir` with a fresh store; the reader is pushed on the Bible tab with a fake
// clipboard in its context.
struct BarsWindow : test::AppWindow {
  // Tests read last() right after a click on Copy or Share to see the exact text the reader wrote.
  FakeClipboard clipboard;
  // Filled only after the base window has made the shell, hence optional; open() and topModal()
  // need it filled.
  std::optional<ScreenContext> ctx;
  // Null until open() has run. The widget is managed by GTK and handed to the navigator, so it is
  // not deleted here.
  BibleReaderScreen* reader = nullptr;

  explicit BarsWindow(const std::string& dataDir, int width = 560, int height = 900)
      : test::AppWindow({.width = width, .height = height, .dataDir = dataDir}) {
    // With no shell there is no tab context to build on, and ctx stays empty.
    if (app->shell() == nullptr) return;
    // The tab is brought to the front here because open() later waits for its reader to be mapped.
    app->shell()->selectTab(RootShell::kBible);
    const ScreenContext& tab = app->shell()->tabContext(RootShell::kBible);
    // Everything but the clipboard is taken from the tab, so the reader works with the app's own
    // state and navigator while copied text lands in the fake. Designated initializers must keep
    // the order in which the fields are declared.
    ctx.emplace(ScreenContext{.state = tab.state,
                              .navigator = tab.navigator,
                              .theme = tab.theme,
                              .toasts = tab.toasts,
                              .clipboard = clipboard,
                              .launcher = tab.launcher,
                              .clock = tab.clock,
                              .frames = tab.frames,
                              .timers = tab.timers,
                              .bundle = tab.bundle,
                              .userDirs = tab.userDirs});
  }

  CvToastHost& toasts() { return app->toasts(); }
  CvModal* topModal() { return ctx->outermostNavigator().topModal(); }
  ReaderBars& bars() { return reader->bars(); }
  // Dereferences what the bars hand back, so tests call it after a tap has selected a verse;
  // wordBar() likewise follows a held word.
  VerseActionBar& verseBar() { return *bars().verseBar(); }
  WordActionBar& wordBar() { return *bars().wordBar(); }

  // Returns once the chapter has loaded and verse 1 is on screen in a list of real height, so
  // callers can measure and press at once. The conditions are tested from left to right, and the
  // check of tileOf(1) comes before paragraphOf(1) is dereferenced.
  BibleReaderScreen& open(int book, int chapter) {
    reader = Gtk::make_managed<BibleReaderScreen>(*ctx, book, chapter, std::nullopt);
    ctx->navigator.push(*reader);
    EXPECT_TRUE(runUntil([&] {
      return reader->get_mapped() && !reader->loading() && reader->tileOf(1) != nullptr &&
             reader->paragraphOf(1)->get_mapped() && reader->list().get_allocated_height() > 100;
    }));
    EXPECT_TRUE(test::waitForFrame(*reader));
    return *reader;
  }

  // Scrolls until verse v's row is built and shown.
  void showVerse(int verse) {
    // The condition also does the work: each poll that does not find the paragraph laid out asks
    // for the scroll again, because a lazy list may have no widget yet for a distant row. Rows
    // count from 0 and verses from 1, so verse 16 is row 15. A failed ASSERT leaves only this
    // helper, not the calling test.
    ASSERT_TRUE(runUntil([&] {
      CvRichText* p = reader->paragraphOf(verse);
      if (p != nullptr && p->get_mapped() && p->get_allocated_height() > 1) return true;
      reader->list().scrollToRow(verse - 1);
      return false;
    }));
    ASSERT_TRUE(test::waitForFrame(*reader));
  }
  // The toplevel point at the centre of `word` in verse v.
  CvPoint wordPoint(int verse, const std::u16string& word) {
    // The vector counts from 0, so verse 16 is element 15. The search takes the first match, is
    // case-sensitive and knows nothing of word limits: "God" in John 3:16 is found at offset 4.
    const std::u16string& textOfVerse = (*reader->verses())[static_cast<std::size_t>(verse - 1)];
    const auto at = textOfVerse.find(word);
    EXPECT_NE(at, std::u16string::npos);
    CvRichText& p = *reader->paragraphOf(verse);
    // The paragraph may lay out more than the verse's own text, with the extra in front. The
    // difference in length is the shift: with 3 extra characters, "God" at 4 to 7 in the verse is
    // at 7 to 10 in the layout. This holds only while the verse text ends the paragraph.
    const int base = p.layout().length() - static_cast<int>(textOfVerse.size());
    const auto boxes = p.layout().rangeBoxes(base + static_cast<int>(at),
                                             base + static_cast<int>(at + word.size()));
    const auto origin = ReaderLayoutGtk::toplevelOrigin(p);
    if (boxes.empty() || !origin) {
      ADD_FAILURE() << "the word is not laid out";
      return {};
    }
    // A word broken over two lines has more than one box; the middle of the first is sure to lie
    // on the word, while the middle of their union might not.
    return CvPoint{origin->x + boxes[0].x + boxes[0].width / 2, origin->y + boxes[0].y + boxes[0].height / 2};
  }
  // Long-presses `word` in verse v; the press stays down until release().
  void press(int verse, const std::u16string& word) {
    // The reader's gesture handler is called directly, with no pointer events, and the selection
    // must exist as soon as it returns. The verse has to be laid out already, so showVerse() comes
    // before this.
    const CvPoint at = wordPoint(verse, word);
    reader->onLongPressStart(verse, ReaderPoint{at.x, at.y});
    ASSERT_TRUE(reader->wordSelection().has_value());
  }
  void dragTo(int verse, const std::u16string& word) {
    // The point is measured anew at each drag, so it is right even if the text has moved since the
    // press. A press() must come first and a release() end it.
    const CvPoint at = wordPoint(verse, word);
    reader->onDragUpdate(ReaderPoint{at.x, at.y});
  }
  void release() { reader->onDragEnd(); }
  // The order matters: wordPoint() dereferences the verse's paragraph, which a lazy list may not
  // have built until showVerse() has brought it into view.
  void holdWord(int verse, const std::u16string& word) {
    showVerse(verse);
    press(verse, word);
    release();
  }

  // The popup's entry labelled `label`, or null.
  Gtk::Button* popupEntry(const std::string& label) {
    // A hidden popup counts as having no entries, so one call serves both to wait for an entry
    // that arrives late and to check that an entry is not offered.
    WordActionsPopup& popup = bars().popup();
    if (!popup.get_visible()) return nullptr;
    for (Gtk::Button* b : popup.entries()) {
      if (findLabel(*b, label)) return b;
    }
    return nullptr;
  }
  // Searches depth first, the widget itself included, and wants the whole text equal, because a
  // button's label may sit several containers deep.
  static bool findLabel(Gtk::Widget& w, const std::string& text) {
    if (labelText(&w) == text) return true;
    if (auto* c = dynamic_cast<Gtk::Container*>(&w)) {
      for (Gtk::Widget* child : c->get_children()) {
        if (findLabel(*child, text)) return true;
      }
    }
    return false;
  }

  std::string screenshot(const std::string& name) { return test::saveScreenshot(window, name, 300); }
};

class ReaderBarsReal : public ::testing::Test {
 protected:
  // Skipping in SetUp keeps the test body from running at all, so the tests of this fixture need
  // no check of their own.
  void SetUp() override {
    if (!bundleHasKjv()) GTEST_SKIP() << "the converted KJV is not in the bundle";
  }
};

// One selection is carried through the whole test: verse 16 alone, then 16 and 17, then closed.
// Each step relies on the state the step before it left.
TEST_F(ReaderBarsReal, CopyAndShareOfJohn316AndTheHintAndAPairOfVerses) {
  BarsWindow w(kBundleData);
  BibleReaderScreen& reader = w.open(43, 3);
  EXPECT_EQ(w.bars().bottom(), ReaderBars::Bottom::chapter);
  EXPECT_TRUE(reader.chapterBar().get_child_visible());

  reader.onVerseTap(16);
  ASSERT_EQ(w.bars().bottom(), ReaderBars::Bottom::verses);
  VerseActionBar& bar = w.verseBar();
  EXPECT_TRUE(bar.is_visible());
  EXPECT_FALSE(reader.chapterBar().get_child_visible())
      << "the bar stands in place of the chapter bar";
  EXPECT_EQ(bar.referenceLabel().get_text(), "John 3:16");
  EXPECT_TRUE(bar.hintLabel().get_visible());
  EXPECT_EQ(bar.hintLabel().get_text(), "Tap another verse, or hold its number and drag, to select more");
  ASSERT_EQ(bar.actionButtons().size(), 7u) << "Strong's is offered for the King James text";
  EXPECT_EQ(bar.actionButtons().back()->label().get_text(), "Strong\u2019s definition");

  bar.copyButton().clicked();
  EXPECT_EQ(w.clipboard.last(), kJohn316 + "\n\u2014 John 3:16 (KJV)");
  EXPECT_EQ(w.toasts().text(), "Copied");
  EXPECT_EQ(reader.selected(), (std::set<int>{16})) << "the selection stays";

  // Sharing gives the copied text with the link on a line of its own after it.
  bar.shareButton().clicked();
  EXPECT_EQ(w.clipboard.last(), kJohn316 + "\n\u2014 John 3:16 (KJV)\n" + link("John.3.16"));

  reader.onVerseTap(17);
  EXPECT_EQ(bar.referenceLabel().get_text(), "John 3:16-17");
  EXPECT_FALSE(bar.hintLabel().get_visible()) << "the hint goes with a second verse";
  bar.copyButton().clicked();
  // With two verses the reference moves from the end to a heading, and each verse gets its number.
  EXPECT_EQ(w.clipboard.last(), "John 3:16-17 (KJV)\n\n16 " + kJohn316 + "\n17 " + kJohn317);

  // Image: the card's sheet with its Save button.
  bar.imageButton().clicked();
  // The sheet is awaited by its name as well as its presence, so another modal would not satisfy
  // the wait.
  ASSERT_TRUE(runUntil([&] { return w.topModal() != nullptr && findByName(*w.topModal(), "verseImageSheet"); }));
  EXPECT_NE(findByName(*w.topModal(), "verseImageCard"), nullptr);
  EXPECT_NE(findByName(*w.topModal(), "verseImageSave"), nullptr);
  w.topModal()->close();
  ASSERT_TRUE(runUntil([&] { return w.topModal() == nullptr; }));

  bar.closeButton().clicked();
  EXPECT_TRUE(reader.selected().empty());
  EXPECT_EQ(w.bars().bottom(), ReaderBars::Bottom::chapter);
  EXPECT_TRUE(reader.chapterBar().get_child_visible());
  EXPECT_FALSE(bar.get_visible());
}

// The bar rises over the list's bottom: the list keeps its size (a list that shrank would lay
// out and paint every row it shows again on each tap), the chapter bar under it is neither
// drawn nor clickable, and the chapter's last verse still scrolls wholly above the bar, narrow
// and wide. Closed, the list's end comes back to the chapter bar.
TEST_F(ReaderBarsReal, TheBarCoversTheListsBottomAndTheLastVerseScrollsAboveIt) {
  for (int width : {560, 1200}) {
    SCOPED_TRACE(width);
    BarsWindow w(kBundleData, width, 900);
    // The commentary chip, arriving late, would move the list under the measures.
    ASSERT_TRUE(test::loadStudyData(w.state()));
    BibleReaderScreen& reader = w.open(43, 3);
    // The scroll range is compared exactly further down. While row heights are still estimates it
    // could change by itself, so the baseline is taken only after they are exact.
    ASSERT_TRUE(runUntil([&] { return reader.exactEstimates(); }));
    ASSERT_TRUE(test::waitForFrame(reader));
    CvLazyList& list = reader.list();
    // Height, top and scroll range are recorded before the tap, as the values the open and the
    // closed bar are measured against.
    const int height = list.get_allocated_height();
    const int listTop = test::toplevelTop(list);
    const auto adj = reader.scrollAdjustment();
    const double upper = adj->get_upper();

    reader.onVerseTap(1);
    VerseActionBar& bar = w.verseBar();
    ASSERT_TRUE(runUntil([&] { return bar.get_mapped() && reader.barCover() > 0; }));
    ASSERT_TRUE(test::waitForFrame(reader));
    EXPECT_EQ(list.get_allocated_height(), height) << "the list keeps its size under the bar";
    EXPECT_EQ(test::toplevelTop(list), listTop);
    EXPECT_FALSE(reader.chapterBar().get_mapped());
    // For example, a list that starts at 100 and is 700 high, with a cover of 180, must have the
    // bar's top at 100 + 700 - 180 = 620.
    EXPECT_EQ(test::toplevelTop(bar), listTop + height - reader.barCover())
        << "the cover is the part of the list under the bar";
    // The range grows by exactly the covered part, which is what lets the last row travel up past
    // the bar's top edge.
    EXPECT_EQ(adj->get_upper(), upper + reader.barCover());

    // The scroll to the end is repeated on each poll, since the end may move as the last rows are
    // built. Verse 36 is row 35, the last of the chapter.
    ASSERT_TRUE(runUntil([&] {
      adj->set_value(adj->get_upper() - adj->get_page_size());
      return reader.tileOf(36) != nullptr && reader.tileOf(36)->get_mapped();
    })) << "the list's end stops at " << adj->get_upper() << ", row 36 starts at " << list.rowTop(35);
    ASSERT_TRUE(test::waitForFrame(reader));
    VerseTile& last = *reader.tileOf(36);
    EXPECT_LE(test::toplevelTop(last) + last.get_allocated_height(), test::toplevelTop(bar))
        << "the last verse ends above the bar";

    bar.closeButton().clicked();
    ASSERT_TRUE(runUntil([&] { return reader.chapterBar().get_mapped() && !bar.get_mapped(); }));
    // The list was left at the end of the longer range. When the cover goes, the range shrinks by
    // the same amount, and the position must be pulled back to stay within it.
    EXPECT_EQ(reader.barCover(), 0);
    EXPECT_EQ(adj->get_upper(), upper);
    EXPECT_LE(adj->get_value(), adj->get_upper() - adj->get_page_size());
  }
}

// At the largest text size the action row does not fit a narrow page and scrolls sideways:
// the bar is as tall as it needs at the page's width, so its scroll bar stays under the
// buttons' labels instead of over them.
TEST_F(ReaderBarsReal, AtTheLargestTextTheBarIsTallEnoughForItsScrollingRow) {
  BarsWindow w(kBundleData, 560, 900);
  // Set before the reader is opened, so the page is built at this size from the start.
  w.state().setTextScale(1.8);
  BibleReaderScreen& reader = w.open(43, 3);
  reader.onVerseTap(16);
  VerseActionBar& bar = w.verseBar();
  ASSERT_TRUE(runUntil([&] { return bar.get_mapped() && bar.get_allocated_height() > 1; }));
  ASSERT_TRUE(test::waitForFrame(reader));
  // Without a scroll bar on show, comparing the label with its position would prove nothing, so
  // this must hold first.
  ASSERT_TRUE(bar.actionScroll().get_hscrollbar()->get_mapped()) << "the row scrolls at this size";
  int minimum = 0, natural = 0;
  // The bar's height depends on its width, so the natural height is asked for at the width it was
  // really given.
  bar.get_preferred_height_for_width(bar.get_allocated_width(), minimum, natural);
  EXPECT_GE(bar.get_allocated_height(), natural)
      << "the bar is laid out at its height for its width";
  Gtk::Widget& label = bar.strongsButton().label();
  Gtk::Widget& scrollbar = *bar.actionScroll().get_hscrollbar();
  // Both tops are translated into the bar's own coordinates, which makes them comparable. The
  // sideways result is needed only to fill the out parameter.
  int x = 0, labelTop = 0, barTop = 0;
  label.translate_coordinates(bar, 0, 0, x, labelTop);
  scrollbar.translate_coordinates(bar, 0, 0, x, barTop);
  EXPECT_LE(labelTop + label.get_allocated_height(), barTop)
      << "the last button's label ends above the scroll bar";
}

// The bar is updated on every tap; labels whose text and look stay keep their laid-out text,
// so a tap does not shape and measure the whole bar again.
TEST_F(ReaderBarsReal, ATapKeepsTheLaidOutLabelsOfTheBar) {
  BarsWindow w(kBundleData);
  BibleReaderScreen& reader = w.open(43, 3);
  reader.onVerseTap(16);
  VerseActionBar& bar = w.verseBar();
  ASSERT_TRUE(runUntil([&] { return bar.get_mapped() && bar.get_allocated_height() > 1; }));
  std::vector<Gtk::Label*> labels{&bar.referenceLabel(), &bar.hintLabel()};
  for (ActionBarButton* b : bar.actionButtons()) labels.push_back(&b->label());
  std::vector<PangoLayout*> layouts;
  // GtkLabel drops its Pango layout when its text or attributes change and creates another on the
  // next request, so an unchanged pointer stands for text that was not shaped again.
  for (Gtk::Label* l : labels) layouts.push_back(l->get_layout()->gobj());

  // The same verse is tapped twice so that the bar ends on the reference it started with, and the
  // labels have no new text to show.
  reader.onVerseTap(16);
  reader.onVerseTap(16);
  ASSERT_EQ(w.bars().bottom(), ReaderBars::Bottom::verses);
  for (std::size_t i = 0; i < labels.size(); ++i) {
    EXPECT_EQ(labels[i]->get_layout()->gobj(), layouts[i]) << "label " << i << ": " << labels[i]->get_text();
  }
}

// In split view the verse bar's Copy and Share give a block per version, the WEB after the
// KJV; the share link and the word bar stay with the primary version.
TEST_F(ReaderBarsReal, SplitViewCopyAndShareTakeTheSecondVersion) {
  if (!g_file_test((kBundleData + "/assets/data/bible_web.json").c_str(), G_FILE_TEST_EXISTS)) {
    GTEST_SKIP() << "the converted WEB is not in the bundle";
  }
  const std::string web16 =
      "For God so loved the world, that he gave his only born Son, that whoever believes in him should not "
      "perish, but have eternal life.";
  const std::string web17 =
      "For God didn\u2019t send his Son into the world to judge the world, but that the world should be saved "
      "through him.";
  BarsWindow w(kBundleData, 1000);
  // Naming the second version is the only step taken here; split view is expected to become active
  // from that alone.
  w.state().setBibleSplitLang("web");
  BibleReaderScreen& reader = w.open(43, 3);
  ASSERT_TRUE(runUntil([&] { return reader.page().splitActive(); }));

  reader.onVerseTap(16);
  VerseActionBar& bar = w.verseBar();
  bar.copyButton().clicked();
  // In split view each block has its version and reference as a heading, even for a single verse,
  // where the one-version form puts them after the text. A blank line parts the blocks.
  const std::string one = "KJV \u00B7 John 3:16\n" + kJohn316 + "\n\nWEB \u00B7 John 3:16\n" + web16;
  EXPECT_EQ(w.clipboard.last(), one);
  EXPECT_EQ(w.toasts().text(), "Copied");
  bar.shareButton().clicked();
  // Only one link follows the two blocks, and one line break separates it from them.
  EXPECT_EQ(w.clipboard.last(), one + "\n" + link("John.3.16"));

  reader.onVerseTap(17);
  bar.copyButton().clicked();
  EXPECT_EQ(w.clipboard.last(), "KJV \u00B7 John 3:16-17\n16 " + kJohn316 + "\n17 " + kJohn317 +
                                    "\n\nWEB \u00B7 John 3:16-17\n16 " + web16 + "\n17 " + web17);

  // Split view off again: one edition.
  reader.clearSel();
  // The selection is cleared before the switch, so the next tap on verse 16 starts a selection of
  // its own.
  w.state().setBibleSplit(false);
  ASSERT_TRUE(runUntil([&] { return !reader.page().splitActive(); }));
  reader.onVerseTap(16);
  w.verseBar().copyButton().clicked();
  EXPECT_EQ(w.clipboard.last(), kJohn316 + "\n\u2014 John 3:16 (KJV)");

  // A word selection copies the primary words alone.
  reader.clearSel();
  // Split view is active again before the word is held, so the copied text shows that the second
  // version is left out even while it is on screen.
  w.state().setBibleSplit(true);
  ASSERT_TRUE(runUntil([&] { return reader.page().splitActive(); }));
  w.holdWord(16, u"loved");
  ASSERT_EQ(w.bars().bottom(), ReaderBars::Bottom::words);
  w.wordBar().copyButton().clicked();
  EXPECT_EQ(w.clipboard.last(), "\u2026loved\u2026\n\u2014 John 3:16 (KJV)");
}

TEST_F(ReaderBarsReal, SwatchesBookmarkAndRemoveFollowTheStore) {
  BarsWindow w(kBundleData);
  BibleReaderScreen& reader = w.open(43, 3);
  AppState& app = w.state();
  const std::string key = "bible:43:3";
  // The store counts verses from 0 while the reader's taps count from 1: index 15 is verse 16 and
  // index 16 is verse 17. Verse 17 alone gets a highlight and a bookmark, which makes the pair
  // selected below a mixed one.
  app.setHighlightRange(key, {16}, std::string("yellow"), HighlightStyle::underline);  // verse 17
  app.setVerseBookmarks(key, {16}, true);
  reader.onVerseTap(16);
  reader.onVerseTap(17);
  VerseActionBar& bar = w.verseBar();
  EXPECT_EQ(bar.styleSwatch().style(), HighlightStyle::fill) << "verse 16 has none: the last chosen style";
  EXPECT_TRUE(bar.bookmarkButton().active()) << "some verses bookmarked";
  EXPECT_EQ(bar.bookmarkButton().icon(), detail::verse_bar_icons::kBookmarkAdd);
  for (ActionBarButton* b : bar.actionButtons()) {
    if (b != &bar.bookmarkButton()) {
      EXPECT_FALSE(b->active()) << b->label().get_text();
    }
  }

  // Blue: the plain verse in the bar's fill, the underlined one keeps its underline.
  bar.colorSwatches()[1]->clicked();
  // Verse 16 had no highlight before the click, so the pointer is checked before it is read.
  ASSERT_NE(app.highlightAt(key, 15), nullptr);
  EXPECT_EQ(app.highlightAt(key, 15)->color, "blue");
  EXPECT_EQ(app.highlightAt(key, 15)->style, HighlightStyle::fill);
  EXPECT_EQ(app.highlightAt(key, 16)->color, "blue");
  EXPECT_EQ(app.highlightAt(key, 16)->style, HighlightStyle::underline);
  EXPECT_TRUE(bar.colorSwatches()[1]->selected());
  EXPECT_FALSE(bar.colorSwatches()[0]->selected());

  // Unlike a colour, a click on the style reaches both verses: it turns the bar's fill into
  // underline, and verse 16 changes with it.
  bar.styleSwatch().clicked();
  EXPECT_EQ(app.highlightAt(key, 15)->style, HighlightStyle::underline);
  EXPECT_EQ(app.highlightAt(key, 16)->style, HighlightStyle::underline);
  EXPECT_EQ(w.bars().style(), HighlightStyle::underline);
  EXPECT_EQ(bar.styleSwatch().style(), HighlightStyle::underline);

  // The button goes through three states: with one of two verses marked it marks both, with both
  // marked it clears both, and the icon follows from partial to filled to empty.
  bar.bookmarkButton().clicked();
  EXPECT_TRUE(app.isVerseBookmarked(key, 15) && app.isVerseBookmarked(key, 16)) << "mixed becomes all";
  EXPECT_EQ(bar.bookmarkButton().icon(), detail::verse_bar_icons::kBookmarkFilled);
  bar.bookmarkButton().clicked();
  EXPECT_FALSE(app.isVerseBookmarked(key, 15) || app.isVerseBookmarked(key, 16));
  EXPECT_FALSE(bar.bookmarkButton().active());
  EXPECT_EQ(bar.bookmarkButton().icon(), detail::verse_bar_icons::kBookmarkEmpty);

  bar.removeSwatch().clicked();
  EXPECT_EQ(app.highlightAt(key, 15), nullptr);
  EXPECT_EQ(app.highlightAt(key, 16), nullptr);
  EXPECT_TRUE(reader.selected().empty()) << "remove, then clear";
  EXPECT_EQ(w.bars().bottom(), ReaderBars::Bottom::chapter);

  // Nothing highlighted: the remove swatch does nothing.
  reader.onVerseTap(3);
  // A removal that finds no highlight also leaves the selection alone, whereas the one above
  // cleared it.
  bar.removeSwatch().clicked();
  EXPECT_EQ(reader.selected(), (std::set<int>{3}));
}

// At 560 px with large text the row of actions scrolls sideways with the wheel, so Strong's
// can be reached.
TEST_F(ReaderBarsReal, ActionRowScrollsSidewaysWithTheWheelAtNarrowWidth) {
  BarsWindow w(kBundleData, 560);
  BibleReaderScreen& reader = w.open(43, 3);
  // The scale changes with the reader already open, so the wait below lets the row be measured
  // again at the larger text.
  w.state().setTextScale(1.3);
  reader.onVerseTap(16);
  VerseActionBar& bar = w.verseBar();
  Gtk::ScrolledWindow& row = bar.actionScroll();
  ASSERT_TRUE(runUntil([&] { return row.get_allocated_width() > 100; }));
  auto adj = row.get_hadjustment();
  ASSERT_TRUE(runUntil([&] { return adj->get_upper() > adj->get_page_size(); }))
      << "seven actions do not fit in 560 px at this text size";
  EXPECT_TRUE(row.get_hscrollbar()->get_visible()) << "a scrollbar shows there is more";
  // Twenty notches are meant to be more than the row needs; the position must then stop exactly at
  // the end and not run past it.
  for (int i = 0; i < 20; ++i) {
    GdkEvent* e = gdk_event_new(GDK_SCROLL);
    // gdk_event_free() drops a reference to the event's window, so the event has to be given one
    // of its own.
    e->scroll.window = GDK_WINDOW(g_object_ref(row.get_window()->gobj()));
    e->scroll.send_event = TRUE;
    // A plain downward notch, as an ordinary wheel sends; the row itself has to turn it into
    // sideways movement.
    e->scroll.direction = GDK_SCROLL_DOWN;
    // GTK 3 expects an input event to carry a device, and one built by hand has none until it is
    // set.
    gdk_event_set_device(e, gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_display_get_default())));
    gtk_widget_event(GTK_WIDGET(row.gobj()), e);
    gdk_event_free(e);
  }
  EXPECT_DOUBLE_EQ(adj->get_value(), adj->get_upper() - adj->get_page_size());
  ASSERT_TRUE(test::waitForFrame(row));
  int x = 0, y = 0;
  ActionBarButton& last = *bar.actionButtons().back();
  // In the row's coordinates the visible part runs from 0 to its width, so both edges of the last
  // button must fall within that.
  last.translate_coordinates(row, 0, 0, x, y);
  EXPECT_GE(x, 0);
  EXPECT_LE(x + last.get_allocated_width(), row.get_allocated_width()) << "Strong's is fully in view";
}

TEST_F(ReaderBarsReal, LovedGivesTheWordBarAndLookUpOpensStrongsOnG25) {
  BarsWindow w(kBundleData);
  BibleReaderScreen& reader = w.open(43, 3);
  // The press is released as well, so the word stays selected with no drag in progress while the
  // popup is used.
  w.holdWord(16, u"loved");
  ASSERT_EQ(w.bars().bottom(), ReaderBars::Bottom::words);
  WordActionBar& bar = w.wordBar();
  EXPECT_EQ(bar.titleLabel().get_text(), "John 3:16");
  // The ellipses on both sides mark a word taken from the middle of the verse, and the copied text
  // keeps them.
  EXPECT_EQ(bar.quoteLabel().get_text(), "\u2026loved\u2026");

  bar.copyButton().clicked();
  EXPECT_EQ(w.clipboard.last(), "\u2026loved\u2026\n\u2014 John 3:16 (KJV)");
  bar.shareButton().clicked();
  EXPECT_EQ(w.clipboard.last(), "\u2026loved\u2026\n\u2014 John 3:16 (KJV)\n" + link("John.3.16"));

  // Look Up once the Strong's index has come, then Cross-ref; the popup sits over the word.
  ASSERT_TRUE(runUntil([&] { return w.popupEntry("Look Up") != nullptr; }, 20000));
  EXPECT_NE(w.popupEntry("Cross-ref"), nullptr);
  ASSERT_TRUE(w.bars().popup().placed().has_value());
  // The word's own box, against which the popup's place is judged.
  const CvRect word = *reader.selection().popupRect();
  EXPECT_LT(w.bars().popup().placed()->y, word.y + word.height + kHandleSize + 16);  // under its handles

  w.popupEntry("Look Up")->clicked();
  EXPECT_TRUE(reader.selection().popupDismissed()) << "dismissed before the sheet opens";
  EXPECT_FALSE(w.bars().popup().get_visible());
  // The sheet and its code may arrive on different polls; until both are there the lookup gives an
  // empty text and the wait goes on.
  ASSERT_TRUE(runUntil([&] {
    CvModal* m = w.topModal();
    return m != nullptr && labelText(findByName(*m, "strongsCode")) == "G25";
  }, 20000));
  EXPECT_TRUE(reader.wordSelection().has_value()) << "the selection stays";
}

TEST(ReaderBarsFixtures, CrossRefOpensTheStudySheetOnItsTabAndAnEmptyChapterHasNoCard) {
  // Built on the fixtures rather than the bundle, so this test runs whether or not the converted
  // KJV is present.
  BarsWindow w(studyFixtures());
  BibleReaderScreen& reader = w.open(43, 3);
  w.holdWord(16, u"God");
  ASSERT_TRUE(runUntil([&] { return w.popupEntry("Cross-ref") != nullptr; }));
  EXPECT_EQ(w.popupEntry("Look Up"), nullptr) << "the fixtures carry no Strong's index";
  w.popupEntry("Cross-ref")->clicked();
  VerseStudySheet* sheet = nullptr;
  ASSERT_TRUE(runUntil([&] {
    // The cast gives null both when no modal is open and when it is of another kind, so either
    // case just keeps the wait going.
    sheet = dynamic_cast<VerseStudySheet*>(w.topModal());
    return sheet != nullptr && sheet->get_mapped();
  }));
  EXPECT_EQ(sheet->shownTab(), StudyTab::crossRefs);
  sheet->close();
  ASSERT_TRUE(runUntil([&] { return w.topModal() == nullptr; }));

  // Two words hide the popup; back to one word, it shows again at the anchor.
  reader.clearSel();
  w.showVerse(16);
  // Pressed without a release, because the drags below must continue the same gesture.
  w.press(16, u"God");
  ASSERT_NE(w.popupEntry("Cross-ref"), nullptr);
  ASSERT_TRUE(runUntil([&] { return w.bars().popup().placed().has_value(); }));
  const auto placed = w.bars().popup().placed();
  // The selection now runs from the anchor "God" to "loved", so it is no longer a single word.
  // Dragging back onto "God" shrinks it to the anchor again.
  w.dragTo(16, u"loved");
  EXPECT_FALSE(reader.wordSelection()->isWord());
  EXPECT_FALSE(w.bars().popup().get_visible());
  w.dragTo(16, u"God");
  EXPECT_TRUE(reader.wordSelection()->isWord());
  ASSERT_NE(w.popupEntry("Cross-ref"), nullptr);
  w.release();
  ASSERT_TRUE(runUntil([&] { return w.bars().popup().placed().has_value(); }));
  // The whole position is compared, so the popup must return to the very place it had before the
  // drag.
  EXPECT_EQ(w.bars().popup().placed(), placed);

  // A chapter the version lacks has no verses for a card: the omitted text for two seconds.
  reader.goTo(43, 4);
  ASSERT_TRUE(runUntil([&] { return reader.page().verseCount() == 0; }));
  // Called directly, because with no verses there is nothing to tap and so no bar whose image
  // button could be clicked.
  reader.bars()._shareImage();
  EXPECT_EQ(w.toasts().text(), "[ omitted in this version ]");
  EXPECT_TRUE(w.toasts().isShowing());
  EXPECT_EQ(w.topModal(), nullptr);
}

TEST(ReaderBarsScreenshots, BarsAndPopupLightAndDarkNarrowAndWide) {
  // A plain test without the fixture's SetUp, so it has to make the check for the King James text
  // itself.
  if (!bundleHasKjv()) GTEST_SKIP() << "the converted KJV is not in the bundle";
  for (const int width : {560, 1200}) {
    BarsWindow w(kBundleData, width, 900);
    BibleReaderScreen& reader = w.open(43, 3);
    for (const bool dark : {false, true}) {
      w.state().setThemeMode(dark ? ThemeMode::dark : ThemeMode::light);
      // The theme is awaited before any picture is taken, so a dark file name cannot hold a light
      // page.
      ASSERT_TRUE(runUntil([&] {
        return w.app->theme().brightness() == (dark ? Brightness::dark : Brightness::light);
      }));
      const std::string suffix = std::string(dark ? "_dark_" : "_light_") + std::to_string(width);
      // Verses 3 and 5 leave a gap between them, so the pictures show a selection that is not one
      // run.
      reader.onVerseTap(3);
      reader.onVerseTap(5);
      w.screenshot("reader_verse_bar" + suffix);
      // The action row as it stands above the content, without the floating tab bar over it.
      w.app->shell()->tabBar().hide();
      w.screenshot("reader_verse_bar_actions" + suffix);
      // Shown again because the same window takes the remaining pictures, the word bar's included.
      w.app->shell()->tabBar().show();
      reader.clearSel();
      w.holdWord(3, u"kingdom");
      // The picture waits for "Look Up", which comes only with the Strong's index, so the popup is
      // complete in it.
      ASSERT_TRUE(runUntil([&] { return w.popupEntry("Look Up") != nullptr; }, 20000));
      w.screenshot("reader_word_bar" + suffix);
      // The next theme uses the same reader, and its taps must begin from an empty selection.
      reader.clearSel();
    }
  }
}

}  // namespace
}  // namespace cv
