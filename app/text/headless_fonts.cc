// Font registration and Pango contexts for code that runs without a display.
#include "text/headless_fonts.h"

#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>

#include <pangomm/init.h>

#include <algorithm>
#include <filesystem>
#include <vector>

namespace cv {

int registerFontFilesHeadless(const std::string& fontsDir) {
  namespace fs = std::filesystem;
  // Takes the directory errors that would otherwise throw: a missing folder gives no files and a
  // result of 0, and an error part way ends the walk with the files found so far kept.
  std::error_code ec;
  std::vector<fs::path> files;
  for (fs::recursive_directory_iterator it(fontsDir, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string ext = it->path().extension().string();
    if (it->is_regular_file(ec) && (ext == ".ttf" || ext == ".otf")) files.push_back(it->path());
  }
  // Directory order is unspecified; sorting registers the fonts in the same order on every run.
  std::sort(files.begin(), files.end());
  int added = 0;
  for (const fs::path& f : files) {
    if (FcConfigAppFontAddFile(FcConfigGetCurrent(),
                               reinterpret_cast<const FcChar8*>(f.c_str()))) {
      ++added;
    }
  }
  PangoFontMap* map = pango_cairo_font_map_get_default();
  // The default map need not be a fontconfig one, and the cast below holds only for that kind.
  if (map != nullptr && PANGO_IS_FC_FONT_MAP(map)) {
    pango_fc_font_map_config_changed(PANGO_FC_FONT_MAP(map));
  }
  return added;
}

Glib::RefPtr<Pango::Context> headlessPangoContext() {
  static const bool initialised = [] {
    Pango::init();  // the C++ wrappers, without Gtk::Main
    return true;
  }();
  (void)initialised;
  PangoContext* c = pango_font_map_create_context(pango_cairo_font_map_get_default());
  pango_cairo_context_set_resolution(c, 96);
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
  // With hinting and metric hinting off, outlines and advances are not snapped to whole pixels.
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  pango_cairo_context_set_font_options(c, options);
  // Pango has copied the options, so this one is freed here.
  cairo_font_options_destroy(options);
  // The wrapper takes over the reference from the create call, so there is no unref here.
  return Glib::wrap(c);
}

}  // namespace cv
