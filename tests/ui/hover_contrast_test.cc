// Hovered buttons read in both brightnesses: each kind of button the theme styles, and the
// selection action bar's, drawn hovered on its page, keeps its text at 4.5:1 or more over what
// is drawn under it.
#include <gtest/gtest.h>
#include <gtkmm.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "corvella_app_gtk.h"
#include "cv_tokens.h"
#include "support/app_harness.h"
#include "support/ui_support.h"
#include "theme.h"
#include "widgets/cv_theme_host.h"
#include "widgets/word_action_bar.h"

namespace cv {
namespace {

using test::runUntil;

struct Colour {
  double r = 0, g = 0, b = 0;
};

double luminance(const Colour& c) {
  auto lin = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
  return 0.2126 * lin(c.r) + 0.7152 * lin(c.g) + 0.0722 * lin(c.b);
}

double contrast(const Colour& a, const Colour& b) {
  const double x = luminance(a), y = luminance(b);
  return (std::max(x, y) + 0.05) / (std::min(x, y) + 0.05);
}

// The pixel at (x, y) of an image drawn over an opaque page.
Colour pixelAt(const Cairo::RefPtr<Cairo::ImageSurface>& image, int x, int y) {
  const unsigned char* p = image->get_data() + y * image->get_stride() + 4 * x;  // B, G, R, A
  return {p[2] / 255.0, p[1] / 255.0, p[0] / 255.0};
}

// The colour a label draws its text in: its foreground attribute when it has one, else its
// style's colour laid over `under`.
Colour textColourOf(Gtk::Label& label, const Colour& under) {
  if (PangoAttrList* attrs = gtk_label_get_attributes(label.gobj())) {
    PangoAttrIterator* it = pango_attr_list_get_iterator(attrs);
    const PangoAttribute* fg = pango_attr_iterator_get(it, PANGO_ATTR_FOREGROUND);
    Colour found{-1, -1, -1};
    if (fg != nullptr) {
      const PangoColor& c = reinterpret_cast<const PangoAttrColor*>(fg)->color;
      found = {c.red / 65535.0, c.green / 65535.0, c.blue / 65535.0};
    }
    pango_attr_iterator_destroy(it);
    if (found.r >= 0) return found;
  }
  const Gdk::RGBA c = label.get_style_context()->get_color(label.get_state_flags());
  const double a = c.get_alpha();
  return {c.get_red() * a + under.r * (1 - a), c.get_green() * a + under.g * (1 - a),
          c.get_blue() * a + under.b * (1 - a)};
}

Gtk::Label* firstLabel(Gtk::Widget& w) {
  std::vector<Gtk::Label*> labels;
  test::collectAll(w, labels);
  return labels.empty() ? nullptr : labels.front();
}

TEST(HoverContrast, EveryHoveredButtonKeepsItsTextReadableInBothBrightnesses) {
  for (const bool dark : {false, true}) {
    test::AppWindow w({.desktopDark = dark});
    ASSERT_NE(w.app->shell(), nullptr);
    w.app->theme().setMode(dark ? ThemeMode::dark : ThemeMode::light);
    const Theme& theme = w.app->theme().theme();
    ASSERT_EQ(theme.brightness, dark ? Brightness::dark : Brightness::light);

    // A page of the kinds of buttons the theme styles, and the action bar at its foot.
    auto& page = *Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
    page.get_style_context()->add_class("cv-page");
    // Each as the app builds it: a list row is a flat button, as a plain one is.
    struct Kind {
      const char* name;
      const char* style;  // nullptr: a plain flat button
      bool flat;
    };
    const Kind kinds[] = {{"text", "cv-text-button", false},     {"icon", "cv-icon-button", false},
                          {"outlined", "cv-outlined-button", false}, {"filled", "cv-filled-button", false},
                          {"tonal", "cv-tonal-button", false},   {"plainRow", "cv-plain-row", false},
                          {"listRow", "cv-list-row", true},      {"segment", "cv-segment", false},
                          {"chip", "cv-chip", false},            {"flat", nullptr, true}};
    std::vector<std::pair<std::string, Gtk::Button*>> buttons;
    for (const Kind& k : kinds) {
      auto& b = *Gtk::make_managed<Gtk::Button>("Copy the verse");
      if (k.style != nullptr) b.get_style_context()->add_class(k.style);
      if (k.flat) b.set_relief(Gtk::RELIEF_NONE);
      b.set_halign(Gtk::ALIGN_START);
      page.pack_start(b, Gtk::PACK_SHRINK);
      buttons.emplace_back(k.name, &b);
    }
    WordActionBarInputs inputs;
    inputs.title = "John 3:16";
    inputs.quote = "For God so loved the world";
    auto& bar = *Gtk::make_managed<WordActionBar>(inputs, theme, 1.0);
    page.pack_end(bar, Gtk::PACK_SHRINK);
    page.show_all();
    w.pushPage(page);
    for (const char* name : {"wordCopyButton", "wordShareButton", "wordNoteButton"}) {
      auto* b = dynamic_cast<Gtk::Button*>(test::findByName(bar, name));
      ASSERT_NE(b, nullptr) << name;
      buttons.emplace_back(name, b);
    }
    ASSERT_TRUE(runUntil([&] { return bar.get_mapped(); }));

    for (auto& [name, button] : buttons) {
      const std::string what = name + (dark ? " in the dark theme" : " in the light theme");
      button->set_state_flags(Gtk::STATE_FLAG_PRELIGHT, false);
      const auto image = test::drawnAtFrameEnd(w.window);
      ASSERT_TRUE(image) << what;
      int x = 0, y = 0;
      ASSERT_TRUE(button->translate_coordinates(w.window, 0, 0, x, y));
      // Inside the button's edge, beside its content: what is drawn under the text.
      const Colour under = pixelAt(image, x + 4, y + button->get_allocated_height() / 2);
      Gtk::Label* label = firstLabel(*button);
      ASSERT_NE(label, nullptr) << what;
      EXPECT_GE(contrast(textColourOf(*label, under), under), 4.5) << what;
      button->unset_state_flags(Gtk::STATE_FLAG_PRELIGHT);
    }
  }
}

}  // namespace
}  // namespace cv
