// The verse card, the Strong's sheet and the passage preview on real widgets: the bundled
// content for John 3:16, small fixtures for a word with two codes and for a content tree with
// no loadable Bible, a page standing above an open sheet, and sheets closed while they load.
#include <gtest/gtest.h>
#include <gtkmm.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "corvella_app_gtk.h"
#include "data/repository.h"
#include "platform/text.h"
#include "root_shell_gtk.h"
#include "routes/screen_registry.h"
#include "support/app_harness.h"
#include "support/ui_support.h"
#include "widgets/cv_navigator.h"
#include "widgets/cv_rich_text.h"
#include "widgets/cv_theme_host.h"
#include "widgets/cv_verse_card.h"
#include "widgets/passage_sheet.h"
#include "screens/bible/strongs_sheet.h"

namespace cv {
namespace {

using test::findByName;
using test::runUntil;

// An app window over `dataDir` with a fresh store.
struct Window : test::AppWindow {
  // The constructor asks not to wait for the shell, so a test must see started() succeed before it
  // calls home(), top() or sheet(), which all go through app->shell().
  explicit Window(const std::string& dataDir, int height = 900)
      : test::AppWindow({.height = height, .dataDir = dataDir, .waitForShell = false}) {}
  bool started() { return waitForShell(); }
  ScreenContext& home() { return app->shell()->tabContext(RootShell::kHome); }
  // Sheets stand on this outermost navigator, while home().navigator is the tab's own page stack.
  // The passage test relies on the two being different.
  CvNavigator& top() { return home().outermostNavigator(); }
  CvModal* sheet() { return top().topModal(); }
  // Searches the topmost modal alone: with a picker open above a sheet, the sheet's own widgets
  // are not found. No modal, no such name and a widget of another type all give null, so a test
  // can poll this inside runUntil while a sheet is still building.
  template <class T = Gtk::Widget>
  T* find(const std::string& name) {
    CvModal* m = sheet();
    return m == nullptr ? nullptr : dynamic_cast<T*>(findByName(*m, name));
  }
  // Reads the pixels back from the window, so the queued redraw needs the main loop to run before
  // the grab; without the pump the picture could show the previous state.
  std::string shot(const std::string& name) {
    window.queue_draw();
    test::pumpFor(250);
    const std::string dir = std::string(CV_BINARY_DIR) + "/screenshots";
    std::filesystem::create_directories(dir);
    const std::string path = dir + "/" + name + ".png";
    auto win = window.get_window();
    if (auto pixbuf = Gdk::Pixbuf::create(win, 0, 0, win->get_width(), win->get_height())) pixbuf->save(path, "png");
    return path;
  }
};

std::string bundleData() { return std::string(CV_BUNDLE_DIR) + "/data"; }

// A file that can't be opened reads as an empty string. twoCodeContent() turns that into a failure
// of its own, because its search for the verse then finds nothing.
std::string readText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

bool writeText(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
  return static_cast<bool>(out);
}

// Null or a widget that is not a label gives an empty string, so a wait on a label's text goes on
// polling until the label exists.
std::string labelText(Gtk::Widget* w) {
  auto* l = dynamic_cast<Gtk::Label*>(w);
  return l == nullptr ? std::string() : std::string(l->get_text());
}

// The run of the rich text whose text is `word`, or -1.
int runOf(CvRichText& view, const std::u16string& word) {
  // Matches a run's whole text and takes the first hit. With "God" at 4 to 7 and "loved" at 11 to
  // 16 tagged, the verse splits into "For ", "God", " so ", "loved" and the rest, which is why
  // untagged text has to be asked for with its spaces.
  const auto& runs = view.text().runs;
  for (std::size_t i = 0; i < runs.size(); ++i) {
    if (runs[i].text == word) return static_cast<int>(i);
  }
  return -1;
}

// Taps a word as a click would: through the run's own handler.
bool tapWord(CvRichText& view, const std::u16string& word) {
  // False stands for two cases: no run has this text, or the run has no tap handler.
  const int run = runOf(view, word);
  if (run < 0 || !view.text().runs[static_cast<std::size_t>(run)].onTap) return false;
  (*view.text().runs[static_cast<std::size_t>(run)].onTap)();
  return true;
}

// Without `end` the match is a single verse; with 16 and 18 the sheet titles it "John 3:16-18".
RefMatch ref(const BibleBook& book, int chapter, std::optional<int> verse, std::optional<int> end = std::nullopt) {
  RefMatch m{.book = book, .chapter = chapter, .verse = verse, .endVerse = end, .chapterClamped = false};
  return m;
}

// ---- the verse card ----

TEST(VerseCardView, ReferenceRowSharesItsWidthAndTheFitUsesTheLabelsFonts) {
  test::AppWindow w;
  // Three cards share this page: one with a full reference row, one with no reference, and one
  // whose reference builder declines.
  auto* page = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 24);
  page->get_style_context()->add_class("cv-page");
  page->set_margin_start(24);
  page->set_margin_end(24);
  page->set_margin_top(24);
  const std::u16string verse =
      u"For God so loved the world, that he gave his only begotten Son, that whosoever believeth in him should "
      u"not perish, but have everlasting life.";
  auto* share = Gtk::make_managed<Gtk::Button>("Share");
  CvVerseCard::Fields full;
  full.kicker = "Verse of the day";
  full.text = verse;
  full.icon = char32_t{0xE1A4};
  // Long enough to exceed its share of the row, so the width checks below measure the cap and not
  // the text's natural width.
  full.reference = "John 3:16 \u00B7 a reference long enough to be cut well before the rule, and longer still";
  full.trailing = share;
  full.fontSize = 23;
  full.fontFamily = std::string("PTSerif");
  auto* card = Gtk::make_managed<CvVerseCard>(full);
  CvVerseCard::Fields noReference;
  noReference.kicker = "Memory verse";
  noReference.text = u"\u201CThe Lord is my shepherd\u201D";
  // A trailing widget with no reference to go with it: the card is expected to build no row at
  // all, which leaves this button unplaced.
  noReference.trailing = Gtk::make_managed<Gtk::Button>("x");
  auto* bare = Gtk::make_managed<CvVerseCard>(noReference);
  bool built = false;
  CvVerseCard::Fields builder;
  builder.kicker = "k";
  builder.text = u"x";
  builder.reference = "Psalm 23:1";
  // Returning null declines the job, and the card is expected to fall back to its own text block.
  // The flag shows that the builder was asked first.
  builder.referenceBuilder = [&built](Gtk::Widget&, const CvTextStyle&) -> Gtk::Widget* {
    built = true;
    return nullptr;
  };
  auto* built1 = Gtk::make_managed<CvVerseCard>(builder);
  page->pack_start(*card, Gtk::PACK_SHRINK);
  page->pack_start(*bare, Gtk::PACK_SHRINK);
  page->pack_start(*built1, Gtk::PACK_SHRINK);
  w.pushPage(*page);
  // Being mapped is not enough, as the row's share can be measured only after layout has given it
  // a real width.
  ASSERT_TRUE(runUntil([&] { return card->get_mapped() && card->referenceRow()->get_allocated_width() > 100; }));

