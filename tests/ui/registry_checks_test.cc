// Checks run on every registered screen, on the bundled content at 560 and 1200 wide, so a new
// screen is checked by its registry line. Each screen is opened as the app opens it (a tab root
// in its tab, any other pushed on the Bible tab with its sample arguments), and then:
// - the wheel and Page Down scroll it when its content is taller than its window;
// - scrolled to its end, its last row ends wholly above the floating tab bar;
// - while its list scrolls, what sits above the list (app bar, header, field) paints the same;
// - pushed, it shows a back arrow that pops it.
#include <gtest/gtest.h>
#include <gtkmm.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "corvella_app_gtk.h"
#include "data/repository.h"
#include "platform/prefs_store.h"
#include "root_shell_gtk.h"
#include "routes/screen_registry.h"
#include "screens/bible/bible_reader_screen.h"
#include "screens/bible/bible_search_screen.h"
#include "screens/sabbath_school/ss_views.h"
#include "support/app_harness.h"
#include "support/ui_support.h"
#include "widgets/cv_app_bar.h"
#include "screens/home/cv_home.h"
#include "widgets/cv_lazy_list.h"
#include "widgets/cv_navigator.h"
#include "widgets/cv_theme_host.h"
#include "widgets/search_header.h"
#include "screens/bible/verse_grid.h"

