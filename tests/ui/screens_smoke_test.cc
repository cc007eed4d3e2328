// Every registered screen opens through a tab's navigator on the fixture content, with its
// sample arguments, shows as the top page under its own name, and closes again.
#include <gtest/gtest.h>
#include <gtkmm.h>

#include <memory>
#include <set>
#include <string>

#include "app_state.h"
#include "corvella_app_gtk.h"
#include "root_shell_gtk.h"
#include "routes/screen_registry.h"
#include "support/app_harness.h"
#include "support/ui_support.h"
#include "widgets/cv_navigator.h"
#include "widgets/cv_theme_host.h"

namespace cv {
namespace {

using test::runUntil;

TEST(Screens, EveryRegisteredScreenOpensOnATabStack) {
  test::AppWindow w({.instantTransitions = false});
  ASSERT_NE(w.app->shell(), nullptr);
  CorvellaApp* app = w.app;

  RootShell& shell = *app->shell();
  for (int tab : {RootShell::kHome, RootShell::kLesson}) {
    shell.selectTab(tab);
    ScreenContext& context = shell.tabContext(tab);
    CvNavigator& nav = context.navigator;
    nav.setTransitionDuration(0);
    std::set<std::string> names;
    for (const ScreenEntry& entry : screenRegistry()) {
      const std::string name(entry.name);
      SCOPED_TRACE(name + " on tab " + std::to_string(tab));
      EXPECT_TRUE(names.insert(name).second) << "registered twice";
      Gtk::Widget* page = openScreen(entry.name, context, entry.sample);
      ASSERT_NE(page, nullptr);
      EXPECT_EQ(nav.pageCount(), 2);
      EXPECT_EQ(&nav.topPage(), page);
      EXPECT_EQ(page->get_name(), name);
      EXPECT_TRUE(runUntil([&] { return page->get_mapped() && page->get_allocated_width() > 1; }));
      EXPECT_EQ(CvThemeHost::of(*page), &app->theme());
      EXPECT_TRUE(nav.pop());
      EXPECT_TRUE(runUntil([&] { return nav.pageCount() == 1 && nav.topPage().get_mapped(); }));
    }
    EXPECT_EQ(names.size(), screenRegistry().size());
  }

  // Every registered sheet opens above the tabs and closes again.
  ScreenContext& tabs = shell.tabContext(RootShell::kHome);
  CvNavigator& top = tabs.outermostNavigator();
  for (const SheetEntry& entry : sheetRegistry()) {
    SCOPED_TRACE(std::string(entry.name));
    const int before = top.modalCount();
    entry.open(tabs, entry.sample);
    // A sheet may load what it shows first.
    ASSERT_TRUE(runUntil([&] { return top.modalCount() == before + 1; }, 30000));
    CvModal* sheet = top.topModal();
    EXPECT_TRUE(runUntil([&] { return sheet->get_mapped() && sheet->get_allocated_height() > 1; }, 5000));
    EXPECT_TRUE(top.dismissTopModal());
    EXPECT_TRUE(runUntil([&] { return top.modalCount() == before; }, 5000));
  }

  // A name nobody registered opens nothing.
  ScreenContext& home = shell.tabContext(RootShell::kHome);
  EXPECT_EQ(openScreen("NoSuchScreen", home), nullptr);
  EXPECT_EQ(home.navigator.pageCount(), 1);
}

// The verse jump loads the primary Bible before it opens. A stack gone by then (its tab or
// window closed) gets no sheet, and nothing touches it.
TEST(Screens, TheVerseJumpSheetOpensOnlyWhileItsStackLives) {
  test::AppWindow w;
  ASSERT_NE(w.app->shell(), nullptr);
  ScreenContext& tab = w.app->shell()->tabContext(RootShell::kBible);
  CvNavigator& top = tab.outermostNavigator();
  const SheetEntry* entry = findSheet("VerseJumpSheet");
  ASSERT_NE(entry, nullptr);
  auto gone = std::make_unique<CvNavigator>();
  gone->setRootPage(*Gtk::make_managed<Gtk::Label>("root"));
  ScreenContext onGone = tab.on(*gone);
  entry->open(onGone, entry->sample);
  gone.reset();
  // Listeners run in the order they were added: once this one has run, the registry's has.
  bool loaded = false;
  w.state().ensureBibleLoaded(w.state().bibleLang()).onComplete([&](const Future<void>&) { loaded = true; });
  ASSERT_TRUE(runUntil([&] { return loaded; }));
  test::pumpFor(50);
  EXPECT_EQ(top.modalCount(), 0);

  // A stack that lives gets it.
  entry->open(tab, entry->sample);
  EXPECT_TRUE(runUntil([&] { return top.modalCount() == 1; }));
}

}  // namespace
}  // namespace cv
