// The theme on real widgets: tooltips readable in light and dark (the real pointer hovers a
// button and the tooltip window that shows is read and drawn), and the desktop's colour scheme
// from the settings portal followed live.
#include <gtest/gtest.h>
#include <gtkmm.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>

#include "corvella_app_gtk.h"
#include "root_shell_gtk.h"
#include "screens/bible/bible_screen.h"
#include "support/app_harness.h"
#include "support/fake_color_scheme.h"
#include "support/ui_log_guard.h"
#include "support/ui_support.h"
#include "support/x_pointer.h"
#include "widgets/cv_navigator.h"
#include "widgets/cv_theme_host.h"

namespace cv {
namespace {

using test::runUntil;

std::string bundleData() { return std::string(CV_BUNDLE_DIR) + "/data"; }

// The app on the Bible tab over the bundle, with the desktop's colour scheme from `scheme`.
struct ThemeWindow : test::AppWindow {
  ThemeWindow(int width, ColorSchemeSource* scheme, std::optional<bool> dark)
      : test::AppWindow({.width = width,
                         .dataDir = bundleData(),
                         .desktopDark = dark,
                         .waitForShell = false,
                         .app = [scheme](CorvellaApp::Options& o) { o.colorScheme = scheme; }}) {
    if (!waitForShell()) return;
    app->shell()->selectTab(RootShell::kBible);
  }
  bool ok() const { return app->shell() != nullptr; }
  BibleScreen& books() {
    return dynamic_cast<BibleScreen&>(app->shell()->tabNavigator(RootShell::kBible).rootPage());
  }
};

double luminance(const Gdk::RGBA& c) {
  auto lin = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
  return 0.2126 * lin(c.get_red()) + 0.7152 * lin(c.get_green()) + 0.0722 * lin(c.get_blue());
}

double contrast(const Gdk::RGBA& a, const Gdk::RGBA& b) {
  const double x = luminance(a), y = luminance(b);
  return (std::max(x, y) + 0.05) / (std::min(x, y) + 0.05);
}

Gdk::RGBA backgroundOf(Gtk::Widget& w) {
  GdkRGBA* bg = nullptr;
  gtk_style_context_get(w.get_style_context()->gobj(), gtk_widget_get_state_flags(w.gobj()), "background-color", &bg,
                        nullptr);
  Gdk::RGBA out(bg, true);
  gdk_rgba_free(bg);
  return out;
}

// The tooltip window GTK shows now, or nullptr.
Gtk::Window* shownTooltip() {
  for (Gtk::Window* w : Gtk::Window::list_toplevels()) {
    if (std::string(gtk_widget_class_get_css_name(GTK_WIDGET_GET_CLASS(w->gobj()))) == "tooltip" && w->get_mapped()) {
      return w;
    }
  }
  return nullptr;
}

template <class T>
T* firstOf(Gtk::Widget& w) {
  if (auto* t = dynamic_cast<T*>(&w); t != nullptr && w.get_visible()) return t;
  if (auto* c = dynamic_cast<Gtk::Container*>(&w)) {
    for (Gtk::Widget* child : c->get_children()) {
      if (T* found = firstOf<T>(*child)) return found;
    }
  }
  return nullptr;
}

// A desktop theme whose tooltips would come out as a dark box without its text: an image over
// the box's colour, see-through text with a dark shadow, a half see-through window.
constexpr const char* kDarkBoxTooltips =
    "tooltip, tooltip.background { background-image: linear-gradient(black, black); opacity: 0.5; }\n"
    "tooltip * { color: rgba(0, 0, 0, 0); text-shadow: 0 0 6px black;\n"
    "  background-image: linear-gradient(black, black); }\n"
    "tooltip label { opacity: 0; }\n";

// Hovering the book list's search button shows its tooltip: its label in a colour that stands
// out from the tooltip's background, and drawn (mostly the background's colour, with pixels of
// the text's colour), also over a desktop theme that styles tooltips as a dark box.
TEST(ThemePointer, ATooltipShowsItsTextLightAndDark) {
  struct Case {
    bool dark;
    int width;
    bool darkBoxTheme;
  };
  for (const Case& c : {Case{false, 560, false}, Case{false, 1200, false}, Case{true, 560, false},
                        Case{true, 1200, false}, Case{false, 560, true}, Case{true, 560, true}}) {
    const bool dark = c.dark;
    const int width = c.width;
    {
      SCOPED_TRACE(std::string(dark ? "dark " : "light ") + std::to_string(width) +
                   (c.darkBoxTheme ? " over a dark-box desktop theme" : ""));
      auto desktop = Gtk::CssProvider::create();
      if (c.darkBoxTheme) {
        desktop->load_from_data(kDarkBoxTooltips);
        Gtk::StyleContext::add_provider_for_screen(Gdk::Screen::get_default(), desktop,
                                                   GTK_STYLE_PROVIDER_PRIORITY_THEME);
      }
      struct Unload {
        Glib::RefPtr<Gtk::CssProvider> p;
        ~Unload() { Gtk::StyleContext::remove_provider_for_screen(Gdk::Screen::get_default(), p); }
      } unload{desktop};
      ThemeWindow t(width, nullptr, dark);
      ASSERT_TRUE(t.ok());
      Gtk::Button& search = t.books().searchButton();
      ASSERT_TRUE(runUntil([&] { return search.get_mapped() && search.get_allocated_width() > 1; }));
      ASSERT_FALSE(search.get_tooltip_text().empty());
      // Hovers as a person does, moving the pointer again while no tooltip shows: a move made
      // while the window is still being mapped on the server reaches no widget.
      auto tipShows = [] { return shownTooltip() != nullptr && shownTooltip()->get_allocated_width() > 1; };
      bool shows = false;
      for (int attempt = 0; attempt < 20 && !shows; ++attempt) {
        test::pointerMoveTo(t.window, 2, 2);
        test::pointerGlideTo(test::rootPointOf(search, search.get_allocated_width() / 2.0, 4).get_x(),
                             test::rootPointOf(search, search.get_allocated_width() / 2.0, 4).get_y());
        shows = runUntil(tipShows, 1500);
      }
      ASSERT_TRUE(shows);
      Gtk::Window& tip = *shownTooltip();
      Gtk::Label* label = firstOf<Gtk::Label>(tip);
      ASSERT_NE(label, nullptr);
      EXPECT_EQ(label->get_text(), search.get_tooltip_text());
      const Gdk::RGBA ink = label->get_style_context()->get_color(label->get_state_flags());
      const Gdk::RGBA paper = backgroundOf(tip);
      EXPECT_GE(paper.get_alpha(), 0.9) << "the background is drawn";
      EXPECT_GE(contrast(ink, paper), 4.5) << ink.to_string() << " on " << paper.to_string();
      EXPECT_GE(ink.get_alpha(), 0.9);

      // Drawn as a person sees it: the text's colour is there.
      auto image = Cairo::ImageSurface::create(Cairo::FORMAT_ARGB32, tip.get_allocated_width(),
                                               tip.get_allocated_height());
      {
        auto cr = Cairo::Context::create(image);
        gtk_widget_draw(GTK_WIDGET(tip.gobj()), cr->cobj());
      }
      image->flush();
      int inked = 0, papered = 0;
      const unsigned char* data = image->get_data();
      auto near = [](double r, double g, double b, const Gdk::RGBA& want) {
        return std::abs(r - want.get_red()) + std::abs(g - want.get_green()) + std::abs(b - want.get_blue()) < 0.25;
      };
      for (int y = 0; y < image->get_height(); ++y) {
        const auto* row = reinterpret_cast<const guint32*>(data + y * image->get_stride());
        for (int x = 0; x < image->get_width(); ++x) {
          const guint32 p = row[x];
          const double r = ((p >> 16) & 0xFF) / 255.0, g = ((p >> 8) & 0xFF) / 255.0, b = (p & 0xFF) / 255.0;
          if (near(r, g, b, ink)) ++inked;
          if (near(r, g, b, paper)) ++papered;
        }
      }
      EXPECT_GT(inked, 20) << "the tooltip shows no text";
      EXPECT_GT(papered, image->get_width() * image->get_height() / 2) << "the box is not drawn in its colour";
      const std::string dir = std::string(CV_BINARY_DIR) + "/screenshots";
      std::filesystem::create_directories(dir);
      image->write_to_png(dir + "/tooltip_" + (dark ? "dark_" : "light_") + std::to_string(width) +
                          (c.darkBoxTheme ? "_dark_box_theme" : "") + ".png");
      test::saveScreenshot(t.window, std::string("tooltip_window_") + (dark ? "dark_" : "light_") +
                                         std::to_string(width) + (c.darkBoxTheme ? "_dark_box_theme" : ""));
      test::pointerMoveTo(t.window, 2, 2);
    }
  }
}

// The settings portal's colour scheme turns the app dark and back, live, in the system mode;
// the user's own light or dark choice stands above it.
TEST(ThemeHost, FollowsTheSettingsPortalsColourSchemeLive) {
  FakeColorScheme portal;
  ThemeWindow t(560, &portal, std::nullopt);
  ASSERT_TRUE(t.ok());
  CvThemeHost& theme = t.app->theme();
  // Whatever this display's own settings say, they are off for this test.
  const bool preferDark = Gtk::Settings::get_default()->property_gtk_application_prefer_dark_theme();
  Gtk::Settings::get_default()->property_gtk_application_prefer_dark_theme() = false;
  ASSERT_FALSE(theme.desktopPrefersDark()) << "the display's theme name asks for dark";
  ASSERT_EQ(theme.mode(), ThemeMode::system);
  EXPECT_EQ(theme.brightness(), Brightness::light);
  int changes = 0;
  theme.signal_changed().connect([&] { ++changes; });

  portal.set(DesktopColorScheme::preferDark);
  EXPECT_EQ(theme.brightness(), Brightness::dark);
  EXPECT_EQ(changes, 1);
  portal.set(DesktopColorScheme::preferLight);
  EXPECT_EQ(theme.brightness(), Brightness::light);
  portal.set(DesktopColorScheme::noPreference);
  EXPECT_EQ(theme.brightness(), Brightness::light);
  EXPECT_EQ(changes, 2);

  // GTK's prefer-dark alone still turns it dark.
  Gtk::Settings::get_default()->property_gtk_application_prefer_dark_theme() = true;
  EXPECT_EQ(theme.brightness(), Brightness::dark);
  Gtk::Settings::get_default()->property_gtk_application_prefer_dark_theme() = false;
  EXPECT_EQ(theme.brightness(), Brightness::light);

  // The user's choice wins over the desktop's.
  portal.set(DesktopColorScheme::preferDark);
  t.app->state().setThemeMode(ThemeMode::light);
  ASSERT_TRUE(runUntil([&] { return theme.mode() == ThemeMode::light; }));
  EXPECT_EQ(theme.brightness(), Brightness::light);
  t.app->state().setThemeMode(ThemeMode::system);
  ASSERT_TRUE(runUntil([&] { return theme.mode() == ThemeMode::system; }));
  EXPECT_EQ(theme.brightness(), Brightness::dark);
  // The page's own colours follow (after their transition).
  EXPECT_TRUE(runUntil([&] { return luminance(backgroundOf(t.books())) < 0.1; }))
      << backgroundOf(t.books()).to_string();
  Gtk::Settings::get_default()->property_gtk_application_prefer_dark_theme() = preferDark;
}

// A shown widget's font is read without GTK working its style out again: the plain state, the
// style context's default, differs from every widget's own (it carries its text direction), and
// GTK answers a font asked in it by setting that state on the widget and back (saying so in a
// debug message), restyling the widget and what it holds each way.
TEST(ThemeHost, AShownWidgetsFontIsReadInItsOwnState) {
  ThemeWindow t(560, nullptr, false);
  ASSERT_TRUE(t.ok());
  Gtk::Button& search = t.books().searchButton();
  ASSERT_TRUE(runUntil([&] { return search.get_mapped(); }));
  test::LogCount stateSwaps("Gtk", "doesn't match state");
  const Pango::FontDescription font = cvFontOf(search);
  EXPECT_EQ(stateSwaps.count(), 0);
  search.get_style_context()->get_font(Gtk::STATE_FLAG_NORMAL);
  EXPECT_GT(stateSwaps.count(), 0)
      << "a font asked in another state no longer swaps the widget's state";
  EXPECT_EQ(font.get_family(), "Lato");
  EXPECT_EQ(font.to_string(),
            search.get_style_context()->get_font(search.get_state_flags()).to_string());
}

}  // namespace
}  // namespace cv