namespace cv {
namespace {

using test::runUntil;

// Checks that fail on today's code for screens not mended yet: "Screen.check"
// with the reason. A listed check still runs; its failure is printed instead of failing the
// case, and a listed check that passes says so, so its line can go.
const std::map<std::string, std::string> kAwaitingFix = {
    // Full-screen slides without an app bar: their close button, Escape and system back close them.
    {"HymnPresentationScreen.back", "no app bar by design: closed by its close button or Escape"},
};

// How long a reaction to one event may take before it counts as none (it only catches a hang).
constexpr int kReactMs = 5000;

struct Case {
  std::string screen;
  int width;
};

std::vector<Case> allCases() {
  std::vector<Case> cases;
  for (const ScreenEntry& entry : screenRegistry()) {
    for (int width : {560, 1200}) cases.push_back({std::string(entry.name), width});
  }
  return cases;
}

// Waits for `n` painted frames of `widget`'s window.
void waitFrames(Gtk::Widget& widget, int n = 2) {
  GdkFrameClock* clock = gtk_widget_get_frame_clock(GTK_WIDGET(widget.gobj()));
  if (clock == nullptr) return;
  int painted = 0;
  const gulong id = g_signal_connect(clock, "after-paint",
                                     G_CALLBACK(+[](GdkFrameClock*, gpointer count) { ++*static_cast<int*>(count); }),
                                     &painted);
  for (int i = 1; i <= n; ++i) {
    widget.queue_draw();
    runUntil([&] { return painted >= i; });
  }
  g_signal_handler_disconnect(clock, id);
}

Gdk::Rectangle rectIn(Gtk::Widget& widget, Gtk::Widget& top, int x, int y, int w, int h) {
  int tx = 0, ty = 0;
  widget.translate_coordinates(top, x, y, tx, ty);
  return Gdk::Rectangle(tx, ty, w, h);
}

Gdk::Rectangle rectIn(Gtk::Widget& widget, Gtk::Widget& top) {
  return rectIn(widget, top, 0, 0, widget.get_allocated_width(), widget.get_allocated_height());
}

// The page's list: the largest scrolled window, scroll view or lazy list that is shown.
struct Scroller {
  Gtk::Widget* widget = nullptr;
  Glib::RefPtr<Gtk::Adjustment> adj;
  double end() const { return adj->get_upper() - adj->get_page_size(); }
  bool tall() const { return end() > 1; }
};

Scroller mainScroller(Gtk::Widget& page) {
  Scroller best;
  long bestArea = 0;
  auto consider = [&](Gtk::Widget& w, Glib::RefPtr<Gtk::Adjustment> adj) {
    const long area = static_cast<long>(w.get_allocated_width()) * w.get_allocated_height();
    if (!w.get_is_drawable() || !adj || area <= bestArea) return;
    best = {&w, adj};
    bestArea = area;
  };
  std::vector<Gtk::ScrolledWindow*> windows;
  test::collectAll(page, windows);
  for (Gtk::ScrolledWindow* sw : windows) consider(*sw, sw->get_vadjustment());
  std::vector<CvLazyList*> lists;
  test::collectAll(page, lists);
  for (CvLazyList* list : lists) consider(*list, list->vadjustment());
  std::vector<CvScrollView*> views;
  test::collectAll(page, views);
  for (CvScrollView* view : views) consider(*view, view->get_vadjustment());
  return best;
}

// The lowest widget that paints something (no shown children, some height) below `w`.
void lowestLeaf(Gtk::Widget& w, Gtk::Widget& top, std::optional<Gdk::Rectangle>& lowest) {
  bool childShown = false;
  if (auto* c = dynamic_cast<Gtk::Container*>(&w)) {
    for (Gtk::Widget* child : c->get_children()) {
      if (!child->get_is_drawable()) continue;
      childShown = true;
      lowestLeaf(*child, top, lowest);
    }
  }
  if (childShown || w.get_allocated_height() <= 1) return;
  const Gdk::Rectangle r = rectIn(w, top);
  if (!lowest || r.get_y() + r.get_height() > lowest->get_y() + lowest->get_height()) lowest = r;
}

// Where the list's last row is drawn, in `top`'s coordinates; nullopt while it is not shown.
std::optional<Gdk::Rectangle> lastRow(const Scroller& s, Gtk::Widget& top) {
  if (auto* list = dynamic_cast<CvLazyList*>(s.widget)) {
    Gtk::Widget* last = list->footer() != nullptr && list->footer()->get_visible() ? list->footer()
                                                                                    : list->rowWidget(list->rowCount() - 1);
    if (last == nullptr || !last->get_is_drawable()) return std::nullopt;
    std::optional<Gdk::Rectangle> lowest;
    lowestLeaf(*last, top, lowest);
    return lowest ? lowest : std::optional<Gdk::Rectangle>(rectIn(*last, top));
  }
  if (auto* view = dynamic_cast<CvScrollView*>(s.widget)) {
    if (view->get_child() == nullptr) return std::nullopt;
    std::optional<Gdk::Rectangle> lowest;
    lowestLeaf(*view->get_child(), top, lowest);
    return lowest;
  }
  auto* sw = dynamic_cast<Gtk::ScrolledWindow*>(s.widget);
  if (sw == nullptr || sw->get_child() == nullptr) return std::nullopt;
  if (auto* grid = dynamic_cast<VerseGrid*>(sw->get_child())) {
    const Gdk::Rectangle cell = grid->cellRect(grid->count());
    if (cell.get_height() <= 0) return std::nullopt;
    return rectIn(*grid, top, cell.get_x(), cell.get_y(), cell.get_width(), cell.get_height());
  }
  std::optional<Gdk::Rectangle> lowest;
  lowestLeaf(*sw->get_child(), top, lowest);
  return lowest;
}

// The deepest shown GDK window under (x, y) of `w`, and the point in its coordinates: where the
// X server would deliver the pointer's events.
GdkWindow* windowAt(GdkWindow* w, int x, int y, int& lx, int& ly) {
  for (GList* l = gdk_window_peek_children(w); l != nullptr; l = l->next) {
    auto* child = GDK_WINDOW(l->data);
    if (!gdk_window_is_visible(child)) continue;
    int cx = 0, cy = 0;
    gdk_window_get_position(child, &cx, &cy);
    if (x >= cx && y >= cy && x < cx + gdk_window_get_width(child) && y < cy + gdk_window_get_height(child)) {
      return windowAt(child, x - cx, y - cy, lx, ly);
    }
  }
  lx = x;
  ly = y;
  return w;
}

// One wheel step down over the middle of `target`, delivered as GDK delivers the pointer's: to
// the window under it, then up through the widgets holding it.
void wheelDown(Gtk::Window& window, Gtk::Widget& target, bool smooth) {
  const Gdk::Rectangle r = rectIn(target, window);
  int lx = 0, ly = 0;
  GdkWindow* at = windowAt(window.get_window()->gobj(), r.get_x() + r.get_width() / 2,
                           r.get_y() + r.get_height() / 2, lx, ly);
  GdkEvent* e = gdk_event_new(GDK_SCROLL);
  e->scroll.window = GDK_WINDOW(g_object_ref(at));
  e->scroll.x = lx;
  e->scroll.y = ly;
  e->scroll.send_event = TRUE;
  e->scroll.time = GDK_CURRENT_TIME;
  e->scroll.direction = smooth ? GDK_SCROLL_SMOOTH : GDK_SCROLL_DOWN;
  e->scroll.delta_y = smooth ? 1.0 : 0.0;
  GdkDevice* pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_display_get_default()));
  gdk_event_set_device(e, pointer);
  gdk_event_set_source_device(e, pointer);
  gtk_main_do_event(e);
  gdk_event_free(e);
}

Cairo::RefPtr<Cairo::ImageSurface> render(Gtk::Window& window) {
  auto image = Cairo::ImageSurface::create(Cairo::FORMAT_ARGB32, window.get_allocated_width(),
                                           window.get_allocated_height());
  auto cr = Cairo::Context::create(image);
  gtk_widget_draw(GTK_WIDGET(window.gobj()), cr->cobj());
  image->flush();
  return image;
}

