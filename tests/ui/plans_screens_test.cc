// The reading-plans screen, the plan detail and the pickers on real widgets, on the bundled
// content (the full Bible and the programme book of 88 chapters) at a fixed date.
#include <gdk/gdkkeysyms.h>
#include <gtest/gtest.h>
#include <gtkmm.h>

#include <memory>
#include <string>
#include <vector>

#include "app_state.h"
#include "corvella_app_gtk.h"
#include "data/plans.h"
#include "data/repository.h"
#include "data/vad_adoru27.h"
#include "l10n.h"
#include "root_shell_gtk.h"
#include "routes/screen_registry.h"
#include "screens/library/pelk_chapter_screen.h"
#include "screens/plans/plan_detail_screen.h"
#include "screens/plans/plan_pickers.h"
#include "screens/plans/plan_run_model.h"
#include "screens/plans/plan_views.h"
#include "screens/plans/plans_screen.h"
#include "support/app_harness.h"
#include "support/fake_clock.h"
#include "support/ui_support.h"
#include "widgets/cv_activatable_row.h"
#include "widgets/cv_dialog.h"
#include "widgets/cv_navigator.h"
#include "widgets/cv_toast_host.h"

namespace cv {
namespace {

using test::findByName;
using test::runUntil;

// The app on the bundled content, on the Bible tab, its clock standing on `day` at 9:00.
struct PlansWindow : LocalClockBase, test::AppWindow {
  explicit PlansWindow(CivilDate day, int width = 560, bool dark = false)
      : LocalClockBase(day, 9),
        test::AppWindow({.width = width, .dataDir = test::bundleDataDir(), .clock = &clock, .desktopDark = dark}) {
    app->shell()->selectTab(RootShell::kBible);
  }
  ScreenContext& context() { return app->shell()->tabContext(RootShell::kBible); }
  CvNavigator& nav() { return app->shell()->tabNavigator(RootShell::kBible); }

