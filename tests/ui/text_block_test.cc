// The text block on a real display: looks resolved once per theme load and text scale, a theme
// switch that repaints without laying out again while a text-size step does lay out, setters
// that resize only on a change, a block put back in its window that keeps its layouts, a rule in
// its theme colour, and the name assistive tools read.
#include <gtest/gtest.h>
#include <gtkmm.h>

#include <memory>

#include "platform/fonts.h"
#include "support/ui_support.h"
#include "widgets/cv_text_block.h"
#include "widgets/cv_theme_host.h"

namespace cv {
namespace {

using test::runUntil;

constexpr const char* kQuote =
    "Thy word is a lamp unto my feet, and a light unto my path. I have sworn, and I will "
    "perform it, that I will keep thy righteous judgments.";

CvTextLook quoteLook() {
  return CvTextLook{.families = {fonts::kSerif},
                    .size = 16,
                    .style = CvFontStyle::italic,
                    .color = CvTextColor::scheme(&ColorScheme::onSurface),
                    .lineHeight = 1.5};
}

struct Window {
  Window() {
    theme.overrideDesktopDark(false);
    theme.setMode(ThemeMode::light);
    box.get_style_context()->add_class("cv-root");
    theme.attachTo(box);
    block = Gtk::make_managed<CvTextBlock>(std::vector<CvTextPart>{
        {.key = "quote", .text = kQuote, .look = quoteLook()},
        {.key = "source",
         .text = "Psalm 119:105",
         .look = {.size = 13, .weight = 700, .color = CvTextColor::token(&CvTokens::muted)},
         .maxLines = 1,
         .gapAbove = 6}});
    block->setFillsWidth(true);
    block->signal_size_allocate().connect([this](Gtk::Allocation&) { ++allocations; });
    block->signal_draw().connect(
        [this](const Cairo::RefPtr<Cairo::Context>&) {
          ++draws;
          return false;
        },
        false);
    box.pack_start(*block, Gtk::PACK_SHRINK);
    window.add(box);
    window.set_default_size(320, 400);
    window.show_all();
    EXPECT_TRUE(runUntil([this] { return draws > 0; }));
  }
  // Runs until the block has been drawn again.
  bool redrawn() {
    const int before = draws;
    window.queue_draw();
    return runUntil([&] { return draws > before; });
  }