// Pixels that differ between `a` and `b` inside `r`.
int differing(const Cairo::RefPtr<Cairo::ImageSurface>& a, const Cairo::RefPtr<Cairo::ImageSurface>& b,
              const Gdk::Rectangle& r) {
  int n = 0;
  const int stride = a->get_stride();
  const unsigned char* pa = a->get_data();
  const unsigned char* pb = b->get_data();
  const int x0 = std::max(0, r.get_x()), y0 = std::max(0, r.get_y());
  const int x1 = std::min(a->get_width(), r.get_x() + r.get_width());
  const int y1 = std::min(a->get_height(), r.get_y() + r.get_height());
  for (int y = y0; y < y1; ++y) {
    const auto* ra = reinterpret_cast<const guint32*>(pa + y * stride);
    const auto* rb = reinterpret_cast<const guint32*>(pb + y * stride);
    for (int x = x0; x < x1; ++x) n += ra[x] != rb[x] ? 1 : 0;
  }
  return n;
}

// The app on the bundled content in a window `width` wide, with no blinking cursor (so two
// pictures of the same state are the same).
struct BundleApp : test::AppWindow {
  explicit BundleApp(int width) : test::AppWindow(width, 900, std::string(CV_BUNDLE_DIR) + "/data") {
    Gtk::Settings::get_default()->property_gtk_cursor_blink() = false;
  }
};

// What a screen needs before it shows a list: for search, a query with more hits than a window;
// for the reader, the study data, whose commentary chip would otherwise join the chip row above
// the list while the header is being compared (it loads late on a busy machine).
void prepare(Gtk::Widget& page, AppState& state) {
  if (dynamic_cast<BibleReaderScreen*>(&page) != nullptr) {
    test::loadStudyData(state);
  }
  if (auto* search = dynamic_cast<BibleSearchScreen*>(&page)) {
    search->field().set_text("Melchisedec");
    search->field().activate();
    runUntil([&] { return search->searchesStarted() == 1 && !search->running() && search->results().rowCount() > 0; });
  }
}

// Nothing in the page is loading: no spinner turns, and no picture behind a header is still to
// come (a backdrop decoded late paints over the header between two pictures of it).
bool settled(Gtk::Widget& page) {
  std::vector<Gtk::Spinner*> spinners;
  test::collectAll(page, spinners);
  for (Gtk::Spinner* s : spinners) {
    if (s->get_is_drawable() && s->property_active()) return false;
  }
  std::vector<SsPaintedBox*> painted;
  test::collectAll(page, painted);
  for (SsPaintedBox* box : painted) {
    if (box->get_is_drawable() && box->picturePending()) return false;
  }
  return true;
}

class RegistryChecks : public ::testing::TestWithParam<Case> {
 protected:
  // Records the outcome of check `check`: `failure` empty when it passed.
  void outcome(const std::string& check, const std::string& failure) {
    const std::string key = GetParam().screen + "." + check;
    const auto known = kAwaitingFix.find(key);
    if (known == kAwaitingFix.end()) {
      if (!failure.empty()) ADD_FAILURE() << key << ": " << failure;
    } else if (failure.empty()) {
      std::printf("%s passes now: remove it from kAwaitingFix\n", key.c_str());
    } else {
      std::printf("%s fails, awaiting its fix (%s): %s\n", key.c_str(), known->second.c_str(), failure.c_str());
    }
  }
};

