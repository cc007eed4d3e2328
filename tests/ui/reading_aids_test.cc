// The reading aids on a real X display: page turns by fling and by arrow keys (never from a
// focused field), the display sheet restyling the window at once, read recording once per key
// per showing, and read progress of short, half-read and re-keyed content.
#include <gtest/gtest.h>
#include <gdk/gdkkeysyms.h>
#include <gtkmm.h>

#include <memory>
#include <string>

#include "support/app_harness.h"
#include "support/ui_support.h"
#include "widgets/cv_theme_host.h"
#include "widgets/display_settings.h"
#include "widgets/record_read.h"
#include "widgets/swipe_navigator.h"

namespace cv {
namespace {

using test::AppWindow;
using test::findByName;
using test::runUntil;

// The text the scale draws for its value.
std::string shownValue(Gtk::Scale& scale) {
  gchar* text = nullptr;
  g_signal_emit_by_name(scale.gobj(), "format-value", scale.get_value(), &text);
  std::string out = text != nullptr ? text : "";
  g_free(text);
  return out;
}

// A navigator around a page with a field, a text view and a drag area with its own window.
struct SwipePage {
  explicit SwipePage(AppWindow& w) {
    auto* box = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
    entry = Gtk::make_managed<Gtk::Entry>();
    entry->set_text("search text");
    box->pack_start(*entry, Gtk::PACK_SHRINK);
    notes = Gtk::make_managed<Gtk::TextView>();
    notes->get_buffer()->set_text("a note");
    box->pack_start(*notes, Gtk::PACK_SHRINK);
    area = Gtk::make_managed<Gtk::EventBox>();
    area->set_size_request(400, 400);
    area->add_events(Gdk::BUTTON_PRESS_MASK | Gdk::BUTTON_RELEASE_MASK | Gdk::POINTER_MOTION_MASK);
    box->pack_start(*area, Gtk::PACK_EXPAND_WIDGET);
    nav = Gtk::make_managed<SwipeNavigator>(*box, [this] { ++next; }, [this] { ++prev; });
    w.pushPage(*nav);
    runUntil([this] { return nav->is_focus() && area->get_realized(); }, 3000);
  }

  // A mouse drag across the area: press, moves of `step` px every 10 ms, release.
  void drag(double fromX, double step, int moves, bool holdFirst = false, AppWindow* w = nullptr) {
    guint32 t = 1000;
    auto send = [&](GdkEventType type, double x) {
      GdkEvent* ev = gdk_event_new(type);
      GdkWindow* win = area->get_window()->gobj();
      GdkDevice* pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_display_get_default()));
      if (type == GDK_MOTION_NOTIFY) {
        ev->motion.window = GDK_WINDOW(g_object_ref(win));
        ev->motion.x = x;
        ev->motion.y = 200;
        ev->motion.time = t;
        ev->motion.state = GDK_BUTTON1_MASK;
        ev->motion.send_event = TRUE;
      } else {
        ev->button.window = GDK_WINDOW(g_object_ref(win));
        ev->button.button = 1;
        ev->button.x = x;
        ev->button.y = 200;
        ev->button.time = t;
        ev->button.send_event = TRUE;
      }
      gdk_event_set_device(ev, pointer);
      gtk_main_do_event(ev);
      gdk_event_free(ev);
    };
    double x = fromX;
    send(GDK_BUTTON_PRESS, x);
    if (holdFirst) {
      EXPECT_TRUE(runUntil([this] { return nav->longPressed(); }, 5000)) << "the long press fires";
      t += 1000;
    }
    for (int i = 0; i < moves; ++i) {
      t += 10;
      x += step;
      send(GDK_MOTION_NOTIFY, x);
    }
    t += 10;
    send(GDK_BUTTON_RELEASE, x);
    (void)w;
  }

  SwipeNavigator* nav = nullptr;
  Gtk::Entry* entry = nullptr;
  Gtk::TextView* notes = nullptr;
  Gtk::EventBox* area = nullptr;
  int next = 0;
  int prev = 0;
};

