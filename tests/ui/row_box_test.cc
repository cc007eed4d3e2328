// The row container: rows taken out are destroyed after the event, never inside the click that
// rebuilt them, and the views that rebuild rows through it leave no old row alive.
#include <gtest/gtest.h>
#include <gtkmm.h>

#include <set>
#include <string>
#include <vector>

#include "app_state.h"
#include "data/bible_reference.h"
#include "data/repository.h"
#include "platform/text.h"
#include "root_shell_gtk.h"
#include "support/app_harness.h"
#include "support/ui_support.h"
#include "theme.h"
#include "widgets/cv_row_box.h"
#include "widgets/reference_suggestions.h"
#include "widgets/search_header.h"
#include "screens/bible/word_actions_popup.h"

namespace cv {
namespace {

using test::runUntil;

// Counts watched widgets until their GObject is finalized (not merely taken out of a box).
class LiveWidgets {
 public:
  LiveWidgets() = default;
  LiveWidgets(const LiveWidgets&) = delete;
  LiveWidgets& operator=(const LiveWidgets&) = delete;
  ~LiveWidgets() {
    for (GObject* o : _alive) g_object_weak_unref(o, &LiveWidgets::gone, this);
  }
  void watch(Gtk::Widget& w) {
    GObject* o = G_OBJECT(w.gobj());
    if (!_alive.insert(o).second) return;
    g_object_weak_ref(o, &LiveWidgets::gone, this);
  }
  template <class T>
  void watchAll(const std::vector<T*>& widgets) {
    for (T* w : widgets) watch(*w);
  }
  std::size_t count() const { return _alive.size(); }