  CvThemeHost theme;
  Gtk::Window window;
  Gtk::Box box{Gtk::ORIENTATION_VERTICAL};
  CvTextBlock* block = nullptr;
  int allocations = 0, draws = 0;
};

TEST(TextLook, ResolvedOncePerContextInABoundedTable) {
  const Theme light = buildTheme(Brightness::light);
  CvLookContext context{.theme = &light,
                        .generation = 7,
                        .textScale = 1.25,
                        .font = Pango::FontDescription("Lato 11")};
  const CvTextLook look = quoteLook();
  const auto first = look.resolve(context);
  EXPECT_EQ(look.resolve(context), first) << "the same look in the same style is kept";
  EXPECT_EQ(first->face.font.get_family(), fonts::kSerif);
  EXPECT_EQ(first->face.font.get_style(), Pango::STYLE_ITALIC);
  EXPECT_DOUBLE_EQ(first->face.font.get_size() / double(PANGO_SCALE), 20);
  EXPECT_DOUBLE_EQ(first->face.linePitch, 30);
  // Icons keep their size; a look left at the style's own takes its font.
  EXPECT_EQ(
      CvTextLook::icon(CvIconFont::phosphorRegular, 20).resolve(context)->face.font.get_size(),
      20 * PANGO_SCALE);
  const auto own = CvTextLook{}.resolve(context);
  EXPECT_EQ(own->face.font.get_family(), "Lato");
  EXPECT_EQ(own->face.font.get_size(), 11 * PANGO_SCALE);

  CvLookContext next = context;
  next.generation = 8;
  EXPECT_NE(look.resolve(next), first) << "a new theme load resolves again";
  for (int i = 0; i < int(CvTextLook::kKeptLooks) * 2; ++i) {
    CvTextLook sized = look;
    sized.size = 10 + i * 0.25;
    sized.resolve(context);
  }
  EXPECT_EQ(cvKeptLookCount(), CvTextLook::kKeptLooks);
}

TEST(TextLook, ColoursFollowTheirRoles) {
  const Theme dark = buildTheme(Brightness::dark);
  const Gdk::RGBA css("rgba(10,20,30,0.5)");
  auto ink = [&](CvTextColor c) { return c.resolve(dark, css); };
  const Rgb on = dark.colors.onSurface, muted = tokensOf(dark).muted;
  EXPECT_EQ(ink(CvTextColor::scheme(&ColorScheme::onSurface)),
            (TextInk{on.r / 255.0, on.g / 255.0, on.b / 255.0, 1}));
  EXPECT_EQ(ink(CvTextColor::token(&CvTokens::muted, 0.6)),
            (TextInk{muted.r / 255.0, muted.g / 255.0, muted.b / 255.0, 0.6}));
  EXPECT_EQ(ink(CvTextColor::fixed(rgb(0xFF0000), 0.5)), (TextInk{1, 0, 0, 0.5}));
  EXPECT_NEAR(ink(CvTextColor::style(0.5)).a, 0.25, 1e-9);
  EXPECT_NEAR(ink(CvTextColor::style()).g, 20 / 255.0, 1e-9);
}

// A theme switch keeps every layout and repaints in the new colours, the quotation still
// italic; a text-size step lays the texts out again, larger.
TEST(TextBlock, RestylesOnlyWhatChanged) {
  Window w;
  const int height = w.block->get_allocated_height();
  const Glib::RefPtr<Pango::Layout> quote = w.block->layout().layoutOf(0);
  ASSERT_TRUE(quote);
  EXPECT_EQ(quote->get_font_description().get_style(), Pango::STYLE_ITALIC);
  const TextInk lightInk = w.block->layout().parts()[0].ink;

  w.theme.setMode(ThemeMode::dark);
  ASSERT_TRUE(w.redrawn());
  EXPECT_EQ(w.block->layout().layoutOf(0), quote) << "a new colour lays nothing out again";
  EXPECT_EQ(quote->get_font_description().get_style(), Pango::STYLE_ITALIC);
  const Rgb dark = buildTheme(Brightness::dark).colors.onSurface;
  EXPECT_NE(w.block->layout().parts()[0].ink, lightInk);
  EXPECT_NEAR(w.block->layout().parts()[0].ink.r, dark.r / 255.0, 1e-9);

  w.theme.setUserTextScale(1.5);
  ASSERT_TRUE(runUntil([&] { return w.block->get_allocated_height() > height * 5 / 4; }));
  EXPECT_NE(w.block->layout().layoutOf(0), quote);
}

// Taken from its window and put back (a row box cleared and filled again), a block keeps its
// layouts: the toolkit gives it a new context and restyles it on the way out and back.
TEST(TextBlock, PutBackInItsWindowItLaysNothingOutAgain) {
  Window w;
  const Glib::RefPtr<Pango::Layout> quote = w.block->layout().layoutOf(0);
  ASSERT_TRUE(quote);
  const int height = w.block->get_allocated_height();
  const Glib::RefPtr<Pango::Context> before = w.block->get_pango_context();
  w.block->reference();
  w.box.remove(*w.block);
  w.box.pack_start(*w.block, Gtk::PACK_SHRINK);
  w.block->unreference();
  ASSERT_TRUE(w.redrawn());
  ASSERT_TRUE(runUntil([&] { return w.block->get_allocated_height() == height; }));
  EXPECT_NE(w.block->get_pango_context(), before) << "the toolkit's new context";
  EXPECT_EQ(w.block->layout().layoutOf(0), quote);
}

TEST(TextBlock, SettersResizeOnlyOnAChange) {
  Window w;
  ASSERT_TRUE(w.redrawn());
  const int allocations = w.allocations;
  w.block->setText("source", "Psalm 119:105");
  w.block->setLook("source", w.block->parts()[1].look);
  ASSERT_TRUE(w.redrawn());
  EXPECT_EQ(w.allocations, allocations) << "the same text asks for no new size";

  const int height = w.block->get_allocated_height();
  w.block->setText("source", std::string(kQuote) + " " + kQuote);
  EXPECT_EQ(w.block->text("source"), std::string(kQuote) + " " + kQuote);
  ASSERT_TRUE(runUntil([&] { return w.allocations > allocations; }));
  EXPECT_EQ(w.block->get_allocated_height(), height) << "one line, cut";
  w.block->setText("quote", "Short.");
  ASSERT_TRUE(runUntil([&] { return w.block->get_allocated_height() < height; }));
}

// A rule takes its height above the texts and paints it across the width in its colour under
// the theme in effect, and is not read aloud.
TEST(TextBlock, ARuleIsPaintedInItsThemeColour) {
  Window w;
  const std::vector<CvTextPart> texts{{.key = "name", .text = "Psalms", .maxLines = 1}};
  std::vector<CvTextPart> ruled = texts;
  ruled.front().gapAbove = 5;
  ruled.insert(ruled.begin(), CvTextPart::divider(CvTextColor::token(&CvTokens::divider), 2));
  auto* plain = Gtk::make_managed<CvTextBlock>(texts);
  auto* block = Gtk::make_managed<CvTextBlock>(ruled);
  w.box.pack_start(*plain, Gtk::PACK_SHRINK);
  w.box.pack_start(*block, Gtk::PACK_SHRINK);
  w.box.show_all();
  ASSERT_TRUE(runUntil([&] { return block->get_allocated_width() > 100; }));
  EXPECT_EQ(block->get_allocated_height(), plain->get_allocated_height() + 2 + 5);
  EXPECT_EQ(block->get_accessible()->get_name(), "Psalms");
  // The rule's rows, at the middle and the far end; the gap under them stays clear.
  auto painted = [&](const CvTokens& tokens) {
    const int width = block->get_allocated_width(), height = block->get_allocated_height();
    auto image = Cairo::ImageSurface::create(Cairo::FORMAT_ARGB32, width, height);
    auto cr = Cairo::Context::create(image);
    gtk_widget_draw(GTK_WIDGET(block->gobj()), cr->cobj());
    image->flush();
    auto at = [&](int x, int y) {
      const unsigned char* p = image->get_data() + y * image->get_stride() + x * 4;
      return Rgb{p[2], p[1], p[0]};
    };
    return at(width / 2, 0) == tokens.divider && at(width - 1, 1) == tokens.divider &&
           image->get_data()[3 * image->get_stride() + (width / 2) * 4 + 3] == 0;
  };
  EXPECT_TRUE(painted(CvTokens::light()));
  w.theme.setMode(ThemeMode::dark);
  EXPECT_TRUE(runUntil([&] { return painted(CvTokens::dark()); }));
}

TEST(TextBlock, ReadAsALabelNamedByItsTexts) {
  Window w;
  Glib::RefPtr<Atk::Object> accessible = w.block->get_accessible();
  ASSERT_TRUE(accessible);
  EXPECT_EQ(accessible->get_role(), Atk::ROLE_LABEL);
  EXPECT_EQ(accessible->get_name(), kQuote);
  EXPECT_EQ(accessible->get_description(), "Psalm 119:105");
  w.block->setText("quote", "Thy word");
  EXPECT_EQ(w.block->get_accessible()->get_name(), "Thy word");

  // A line's glyphs are not read, nor is markup.
  CvTextBlock line(
      {CvTextPart::line("head", {CvTextRun::glyph(0xE184, CvIconFont::phosphorRegular, 20),
                                 CvTextRun{.text = "Programmes", .gapBefore = 10},
                                 CvTextRun{.text = "3", .gapBefore = 10, .atEnd = true}}),
       CvTextPart{.text = "<b>Bold</b> &amp; plain", .markup = true}});
  EXPECT_EQ(line.get_accessible()->get_name(), "Programmes 3");
  EXPECT_EQ(line.get_accessible()->get_description(), "Bold & plain");
}

}  // namespace
}  // namespace cv