  EXPECT_EQ(card->kickerText().text("kicker"), "VERSE OF THE DAY");
  EXPECT_EQ(card->verseText().text("verse"), text::u8(u"\u201C" + verse + u"\u201D"));
  detail::ReferenceRow& row = *card->referenceRow();
  const int width = row.get_allocated_width();
  // The cap is rounded down to whole pixels, and one pixel less is accepted. For a row 512 wide,
  // 0.7 gives 358.4, so the reference may be 357 or 358.
  EXPECT_LE(row.reference().get_allocated_width(), static_cast<int>(0.7 * width)) << "cut to 0.7 of the row";
  EXPECT_GE(row.reference().get_allocated_width(), static_cast<int>(0.7 * width) - 1);
  EXPECT_GT(row.ruleArea().get_width(), 10) << "the rule takes what is left";
  EXPECT_EQ(row.trailing(), share);
  EXPECT_TRUE(share->get_mapped());
  EXPECT_GE(share->get_allocation().get_x(), row.ruleArea().get_x() + row.ruleArea().get_width());

  EXPECT_EQ(bare->referenceRow(), nullptr) << "no reference, no row, no trailing view";
  // This text came with its own quotation marks, and the card must not add a second pair as it
  // does around the plain verse above.
  EXPECT_EQ(bare->verseText().text("verse"), "\u201CThe Lord is my shepherd\u201D");
  EXPECT_TRUE(built);
  ASSERT_NE(built1->referenceRow(), nullptr);
  // The cast is to a reference, so a fallback of any other type throws and fails the test here.
  EXPECT_EQ(dynamic_cast<CvTextBlock&>(built1->referenceRow()->reference()).text("reference"), "Psalm 23:1");

