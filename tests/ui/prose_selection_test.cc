// Word selection on the bundled prose screens (a lesson day, the teacher page, a book chapter)
// driven by the X server's pointer: a press held on a word and dragged extends the selection
// word by word across paragraphs, as in the Bible reader.
#include <gtest/gtest.h>
#include <gtkmm.h>

#include <cmath>
#include <cwctype>
#include <optional>
#include <string>
#include <vector>

#include "app_state.h"
#include "corvella_app_gtk.h"
#include "data/repository.h"
#include "root_shell_gtk.h"
#include "routes/screen_registry.h"
#include "screens/library/pelk_chapter_screen.h"
#include "screens/sabbath_school/ss_day_model.h"
#include "screens/sabbath_school/ss_day_screen.h"
#include "screens/sabbath_school/ss_teacher_screen.h"
#include "support/app_harness.h"
#include "support/ui_support.h"
#include "support/x_pointer.h"
#include "widgets/cv_rich_text.h"
#include "widgets/passage_host_page.h"
#include "widgets/selection_handles.h"
#include "widgets/selection_handles_model.h"

namespace cv {
namespace {

using test::runUntil;

enum class Screen { day, teacher, chapter };

std::string nameOf(Screen screen) {
  switch (screen) {
    case Screen::day: return "day";
    case Screen::teacher: return "teacher";
    case Screen::chapter: return "chapter";
  }
  return {};
}

// A few characters into the unit's third word.
int thirdWord(const std::u16string& text) {
  std::size_t at = 0;
  for (int word = 0; word < 2; ++word) at = text.find(u' ', at + 1);
  return static_cast<int>(at) + 2;
}

// The app on the bundled content at the screen's top-left corner, one prose screen pushed.
struct Prose : test::AppWindow {
  Prose(Screen screen, int width, int height = 900)
      : test::AppWindow({.width = width,
                         .height = height,
                         .atOrigin = true,
                         .dataDir = test::bundleDataDir()}) {
    ScreenContext& c = app->shell()->tabContext(RootShell::kHome);
    if (screen == Screen::chapter) {
      openScreen("PelkChapterScreen", c, {{"code", "DA"}, {"chapter", "3"}});
      EXPECT_TRUE(runUntil([&] {
        auto* reader = dynamic_cast<PelkChapterScreen*>(&c.navigator.topPage());
        return reader != nullptr && (page = reader->host()) != nullptr;
      }));
    } else {
      const ContentRepository& repo = state().repo();
      const SsQuarter& quarter = *repo.ssQuarter("en", "2026-04");
      const SsWeek& week = quarter.weeks()[2];
      if (screen == Screen::day) {
        page = Gtk::make_managed<SsDayScreen>(c, week, 1, quarter);
      } else {
        page = Gtk::make_managed<SsTeacherScreen>(c, *ssTeacherQuarter(repo, quarter),
                                                  *ssTeacherWeek(repo, quarter, week));
      }
      c.navigator.push(*page);
    }
    EXPECT_NE(page, nullptr);
    EXPECT_TRUE(runUntil([&] {
      return page != nullptr && page->get_mapped() && !page->selection().builtUnits().empty();
    }));
    EXPECT_TRUE(test::waitForFrame(*page));
    // A day opens on its header: the text is scrolled up until two paragraphs stand in the middle.
    for (int i = 0; i < 20 && visibleUnits().size() < 2; ++i) {
      page->adjustment()->set_value(page->adjustment()->get_value() + 120);
      EXPECT_TRUE(test::waitForFrame(*page));
    }
  }

