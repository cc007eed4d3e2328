// The vendored fonts: every family name the app uses reaches its own file, and the icon fonts
// carry the glyphs the shell draws.
#include "platform/fonts.h"

#include <gtest/gtest.h>
#include <fontconfig/fontconfig.h>
#include <gtk/gtk.h>
#include <hb.h>
#include <pango/pangocairo.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

namespace cv {
namespace {

namespace fs = std::filesystem;

// Registers the bundled fonts once for the whole suite, then asks Pango for families and checks
// which file's bytes come back. load() turns a family, style and weight into a PangoFont, and
// resolvedFile() matches that font's data against the files in assets/fonts. The tests share the
// stored registration result and Fontconfig's process-wide state. The last test rebuilds that
// state, so the app fonts have to return before it can resolve families again.
const std::string kDataDir = std::string(CV_BUNDLE_DIR) + "/data";

class Fonts : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { registration = fonts::registerAppFonts(kDataDir); }

  // Which vendored file Pango picks for a family in a style: the face's bytes are compared with
  // each file's ("" when none matches).
  static std::string resolvedFile(const char* family, PangoStyle style, PangoWeight weight) {
    PangoFont* font = load(family, style, weight);
    if (font == nullptr) return {};
    // The blob is a new reference to release below, while the HarfBuzz font and face are borrowed
    // from the PangoFont.
    hb_blob_t* blob = hb_face_reference_blob(hb_font_get_face(pango_font_get_hb_font(font)));
    unsigned int length = 0;
    const char* data = hb_blob_get_data(blob, &length);
    std::string found;
    for (const auto& entry : fs::directory_iterator(fs::path(kDataDir) / "assets" / "fonts")) {
      // Comparing sizes first means a file is read only when its length equals the face's.
      if (!entry.is_regular_file() || entry.file_size() != length) continue;
      std::ifstream in(entry.path(), std::ios::binary);
      std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      if (bytes.size() == length && std::memcmp(bytes.data(), data, length) == 0) {
        // The scan goes on after a match, so of two identical files the one iterated last gives
        // the name.
        found = entry.path().filename().string();
      }
    }
    // data points into the blob, so the blob is released only after the last comparison.
    hb_blob_destroy(blob);
    g_object_unref(font);
    return found;
  }

  static PangoFont* load(const char* family, PangoStyle style = PANGO_STYLE_NORMAL,
                         PangoWeight weight = PANGO_WEIGHT_NORMAL) {
    // The default font map is borrowed and must not be released, unlike the context and
    // description created from here on.
    PangoFontMap* map = pango_cairo_font_map_get_default();
    PangoContext* context = pango_font_map_create_context(map);
    PangoFontDescription* desc = pango_font_description_new();
    pango_font_description_set_family(desc, family);
    pango_font_description_set_style(desc, style);
    pango_font_description_set_weight(desc, weight);
    pango_font_description_set_size(desc, 16 * PANGO_SCALE);
    // The caller owns the returned font and must unref it; null means nothing could be loaded.
    PangoFont* font = pango_font_map_load_font(map, context, desc);
    pango_font_description_free(desc);
    g_object_unref(context);
    return font;
  }