  template <class T>
  T& open(const std::string& name, const ScreenArgs& args = {}) {
    auto* page = dynamic_cast<T*>(openScreen(name, context(), args));
    EXPECT_NE(page, nullptr) << name;
    runUntil([page] { return page->get_mapped() && page->get_allocated_height() > 1; });
    return *page;
  }
  template <class T>
  T* top() {
    T* page = dynamic_cast<T*>(&nav().topPage());
    if (page != nullptr) runUntil([page] { return page->get_mapped() && page->get_allocated_height() > 1; });
    return page;
  }
};

template <class T = Gtk::Widget>
T* named(Gtk::Widget& root, const std::string& name) {
  return dynamic_cast<T*>(findByName(root, name));
}

TEST(PlansScreens, TheProgrammeOnItsFirstDay) {
  PlansWindow w(CivilDate{2026, 10, 1});
  auto& plans = w.open<PlansScreen>("PlansScreen");
  ASSERT_FALSE(plans.view().myPlans.empty());
  EXPECT_EQ(plans.view().myPlans[0].plan.id, "zi27-DA");
  ASSERT_TRUE(runUntil([&] { return plans.list().isBuilt(1); }));
  auto* card = named<PlanProgressCard>(plans, "myPlan-zi27-DA");
  ASSERT_NE(card, nullptr);
  EXPECT_EQ(card->status(), "Day 1 of 361 \u00b7 Pages 9\u201310");
  EXPECT_NE(named(plans, "programmeGroup"), nullptr);

  card->activateRow();
  auto* detail = w.top<PlanDetailScreen>();
  ASSERT_NE(detail, nullptr);
  EXPECT_EQ(detail->summary().text("planStatus"), "Day 1 of 361");
  EXPECT_EQ(detail->summary().text("planLine"), "On track \u00b7 361 days left");
  EXPECT_EQ(detail->todayButton(), nullptr) << "today is the next day";
  EXPECT_EQ(named(detail->headerCard(), "planTodayDone"), nullptr);
  EXPECT_TRUE(detail->menuButton().get_visible());
  EXPECT_FALSE(detail->leaveItem().get_visible()) << "the programme cannot be left";
  EXPECT_EQ(detail->list().rowCount(), 361);

  // Resume reads day 1: chapter 2, paragraphs 0 to 5, in the book reader's plan-day mode.
  ASSERT_NE(detail->mainButton(), nullptr);
  ASSERT_TRUE(detail->header().resumeRun);
  EXPECT_EQ(*detail->header().resumeRun, (ChapterRun{0, 2, 2, 0, 5}));
  const auto route = planRunRoute(detail->plan(), *detail->header().resumeRun, 1, false,
                                  [](std::string_view key) { return L::get(key); });
  ASSERT_TRUE(route);
  EXPECT_EQ(route->screen, "PelkChapterScreen");
  EXPECT_EQ(route->args, (ScreenArgs{{"code", "DA"}, {"chapter", "2"}, {"plan", "zi27-DA"}, {"day", "1"}, {"run", "0"}}));

  // Resume opens the reader there; its "Mark complete · Day 1" closes it, and no message asks
  // again. Back on the detail, today's reading is complete.
  const int shown = w.app->toasts().shownCount();
  const CvTextBlock* summary = &detail->summary();
  detail->mainButton()->clicked();
  ASSERT_TRUE(runUntil([&] { return w.nav().topPage().get_name() == "PelkChapterScreen"; }));
  auto* reader = dynamic_cast<PelkChapterScreen*>(&w.nav().topPage());
  ASSERT_NE(reader, nullptr);
  ASSERT_TRUE(runUntil([&] { return reader->markButton() != nullptr; }, 4 * test::kWaitMs));
  EXPECT_EQ(reader->markButton()->get_name(), "planMarkDay");
  reader->markButton()->clicked();
  ASSERT_TRUE(runUntil([&] { return &w.nav().topPage() == detail; }));
  ASSERT_TRUE(runUntil([&] { return named(detail->headerCard(), "planTodayDone") != nullptr; }));
  test::pumpFor(100);
  EXPECT_EQ(w.app->toasts().shownCount(), shown);
  EXPECT_EQ(detail->summary().text("planStatus"), "Day 2 of 361");
  EXPECT_EQ(&detail->summary(), summary) << "the card's texts stay while its buttons change";
  ASSERT_TRUE(runUntil([&] { return detail->dayRow(1) != nullptr; }));
  EXPECT_TRUE(detail->dayRow(1)->row().done);
  EXPECT_TRUE(detail->dayRow(2)->row().isNext);
}

TEST(PlansScreens, TheProgrammeAfterItsLastDay) {
  PlansWindow w(CivilDate{2027, 9, 27});
  auto& plans = w.open<PlansScreen>("PlansScreen");
  EXPECT_TRUE(plans.view().myPlans.empty());
  ASSERT_TRUE(runUntil([&] { return named(plans, "planNoneYet") != nullptr; }));
  // Once a day of it is done, it stays.
  w.state().setPlanDay("zi27-DA", 3, true);
  ASSERT_TRUE(runUntil([&] { return !plans.view().myPlans.empty(); }));
  EXPECT_EQ(plans.view().myPlans[0].plan.id, "zi27-DA");
}

TEST(PlansScreens, ABibleRunOpensTheReaderAndOffersTheDay) {
  PlansWindow w(CivilDate{2026, 11, 2});
  auto& detail = w.open<PlanDetailScreen>("PlanDetailScreen", {{"plan", "john-21"}});
  EXPECT_EQ(detail.plan().id, "john-21");
  ASSERT_NE(detail.mainButton(), nullptr);
  ASSERT_TRUE(runUntil([&] { return detail.dayRow(1) != nullptr; }));
  // Not started: disabled check boxes, no menus.
  EXPECT_FALSE(detail.dayRow(1)->checkEnabled());
  EXPECT_FALSE(detail.dayRow(1)->menuShown());
  EXPECT_FALSE(detail.menuButton().get_visible());
  detail.mainButton()->clicked();
  ASSERT_TRUE(runUntil([&] { return w.state().planById("john-21") != nullptr; }));
  ASSERT_TRUE(runUntil([&] { return detail.dayRow(1)->checkEnabled(); }));
  EXPECT_EQ(detail.summary().text("planLine"), "1 day behind \u00b7 21 days left");

  // A chip opens John 1; closing the reader offers day 1.
  ASSERT_EQ(detail.dayRow(1)->chipCount(), 1);
  const int before = w.app->toasts().shownCount();
  detail.dayRow(1)->openChip(0);
  ASSERT_TRUE(runUntil([&] { return w.nav().topPage().get_name() == "BibleReaderScreen"; }));
  EXPECT_EQ(w.app->toasts().shownCount(), before);
  w.nav().pop();
  ASSERT_TRUE(runUntil([&] { return w.app->toasts().shownCount() > before; }));
  EXPECT_EQ(w.app->toasts().text(), "Day 1");
  EXPECT_EQ(w.app->toasts().actionButton().get_label(), "Mark complete");
  PlanDayRowWidget* row = detail.dayRow(1);
  w.app->toasts().actionButton().clicked();
  ASSERT_TRUE(runUntil([&] { return row->row().done; }));
  EXPECT_EQ(detail.dayRow(1), row) << "the row is updated in place";
  EXPECT_EQ(w.state().planById("john-21")->done, std::set<int>{1});

  // Day 1 done: reading it again offers nothing.
  const int shown = w.app->toasts().shownCount();
  row->openChip(0);
  ASSERT_TRUE(runUntil([&] { return w.nav().topPage().get_name() == "BibleReaderScreen"; }));
  w.nav().pop();
  ASSERT_TRUE(runUntil([&] { return w.nav().topPage().get_name() == "PlanDetailScreen"; }));
  test::pumpFor(100);
  EXPECT_EQ(w.app->toasts().shownCount(), shown);
}

TEST(PlansScreens, ADayAcrossTwoBooksShowsAChipForEachRun) {
  PlansWindow w(CivilDate{2026, 11, 2});
  auto& detail = w.open<PlanDetailScreen>("PlanDetailScreen", {{"plan", "bible-year"}});
  int day = 1;
  while (day <= detail.plan().days && planDayFor(detail.plan(), day).runs.size() < 2) ++day;
  ASSERT_LE(day, detail.plan().days) << "no day reads two books";
  detail.list().scrollToRow(day - detail.firstDay());
  ASSERT_TRUE(runUntil([&] { return detail.dayRow(day) != nullptr && detail.dayRow(day)->get_mapped(); }));
  PlanDayRowWidget& row = *detail.dayRow(day);
  const int chips = row.chipCount();
  ASSERT_EQ(chips, static_cast<int>(planDayFor(detail.plan(), day).runs.size()));
  ASSERT_TRUE(runUntil([&] { return row.chipArea(chips - 1).get_width() > 1; }));
  for (int i = 0; i < chips; ++i) {
    const Gdk::Rectangle chip = row.chipArea(i);
    EXPECT_GE(chip.get_x(), 0);
    EXPECT_LE(chip.get_x() + chip.get_width(), row.get_allocated_width());
    EXPECT_LE(chip.get_y() + chip.get_height(), row.get_allocated_height());
  }
  EXPECT_LE(row.chipArea(0).get_x() + row.chipArea(0).get_width(), row.chipArea(1).get_x())
      << "side by side";
  // The one-run day after it has its chip too, in the same place as the first of two.
  PlanDayRowWidget* before = detail.dayRow(day + 1);
  ASSERT_NE(before, nullptr);
  ASSERT_EQ(before->chipCount(), 1);
  ASSERT_TRUE(runUntil([&] { return before->chipArea(0).get_width() > 1; }));
  EXPECT_EQ(before->chipArea(0).get_x(), row.chipArea(0).get_x());
  EXPECT_EQ(before->chipArea(0).get_y(), row.chipArea(0).get_y());
  EXPECT_EQ(before->get_allocated_height(), row.get_allocated_height()) << "both chips on one line";
}

TEST(PlansScreens, ANarrowDayRowWrapsItsChipsAndCutsItsLabel) {
  PlansWindow w(CivilDate{2026, 11, 2});
  PlanDayRow day;
  day.day = 7;
  day.label = "Day 7 \u00b7 " + std::string(120, 'x');
  day.enrolled = true;
  ChapterRun run;
  run.book = 13;
  for (int from : {1, 22, 43}) {
    day.chips.push_back({"Chronicles " + std::to_string(from) + "\u2013" + std::to_string(from + 20), run});
  }
  Gtk::Window narrow;  // before the row, which leaves it when destroyed
  PlanDayRowWidget row(w.state(), "bible-year", day, [](int, const ChapterRun&) {});
  narrow.set_default_size(240, 60);
  narrow.add(row);
  row.show();
  narrow.show();
  ASSERT_EQ(row.chipCount(), 3);
  ASSERT_TRUE(runUntil([&] { return row.get_mapped() && row.chipArea(2).get_width() > 1; }));
  EXPECT_EQ(row.get_allocated_width(), 240) << "the long label widened the row";
  int below = row.checkArea().get_y() + row.checkArea().get_height();
  for (int i = 0; i < row.chipCount(); ++i) {
    const Gdk::Rectangle chip = row.chipArea(i);
    EXPECT_GE(chip.get_x(), 0);
    EXPECT_LE(chip.get_x() + chip.get_width(), row.get_allocated_width());
    EXPECT_GE(chip.get_y(), below) << "a chip overlaps the one before it or the top line";
    below = chip.get_y() + chip.get_height();
  }
  EXPECT_LE(below, row.get_allocated_height());
  // The drawn label and captions still name the row and the chips for assistive tools.
  EXPECT_EQ(row.get_accessible()->get_name(), day.label);
  EXPECT_EQ(row.chipName(1), "Chronicles 22\u201342");
}

// A day row draws its check box, chips and menu button: a click on one, or Space and Enter on
// the part the focus is on, does what its button would; Tab walks the parts.
TEST(PlansScreens, TheDrawnPartsOfADayRowTakeClicksAndKeys) {
  PlansWindow w(CivilDate{2026, 11, 2});
  auto& detail = w.open<PlanDetailScreen>("PlanDetailScreen", {{"plan", "gospels-40"}});
  ASSERT_TRUE(w.state().startPlan(detail.plan()));
  ASSERT_TRUE(runUntil([&] {
    return detail.dayRow(1) != nullptr && detail.dayRow(1)->get_mapped() &&
           detail.dayRow(1)->checkEnabled() && detail.dayRow(1)->menuArea().get_width() > 0;
  }));
  PlanDayRowWidget& row = *detail.dayRow(1);
  ASSERT_EQ(row.chipCount(), 1);
  auto click = [&](const Gdk::Rectangle& a, int dx = 0) {
    ASSERT_TRUE(test::sendClickToInputWindow(row, a.get_x() + a.get_width() / 2.0 + dx,
                                             a.get_y() + a.get_height() / 2.0));
  };

  // On the label, nothing; on the check box, the day is ticked.
  click(row.checkArea(), 60);
  test::pumpFor(50);
  EXPECT_FALSE(row.row().done);
  click(row.checkArea());
  ASSERT_TRUE(runUntil([&] { return row.row().done; }));
  EXPECT_EQ(w.state().planById("gospels-40")->done, std::set<int>{1});
  // The menu button opens the catch-up menu.
  click(row.menuArea());
  Gtk::Widget* menu = row.catchUpItem().get_parent();
  ASSERT_NE(menu, nullptr);
  ASSERT_TRUE(runUntil([&] { return menu->get_mapped(); }));
  dynamic_cast<Gtk::Popover&>(*menu).popdown();
  ASSERT_TRUE(runUntil([&] { return !menu->get_mapped(); }));

  // The focus comes to the check box first: Space clears the day. Tab goes on to the chip, which
  // names itself, and Enter opens its reading.
  w.window.unset_focus();
  ASSERT_TRUE(row.child_focus(Gtk::DIR_TAB_FORWARD));
  ASSERT_TRUE(row.is_focus());
  w.sendKey(GDK_KEY_space);
  ASSERT_TRUE(runUntil([&] { return !row.row().done; }));
  ASSERT_TRUE(row.child_focus(Gtk::DIR_TAB_FORWARD));
  EXPECT_EQ(row.get_accessible()->get_name(), row.chipName(0));
  w.sendKey(GDK_KEY_Return);
  ASSERT_TRUE(runUntil([&] { return w.nav().topPage().get_name() == "BibleReaderScreen"; }));
}

TEST(PlansScreens, TickCatchUpResetAndLeave) {
  PlansWindow w(CivilDate{2026, 11, 2});
  auto& detail = w.open<PlanDetailScreen>("PlanDetailScreen", {{"plan", "gospels-40"}});
  ASSERT_TRUE(w.state().startPlan(detail.plan()));
  ASSERT_TRUE(
      runUntil([&] { return detail.dayRow(3) != nullptr && detail.dayRow(3)->checkEnabled(); }));
  PlanDayRowWidget* third = detail.dayRow(3);
  const CvTextBlock* summary = &detail.summary();
  // The resume button is named by its caption for assistive tools (its face draws the icon and
  // the caption), and renamed as the caption changes.
  ASSERT_NE(detail.mainButton(), nullptr);
  const Glib::RefPtr<Atk::Object> resume = detail.mainButton()->get_accessible();
  const std::string resumeName = resume->get_name();
  EXPECT_EQ(resumeName, detail.header().buttonLabel);

  // Tick: the card's status changes in place, the card keeps its widgets.
  detail.dayRow(1)->toggle();
  ASSERT_TRUE(runUntil([&] { return w.state().planById("gospels-40")->done == std::set<int>{1}; }));
  EXPECT_TRUE(detail.dayRow(2)->row().isNext);
  EXPECT_EQ(detail.summary().text("planStatus"), "Day 2 of 40");
  EXPECT_EQ(&detail.summary(), summary);
  EXPECT_NE(resume->get_name(), resumeName);
  EXPECT_EQ(resume->get_name(), detail.header().buttonLabel);
  // Catch up to day 5, from the row's menu.
  detail.dayRow(5)->catchUpItem().clicked();
  ASSERT_TRUE(runUntil([&] { return third->row().done; }));
  EXPECT_EQ(detail.dayRow(3), third);
  EXPECT_EQ(w.state().planById("gospels-40")->done, (std::set<int>{1, 2, 3, 4, 5}));
  EXPECT_EQ(detail.summary().text("planStatus"), "Day 6 of 40");

  // Reset keeps the plan and clears every tick.
  detail.resetItem().clicked();
  ASSERT_TRUE(runUntil([&] { return !third->row().done; }));
  ASSERT_NE(w.state().planById("gospels-40"), nullptr);
  EXPECT_TRUE(w.state().planById("gospels-40")->done.empty());

  // Leave asks first; Cancel keeps the plan, Leave plan removes it and the screen stays.
  CvNavigator& outer = w.context().outermostNavigator();
  detail.leaveItem().clicked();
  ASSERT_TRUE(runUntil([&] { return outer.hasModal(); }));
  auto* dialog = dynamic_cast<CvDialog*>(outer.topModal());
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->titleLabel().get_text(), "Leave plan");
  dialog->dismiss();
  ASSERT_TRUE(runUntil([&] { return !outer.hasModal(); }));
  test::pumpFor(50);
  EXPECT_NE(w.state().planById("gospels-40"), nullptr);
  detail.confirmLeave();
  ASSERT_TRUE(runUntil([&] { return outer.hasModal(); }));
  auto* confirm = named<Gtk::Button>(*outer.topModal(), "planLeaveConfirm");
  ASSERT_NE(confirm, nullptr);
  confirm->clicked();
  ASSERT_TRUE(runUntil([&] { return w.state().planById("gospels-40") == nullptr; }));
  ASSERT_TRUE(runUntil([&] { return detail.header().button == PlanDetailHeader::Button::start; }));
  EXPECT_EQ(&w.nav().topPage(), &detail);
  EXPECT_FALSE(detail.menuButton().get_visible());
  EXPECT_FALSE(third->checkEnabled());
}

TEST(PlansScreens, PickersStartPlansOrSayTheListIsFull) {
  PlansWindow w(CivilDate{2026, 11, 2});
  auto& plans = w.open<PlansScreen>("PlansScreen");
  const int depth = w.nav().pageCount();
  auto& picker = w.open<BibleBookPlanPicker>("BibleBookPlanPicker");
  ASSERT_EQ(picker.rows().size(), 66u);
  EXPECT_EQ(picker.rows()[42].title, "John");

  // John over 7 days: the detail takes the picker's place.
  const int seq = w.state().planSeq();
  picker.choose(picker.rows()[42].book);
  CvNavigator& outer = w.context().outermostNavigator();
  ASSERT_TRUE(runUntil([&] { return outer.hasModal(); }));
  std::vector<Gtk::Button*> options;
  test::collectAll(*outer.topModal(), options);
  std::vector<std::string> labels;
  for (Gtk::Button* b : options) {
    if (b->get_name() == "planDaysOption") labels.push_back(b->get_label());
  }
  EXPECT_EQ(labels, (std::vector<std::string>{"1 chapters a day \u00b7 21 days", "2 chapters a day \u00b7 11 days",
                                              "3 chapters a day \u00b7 7 days"}));
  named<Gtk::Button>(*outer.topModal(), "planDaysOption")->clicked();
  ASSERT_TRUE(runUntil([&] { return w.nav().topPage().get_name() == "PlanDetailScreen"; }));
  EXPECT_EQ(w.nav().pageCount(), depth + 1);
  EXPECT_EQ(w.state().planSeq(), seq + 1);
  auto* detail = w.top<PlanDetailScreen>();
  ASSERT_NE(detail, nullptr);
  EXPECT_EQ(detail->plan().id, "c" + std::to_string(seq + 1));
  EXPECT_EQ(detail->plan().days, 21);
  w.nav().pop();
  ASSERT_TRUE(runUntil([&] { return &w.nav().topPage() == &plans; }));
  // After the running programme, the new plan.
  ASSERT_TRUE(runUntil([&] { return plans.view().myPlans.size() == 2; }));
  EXPECT_EQ(plans.view().myPlans[1].plan.id, "c" + std::to_string(seq + 1));

  // Twelve plans, each with a done day: a new one is refused with the message, and the
  // counter still moves on.
  const std::vector<BibleBook>& books = w.state().repo().bibleBooks();
  for (int i = 0; static_cast<int>(w.state().plans().size()) < 12; ++i) {
    const std::optional<PlanDef> plan = customBiblePlan(books[static_cast<std::size_t>(i)], 5, w.state().nextCustomPlanId());
    ASSERT_TRUE(plan);
    ASSERT_TRUE(w.state().startPlan(*plan));
  }
  for (const PlanProgress& p : std::vector<PlanProgress>(w.state().plans())) w.state().setPlanDay(p.id, 1, true);
  auto& again = w.open<BibleBookPlanPicker>("BibleBookPlanPicker");
  const int seqFull = w.state().planSeq();
  again.start(again.rows()[0].book, 50);
  EXPECT_EQ(w.state().planSeq(), seqFull + 1);
  EXPECT_EQ(&w.nav().topPage(), &again);
  EXPECT_TRUE(w.app->toasts().isShowing());
  EXPECT_EQ(w.app->toasts().text(), "You are on 12 plans, all with progress. Leave one first.");

  // The book picker lists the library by title; a tile opens the plan's detail.
  auto& books2 = w.open<PelkBookPlanPicker>("PelkBookPlanPicker");
  ASSERT_FALSE(books2.plans().empty());
  ASSERT_TRUE(runUntil([&] { return books2.list().isBuilt(0); }));
  auto* tile = dynamic_cast<CvActivatableRow*>(books2.list().rowWidget(0));
  ASSERT_NE(tile, nullptr);
  tile->activateRow();
  ASSERT_TRUE(runUntil([&] { return w.nav().topPage().get_name() == "PlanDetailScreen"; }));
  EXPECT_EQ(w.top<PlanDetailScreen>()->plan().id, books2.plans()[0].id);
}

TEST(PlansScreens, CategoriesKeepTheirStateAndTheGroupHeadingPins) {
  PlansWindow w(CivilDate{2026, 11, 2});
  auto& plans = w.open<PlansScreen>("PlansScreen");
  ASSERT_TRUE(plans.view().pelkGroup);
  ASSERT_FALSE(plans.view().pelkCategories.empty());
  const std::string key = plans.view().pelkCategories[0].key;
  EXPECT_FALSE(plans.expanded(key));
  plans.setExpanded(key, true);
  // A change of the state rebuilds the rows; the section stays open.
  w.state().setPlanDay("zi27-DA", 2, true);
  ASSERT_TRUE(runUntil([&] { return plans.view().myPlans.size() == 1; }));
  EXPECT_TRUE(plans.expanded(key));

  // Scrolled into the Bible group, its heading is painted at the top.
  EXPECT_FALSE(plans.pinnedGroup());
  auto adj = plans.list().vadjustment();
  int heading = -1;
  for (int i = 0; i < plans.list().rowCount() && heading < 0; ++i) {
    plans.list().scrollToRow(i);
    runUntil([&] { return plans.list().isBuilt(i); });
    if (plans.list().rowWidget(i)->get_name() == "pinned-biblePlans") heading = i;
  }
  ASSERT_GE(heading, 0);
  ASSERT_TRUE(runUntil([&] {
    adj->set_value(plans.list().rowTop(heading + 1) + 40);
    return std::abs(adj->get_value() - (plans.list().rowTop(heading + 1) + 40)) < 1;
  }));
  EXPECT_EQ(plans.pinnedGroup(), PlanGroup::bible);
  test::saveScreenshot(w.window, "plans_pinned_bible_560", 300);
}

// At 180 % text the programme's title wraps on a narrow window: the card still holds all its
// content, and the first day's row starts below it.
TEST(PlansScreens, TheHeaderCardTakesItsContentsHeightAtLargeText) {
  for (int width : {560, 1200}) {
    SCOPED_TRACE(width);
    PlansWindow w(CivilDate{2026, 10, 3}, width);
    w.state().setTextScale(1.8);
    w.state().setPlanDay("zi27-DA", 1, true);
    auto& detail = w.open<PlanDetailScreen>("PlanDetailScreen", {{"plan", "zi27-DA"}});
    ASSERT_TRUE(runUntil([&] {
      return detail.todayButton() != nullptr && detail.todayButton()->get_mapped() && detail.dayRow(1) != nullptr &&
             detail.dayRow(1)->get_mapped();
    }));
    Gtk::Widget& card = detail.headerCard();
    EXPECT_TRUE(runUntil([&] {
      int minimum = 0, natural = 0;
      card.get_preferred_height_for_width(card.get_allocated_width(), minimum, natural);
      return card.get_allocated_height() + card.get_margin_top() + card.get_margin_bottom() >= minimum;
    })) << "the card is given the height its contents ask for at its width";
    // Everything in list coordinates.
    auto top = [&](Gtk::Widget& widget) {
      int x = 0, y = 0;
      EXPECT_TRUE(widget.translate_coordinates(detail.list(), 0, 0, x, y));
      return y;
    };
    Gtk::Button& today = *detail.todayButton();
    const int cardBottom = top(card) + card.get_allocated_height();
    const int todayBottom = top(today) + today.get_allocated_height();
    EXPECT_LE(todayBottom + 16, cardBottom) << "today's button inside the card, above its padding";
    EXPECT_LE(cardBottom, top(*detail.dayRow(1))) << "day 1 below the card";
  }
}

// Pictures for a person to look at: the plans screen and the programme's detail, light and
// dark, narrow and wide, and at 180 % text.
TEST(PlansScreensScreenshots, PlansAndProgrammeDetail) {
  for (int width : {560, 1200}) {
    for (bool dark : {false, true}) {
      const std::string suffix = std::to_string(width) + (dark ? "_dark" : "_light");
      PlansWindow w(CivilDate{2026, 10, 3}, width, dark);
      w.state().setPlanDay("zi27-DA", 1, true);
      ASSERT_TRUE(w.state().startPlan(*biblePlanFor(kBiblePlans.front(), w.state().repo().bibleBooks())));
      auto& plans = w.open<PlansScreen>("PlansScreen");
      test::saveScreenshot(w.window, "plans_top_" + suffix, 300);
      plans.list().vadjustment()->set_value(plans.list().vadjustment()->get_upper());
      test::saveScreenshot(w.window, "plans_end_" + suffix, 300);
      auto& detail = w.open<PlanDetailScreen>("PlanDetailScreen", {{"plan", "zi27-DA"}});
      (void)detail;
      test::saveScreenshot(w.window, "plan_detail_programme_" + suffix, 300);
      openScreen("BibleBookPlanPicker", w.context());
      test::saveScreenshot(w.window, "plan_picker_bible_" + suffix, 300);
      openScreen("PelkBookPlanPicker", w.context());
      test::saveScreenshot(w.window, "plan_picker_pelk_" + suffix, 300);
    }
  }
  for (int width : {560, 1200}) {
    for (bool dark : {false, true}) {
      const std::string suffix = std::to_string(width) + (dark ? "_dark" : "_light") + "_scale180";
      PlansWindow big(CivilDate{2026, 10, 3}, width, dark);
      big.state().setTextScale(1.8);
      big.state().setPlanDay("zi27-DA", 1, true);
      ASSERT_TRUE(big.state().startPlan(*biblePlanFor(kBiblePlans.front(), big.state().repo().bibleBooks())));
      auto& plans = big.open<PlansScreen>("PlansScreen");
      test::saveScreenshot(big.window, "plans_top_" + suffix, 300);
      plans.list().vadjustment()->set_value(plans.list().vadjustment()->get_upper());
      test::saveScreenshot(big.window, "plans_end_" + suffix, 300);
      big.open<PlanDetailScreen>("PlanDetailScreen", {{"plan", "bible-year"}});
      test::saveScreenshot(big.window, "plan_detail_bible_year_" + suffix, 300);
      big.open<PlanDetailScreen>("PlanDetailScreen", {{"plan", "zi27-DA"}});
      test::saveScreenshot(big.window, "plan_detail_programme_" + suffix, 300);
      // Days that read two books, their chips side by side or wrapped.
      auto& year = big.open<PlanDetailScreen>("PlanDetailScreen", {{"plan", "bible-year"}});
      year.list().scrollToRow(14);
      test::saveScreenshot(big.window, "plan_detail_bible_year_day15_" + suffix, 300);
    }
  }
}

TEST(PlansScreens, BackWhileAMenuIsOpenLeavesTheDetailCleanly) {
  for (const bool dayMenu : {false, true}) {
    SCOPED_TRACE(dayMenu ? "a day's menu" : "the plan's menu");
    PlansWindow w(CivilDate{2026, 10, 3});
    auto& detail = w.open<PlanDetailScreen>("PlanDetailScreen", {{"plan", "zi27-DA"}});
    ASSERT_TRUE(
        runUntil([&] { return detail.dayRow(2) != nullptr && detail.dayRow(2)->get_mapped(); }));
    Gtk::Widget* menu = nullptr;
    if (dayMenu) {
      detail.dayRow(2)->popupMenu();
      menu = detail.dayRow(2)->catchUpItem().get_parent();
    } else {
      detail.menuButton().clicked();
      menu = detail.resetItem().get_parent();
    }
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(runUntil([&] { return menu->get_mapped(); }));
    bool gone = false;
    detail.add_destroy_notify_callback(&gone, [](void* flag) -> void* {
      *static_cast<bool*>(flag) = true;
      return nullptr;
    });
    w.sendKey(GDK_KEY_Left, GDK_MOD1_MASK);
    EXPECT_TRUE(runUntil([&] { return gone; }))
        << "the page left and was destroyed, with no critical on the way";
  }
}

// Pictures of the plans a user starts: a Bible book read as a plan, the Believe His Prophets cycle
// joined on the day it shows, each at the top and at its end above the tab bar, and the plans
// screen that lists them.
TEST(PlansScreensScreenshots, StartedPlansTopAndEnd) {
  struct Look {
    int width;
    bool dark;
  };
  for (const Look look : {Look{560, false}, Look{1200, true}}) {
    const std::string suffix = std::to_string(look.width) + (look.dark ? "_dark" : "_light");
    PlansWindow w(CivilDate{2026, 10, 3}, look.width, look.dark);
    const auto& books = w.state().repo().bibleBooks();
    ASSERT_GT(books.size(), 7u);
    const std::optional<PlanDef> ruth = customBiblePlan(books[7], 2, w.state().nextCustomPlanId());
    ASSERT_TRUE(ruth && w.state().startPlan(*ruth));
    const std::optional<PlanDef> bhp = bhpPlanOn(books, epochDayOf(w.state().today()));
    ASSERT_TRUE(bhp && w.state().startPlan(*bhp));
    for (const PlanDef* plan : {&*ruth, &*bhp}) {
      auto& detail = w.open<PlanDetailScreen>("PlanDetailScreen", {{"plan", plan->id}});
      test::saveScreenshot(w.window, "walk_plan_" + plan->id + "_" + suffix, 300);
      const Glib::RefPtr<Gtk::Adjustment> adj = detail.list().vadjustment();
      ASSERT_TRUE(runUntil([&] {
        adj->set_value(adj->get_upper() - adj->get_page_size());
        return detail.list().isBuilt(detail.list().rowCount() - 1);
      }));
      test::saveScreenshot(w.window, "walk_plan_" + plan->id + "_end_" + suffix, 300);
    }
    w.open<PlansScreen>("PlansScreen");
    test::saveScreenshot(w.window, "walk_plans_started_" + suffix, 300);
  }
}

}  // namespace
}  // namespace cv
