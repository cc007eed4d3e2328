// Private registration of the vendored fonts with fontconfig, and the Pango refresh after it.
#include "platform/fonts.h"

#include <fontconfig/fontconfig.h>
#include <glib.h>
#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string_view>

namespace cv::fonts {
namespace {

// The family a vendored file carries inside, and the name the app uses for it.
struct FamilyName {
  const char* internal;
  const char* app;
};

constexpr FamilyName kFamilies[] = {
    {"PT Serif", "PTSerif"},
    {"Lato", "Lato"},
    {"Atkinson Hyperlegible", "AtkinsonHyperlegible"},
    {"Phosphor", "PhosphorRegular"},
    {"Phosphor-Fill", "PhosphorFill"},
    {"Material Icons", "MaterialIcons"},
};

// A family name no system font carries: the vendored files get it when scanned, and a request
// for the app's name is pointed at it first. fontconfig ignores blanks and case in family
// names, so the system's "PT Serif" would otherwise tie with ours and win.
std::string privateName(const char* app) { return std::string("corvella-private-") + app; }

std::string xmlEscape(std::string_view text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&apos;"; break;
      default: out += c;
    }
  }
  return out;
}

std::string rulesFor(const std::string& fontsDir) {
  const std::string dir = xmlEscape(fontsDir + "/");
  std::string xml = "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n<fontconfig>\n";
  for (const FamilyName& f : kFamilies) {
    const std::string internal = xmlEscape(f.internal);
    const std::string app = xmlEscape(f.app);
    const std::string hidden = xmlEscape(privateName(f.app));
    // Our files, as they are scanned: named first by the app's name, then the private one.
    xml += "<match target=\"scan\">"
           "<test name=\"file\" compare=\"contains\"><string>" + dir + "</string></test>"
           "<test name=\"family\" compare=\"eq\"><string>" + internal + "</string></test>"
           "<edit name=\"family\" mode=\"prepend_first\" binding=\"same\"><string>" + hidden +
           "</string></edit>"
           "<edit name=\"family\" mode=\"prepend_first\" binding=\"same\"><string>" + app +
           "</string></edit></match>\n";
    // Requests for the app's name: try the private name before anything else.
    xml += "<match target=\"pattern\">"
           "<test name=\"family\" compare=\"eq\"><string>" + app + "</string></test>"
           "<edit name=\"family\" mode=\"prepend\" binding=\"strong\"><string>" + hidden +
           "</string></edit></match>\n";
  }
  xml += "</fontconfig>\n";
  return xml;
}

bool isFontFile(const std::filesystem::path& path) {
  std::string ext = path.extension().string();
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](unsigned char c) { return static_cast<char>(g_ascii_tolower(c)); });
  return ext == ".ttf" || ext == ".otf";
}

std::map<std::string, FontRegistration>& registered() {
  static std::map<std::string, FontRegistration> done;
  return done;
}

}  // namespace

FontRegistration registerAppFonts(const std::string& dataDir) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::path dir = fs::weakly_canonical(fs::path(dataDir) / "assets" / "fonts", ec);
  if (ec) dir = fs::path(dataDir) / "assets" / "fonts";

  FontRegistration result;
  result.fontsDir = dir.string();
  if (auto it = registered().find(result.fontsDir); it != registered().end()) return it->second;

  std::vector<fs::path> files;
  for (fs::recursive_directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    if (it->is_regular_file(ec) && isFontFile(it->path())) files.push_back(it->path());
  }
  if (files.empty()) return result;  // nothing to register; try again on a later call
  std::sort(files.begin(), files.end());

  FcConfig* config = FcConfigGetCurrent();
  const std::string rules = rulesFor(result.fontsDir);
  // The rules go in first: scan rules apply to files as they are added.
  result.rulesLoaded = FcConfigParseAndLoadFromMemory(
                           config, reinterpret_cast<const FcChar8*>(rules.c_str()), FcTrue) != 0;
  for (const fs::path& file : files) {
    if (FcConfigAppFontAddFile(config, reinterpret_cast<const FcChar8*>(file.c_str()))) {
      ++result.filesAdded;
    } else {
      result.failed.push_back(file.string());
    }
  }

  PangoFontMap* map = pango_cairo_font_map_get_default();
  if (map != nullptr && PANGO_IS_FC_FONT_MAP(map)) {
    pango_fc_font_map_config_changed(PANGO_FC_FONT_MAP(map));
  }
  registered().emplace(result.fontsDir, result);
  return result;
}

}  // namespace cv::fonts