TEST(SwipeNavigator, ArrowKeysTurnPagesButMoveTheCursorInAFocusedField) {
  AppWindow w;
  // Active, as a user's window is (the X focus follows the pointer here, so without this the
  // case depended on where earlier cases left the pointer).
  w.window.present();
  ASSERT_TRUE(runUntil([&] { return w.window.is_active(); }));
  SwipePage p(w);
  ASSERT_TRUE(p.nav->is_focus()) << "asks for focus when shown";
  w.sendKey(GDK_KEY_Right);
  w.sendKey(GDK_KEY_Right);
  w.sendKey(GDK_KEY_Left);
  EXPECT_EQ(p.next, 2);
  EXPECT_EQ(p.prev, 1);

  // Held down: the auto-repeats do nothing.
  w.sendKey(GDK_KEY_Right, GdkModifierType(0), false);
  w.sendKey(GDK_KEY_Right, GdkModifierType(0), false);
  w.sendKey(GDK_KEY_Right);
  EXPECT_EQ(p.next, 3);

  p.entry->grab_focus();
  p.entry->set_position(3);
  w.sendKey(GDK_KEY_Right);
  w.sendKey(GDK_KEY_Right);
  EXPECT_EQ(p.entry->get_position(), 5);
  w.sendKey(GDK_KEY_Left);
  EXPECT_EQ(p.entry->get_position(), 4);
  p.entry->set_position(-1);
  w.sendKey(GDK_KEY_Right);  // at the end of the field: still the field's key
  EXPECT_EQ(p.next, 3);
  EXPECT_EQ(p.prev, 1);

  p.notes->grab_focus();
  auto buffer = p.notes->get_buffer();
  buffer->place_cursor(buffer->begin());
  w.sendKey(GDK_KEY_Right);
  EXPECT_EQ(buffer->get_iter_at_mark(buffer->get_insert()).get_offset(), 1);
  EXPECT_EQ(p.next, 3);

  // Without a next action Right turns nothing, and Left still turns back.
  p.nav->grab_focus();
  p.nav->setActions({}, [&p] { ++p.prev; });
  w.sendKey(GDK_KEY_Right);
  w.sendKey(GDK_KEY_Left);
  EXPECT_EQ(p.next, 3);
  EXPECT_EQ(p.prev, 2);

  // Alt+Left is the system back (it pops the page), not a page turn.
  w.sendKey(GDK_KEY_Left, GDK_MOD1_MASK);
  EXPECT_EQ(p.prev, 2);
}

// Inside the page an arrow with no page to turn, or held down, is still the page's: left to the
// window it would move the focus to a neighbour (the tab bar, on a real screen), and the other
// arrow would no longer reach the page.
TEST(SwipeNavigator, ArrowsWithNoPageToTurnKeepTheFocusInThePage) {
  AppWindow w;
  w.window.present();
  ASSERT_TRUE(runUntil([&] { return w.window.is_active(); }));
  // A button inside the navigator, and one on either side of it for the focus to move to.
  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL);
  auto* left = Gtk::make_managed<Gtk::Button>("left");
  auto* inside = Gtk::make_managed<Gtk::Button>("inside");
  auto* right = Gtk::make_managed<Gtk::Button>("right");
  int next = 0, prev = 0;
  auto* nav = Gtk::make_managed<SwipeNavigator>(*inside, nullptr, nullptr);
  row->pack_start(*left, Gtk::PACK_SHRINK);
  row->pack_start(*nav, Gtk::PACK_EXPAND_WIDGET);
  row->pack_start(*right, Gtk::PACK_SHRINK);
  w.pushPage(*row);
  ASSERT_TRUE(runUntil([&] { return inside->get_mapped(); }));

  struct Case {
    const char* what;
    bool hasNext, hasPrev;
    guint key;
    int repeats;  // presses while the key is held, after the first
    int next, prev;
  };
  const Case cases[] = {
      {"Right at the last page", false, true, GDK_KEY_Right, 0, 0, 0},
      {"then Left", false, true, GDK_KEY_Left, 0, 0, 1},
      {"Left at the first page", true, false, GDK_KEY_Left, 0, 0, 0},
      {"then Right", true, false, GDK_KEY_Right, 0, 1, 0},
      {"Right held", true, true, GDK_KEY_Right, 3, 1, 0},
      {"Left held at the first page", true, false, GDK_KEY_Left, 3, 0, 0},
  };
  inside->grab_focus();
  ASSERT_TRUE(inside->is_focus());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    nav->setActions(c.hasNext ? std::function<void()>([&] { ++next; }) : nullptr,
                    c.hasPrev ? std::function<void()>([&] { ++prev; }) : nullptr);
    next = prev = 0;
    for (int i = 0; i < c.repeats; ++i) w.sendKey(c.key, GdkModifierType(0), false);
    w.sendKey(c.key);
    EXPECT_TRUE(inside->is_focus()) << "the focus stays in the page";
    EXPECT_EQ(next, c.next);
    EXPECT_EQ(prev, c.prev);
  }
}