  // The listed units whose third word lies clear of the viewport's edge zones and of where
  // the bar rises, in reading order.
  std::vector<int> visibleUnits() {
    std::vector<int> out;
    const auto viewport = page->selection().viewportRect();
    if (!viewport) return out;
    for (int unit : page->units()) {
      PassageText* view = page->unitView(unit);
      const auto text = page->textOf(unit);
      if (view == nullptr || page->selection().paragraphOf(unit) == nullptr || !text ||
          text->size() < 24 || !view->textView().get_mapped()) {
        continue;
      }
      const int y = rootOf(unit, thirdWord(*text)).get_y() - rootOriginY();
      if (y > viewport->top() + PassageSelection::kEdgeZone + 10 &&
          y < viewport->bottom() - PassageSelection::kEdgeZone - 260) {
        out.push_back(unit);
      }
    }
    return out;
  }
  int rootOriginY() {
    int ox = 0, oy = 0;
    window.get_window()->get_origin(ox, oy);
    return oy;
  }
  // The root point at the middle of character `offset` of the unit's text.
  Gdk::Point rootOf(int unit, int offset) {
    CvRichText& text = page->unitView(unit)->textView();
    const TextBox box = text.layout().charBox(offset);
    return test::rootPointOf(text, box.x + box.width / 2, box.y + box.height / 2);
  }
  // The word of the unit's text around `offset`, as the selection finds it.
  std::optional<WordSpan> wordAt(int unit, int offset) {
    const Gdk::Point p = rootOf(unit, offset);
    int ox = 0, oy = 0;
    window.get_window()->get_origin(ox, oy);
    return page->selection().wordAt(CvPoint{double(p.get_x() - ox), double(p.get_y() - oy)});
  }
  // Glides the pointer onto character `offset` of the unit's text; again while the page still
  // moves the text away under it.
  void glideOnto(int unit, int offset) {
    Gdk::Point p = rootOf(unit, offset);
    for (int i = 0; i < 5; ++i) {
      test::pointerGlideTo(p.get_x(), p.get_y());
      const Gdk::Point now = rootOf(unit, offset);
      if (now.get_x() == p.get_x() && now.get_y() == p.get_y()) break;
      p.set_x(now.get_x());
      p.set_y(now.get_y());
    }
  }

