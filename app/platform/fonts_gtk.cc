// Private registration of the vendored fonts with fontconfig, and the Pango refresh after it.
#include "platform/fonts.h"

#include <fontconfig/fontconfig.h>
#include <glib.h>
#include <gtk/gtk.h>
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

// Whether the current configuration still holds a font added from `fontsDir`.
bool configHasFolder(const std::string& fontsDir) {
  FcFontSet* set = FcConfigGetFonts(FcConfigGetCurrent(), FcSetApplication);
  if (set == nullptr) return false;
  const std::string prefix = fontsDir + "/";
  for (int i = 0; i < set->nfont; ++i) {
    FcChar8* file = nullptr;
    if (FcPatternGetString(set->fonts[i], FC_FILE, 0, &file) == FcResultMatch &&
        std::string_view(reinterpret_cast<const char*>(file)).starts_with(prefix)) {
      return true;
    }
  }
  return false;
}

void refreshPango() {
  PangoFontMap* map = pango_cairo_font_map_get_default();
  if (map != nullptr && PANGO_IS_FC_FONT_MAP(map)) {
    pango_fc_font_map_config_changed(PANGO_FC_FONT_MAP(map));
  }
}

// Adds the rules and every font file of one folder to the current configuration.
FontRegistration addFolder(const std::string& fontsDir) {
  namespace fs = std::filesystem;
  FontRegistration result;
  result.fontsDir = fontsDir;
  std::error_code ec;
  std::vector<fs::path> files;
  for (fs::recursive_directory_iterator it(fontsDir, ec), end; !ec && it != end;
       it.increment(ec)) {
    if (it->is_regular_file(ec) && isFontFile(it->path())) files.push_back(it->path());
  }
  if (files.empty()) return result;
  std::sort(files.begin(), files.end());

  FcConfig* config = FcConfigGetCurrent();
  const std::string rules = rulesFor(fontsDir);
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
  refreshPango();
  return result;
}

// GTK rebuilds the font configuration when the desktop reports changed font folders, which
// drops every font and rule added at run time; put ours back after it did.
void onFontconfigTimestamp(GObject*, GParamSpec*, gpointer) {
  for (auto& [dir, registration] : registered()) {
    if (!configHasFolder(dir)) registration = addFolder(dir);
  }
}

void watchConfigurationReloads() {
  static bool watching = false;
  if (watching) return;
  GtkSettings* settings = gtk_settings_get_default();
  if (settings == nullptr) return;  // no display yet; a later call tries again
  g_signal_connect(settings, "notify::gtk-fontconfig-timestamp",
                   G_CALLBACK(onFontconfigTimestamp), nullptr);
  watching = true;
}

}  // namespace

FontRegistration registerAppFonts(const std::string& dataDir) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::path dir = fs::weakly_canonical(fs::path(dataDir) / "assets" / "fonts", ec);
  if (ec) dir = fs::path(dataDir) / "assets" / "fonts";
  const std::string fontsDir = dir.string();

  watchConfigurationReloads();
  if (auto it = registered().find(fontsDir); it != registered().end()) return it->second;
  FontRegistration result = addFolder(fontsDir);
  // A folder without fonts is not remembered, so a later call can still register it.
  if (result.filesAdded > 0) registered().emplace(fontsDir, result);
  return result;
}

}  // namespace cv::fonts