TEST(SwipeNavigator, MouseFlingsTurnPagesUnlessTheyBeganWithALongPress) {
  AppWindow w;
  SwipePage p(w);
  // 30 px per 10 ms: 3000 px/s.
  p.drag(350, -30, 8);
  EXPECT_EQ(p.next, 1);
  p.drag(50, 30, 8);
  EXPECT_EQ(p.prev, 1);
  p.drag(200, 1, 5);  // 100 px/s: too slow
  EXPECT_EQ(p.next + p.prev, 2);

  auto settings = Gtk::Settings::get_default();
  const int longPressTime = settings->property_gtk_long_press_time();
  settings->property_gtk_long_press_time() = 100;
  p.drag(350, -30, 8, true);
  settings->property_gtk_long_press_time() = longPressTime;
  EXPECT_EQ(p.next, 1) << "a long press, then a fling";
  p.drag(350, -30, 8);
  EXPECT_EQ(p.next, 2) << "the next sequence counts again";

  // The rule at its edge.
  EXPECT_EQ(p.nav->handleSwipe(250, 0), PageTurn::previous);
  EXPECT_EQ(p.nav->handleSwipe(249, 0), PageTurn::none);
  EXPECT_EQ(p.prev, 2);
}

TEST(DisplaySettings, RestylesTheWindowAtOnceAndStoresTheSliderEnds) {
  AppWindow w;
  auto* page = Gtk::make_managed<Gtk::Label>("page");
  w.pushPage(*page);
  Future<void> closed = showDisplaySettings(*page, w.state());
  ASSERT_TRUE(runUntil([&] { return w.root().hasModal() && findByName(*w.root().topModal(), "themeDark"); }, 3000));
  CvModal& sheet = *w.root().topModal();
  auto button = [&](const std::string& name) { return dynamic_cast<Gtk::ToggleButton*>(findByName(sheet, name)); };

  EXPECT_TRUE(button("themeSystem")->get_active());
  EXPECT_TRUE(button("typeface-serif")->get_active()) << "the stored default";
  button("themeDark")->clicked();
  EXPECT_EQ(w.state().themeMode(), ThemeMode::dark);
  EXPECT_EQ(w.app->theme().brightness(), Brightness::dark) << "the window behind is dark at once";
  button("typeface-readable")->clicked();
  EXPECT_EQ(w.state().typeface(), "readable");
  EXPECT_TRUE(button("typeface-readable")->get_active());
  EXPECT_FALSE(button("typeface-serif")->get_active());

  auto* slider = dynamic_cast<Gtk::Scale*>(findByName(sheet, "textScaleSlider"));
  ASSERT_NE(slider, nullptr);
  slider->set_value(0.8);
  EXPECT_EQ(w.state().textScale(), 0.8);
  EXPECT_EQ(shownValue(*slider), "80%");
  slider->set_value(1.8);
  EXPECT_EQ(w.state().textScale(), 1.8);
  EXPECT_EQ(shownValue(*slider), "180%");
  EXPECT_EQ(w.app->theme().userTextScale(), 1.8);
  slider->set_value(1.26);
  EXPECT_EQ(w.state().textScale(), 1.3);
  w.screenshot("display_settings_dark");

  // A change made elsewhere shows in the open sheet.
  w.state().setThemeMode(ThemeMode::light);
  EXPECT_TRUE(button("themeLight")->get_active());
  EXPECT_EQ(w.app->theme().brightness(), Brightness::light);
  w.state().setTypeface("unknown");
  EXPECT_TRUE(button("typeface-system")->get_active());

  w.sendKey(GDK_KEY_Escape);
  EXPECT_TRUE(runUntil([&] { return closed.isReady(); }, 3000));
}

