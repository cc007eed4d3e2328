// The highlight palette over colour name x brightness, and the reading typeface table.
#include <gtest/gtest.h>

#include "widgets/highlight_palette_model.h"
#include "text/reading_fonts_model.h"

namespace cv {
namespace {

TEST(HighlightPalette, SwatchAndFillByNameAndBrightness) {
  const Theme light = buildTheme(Brightness::light);
  const Theme dark = buildTheme(Brightness::dark);
  struct Case {
    const char* name;
    std::uint32_t swatch;
  };
  // Names outside the list, here purple and the empty string, fall back to yellow's colour instead
  // of failing.
  const Case cases[] = {
      {"yellow", 0xFFFDD835}, {"blue", 0xFF42A5F5},   {"green", 0xFF66BB6A},
      {"orange", 0xFFFB8C00}, {"red", 0xFFE53935},    {"purple", 0xFFFDD835},
      {"", 0xFFFDD835},       {"blue|u", 0xFFFDD835},  // the swatch compares the bare name
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(highlightSwatch(c.name), Rgba::argb(c.swatch));
  }
  // The fill drops the part from the bar onward before the lookup, so blue|u finds blue here
  // although the swatch above does not.
  const Case fills[] = {{"yellow", 0xFFFDD835}, {"blue", 0xFF42A5F5}, {"blue|u", 0xFF42A5F5},
                        {"red|s", 0xFFE53935},  {"green", 0xFF66BB6A}, {"nonsense", 0xFFFDD835}};
  for (const Case& c : fills) {
    SCOPED_TRACE(c.name);
    // The alpha replaces the opaque one of the table: 0.40 on the light theme, 0.34 on the dark.
    EXPECT_EQ(namedHighlightColor(light, c.name), Rgba::argb(c.swatch).withAlpha(0.40));
    EXPECT_EQ(namedHighlightColor(dark, c.name), Rgba::argb(c.swatch).withAlpha(0.34));
  }
  // "default" is the theme's secondary colour, whatever suffix it carries.
  for (const char* name : {"default", "default|u", "default|s"}) {
    EXPECT_EQ(namedHighlightColor(light, name), (Rgba{light.colors.secondary, 0.22}));
    EXPECT_EQ(namedHighlightColor(dark, name), (Rgba{dark.colors.secondary, 0.28}));
  }
  EXPECT_EQ(highlightColor(dark), (Rgba{dark.colors.secondary, 0.28}));
  // The swatch takes no theme, so it cannot give the secondary colour and default ends in the
  // yellow fallback.
  EXPECT_EQ(highlightSwatch("default"), Rgba::argb(0xFFFDD835));
}

TEST(HighlightPalette, FillOnlyForFillStyleAndThemeDependentColours) {
  const Theme light = buildTheme(Brightness::light);
  const Theme dark = buildTheme(Brightness::dark);
  const Highlight under{"blue", HighlightStyle::underline};
  const Highlight strike{"red", HighlightStyle::strike};
  const Highlight fill{"green", HighlightStyle::fill};
  // A null highlight stands for no highlight and gives no colour. Underline and strike give none
  // either, so having a highlight does not imply having a fill.
  EXPECT_EQ(highlightFill(light, nullptr), std::nullopt);
  EXPECT_EQ(highlightFill(light, &under), std::nullopt);
  EXPECT_EQ(highlightFill(dark, &strike), std::nullopt);
  EXPECT_EQ(highlightFill(light, &fill), Rgba::argb(0xFF66BB6A).withAlpha(0.40));
  EXPECT_EQ(highlightFill(dark, &fill), Rgba::argb(0xFF66BB6A).withAlpha(0.34));

  EXPECT_EQ(wordsOfChristColor(light), Rgba::argb(0xFFB3261E));
  EXPECT_EQ(wordsOfChristColor(dark), Rgba::argb(0xFFFF8A80));
  // The tints share the primary colour and differ in alpha, so they follow the theme by
  // themselves; the words of Christ use a fixed colour for each brightness.
  EXPECT_EQ(readerFlashTint(dark), (Rgba{dark.colors.primary, 0.2}));
  EXPECT_EQ(readerSelectedVerseTint(light), (Rgba{light.colors.primary, 0.1}));
  EXPECT_EQ(readerSelectedWordsTint(light), (Rgba{light.colors.primary, 0.28}));
}

TEST(ReadingFonts, TypefaceTable) {
  struct Case {
    const char* id;
    const char* family;  // nullptr: none
    std::vector<std::string> fallbacks;
    const char* pangoList;
  };
  const Case cases[] = {
      {"system", nullptr, {}, ""},
      {"serif", "PTSerif", {"Lato", "AtkinsonHyperlegible"}, "PTSerif,Lato,AtkinsonHyperlegible"},
      {"sans", "Lato", {"PTSerif", "AtkinsonHyperlegible"}, "Lato,PTSerif,AtkinsonHyperlegible"},
      {"readable", "AtkinsonHyperlegible", {"Lato", "PTSerif"},
       "AtkinsonHyperlegible,Lato,PTSerif"},
      {"comic", nullptr, {}, ""},
      {"", nullptr, {}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    const auto family = readingFontFamily(c.id);
    // Presence is compared first, and the guard below keeps a mismatch from dereferencing an empty
    // optional or reading a null name.
    EXPECT_EQ(family.has_value(), c.family != nullptr);
    if (family && c.family) {
      EXPECT_EQ(*family, c.family);
    }
    // The fallbacks are the other two families and leave out the chosen one, so the joined list
    // names each family once. An unknown id behaves like system: no family, no fallbacks and an
    // empty list.
    EXPECT_EQ(readingFontFallback(c.id), c.fallbacks);
    EXPECT_EQ(joinFamilies(readingFamilyList(c.id)), c.pangoList);
    // The split-view column finds the same fallbacks from the family alone.
    EXPECT_EQ(fontFallbackForFamily(family), c.fallbacks);
  }
  EXPECT_TRUE(fontFallbackForFamily(std::string("Times")).empty());
  // Asserted because the next line reads element 3.
  ASSERT_EQ(readingTypefaces().size(), 4u);
  EXPECT_EQ(readingTypefaces()[3].labelKey, "typefaceReadable");
}

}  // namespace
}  // namespace cv