  // The fit, on the card's own text view.
  Gtk::Widget& label = card->verseText();
  const std::optional<std::string> serif("PTSerif");
  // The sizes expected here run from 19 to 27. Short or blank text gets 27; text too long for the
  // width gets 19, and so does a width that can't be used.
  EXPECT_EQ(cvFitVerseSize(label, serif, std::nullopt, u"Jesus wept.", 1.0, 400), 27);
  EXPECT_EQ(cvFitVerseSize(label, serif, std::nullopt, verse, 1.0, 0), 19);
  EXPECT_EQ(cvFitVerseSize(label, serif, std::nullopt, verse, 1.0, std::numeric_limits<double>::quiet_NaN()), 19);
  // An infinite width counts as unusable, not as unlimited room, so the result is the smallest
  // size although the verse would fit on one line.
  EXPECT_EQ(cvFitVerseSize(label, serif, std::nullopt, verse, 1.0, std::numeric_limits<double>::infinity()), 19);
  EXPECT_EQ(cvFitVerseSize(label, serif, std::nullopt, u"   ", 1.0, 400), 27);
  EXPECT_EQ(cvFitVerseSize(label, serif, std::nullopt, verse + verse + verse, 1.0, 400), 19);
  // A width where the verse just fits at 27 drops to a smaller size at a larger text scale.
  int fitWidth = 0;
  // Stops at the first width, in steps of 10, that allows 27. Being so close to the limit, that
  // width can't hold the same text at 1.5 times the scale. If no width up to 2000 works, fitWidth
  // stays 0 and the assertion below catches it.
  for (int wpx = 300; wpx <= 2000 && fitWidth == 0; wpx += 10) {
    if (cvFitVerseSize(label, serif, std::nullopt, verse, 1.0, wpx) == 27) fitWidth = wpx;
  }
  ASSERT_GT(fitWidth, 0);
  EXPECT_LT(cvFitVerseSize(label, serif, std::nullopt, verse, 1.5, fitWidth), 27);
  // A verse sized by the fit shows in full within five lines on the card.
  const int size = cvFitVerseSize(label, serif, std::nullopt, verse, cvTextScaleOf(label), label.get_allocated_width());
  EXPECT_GE(size, 23) << "the card's own 23 fits";
  EXPECT_LE(card->verseText().layout().lineCount(0), 5);
  EXPECT_FALSE(card->verseText().layout().ellipsized(0));