// The family a label's attributes ask for, and the family Pango actually loads for it.
struct ChipFont {
  std::string asked;
  std::string loaded;
  double size = 0;
};

ChipFont chipFont(Gtk::Label& label) {
  ChipFont out;
  PangoAttrList* list = gtk_label_get_attributes(label.gobj());
  PangoFontDescription* desc = pango_font_description_new();
  if (list) {
    PangoAttrIterator* it = pango_attr_list_get_iterator(list);
    pango_attr_iterator_get_font(it, desc, nullptr, nullptr);
    pango_attr_iterator_destroy(it);
  }
  if (const char* family = pango_font_description_get_family(desc)) out.asked = family;
  out.size = pango_font_description_get_size(desc) / static_cast<double>(PANGO_SCALE);
  PangoFontDescription* merged = pango_font_description_copy(label.get_pango_context()->get_font_description().gobj());
  pango_font_description_merge(merged, desc, TRUE);
  PangoFont* font = pango_context_load_font(label.get_pango_context()->gobj(), merged);
  if (font) {
    PangoFontDescription* described = pango_font_describe(font);
    out.loaded = pango_font_description_get_family(described);
    pango_font_description_free(described);
    g_object_unref(font);
  }
  pango_font_description_free(merged);
  pango_font_description_free(desc);
  return out;
}

TEST(DisplaySettings, EachTypefaceChipIsDrawnInItsOwnPackagedTypeface) {
  AppWindow w;
  auto* page = Gtk::make_managed<Gtk::Label>("page");
  w.pushPage(*page);
  Future<void> closed = showDisplaySettings(*page, w.state());
  ASSERT_TRUE(runUntil([&] { return w.root().hasModal() && findByName(*w.root().topModal(), "typeface-sans"); }, 3000));
  CvModal& sheet = *w.root().topModal();
  auto fontOf = [&](const std::string& id) {
    auto* chip = dynamic_cast<Gtk::Bin*>(findByName(sheet, "typeface-" + id));
    auto* label = chip ? dynamic_cast<Gtk::Label*>(chip->get_child()) : nullptr;
    EXPECT_NE(label, nullptr) << id;
    return label ? chipFont(*label) : ChipFont{};
  };
  const ChipFont system = fontOf("system"), serif = fontOf("serif"), sans = fontOf("sans"),
                 readable = fontOf("readable");
  EXPECT_EQ(system.asked, "");
  EXPECT_EQ(serif.asked, "PTSerif,Lato,AtkinsonHyperlegible");
  EXPECT_EQ(sans.asked, "Lato,PTSerif,AtkinsonHyperlegible");
  EXPECT_EQ(readable.asked, "AtkinsonHyperlegible,Lato,PTSerif");
  for (const ChipFont* f : {&system, &serif, &sans, &readable}) EXPECT_EQ(f->size, 15);
  // The vendored files draw them (fontconfig names them by the app's family names): three
  // different faces, none the platform's.
  EXPECT_EQ(serif.loaded, "PTSerif");
  EXPECT_EQ(sans.loaded, "Lato");
  EXPECT_EQ(readable.loaded, "AtkinsonHyperlegible");
  EXPECT_NE(system.loaded, serif.loaded);
  w.screenshot("display_settings_typefaces");

  w.sendKey(GDK_KEY_Escape);
  EXPECT_TRUE(runUntil([&] { return closed.isReady(); }, 3000));
}

TEST(RecordRead, RecordsOncePerKeyPerShowing) {
  AppWindow w;
  AppState& s = w.state();
  auto front = [&s] { return s.readingHistory().empty() ? std::string() : s.readingHistory().front().key; };
  auto* reader = Gtk::make_managed<RecordRead>(s, "hymn:new:1", *Gtk::make_managed<Gtk::Label>("hymn"));
  w.pushPage(*reader);
  EXPECT_EQ(front(), "hymn:new:1");
  s.recordRead("belief:3");  // something else read since

  auto* above = Gtk::make_managed<Gtk::Label>("above");
  w.pushPage(*above);
  EXPECT_FALSE(reader->get_mapped());
  w.tab().pop();
  ASSERT_TRUE(runUntil([&] { return reader->get_mapped(); }, 3000));
  EXPECT_EQ(front(), "belief:3") << "shown again: nothing recorded";
  reader->setKey("hymn:new:1");
  EXPECT_EQ(front(), "belief:3");

  reader->setKey("hymn:new:2");  // the screen swapped its item in place
  EXPECT_EQ(front(), "hymn:new:2");
  EXPECT_EQ(s.readingHistory().size(), 3u);

  // Made but never shown: nothing is recorded.
  auto* hidden = Gtk::make_managed<RecordRead>(s, "belief:9", *Gtk::make_managed<Gtk::Label>("x"));
  delete hidden;
  EXPECT_EQ(front(), "hymn:new:2");
}