  PassageHostPage* page = nullptr;
};

TEST(ProseSelection, HoldAndDragExtendsWordByWordAcrossParagraphs) {
  for (Screen screen : {Screen::day, Screen::teacher, Screen::chapter}) {
    for (int width : {560, 1200}) {
      SCOPED_TRACE(nameOf(screen) + " " + std::to_string(width));
      Prose w(screen, width);
      PassageHostPage& page = *w.page;
      const std::vector<int> units = w.visibleUnits();
      ASSERT_GE(units.size(), 2u);
      const int from = units[0], to = units[1];
      const int held = thirdWord(*page.textOf(from));
      const int reached = thirdWord(*page.textOf(to));
      const auto heldWord = w.wordAt(from, held);
      const auto reachedWord = w.wordAt(to, reached);
      ASSERT_TRUE(heldWord && reachedWord);

      const Gdk::Point press = w.rootOf(from, held);
      test::pointerGlideTo(press.get_x(), press.get_y());
      test::pointerButton(true);
      ASSERT_TRUE(runUntil([&] { return page.selection().active(); }, 10000));
      EXPECT_EQ(page.selection().ranges(),
                (std::vector<UnitRange>{{from, heldWord->start, heldWord->end}}));
      const Gdk::Point target = w.rootOf(to, reached);
      test::pointerGlideTo(target.get_x(), target.get_y());
      const bool grew =
          runUntil([&] { return page.selection().selection()->focus == *reachedWord; }, 5000);
      test::pointerButton(false);
      ASSERT_TRUE(grew) << "the selection stayed " << page.selection().ranges().size() << " ranges";
      const auto ranges = page.selection().ranges();
      ASSERT_GE(ranges.size(), 2u);
      EXPECT_EQ(ranges.front(),
                (UnitRange{from, heldWord->start, static_cast<int>(page.textOf(from)->size())}));
      EXPECT_EQ(ranges.back(), (UnitRange{to, 0, reachedWord->end}));
      EXPECT_EQ(page.selection().selection()->anchor, *heldWord);
      EXPECT_FALSE(page.selection().autoScrolling());
    }
  }
}

// A word held where the action bar rises over it, 130 to 230 px above the viewport's bottom or
// in the last paragraph at the page's end: once the press ends, the page scrolls until the
// word's line and both handles stand above the bar, on a lazy list and on a scrolled column.
// The end space the last paragraph needed for it goes when the selection does.
TEST(ProseSelection, AWordHeldUnderTheBarIsScrolledAboveItOnRelease) {
  for (Screen screen : {Screen::chapter, Screen::teacher}) {
    for (bool last : {false, true}) {
      SCOPED_TRACE(nameOf(screen) + (last ? " last paragraph" : " low on the page"));
      Prose w(screen, 560);
      PassageHostPage& page = *w.page;
      PassageSelection& selection = page.selection();
      const auto adjustment = page.adjustment();
      const auto toEnd = [&] {
        adjustment->set_value(adjustment->get_upper() - adjustment->get_page_size());
        return adjustment->get_value() >=
               adjustment->get_upper() - adjustment->get_page_size() - 0.5;
      };
      // The paragraph held: the last one shown. A lazy list learns its real length as it
      // builds its last rows.
      const auto lastShown = [&] {
        const std::vector<int> units = page.units();
        for (auto it = units.rbegin(); it != units.rend(); ++it) {
          if (page.unitView(*it) != nullptr && page.unitView(*it)->textView().get_mapped())
            return *it;
        }
        return -1;
      };
      // Below the last paragraph at the page's end: the end space.
      const auto endSpace = [&] {
        const int unit = lastShown();
        const auto box = unit < 0 ? std::nullopt : toplevelBoxOf(*page.unitView(unit));
        return box ? selection.viewportRect()->bottom() - box->bottom() : -1.0;
      };
      double endSpaceWas = 0;
      if (last) {
        ASSERT_TRUE(
            runUntil([&] { return toEnd() && page.unitView(page.units().back()) != nullptr; }));
        ASSERT_TRUE(test::waitForFrame(page));
        endSpaceWas = endSpace();
      }
      ASSERT_TRUE(test::waitForFrame(page));
      const double bottom = selection.viewportRect()->bottom();
      std::optional<std::pair<int, int>> held;  // unit, character
      if (last) {
        const int unit = lastShown();
        ASSERT_NE(unit, -1);
        const std::u16string text = *page.textOf(unit);
        int at = static_cast<int>(text.size()) - 1;
        while (at > 0 && !std::iswalnum(static_cast<wint_t>(text[static_cast<std::size_t>(at)])))
          --at;
        held = std::pair{unit, at};
      } else {
        for (int unit : page.units()) {
          if (page.unitView(unit) == nullptr || !page.unitView(unit)->textView().get_mapped())
            continue;
          const std::u16string text = *page.textOf(unit);
          for (int at = 0; at < static_cast<int>(text.size()) && !held; ++at) {
            if (text[static_cast<std::size_t>(at)] == u' ' ||
                (at > 0 && text[static_cast<std::size_t>(at - 1)] != u' '))
              continue;
            const double y = w.rootOf(unit, at).get_y() - w.rootOriginY();
            if (y > bottom - 230 && y < bottom - 130) held = std::pair{unit, at};
          }
          if (held) break;
        }
      }
      ASSERT_TRUE(held);
      w.glideOnto(held->first, held->second);
      test::pointerButton(true);
      ASSERT_TRUE(runUntil([&] { return page.bar().showing() && page.bar().globalBox(); }, 10000));
      const HandleToGlobal toGlobal = [&](int unit, CvPoint local) {
        return selection.globalOf(unit, local);
      };
      const auto covered = [&](bool start) {
        const auto spot = selection.handleAt(start);
        return !spot || scrollToUncover(*spot, start, page.bar().globalBox()->top(), toGlobal) > 0;
      };
      EXPECT_TRUE(covered(false)) << "the held word is clear of the bar already";
      test::pointerButton(false);

      SelectionHandles& handles = *page.handles().handles();
      const auto drawingBottom = [&](bool start) {
        const HandleBoxes b = handleBoxes(start, 0);
        return test::rootPointOf(handles.handleView(start), 0, b.drawing.bottom() - b.hit.top())
            .get_y();
      };
      const auto barTop = [&] { return test::rootPointOf(page.bar(), 0, 0).get_y(); };
      EXPECT_TRUE(runUntil([&] {
        return !covered(true) && !covered(false) && handles.handleView(true).get_mapped() &&
               handles.handleView(false).get_mapped() && drawingBottom(true) <= barTop() &&
               drawingBottom(false) <= barTop();
      })) << "the end handle ends at "
          << drawingBottom(false) << ", the bar's top at " << barTop();
      EXPECT_TRUE(selection.active());
      if (last) {
        selection.clear();
        EXPECT_TRUE(runUntil([&] { return toEnd() && std::abs(endSpace() - endSpaceWas) < 0.5; }))
            << "the end space is " << endSpace() << ", not " << endSpaceWas;
      }
    }
  }
}

}  // namespace
}  // namespace cv