 private:
  static void gone(gpointer self, GObject* o) { static_cast<LiveWidgets*>(self)->_alive.erase(o); }
  std::set<GObject*> _alive;
};

bool allDestroyed() { return runUntil([] { return CvRowBox::pendingCount() == 0; }); }

TEST(CvRowBox, AThousandRebuildsLeaveNoOldRowAlive) {
  Gtk::Window window;
  CvRowBox box;
  window.add(box);
  window.show_all();
  LiveWidgets live;
  Gtk::Label own("kept by its owner");  // not managed: taken out, never destroyed
  auto rebuild = [&](int round) {
    box.clear();
    box.append(own);
    for (int i = 0; i < 4; ++i) {
      auto* row = Gtk::make_managed<Gtk::Button>(std::to_string(round) + "." + std::to_string(i));
      live.watch(*row);
      box.append(*row);
    }
  };
  for (int round = 0; round < 1000; ++round) {
    rebuild(round);
    if (round % 10 == 0) test::pumpFor(0);  // some rebuilds within one event, some apart
  }
  ASSERT_TRUE(allDestroyed());
  EXPECT_EQ(live.count(), 4u) << "only the rows shown now are alive";
  EXPECT_EQ(box.get_children().size(), 5u);
  EXPECT_EQ(own.get_parent(), &box);

  // A managed row taken out and appended again before the idle (here or to another box) lives.
  CvRowBox other;
  Gtk::Widget* moved = box.get_children()[1];
  Gtk::Widget* again = box.get_children()[2];
  box.clear();
  other.append(*moved);
  box.append(*again);
  ASSERT_TRUE(allDestroyed());
  EXPECT_EQ(live.count(), 2u);
  EXPECT_EQ(moved->get_parent(), &other);
  EXPECT_EQ(again->get_parent(), &box);
  EXPECT_EQ(own.get_parent(), nullptr);
  box.clear();
  EXPECT_TRUE(box.empty());
}

// Each row's click rebuilds the list and then still reads its own state and its button: a row
// destroyed inside that click would be a use after free (the sanitizer build catches it).
TEST(CvRowBox, ARowWhoseClickRebuildsItsListIsSafe) {
  Gtk::Window window;
  CvRowBox box;
  window.add(box);
  window.show_all();
  std::vector<std::string> tapped;
  std::vector<Gtk::Button*> buttons;
  std::function<void(int)> rebuild = [&](int round) {
    box.clear();
    buttons.clear();
    for (int i = 0; i < 3; ++i) {
      const std::string name = "row " + std::to_string(round) + "." + std::to_string(i);
      auto* button = Gtk::make_managed<Gtk::Button>(name);
      button->signal_clicked().connect([&, name, button, round] {
        rebuild(round + 1);
        tapped.push_back(name + " " + button->get_label().raw());
      });
      box.append(*button);
      buttons.push_back(button);
    }
  };
  rebuild(0);
  ASSERT_TRUE(runUntil([&] { return buttons.front()->get_mapped(); }));
  buttons[1]->clicked();
  buttons[2]->clicked();  // a second rebuild before the first one's rows are gone
  ASSERT_TRUE(allDestroyed());
  buttons[0]->clicked();
  ASSERT_TRUE(allDestroyed());
  EXPECT_EQ(tapped, (std::vector<std::string>{"row 0.1 row 0.1", "row 1.2 row 1.2", "row 2.0 row 2.0"}));
  EXPECT_EQ(box.get_children().size(), 3u);
}

TEST(RowBoxUsers, RecentSearchesDestroyTheirOldRows) {
  test::AppWindow w;
  AppState& state = w.state();
  auto* recent = Gtk::make_managed<RecentSearches>(state, [](const std::string&) {});
  w.pushPage(*recent);
  LiveWidgets live;
  for (int i = 0; i < 60; ++i) {
    state.pushSearch("query " + std::to_string(i));
    live.watchAll(recent->rowButtons());
    live.watchAll(recent->removeButtons());
  }
  ASSERT_TRUE(allDestroyed());
  EXPECT_EQ(live.count(), recent->rowButtons().size() + recent->removeButtons().size());

  // A remove button's click rebuilds the rows around it at once.
  const std::size_t before = state.searchHistory().size();
  recent->removeButtons()[0]->clicked();
  EXPECT_EQ(state.searchHistory().size(), before - 1);
  EXPECT_EQ(recent->rowButtons().size(), before - 1);
  ASSERT_TRUE(allDestroyed());
}

TEST(RowBoxUsers, TheReferenceCardDestroysItsOldRowsOnEveryKeystroke) {
  test::AppWindow w;
  ScreenContext& context = w.app->shell()->tabContext(RootShell::kBible);
  const auto& books = w.state().repo().bibleBooks();
  auto* card = Gtk::make_managed<ReferenceSuggestions>(context, false);
  w.pushPage(*card);
  LiveWidgets live;
  const std::string queries[] = {"Samuel 3", "John 3", "Jude 1"};
  for (int i = 0; i < 300; ++i) {
    const std::string& q = queries[i % 3];
    card->setQuery(parseBibleReference(books, text::toU16(q)), q);
    live.watchAll(card->rowButtons());
  }
  ASSERT_TRUE(allDestroyed());
  EXPECT_EQ(live.count(), card->rowButtons().size());
  EXPECT_EQ(card->rowButtons().size(), 1u);  // Jude 1
}

TEST(RowBoxUsers, TheWordPopupDestroysItsOldEntriesAndAnEntryMayReplaceThem) {
  Gtk::Window window;
  window.set_default_size(400, 300);
  Gtk::Overlay overlay;
  Gtk::Box below;
  overlay.add(below);
  window.add(overlay);
  WordActionsPopup popup(overlay);
  window.show_all();
  const Theme theme = buildTheme(Brightness::light);
  popup.setAnchor(CvRect{100, 120, 40, 20});
  LiveWidgets live;
  std::vector<std::string> taps;
  std::function<void(int)> fill = [&](int round) {
    const std::string label = "Look up " + std::to_string(round);
    popup.setActions({{0xE8E2, label, [&, label, round] {
                        fill(round + 1);  // the tap replaces the popup's entries
                        taps.push_back(label);
                      }},
                      {0xE157, "Cross references", nullptr}},
                     theme, 1.0);
    live.watchAll(popup.entries());
  };
  for (int round = 0; round < 200; ++round) fill(round);
  ASSERT_TRUE(allDestroyed());
  EXPECT_EQ(live.count(), 2u);
  ASSERT_TRUE(runUntil([&] { return popup.get_mapped() && popup.placed(); }));
  popup.entries()[0]->clicked();
  popup.entries()[0]->clicked();
  ASSERT_TRUE(allDestroyed());
  EXPECT_EQ(taps, (std::vector<std::string>{"Look up 199", "Look up 200"}));
  EXPECT_EQ(live.count(), 2u);
  EXPECT_EQ(popup.entries().size(), 2u);
}

}  // namespace
}  // namespace cv
