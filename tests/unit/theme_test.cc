// Themes: the fixed colour table, tokens and their blending, text scale, and the CSS text.
#include "theme.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <sstream>
#include <string>

namespace cv {
namespace {

// Each row carries the expected and the built colour for both brightnesses, so one loop checks the
// whole table; the role name serves only to label a failure. Rows are filled by position, light
// before dark in each pair, so swapped columns would still compile.
TEST(Theme, FixedRolesPerBrightness) {
  const Theme light = buildTheme(Brightness::light);
  const Theme dark = buildTheme(Brightness::dark);
  struct Case {
    const char* role;
    Rgb light, dark, gotLight, gotDark;
  } cases[] = {
      {"primary", rgb(0x1B5F8E), rgb(0x4FA8E8), light.colors.primary, dark.colors.primary},
      {"onPrimary", rgb(0xFFFFFF), rgb(0x06121D), light.colors.onPrimary, dark.colors.onPrimary},
      {"primaryContainer", rgb(0xCFE2F1), rgb(0x1D3549), light.colors.primaryContainer,
       dark.colors.primaryContainer},
      {"onPrimaryContainer", rgb(0x0E3A58), rgb(0xB8DCF6), light.colors.onPrimaryContainer,
       dark.colors.onPrimaryContainer},
      {"secondary", rgb(0x245F8C), rgb(0x86C6F0), light.colors.secondary, dark.colors.secondary},
      {"onSecondary", rgb(0xFFFFFF), rgb(0x06121D), light.colors.onSecondary, dark.colors.onSecondary},
      {"surface", Rgb{239, 246, 252}, rgb(0x0D1520), light.colors.surface, dark.colors.surface},
      {"onSurface", rgb(0x17242F), rgb(0xDFE9F2), light.colors.onSurface, dark.colors.onSurface},
      {"surfaceContainerLow", rgb(0xDEEAF4), rgb(0x16212E), light.colors.surfaceContainerLow,
       dark.colors.surfaceContainerLow},
      {"surfaceContainerHighest", rgb(0xD3E3F0), rgb(0x1D2B3A), light.colors.surfaceContainerHighest,
       dark.colors.surfaceContainerHighest},
      {"onSurfaceVariant", rgb(0x47596A), rgb(0x8CA0B2), light.colors.onSurfaceVariant,
       dark.colors.onSurfaceVariant},
      {"outline", rgb(0xBFD4E4), rgb(0x2A3A4B), light.colors.outline, dark.colors.outline},
      {"outlineVariant", rgb(0xCFE0EC), rgb(0x27323E), light.colors.outlineVariant, dark.colors.outlineVariant},
      {"tabIndicator", rgb(0xCFE2F1), rgb(0x1D3549), light.tabIndicator, dark.tabIndicator},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.gotLight, c.light) << c.role << " light " << c.gotLight.hex();
    EXPECT_EQ(c.gotDark, c.dark) << c.role << " dark " << c.gotDark.hex();
  }
  // Ties the one surface given in decimal to its written form: 239, 246, 252 come out as EF, F6,
  // FC, in capitals and with a leading #.
  EXPECT_EQ(light.colors.surface.hex(), "#EFF6FC");
}

TEST(Theme, TokensOfAThemeWithoutExtensionFollowItsBrightness) {
  for (Brightness b : {Brightness::light, Brightness::dark}) {
    Theme theme = buildTheme(b);
    // Must stop the test here when the tokens are absent, since the next line dereferences the
    // optional.
    ASSERT_TRUE(theme.tokens.has_value());
    EXPECT_EQ(*theme.tokens, CvTokens::forBrightness(b));
    // With its own tokens gone, the theme still has its brightness, and tokensOf has to choose the
    // set from that.
    theme.tokens.reset();
    EXPECT_EQ(tokensOf(theme), CvTokens::forBrightness(b));
  }
  // The checks above compare forBrightness with itself in effect; these literals pin one real
  // colour in each set.
  EXPECT_EQ(CvTokens::dark().accent, rgb(0x86C6F0));
  EXPECT_EQ(CvTokens::light().fill, rgb(0xD3E3F0));
}

// The other set is passed by pointer, and null leaves the tokens as they are whatever the
// fraction. At 0 and 1 the result must equal an end exactly, with no rounding drift.
TEST(Theme, TokensBlendChannelByChannel) {
  const CvTokens& a = CvTokens::light();
  const CvTokens& b = CvTokens::dark();
  EXPECT_EQ(a.lerp(&b, 0), a);
  EXPECT_EQ(a.lerp(&b, 1), b);
  EXPECT_EQ(a.lerp(nullptr, 0.5), a);
  // #BFD4E4 -> #2A3A4B halfway, rounded per channel.
  EXPECT_EQ(a.lerp(&b, 0.5).border, (Rgb{0x75, 0x87, 0x98}));
  // A quarter of 255 is 63.75, so 64 shows rounding to nearest where truncation would give 63.
  EXPECT_EQ(rgb(0x000000).lerp(rgb(0xFFFFFF), 0.25), (Rgb{64, 64, 64}));
}

// Parsing takes six hex digits in either case, with or without the #, and yields an empty optional
// for anything else tried here: no text, five or seven digits, or a G among them. Writing gives
// capitals with the #.
TEST(Theme, ColourHexRoundTrips) {
  EXPECT_EQ(Rgb::parse("#1b5f8e"), rgb(0x1B5F8E));
  EXPECT_EQ(Rgb::parse("1B5F8E")->hex(), "#1B5F8E");
  for (const char* bad : {"", "#12345", "#1234567", "#12345G"}) EXPECT_FALSE(Rgb::parse(bad)) << bad;
}

// The dimmed accent is taken across brightnesses: asking for light gives 86C6F0, which is the dark
// tokens' accent. The rule colour has a separate value for each brightness.
TEST(Theme, OppositeAccentAndStrongsRule) {
  EXPECT_EQ(cvDimmedAccent(Brightness::dark), rgb(0x245F8C));
  EXPECT_EQ(cvDimmedAccent(Brightness::light), rgb(0x86C6F0));
  EXPECT_EQ(strongsRuleColor(Brightness::dark), rgb(0x5881B1));
  EXPECT_EQ(strongsRuleColor(Brightness::light), rgb(0x547390));
  const CvTextStyle k = cvKickerStyle(rgb(0x123456));
  EXPECT_EQ(k.size, 9);
  EXPECT_EQ(k.weight, 600);
  EXPECT_DOUBLE_EQ(k.letterSpacing, 1.53);
  EXPECT_DOUBLE_EQ(k.lineHeight, 1.0);
  EXPECT_EQ(k.color, rgb(0x123456));
}

TEST(Theme, ComposedTextScale) {
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  constexpr double kInf = std::numeric_limits<double>::infinity();
  struct Case {
    double system, user, expected;
  } cases[] = {
      {1.25, 1.6, 1.8}, {0.5, 1.0, 0.8}, {1, 0, 1},   {1, kNaN, 1},    {1, -1, 1},  {1.2, kInf, 1.2},
      {kNaN, 1.3, 1.3}, {0, 1.5, 1.5},   {1, 1.1, 1.1}, {1.5, 1.1, 1.65}, {1, 0.5, 0.8},
  };
  for (const auto& c : cases) {
    EXPECT_NEAR(composeTextScaler(c.system, c.user), c.expected, 1e-12) << c.system << " × " << c.user;
  }
}

TEST(Theme, CssCarriesEachBrightnessColours) {
  const std::string light = buildThemeCss(buildTheme(Brightness::light));
  const std::string dark = buildThemeCss(buildTheme(Brightness::dark));
  EXPECT_NE(light, dark);
  for (const char* c : {"#EFF6FC", "#17242F", "#DEEAF4", "#BFD4E4", "#245F8C", "#D3E3F0", "#CFE2F1"}) {
    EXPECT_NE(light.find(c), std::string::npos) << c;
  }
  // Dark colours are also looked for in the light sheet, where finding one would mean a rule
  // ignores the brightness. The search is exact, so the capitals matter.
  for (const char* c : {"#0D1520", "#DFE9F2", "#16212E", "#2A3A4B", "#86C6F0", "#1D2B3A", "#1D3549"}) {
    EXPECT_NE(dark.find(c), std::string::npos) << c;
    EXPECT_EQ(light.find(c), std::string::npos) << c;
  }
  // Component shapes are the same in both.
  for (const char* shape : {"border-radius: 18px 18px 0 0", "border-radius: 14px", "border-radius: 10px",
                            "padding: 11px 14px", "padding: 4px 16px"}) {
    EXPECT_NE(light.find(shape), std::string::npos) << shape;
    EXPECT_NE(dark.find(shape), std::string::npos) << shape;
  }
}

// Sizes are written with two decimals, which the searched strings rely on: 15 × 1.5 is "22.50px".
// A NaN scale must give the very same sheet as 1.0.
TEST(Theme, CssFontSizesFollowTheTextScale) {
  const Theme theme = buildTheme(Brightness::light);
  const std::string base = buildThemeCss(theme, 1.0);
  const std::string big = buildThemeCss(theme, 1.5);
  EXPECT_NE(base.find("font-size: 15.00px"), std::string::npos);  // top bar title
  EXPECT_NE(big.find("font-size: 22.50px"), std::string::npos);
  EXPECT_NE(big.find("font-size: 13.50px"), std::string::npos);  // kicker 9 × 1.5
  EXPECT_EQ(buildThemeCss(theme, std::numeric_limits<double>::quiet_NaN()), base);
}

// The two sheets hold every declaration of the whole sheet, each once and under its own
// selector; only the sizes change with the text scale, and only the base with the brightness.
TEST(Theme, SplitSheetsKeepEveryDeclarationAndOnlyTheSizesFollowTheScale) {
  // Reduces a sheet to "selector|line" entries, so rule order is ignored but a declaration that is
  // doubled or moved to another selector shows up. It relies on the sheet's layout: a selector
  // line ends in " {", a closing brace stands alone, and any other line counts as a declaration.
  auto declarations = [](const std::string& css) {
    std::multiset<std::string> out;
    std::string selector;
    std::istringstream in(css);
    for (std::string line; std::getline(in, line);) {
      // The length test comes first because size() - 2 would wrap around on the lone "}" and make
      // compare throw.
      if (line.size() > 2 && line.compare(line.size() - 2, 2, " {") == 0) {
        selector = line;
      } else if (line != "}") {
        out.insert(selector + "|" + line);
      }
    }
    return out;
  };
  for (Brightness b : {Brightness::light, Brightness::dark}) {
    const Theme theme = buildTheme(b);
    for (double scale : {0.8, 1.0, 1.8}) {
      const std::string css = buildThemeCss(theme, scale);
      const ThemeCssSheets sheets = splitThemeCss(css);
      std::multiset<std::string> both = declarations(sheets.base);
      for (const std::string& d : declarations(sheets.sizes)) {
        // The bar and two spaces anchor the match to the start of the declaration, so a property
        // merely containing these names does not pass.
        EXPECT_TRUE(d.find("|  font-size: ") != std::string::npos || d.find("|  letter-spacing: ") != std::string::npos)
            << d;
        both.insert(d);
      }
      // Base and sizes merged must equal the whole as multisets, which fails if splitting loses,
      // repeats or reassigns a line.
      EXPECT_EQ(both, declarations(css)) << scale;
      EXPECT_EQ(sheets.base.find("font-size"), std::string::npos);
      EXPECT_EQ(sheets.base.find("letter-spacing"), std::string::npos);
      // 1.3 is none of the loop's scales, so the base is always compared with one built at a
      // different scale.
      EXPECT_EQ(sheets.base, splitThemeCss(buildThemeCss(theme, 1.3)).base) << scale;
    }
  }
  const ThemeCssSheets light = splitThemeCss(buildThemeCss(buildTheme(Brightness::light), 1.2));
  const ThemeCssSheets dark = splitThemeCss(buildThemeCss(buildTheme(Brightness::dark), 1.2));
  EXPECT_EQ(light.sizes, dark.sizes);
  EXPECT_NE(light.base, dark.base);
  // Sizes that never changed, or an empty sizes sheet, would satisfy the equality between light
  // and dark; a different scale has to change them.
  EXPECT_NE(light.sizes, splitThemeCss(buildThemeCss(buildTheme(Brightness::light), 1.3)).sizes);
}

}  // namespace
}  // namespace cv
