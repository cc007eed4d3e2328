// The app's font families and the private registration of the vendored font files.
#pragma once

#include <string>
#include <vector>

namespace cv::fonts {

// Family names the app asks for. Each resolves to the vendored files once registerAppFonts ran.
inline constexpr const char* kSerif = "PTSerif";
inline constexpr const char* kSans = "Lato";
inline constexpr const char* kReadable = "AtkinsonHyperlegible";
inline constexpr const char* kPhosphorRegular = "PhosphorRegular";
inline constexpr const char* kPhosphorFill = "PhosphorFill";
inline constexpr const char* kMaterialIcons = "Material Icons";

struct FontRegistration {
  std::string fontsDir;             // the folder that was scanned
  int filesAdded = 0;               // font files handed to the font configuration
  std::vector<std::string> failed;  // files the font configuration refused
  bool rulesLoaded = false;         // the family-name rules were accepted
  bool ok() const { return rulesLoaded && filesAdded > 0 && failed.empty(); }
};

// Registers every .ttf/.otf file below <dataDir>/assets/fonts with the process's font
// configuration only (nothing is installed for the user), together with rules that make the
// family names above reach exactly these files even when the system has fonts of the same
// name. Pango's default font map is told to reload. Main thread only; call it before building
// widgets. A second call for the same folder changes nothing and reports what the first did.
// When GTK rebuilds the font configuration (the desktop reported new font folders), the
// registration is made again on the new configuration.
FontRegistration registerAppFonts(const std::string& dataDir);

}  // namespace cv::fonts
