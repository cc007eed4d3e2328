// For programs without GTK (headless tests, benchmarks, screenshot tools): the vendored font
// files registered with fontconfig, and a Pango context for drawing on image surfaces.
#pragma once

#include <pangomm.h>

#include <string>

namespace cv {

// Adds every .ttf/.otf below `fontsDir` to the process's font configuration (fontconfig
// matches family names without blanks or case, so "PTSerif" reaches "PT Serif") and tells
// Pango to reload. Returns the number of files added. The app itself uses fonts::registerAppFonts.
int registerFontFilesHeadless(const std::string& fontsDir);

// A context on Pango's default Cairo font map at 96 dpi, with grey-scale antialiasing so
// painted pixels do not depend on the machine's sub-pixel settings.
Glib::RefPtr<Pango::Context> headlessPangoContext();

}  // namespace cv