TEST_P(RegistryChecks, ScrollEndHeaderAndBack) {
  const Case& c = GetParam();
  BundleApp w(c.width);
  ASSERT_NE(w.app->shell(), nullptr);
  RootShell& shell = *w.app->shell();

  // A tab root is checked where it lives; any other screen is pushed on the Bible tab.
  Gtk::Widget* page = nullptr;
  for (int tab = 0; tab < RootShell::kTabCount && page == nullptr; ++tab) {
    if (shell.tabNavigator(tab).rootPage().get_name() == c.screen) {
      shell.selectTab(tab);
      page = &shell.tabNavigator(tab).rootPage();
    }
  }
  const bool pushed = page == nullptr;
  if (pushed) {
    shell.selectTab(RootShell::kBible);
    page = openScreen(c.screen, shell.tabContext(RootShell::kBible), findScreen(c.screen)->sample);
  }
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(runUntil([&] { return page->get_mapped() && page->get_allocated_width() > 1; }));
  prepare(*page, w.state());
  ASSERT_TRUE(runUntil([&] { return settled(*page); }, 4 * test::kWaitMs));
  waitFrames(w.window, 3);

  const Scroller s = mainScroller(*page);
  if (s.widget != nullptr && s.tall()) {
    // The wheel, as a mouse's notches and as smooth deltas.
    for (bool smooth : {false, true}) {
      s.adj->set_value(0);
      waitFrames(w.window, 1);
      for (int i = 0; i < 3; ++i) wheelDown(w.window, *s.widget, smooth);
      const bool moved = runUntil([&] { return s.adj->get_value() > 0; }, kReactMs);
      outcome(smooth ? "wheelSmooth" : "wheel", moved ? "" : "three steps down left the list at its top");
    }
    // Page Down, with the focus where opening the screen left it.
    s.adj->set_value(0);
    waitFrames(w.window, 1);
    test::sendKey(w.window, GDK_KEY_Page_Down);
    const bool paged = runUntil([&] { return s.adj->get_value() > 0; }, kReactMs);
    outcome("pageDown", paged ? "" : "Page Down left the list at its top");

    // Above the list, the same picture at the top, partway down and at the end.
    s.adj->set_value(0);
    runUntil([&] { return settled(*page); }, 4 * test::kWaitMs);
    waitFrames(w.window, 2);
    const Gdk::Rectangle pageRect = rectIn(*page, w.window);
    const Gdk::Rectangle listRect = rectIn(*s.widget, w.window);
    const Gdk::Rectangle above(pageRect.get_x(), pageRect.get_y(), pageRect.get_width(),
                               listRect.get_y() - pageRect.get_y());
    const auto atTop = render(w.window);
    std::string painted;
    for (double to : {std::min(s.end(), s.adj->get_page_size() * 0.6), s.end()}) {
      s.adj->set_value(to);
      waitFrames(w.window, 2);
      if (rectIn(*s.widget, w.window).get_y() != listRect.get_y()) break;  // the header moved away
      const int n = above.get_height() > 0 ? differing(atTop, render(w.window), above) : 0;
      if (n > 0 && painted.empty()) {
        painted = std::to_string(n) + " pixels above the list changed at scroll offset " + std::to_string(to);
        w.window.queue_draw();
        test::saveScreenshot(w.window, "registry_" + c.screen + "_" + std::to_string(c.width) + "_above");
      }
    }
    outcome("header", painted);

    // The end: the last row wholly above the tab bar (and inside the list's viewport).
    std::optional<Gdk::Rectangle> last;
    for (int i = 0; i < 40; ++i) {
      s.adj->set_value(s.end());
      waitFrames(w.window, 1);
      last = lastRow(s, w.window);
      if (last && std::abs(s.adj->get_value() - s.end()) < 0.5) {
        waitFrames(w.window, 1);
        const std::optional<Gdk::Rectangle> again = lastRow(s, w.window);
        if (again && again->get_y() == last->get_y() && std::abs(s.adj->get_value() - s.end()) < 0.5) break;
      }
    }
    std::string end;
    if (!last) {
      end = "the last row never showed";
    } else {
      const int bottom = last->get_y() + last->get_height();
      const Gdk::Rectangle view = rectIn(*s.widget, w.window);
      const int viewBottom = view.get_y() + view.get_height();
      if (bottom > viewBottom) end = "the last row ends " + std::to_string(bottom - viewBottom) + " px below its list";
      if (shell.tabBar().get_is_drawable()) {
        const int barTop = rectIn(shell.tabBar().box(), w.window).get_y();
        if (bottom > barTop && viewBottom > barTop) {
          end = "the last row ends " + std::to_string(bottom - barTop) + " px under the tab bar";
        }
      }
      if (!end.empty()) {
        test::saveScreenshot(w.window, "registry_" + c.screen + "_" + std::to_string(c.width) + "_end");
      }
    }
    outcome("end", end);
  }

  if (pushed) {
    CvNavigator& nav = shell.tabNavigator(RootShell::kBible);
    Gtk::Button* back = nullptr;
    std::vector<CvAppBar*> bars;
    test::collectAll(*page, bars);
    for (CvAppBar* bar : bars) {
      if (back == nullptr && bar->backShown() && bar->backButton().get_is_drawable()) back = &bar->backButton();
    }
    std::vector<SearchHeaderScaffold*> scaffolds;
    test::collectAll(*page, scaffolds);
    for (SearchHeaderScaffold* scaffold : scaffolds) {
      if (back == nullptr && scaffold->rowBackButton().get_is_drawable()) back = &scaffold->rowBackButton();
    }
    std::string failure;
    if (back == nullptr) {
      failure = "no back arrow shows";
    } else if (back->get_allocated_width() < 8 || !back->is_sensitive()) {
      failure = "the back arrow cannot be pressed";
    } else {
      back->clicked();
      if (!runUntil([&] { return nav.pageCount() == 1; }, kReactMs)) failure = "the back arrow popped nothing";
    }
    outcome("back", failure);
  }
}

INSTANTIATE_TEST_SUITE_P(Registry, RegistryChecks, ::testing::ValuesIn(allCases()),
                         [](const ::testing::TestParamInfo<Case>& p) {
                           return p.param.screen + "_" + std::to_string(p.param.width);
                         });

}  // namespace
}  // namespace cv