  static inline fonts::FontRegistration registration;
};

TEST_F(Fonts, RegistrationTakesEveryVendoredFile) {
  EXPECT_TRUE(registration.ok()) << registration.fontsDir;
  // Fifteen matches the distinct files in the table of the next test: four each for serif, sans
  // and readable, two Phosphor and one Material. Adding or dropping a vendored font changes this
  // number.
  EXPECT_EQ(registration.filesAdded, 15);
  // A second call is a no-op that reports the first.
  const fonts::FontRegistration again = fonts::registerAppFonts(kDataDir);
  EXPECT_EQ(again.filesAdded, registration.filesAdded);
}

TEST_F(Fonts, EachFamilyAndStyleReachesItsOwnFile) {
  struct Case {
    const char* family;
    PangoStyle style;
    PangoWeight weight;
    const char* file;
  };
  constexpr PangoStyle N = PANGO_STYLE_NORMAL;
  constexpr PangoStyle I = PANGO_STYLE_ITALIC;
  constexpr PangoWeight R = PANGO_WEIGHT_NORMAL;
  constexpr PangoWeight B = PANGO_WEIGHT_BOLD;
  const Case cases[] = {
      {fonts::kSerif, N, R, "PTSerif-Regular.ttf"},
      {fonts::kSerif, I, R, "PTSerif-Italic.ttf"},
      {fonts::kSerif, N, B, "PTSerif-Bold.ttf"},
      {fonts::kSerif, I, B, "PTSerif-BoldItalic.ttf"},
      {fonts::kSans, N, R, "Lato-Regular.ttf"},
      {fonts::kSans, I, R, "Lato-Italic.ttf"},
      {fonts::kSans, N, B, "Lato-Bold.ttf"},
      {fonts::kSans, I, B, "Lato-BoldItalic.ttf"},
      {fonts::kReadable, N, R, "AtkinsonHyperlegible-Regular.ttf"},
      {fonts::kReadable, I, R, "AtkinsonHyperlegible-Italic.ttf"},
      {fonts::kReadable, N, B, "AtkinsonHyperlegible-Bold.ttf"},
      {fonts::kReadable, I, B, "AtkinsonHyperlegible-BoldItalic.ttf"},
      {fonts::kPhosphorRegular, N, R, "Phosphor-Regular.ttf"},
      {fonts::kPhosphorFill, N, R, "Phosphor-Fill.ttf"},
      // A bold request for an icon font still gets the one face it has.
      {fonts::kPhosphorFill, N, B, "Phosphor-Fill.ttf"},
      {fonts::kMaterialIcons, N, R, "MaterialIcons-Regular.ttf"},
      {"MaterialIcons", N, R, "MaterialIcons-Regular.ttf"},
      // The files' own names reach them as well.
      {"PT Serif", N, R, "PTSerif-Regular.ttf"},
      {"Atkinson Hyperlegible", N, R, "AtkinsonHyperlegible-Regular.ttf"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(resolvedFile(c.family, c.style, c.weight), c.file)
        << c.family << " style " << c.style << " weight " << c.weight;
  }
}

TEST_F(Fonts, PangoDescribesTheFamiliesByTheAppsNames) {
  for (const char* family : {fonts::kSerif, fonts::kSans, fonts::kReadable,
                             fonts::kPhosphorRegular, fonts::kPhosphorFill}) {
    PangoFont* font = load(family);
    ASSERT_NE(font, nullptr) << family;
    PangoFontDescription* desc = pango_font_describe(font);
    // The family string belongs to desc, so it is compared before desc is freed.
    EXPECT_STREQ(pango_font_description_get_family(desc), family);
    pango_font_description_free(desc);
    g_object_unref(font);
  }
}

TEST_F(Fonts, OtherFamiliesAreNotTakenOver) {
  for (const char* family : {"DejaVu Sans", "Sans", "Serif", "Monospace"}) {
    // An empty result means that the loaded face matches no vendored file, or that no font was
    // loaded.
    EXPECT_EQ(resolvedFile(family, PANGO_STYLE_NORMAL, PANGO_WEIGHT_NORMAL), "") << family;
  }
}

TEST_F(Fonts, PhosphorWeightsHoldTheShellsGlyphs) {
  // Tab bar, More sheet and banner icons.
  const gunichar glyphs[] = {0xE2C2, 0xE0E4, 0xE33C, 0xE472, 0xE1FE, 0xE712,
                             0xE62C, 0xE6A2, 0xE758, 0xE0EA, 0xE272, 0xE4E0};
  for (const char* family : {fonts::kPhosphorRegular, fonts::kPhosphorFill}) {
    PangoFont* font = load(family);
    ASSERT_NE(font, nullptr) << family;
    for (gunichar ch : glyphs) {
      // This asks the font itself, without fallback, so a glyph present only in another font does
      // not count.
      EXPECT_TRUE(pango_font_has_char(font, ch)) << family << " U+" << std::hex << ch;
    }
    g_object_unref(font);
  }
}

TEST_F(Fonts, ComeBackAfterTheFontConfigurationIsRebuilt) {
  const auto appFonts = [] {
    // The application set is separate from the system fonts. The current configuration is looked
    // up on every call, so the count follows a rebuild.
    FcFontSet* set = FcConfigGetFonts(FcConfigGetCurrent(), FcSetApplication);
    return set == nullptr ? 0 : set->nfont;
  };
  // The set counts faces and filesAdded counts files; they agree while each file holds a single
  // face.
  ASSERT_EQ(appFonts(), registration.filesAdded);
  // What GTK does when the desktop reports changed font folders.
  ASSERT_TRUE(FcInitReinitialize());
  // The rebuilt configuration starts without application fonts, which proves that the later count
  // comes from a new registration.
  ASSERT_EQ(appFonts(), 0);
  // Emitting the notification runs its handlers synchronously without changing the property, so
  // the count can be checked right away with no main loop.
  g_object_notify(G_OBJECT(gtk_settings_get_default()), "gtk-fontconfig-timestamp");
  EXPECT_EQ(appFonts(), registration.filesAdded);
  // The count covers Fontconfig only; resolving two families again shows that Pango finds the
  // restored files too.
  EXPECT_EQ(resolvedFile(fonts::kPhosphorFill, PANGO_STYLE_NORMAL, PANGO_WEIGHT_NORMAL),
            "Phosphor-Fill.ttf");
  EXPECT_EQ(resolvedFile(fonts::kSerif, PANGO_STYLE_ITALIC, PANGO_WEIGHT_NORMAL),
            "PTSerif-Italic.ttf");
}

}  // namespace
}  // namespace cv