  w.screenshot("verse_card_light");
  w.state().setThemeMode(ThemeMode::dark);
  // The theme follows the stored mode through the main loop, so the picture has to wait for the
  // brightness to change.
  ASSERT_TRUE(runUntil([&] { return w.app->theme().brightness() == Brightness::dark; }));
  w.screenshot("verse_card_dark");
}

// ---- the Strong's sheet ----

TEST(StrongsSheetView, LovedInJohn316GivesG25WithItsEntryAndRenderings) {
  Window w(bundleData());
  ASSERT_TRUE(w.started());
  // No code is passed in; the tap on "loved" further down has to bring up G25.
  showStrongsSheet(w.home(), 43, 3, std::nullopt, 16);
  ASSERT_TRUE(runUntil([&] { return w.find<CvRichText>("strongsVerse") != nullptr; }));
  CvRichText& verse = *w.find<CvRichText>("strongsVerse");
  EXPECT_EQ(labelText(w.find("strongsTitle")), "John 3:16 (KJV)");
  ASSERT_TRUE(tapWord(verse, u"loved"));
  ASSERT_TRUE(runUntil([&] { return labelText(w.find("strongsCode")) == "G25"; }));
  // Looked up again after the tap, since selecting a word changes the style of its run.
  const RichRun& loved = verse.text().runs[static_cast<std::size_t>(runOf(verse, u"loved"))];
  EXPECT_EQ(loved.style.weight, 700) << "the selected word is bold";
  EXPECT_EQ(loved.cursor, RichCursor::hand);
  EXPECT_EQ(labelText(w.find("strongsLanguage")), "Greek");
  EXPECT_FALSE(labelText(w.find("strongsWord")).empty());
  EXPECT_NE(labelText(w.find("strongsDefinitionText")).find("love"), std::string::npos);
  auto* renderings = w.find<Gtk::FlowBox>("strongsRenderings");
  ASSERT_NE(renderings, nullptr);
  EXPECT_GE(renderings->get_children().size(), 3u);
  EXPECT_NE(w.find("rendering_love"), nullptr);
  auto* occurrences = w.find<Gtk::Button>("strongsOccurrences");
  ASSERT_NE(occurrences, nullptr);
  EXPECT_TRUE(occurrences->get_sensitive());
  w.shot("strongs_sheet_light");
  w.state().setThemeMode(ThemeMode::dark);
  ASSERT_TRUE(runUntil([&] { return w.app->theme().brightness() == Brightness::dark; }));
  w.shot("strongs_sheet_dark");

  // The occurrences stand above the open sheet, and Back shows the sheet again.
  CvModal* sheet = w.sheet();
  const bool registered = findScreen("StrongsOccurrencesScreen") != nullptr;
  if (registered) {
    occurrences->clicked();
  } else {
    // Until the occurrences screen is built, any page shows the same stacking.
    Gtk::Widget* page = buildScreen("SettingsScreen", w.home());
    ASSERT_NE(page, nullptr);
    w.top().push(*page);
  }
  ASSERT_TRUE(runUntil([&] { return w.top().pageOnTop() && w.top().topAbovePage()->get_mapped(); }));
  EXPECT_EQ(w.top().modalCount(), 1) << "the sheet stays open beneath";
  // A page standing above a sheet is not part of pageCount(); abovePageCount() covers it, as the
  // check after Back shows.
  EXPECT_EQ(w.top().pageCount(), 1);
  // Escape leaves the page alone; the system back pops it.
  GdkEvent* esc = gdk_event_new(GDK_KEY_PRESS);
  // gdk_event_free() releases the event's window, so the event needs a reference of its own;
  // without it the app's window would lose one it still uses.
  esc->key.window = GDK_WINDOW(g_object_ref(w.window.get_window()->gobj()));
  esc->key.keyval = GDK_KEY_Escape;
  esc->key.send_event = TRUE;
  // GTK expects a key event to carry a device and warns about a synthesized one that has none.
  gdk_event_set_device(esc, gdk_seat_get_keyboard(gdk_display_get_default_seat(gdk_display_get_default())));
  // Delivers the event before returning, so the check that the page is still there needs no wait.
  gtk_main_do_event(esc);
  gdk_event_free(esc);
  EXPECT_TRUE(w.top().pageOnTop());
  EXPECT_TRUE(w.top().handleBack());
  EXPECT_FALSE(w.top().pageOnTop());
  EXPECT_EQ(w.sheet(), sheet);
  // pageOnTop() turns false as soon as Back is handled, but the popped page leaves the stack
  // later, hence the wait for the count to reach 0.
  EXPECT_TRUE(runUntil([&] { return sheet->get_mapped() && w.top().abovePageCount() == 0; }));
  EXPECT_TRUE(w.top().dismissTopModal());
  EXPECT_TRUE(runUntil([&] { return !w.top().hasModal(); }));
}

// John 3:16 of the content fixtures with "loved" tagged twice and "God" once.
std::string twoCodeContent() {
  // Works on a copy in a temporary directory, so the shared fixtures stay unchanged. Any failed
  // step returns an empty path, which the caller asserts against.
  const std::string root = test::makeTempDir("strongs2");
  if (!test::copyTree(std::string(CV_FIXTURES_DIR) + "/content/assets", root + "/assets")) return {};
  const std::string d = root + "/assets/data/";
  const std::u16string v = text::toU16(readText(d + "bible_kjv.json"));
  // Offsets within the verse text as the app reads it.
  const std::u16string verse = u"For God so loved the world";
  // The position itself is not used. The search only confirms that the fixture has the wording the
  // offsets below were counted on.
  const std::size_t at = v.find(verse);
  if (at == std::u16string::npos) return {};
  // A span is start, end (exclusive) and code. In "For God so loved", G is at 4 and the space
  // after "God" at 7; "loved" starts at 11 and ends before 16. Two spans over the same range give
  // that word two codes.
  const std::string spans = R"({"43": {"3": {"16": [[4, 7, "G2316"], [11, 16, "G25"], [11, 16, "G5368"]]}}})";
  // The key is padded to four digits while the spans say G25, so the lookup has to bring the two
  // forms together. G5368 is left out, which gives the test a code with no entry.
  const std::string lexicon = R"({"G0025": {"w": "agapao-w", "t": "agapao", "s": "to love"}})";
  if (!writeText(d + "strongs_kjv.json", spans) || !writeText(d + "strongs_lexicon.json", lexicon)) return {};
  return root;
}

TEST(StrongsSheetView, TapsCycleThroughAWordsTwoCodes) {
  const std::string root = twoCodeContent();
  ASSERT_FALSE(root.empty());
  Window w(root);
  ASSERT_TRUE(w.started());
  auto strongs = w.state().repo().strongs();
  ASSERT_TRUE(runUntil([&] { return strongs.isReady(); }));
  const StrongsIndex& index = **strongs.peek();
  // The sheet takes a code's position in the index, not its text, so the position is searched for
  // once the index is ready; -1 means it was not found.
  int g25 = -1;
  for (int i = 0; i < index.codeCount(); ++i) {
    if (index.codeAt(i) == "G25") g25 = i;
  }
  ASSERT_GE(g25, 0);
  showStrongsSheet(w.home(), 43, 3, g25, 16);
  ASSERT_TRUE(runUntil([&] { return w.find<CvRichText>("strongsVerse") != nullptr; }));
  CvRichText& verse = *w.find<CvRichText>("strongsVerse");
  auto code = [&] { return labelText(w.find("strongsCode")); };
  EXPECT_EQ(code(), "G25") << "opened on the code it was given";
  EXPECT_EQ(labelText(w.find("strongsWord")), "agapao-w");
  // The sheet opened on G25, so the first tap moves to G5368, the second wraps round to G25 and
  // the third ends on G5368, where the missing entry is checked. The code is read straight after
  // the tap, so the switch must happen within the handler.
  for (const char* next : {"G5368", "G25", "G5368"}) {
    ASSERT_TRUE(tapWord(verse, u"loved"));
    EXPECT_EQ(code(), next);
  }
  EXPECT_NE(w.find("strongsNoEntry"), nullptr) << "G5368 has no entry";
  ASSERT_TRUE(tapWord(verse, u"God"));
  EXPECT_EQ(code(), "G2316") << "another word selects its first code";
  EXPECT_FALSE(tapWord(verse, u"For ")) << "untagged text carries no tap";
  w.top().dismissTopModal();
  EXPECT_TRUE(runUntil([&] { return !w.top().hasModal(); }));
}

TEST(StrongsSheetView, ClosingEachSheetWhileItLoadsTouchesNothing) {
  Window w(bundleData());
  ASSERT_TRUE(w.started());
  // Before the Strong's data has been asked for: the sheet's loads are all in flight.
  ASSERT_EQ(w.state().repo().loadedStrongs(), nullptr);
  showStrongsSheet(w.home(), 43, 3, std::nullopt, 16);
  // Nothing here pumps the main loop between opening and closing, so results that arrive through
  // it find the sheet already dismissed.
  ASSERT_TRUE(w.top().dismissTopModal());
  const RefMatch john = ref(*w.state().repo().bibleBook(43), 3, 16);
  // Makes the preview depend on a Bible that is not in memory yet; with a resident one there would
  // be no load to close the sheet on.
  w.state().setBibleLang("web");
  ASSERT_FALSE(w.state().repo().bibleResident("web"));
  showPassageSheet(w.home(), john);
  ASSERT_TRUE(w.top().dismissTopModal());
  // A second sheet gets past the King James text (in memory already) before it closes.
  showStrongsSheet(w.home(), 43, 3, std::nullopt, 16);
  test::pumpFor(30);
  ASSERT_TRUE(w.top().dismissTopModal());
  auto strongs = w.state().repo().strongs();
  auto lexicon = w.state().repo().strongsLexicon();
  // All three loads must finish after the sheets have closed, because a late answer to a closed
  // sheet is what this test is about. A callback that still touched one would show up here or in
  // the pump that follows.
  EXPECT_TRUE(runUntil([&] { return strongs.isReady() && lexicon.isReady() && w.state().repo().bibleResident("web"); }));
  test::pumpFor(400);  // the closed sheets are destroyed, and whatever was queued runs
  EXPECT_FALSE(w.top().hasModal());
}

// ---- the passage preview ----

TEST(PassageSheetView, ShowsTheVerseSwitchesVersionAndReadsInFull) {
  Window w(bundleData());
  ASSERT_TRUE(w.started());
  const RefMatch match = ref(*w.state().repo().bibleBook(43), 3, 16, 18);
  showPassageSheet(w.home(), match);
  // The sheet is there at once, before its text has loaded. The pointer is kept to prove later
  // that the same sheet survives the version change.
  CvModal* sheet = w.sheet();
  ASSERT_NE(sheet, nullptr);
  EXPECT_EQ(sheet->get_name(), "passageSheet");
  ASSERT_TRUE(runUntil([&] { return w.find<CvRichText>("passageBody") && w.find("passageBody")->get_mapped(); }));
  auto* body = w.find<CvRichText>("passageBody");
  EXPECT_EQ(labelText(w.find("passageTitle")), "John 3:16-18");
  const std::string kjv = text::u8(body->text().text());
  // A search from the end limited to position 0 tests for a prefix: the text must open with the
  // verse number. Later numbers follow two spaces, and the first run, the number, is set as
  // superscript.
  EXPECT_EQ(kjv.rfind("16 For God so loved", 0), 0u) << kjv;
  EXPECT_NE(kjv.find("  17 "), std::string::npos);
  EXPECT_TRUE(body->text().runs[0].style.superscript);
  EXPECT_EQ(labelText(w.find("passageVersionLabel")), "KJV");
  w.shot("passage_sheet_light");

  // The picker opens above the preview; a pick switches the primary and the preview stays.
  w.find<Gtk::Button>("passageVersion")->clicked();
  ASSERT_TRUE(runUntil([&] { return w.top().modalCount() == 2; }));
  // With the picker open, sheet() returns the picker and not the preview, so the row is searched
  // for there.
  auto* web = dynamic_cast<Gtk::Button*>(findByName(*w.sheet(), "versionRow_web"));
  ASSERT_NE(web, nullptr);
  web->clicked();
  ASSERT_TRUE(runUntil([&] { return w.top().modalCount() == 1 && w.sheet() == sheet; }));
  // The same body widget is kept through the change and shows the old text until the other version
  // arrives, so the wait is for text that differs from the King James.
  ASSERT_TRUE(runUntil([&] { return text::u8(body->text().text()) != kjv; }));
  EXPECT_EQ(labelText(w.find("passageVersionLabel")), "WEB");
  EXPECT_EQ(labelText(w.find("passageTitle")), "John 3:16-18");
  w.state().setThemeMode(ThemeMode::dark);
  ASSERT_TRUE(runUntil([&] { return w.app->theme().brightness() == Brightness::dark; }));
  w.shot("passage_sheet_dark");

  // Read in full: the sheet goes first, then the reader goes on the tab of the opener.
  CvNavigator& tab = w.home().navigator;
  const int pages = tab.pageCount();
  w.find<Gtk::Button>("passageReadInFull")->clicked();
  // Checked without pumping: the sheet must be gone by the time the click returns.
  EXPECT_FALSE(w.top().hasModal());
  if (findScreen("BibleReaderScreen") != nullptr) {
    EXPECT_EQ(tab.pageCount(), pages + 1);
    EXPECT_EQ(w.top().pageCount(), 1) << "not on the outer stack";
  } else {
    EXPECT_EQ(tab.pageCount(), pages);
  }
}

TEST(PassageSheetView, WithNoLoadableBibleItStaysLoadingWithoutANotificationLoop) {
  const std::string root = test::makeTempDir("nobible");
  ASSERT_TRUE(test::copyTree(std::string(CV_FIXTURES_DIR) + "/content/assets", root + "/assets"));
  // With both texts removed no version can load, yet the app still has to start and know its
  // books, since the reference below is built from book 43.
  std::filesystem::remove(root + "/assets/data/bible_kjv.json");
  std::filesystem::remove(root + "/assets/data/bible_web.json");
  Window w(root);
  ASSERT_TRUE(w.started());
  const RefMatch match = ref(*w.state().repo().bibleBook(43), 3, 16);
  int notifications = 0;
  auto sub = w.state().listen([&] { ++notifications; });
  showPassageSheet(w.home(), match);
  ASSERT_TRUE(runUntil([&] { return w.find("passageLoading") && w.find("passageLoading")->get_mapped(); }));
  // If a failed load notified and the sheet answered by asking again, the count would keep
  // climbing during this pump. The limit of 2 leaves room for the single request and no loop.
  test::pumpFor(500);
  EXPECT_LE(notifications, 2) << "one request for the version, one notification";
  EXPECT_EQ(labelText(w.find("passageTitle")), "John 3:16");
  EXPECT_TRUE(w.find("passageLoading")->get_mapped()) << "stays on Loading";
  w.top().dismissTopModal();
  EXPECT_TRUE(runUntil([&] { return !w.top().hasModal(); }));
}

}  // namespace
}  // namespace cv