// A page with a scrolled view of a content box of the given height inside RecordProgress.
struct ProgressPage {
  ProgressPage(AppWindow& w, const std::string& key, int contentHeight) {
    scroller = Gtk::make_managed<Gtk::ScrolledWindow>();
    scroller->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
    content = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
    content->set_size_request(-1, contentHeight);
    scroller->add(*content);
    scroller->set_vexpand(true);
    record = Gtk::make_managed<RecordProgress>(w.state(), key, *scroller);
    w.pushPage(*record);
    adj = scroller->get_vadjustment();
    runUntil([this, contentHeight] { return adj->get_page_size() > 0 && adj->get_upper() >= std::min(contentHeight, 1); },
             3000);
  }
  Gtk::ScrolledWindow* scroller = nullptr;
  Gtk::Box* content = nullptr;
  RecordProgress* record = nullptr;
  Glib::RefPtr<Gtk::Adjustment> adj;
};

TEST(RecordProgress, SavesTheReadShareWhenItGoesAway) {
  AppWindow w;
  AppState& s = w.state();
  {
    ProgressPage p(w, "pelk:DA:1", 100);  // shorter than the window
    EXPECT_EQ(p.record->lastFraction(), 1.0);
    w.tab().pop();
    ASSERT_TRUE(runUntil([&] { return s.readingProgressFor("pelk:DA:1").has_value(); }, 3000));
    EXPECT_EQ(s.readingProgressFor("pelk:DA:1"), 1.0);
  }
  {
    ProgressPage p(w, "pelk:DA:2", 6000);
    const double page = p.adj->get_page_size();
    const double upper = p.adj->get_upper();
    ASSERT_GT(upper, 2 * page);
    p.adj->set_value(upper / 2 - page);  // half the content has passed through the viewport
    EXPECT_NEAR(*p.record->lastFraction(), 0.5, 1e-9);
    w.tab().pop();
    ASSERT_TRUE(runUntil([&] { return s.readingProgressFor("pelk:DA:2").has_value(); }, 3000));
    EXPECT_NEAR(*s.readingProgressFor("pelk:DA:2"), 0.5, 1e-9);
  }
  {
    // The key changes while the view lives: the old key keeps its share, the new one starts afresh.
    ProgressPage p(w, "devotion:mh:1:1", 6000);
    const double upper = p.adj->get_upper();
    p.adj->set_value(upper - p.adj->get_page_size());
    EXPECT_EQ(p.record->lastFraction(), 1.0);
    p.record->setKey("devotion:mh:1:2");
    EXPECT_EQ(s.readingProgressFor("devotion:mh:1:1"), 1.0);
    EXPECT_EQ(p.record->lastFraction(), std::nullopt);
    p.adj->set_value(0);  // the next day's text starts at the top
    const double expected = p.adj->get_page_size() / p.adj->get_upper();
    w.tab().pop();
    ASSERT_TRUE(runUntil([&] { return s.readingProgressFor("devotion:mh:1:2").has_value(); }, 3000));
    EXPECT_NEAR(*s.readingProgressFor("devotion:mh:1:2"), expected, 1e-9);
    EXPECT_EQ(s.readingProgressFor("devotion:mh:1:1"), 1.0);
  }
  {
    // Taken down before any size report: nothing saved.
    auto* scroller = Gtk::make_managed<Gtk::ScrolledWindow>();
    auto* record = Gtk::make_managed<RecordProgress>(s, "pelk:DA:3", *scroller);
    EXPECT_EQ(record->lastFraction(), std::nullopt);
    delete record;
    EXPECT_EQ(s.readingProgressFor("pelk:DA:3"), std::nullopt);
  }
}

}  // namespace
}  // namespace cv
