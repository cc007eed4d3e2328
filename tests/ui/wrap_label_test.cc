// The paragraph label measures as a plain wrapping label does at every width, draws the lines it
// measured, and keeps its answers when its text, wrap mode or look changes.
#include <gtest/gtest.h>
#include <gtkmm.h>

#include <string>

#include "support/ui_support.h"
#include "widgets/cv_wrap_label.h"

namespace cv {
namespace {

using test::runUntil;

std::string words(int count) {
  static const char* kWords[] = {"grace", "and", "peace", "be", "multiplied", "unto", "you", "through", "knowledge"};
  std::string out;
  for (int i = 0; i < count; ++i) {
    if (i > 0) out += ' ';
    out += kWords[i % 9];
  }
  return out;
}

int heightFor(Gtk::Widget& w, int width) {
  int minimum = 0, natural = 0;
  w.get_preferred_height_for_width(width, minimum, natural);
  EXPECT_EQ(minimum, natural);
  return natural;
}

// A paragraph label and a plain one with the same text and look, side by side in a window.
struct Pair {
  Pair(const std::string& text, Pango::WrapMode mode, const char* cssClass = nullptr) {
    for (Gtk::Label* l : {static_cast<Gtk::Label*>(&ours), &plain}) {
      l->set_text(text);
      l->set_line_wrap(true);
      l->set_line_wrap_mode(mode);
      l->set_xalign(0);
      if (cssClass != nullptr) l->get_style_context()->add_class(cssClass);
      box.pack_start(*l, Gtk::PACK_SHRINK);
    }
    // A window's least height is its content's height at its least width: a floor on the width,
    // as the app's shell has, keeps it from a column one character wide.
    box.set_size_request(320, -1);
    window.add(box);
    window.set_default_size(560, 300);
    window.show_all();
    EXPECT_TRUE(runUntil([&] { return window.get_mapped() && ours.get_allocated_width() > 1; }));
  }
  Gtk::Window window;
  Gtk::Box box{Gtk::ORIENTATION_VERTICAL};
  CvWrapLabel ours;
  Gtk::Label plain;
};

TEST(CvWrapLabel, MeasuresAsAPlainLabelAtEveryWidth) {
  auto css = Gtk::CssProvider::create();
  css->load_from_data("label.spaced { margin: 3px 7px 5px 11px; font-size: 15px; }");
  Gtk::StyleContext::add_provider_for_screen(Gdk::Screen::get_default(), css, GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  struct Case {
    const char* what;
    int words;
    Pango::WrapMode mode;
    const char* cssClass;
  };
  const Case cases[] = {
      {"a short line", 6, Pango::WRAP_WORD, nullptr},
      {"a few lines, words breaking", 40, Pango::WRAP_WORD_CHAR, nullptr},
      {"a long paragraph", 400, Pango::WRAP_WORD_CHAR, nullptr},
      {"a long paragraph, whole words", 400, Pango::WRAP_WORD, nullptr},
      {"with a CSS margin and size", 120, Pango::WRAP_WORD_CHAR, "spaced"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Pair pair(words(c.words), c.mode, c.cssClass);
    for (int width : {90, 240, 333, 560, 1400}) {
      SCOPED_TRACE(width);
      EXPECT_EQ(heightFor(pair.ours, width), heightFor(pair.plain, width));
    }
    // Heights asked for other widths leave its layout at the allocated width for drawing, and
    // placed in the window it takes the height it measured and draws every line of it.
    pair.ours.queue_draw();
    ASSERT_TRUE(runUntil([&] {
      return pair.ours.get_layout()->get_width() ==
             (pair.ours.get_allocated_width() - (c.cssClass != nullptr ? 18 : 0)) * PANGO_SCALE;
    }));
    EXPECT_EQ(pair.ours.get_allocated_height(), pair.plain.get_allocated_height());
    const int lines = pair.ours.get_layout()->get_line_count();
    EXPECT_EQ(lines, pair.plain.get_layout()->get_line_count());
    if (c.words >= 40) {
      EXPECT_GT(lines, 1);
    }
  }
  Gtk::StyleContext::remove_provider_for_screen(Gdk::Screen::get_default(), css);
}

TEST(CvWrapLabel, WidthsStayUsableAndAHeightWithoutAWidthIsOneLine) {
  Pair longText(words(400), Pango::WRAP_WORD_CHAR);
  int minimum = 0, natural = 0;
  longText.ours.get_preferred_width(minimum, natural);
  EXPECT_GT(minimum, 0);
  EXPECT_LT(minimum, 60);           // a couple of characters where words may break
  EXPECT_GT(natural, 2000);         // far wider than a window: it wraps wherever it is placed
  int oneLine = 0, ignored = 0;
  longText.ours.get_preferred_height(oneLine, ignored);
  EXPECT_GT(oneLine, 0);
  EXPECT_LT(oneLine * 3, heightFor(longText.ours, 560));

  // A short text keeps its exact natural width, so centring and boxes place it as before.
  Pair shortText("Open in Bible", Pango::WRAP_WORD);
  int plainMin = 0, plainNat = 0;
  shortText.ours.get_preferred_width(minimum, natural);
  shortText.plain.get_preferred_width(plainMin, plainNat);
  EXPECT_EQ(natural, plainNat);
  EXPECT_LE(minimum, plainNat);
}

TEST(CvWrapLabel, FollowsItsTextAndFallsBackWhereItCannotMeasure) {
  // It wraps only when told to, as a plain label: one-line labels made by the same factory stay so.
  EXPECT_FALSE(CvWrapLabel("one line").get_line_wrap());

  Pair pair(words(20), Pango::WRAP_WORD_CHAR);
  const int before = heightFor(pair.ours, 200);
  pair.ours.set_text(words(200));
  pair.plain.set_text(words(200));
  EXPECT_GT(heightFor(pair.ours, 200), before);
  EXPECT_EQ(heightFor(pair.ours, 200), heightFor(pair.plain, 200));
  ASSERT_TRUE(runUntil([&] { return pair.ours.get_allocated_height() == pair.plain.get_allocated_height(); }));

  // Ellipsized and width-in-characters labels measure as a plain label does.
  for (Gtk::Label* l : {static_cast<Gtk::Label*>(&pair.ours), &pair.plain}) l->set_ellipsize(Pango::ELLIPSIZE_END);
  int a = 0, b = 0, c = 0, d = 0;
  pair.ours.get_preferred_width(a, b);
  pair.plain.get_preferred_width(c, d);
  EXPECT_EQ(a, c);
  EXPECT_EQ(b, d);
  for (Gtk::Label* l : {static_cast<Gtk::Label*>(&pair.ours), &pair.plain}) {
    l->set_ellipsize(Pango::ELLIPSIZE_NONE);
    l->set_max_width_chars(30);
  }
  pair.ours.get_preferred_width(a, b);
  pair.plain.get_preferred_width(c, d);
  EXPECT_EQ(b, d);
  EXPECT_EQ(heightFor(pair.ours, 300), heightFor(pair.plain, 300));
}


TEST(CvWrapLabel, AnEllipsizedLabelOptedInMeasuresAndCutsAsAPlainOne) {
  // Cut to its lines with an ellipsis, on its own layout: the heights of a plain label at every
  // width, and drawn with the lines a plain label draws, the last one cut where the text is longer.
  for (int lines : {1, 2, 3}) {
    SCOPED_TRACE(lines);
    Pair pair(words(30), Pango::WRAP_WORD_CHAR);
    pair.ours.measureEllipsizedOnLayout();
    for (Gtk::Label* l : {static_cast<Gtk::Label*>(&pair.ours), &pair.plain}) {
      l->set_lines(lines);
      l->set_ellipsize(Pango::ELLIPSIZE_END);
    }
    for (int width : {90, 240, 333, 560, 1400, 4000}) {
      SCOPED_TRACE(width);
      EXPECT_EQ(heightFor(pair.ours, width), heightFor(pair.plain, width));
    }
    int minimum = 0, natural = 0, plainMin = 0, plainNat = 0;
    pair.ours.get_preferred_width(minimum, natural);
    pair.plain.get_preferred_width(plainMin, plainNat);
    EXPECT_EQ(natural, plainNat);
    EXPECT_LE(minimum, natural);
    pair.ours.queue_draw();
    ASSERT_TRUE(runUntil([&] { return pair.ours.get_layout()->get_width() == pair.ours.get_allocated_width() * PANGO_SCALE; }));
    EXPECT_EQ(pair.ours.get_allocated_height(), pair.plain.get_allocated_height());
    EXPECT_EQ(pair.ours.get_layout()->get_line_count(), pair.plain.get_layout()->get_line_count());
    EXPECT_LE(pair.ours.get_layout()->get_line_count(), lines);
    EXPECT_EQ(pair.ours.get_layout()->is_ellipsized(), pair.plain.get_layout()->is_ellipsized());
    if (lines < 3) {
      EXPECT_TRUE(pair.ours.get_layout()->is_ellipsized());
    }
  }
}

}  // namespace
}  // namespace cv
