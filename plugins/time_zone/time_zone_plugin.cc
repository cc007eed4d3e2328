// Time-zone plugin: serves the local time-zone name.
#include "time_zone/time_zone_plugin.h"

#include <memory>

#include "cv_engine/services.h"

namespace cv::plugins {
namespace {

// Finds the local time-zone name by gathering up to three hints from the system and taking the
// first that yields a well-formed name. Reading the system is kept apart from choosing, so the
// choice depends on its arguments alone. A hint that is absent or malformed falls through to the
// next, ending at "UTC".
std::string trim(const std::string& text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  // For blank text the position is npos, and substr would throw on it.
  if (first == std::string::npos) return {};
  const auto last = text.find_last_not_of(" \t\r\n");
  return text.substr(first, last - first + 1);
}

// "Europe/Berlin" from ".../zoneinfo/Europe/Berlin" (also below posix/ or right/); empty otherwise.
std::string zoneFromPath(const std::string& path) {
  const std::string marker = "zoneinfo/";
  // The last marker counts, so relative link targets such as "../usr/share/zoneinfo/Europe/Berlin"
  // work too.
  const auto at = path.rfind(marker);
  if (at == std::string::npos) return {};
  std::string zone = path.substr(at + marker.size());
  for (const char* prefix : {"posix/", "right/"}) {
    if (zone.rfind(prefix, 0) == 0) zone = zone.substr(std::string(prefix).size());
  }
  return zone;
}

// Accepts names made of letters, digits and "/_-+"; rejects empty names, ".." and odd characters.
bool plausibleZone(const std::string& zone) {
  if (zone.empty() || zone.find("..") != std::string::npos || zone.front() == '/') return false;
  for (char c : zone) {
    if (!g_ascii_isalnum(c) && c != '/' && c != '_' && c != '-' && c != '+') return false;
  }
  return true;
}

class LocalTimeZone final : public engine::TimeZoneSource {
 public:
  // Resolved anew on every call, so a changed setting shows up without a restart.
  std::string localTimeZone() const override { return localTimeZoneName(); }
};

}  // namespace

std::string resolveTimeZone(const std::optional<std::string>& tzVariable,
                            const std::optional<std::string>& etcTimezone,
                            const std::optional<std::string>& localtimeTarget) {
  if (tzVariable) {
    std::string tz = trim(*tzVariable);
    if (!tz.empty() && tz.front() == ':') tz = tz.substr(1);
    // ":/usr/share/zoneinfo/Asia/Tokyo" loses its colon, then its path, and gives "Asia/Tokyo". A
    // rule such as "CET-1CEST,M3.5.0" fails on its comma and dots, and the next hint is tried.
    const std::string zone = !tz.empty() && tz.front() == '/' ? zoneFromPath(tz) : tz;
    if (plausibleZone(zone)) return zone;
  }
  if (etcTimezone) {
    const std::string text = *etcTimezone;
    // Without a newline, find returns npos and substr keeps the whole text.
    const std::string zone = trim(text.substr(0, text.find('\n')));
    if (plausibleZone(zone)) return zone;
  }
  if (localtimeTarget) {
    const std::string zone = zoneFromPath(*localtimeTarget);
    if (plausibleZone(zone)) return zone;
  }
  return "UTC";
}

std::string localTimeZoneName() {
  std::optional<std::string> tz;
  if (const char* value = g_getenv("TZ")) tz = value;
  std::optional<std::string> etc;
  gchar* contents = nullptr;
  if (g_file_get_contents("/etc/timezone", &contents, nullptr, nullptr)) etc = contents;
  g_free(contents);
  std::optional<std::string> link;
  // Reading the link fails when the file is a plain copy, which leaves this hint unset.
  if (gchar* target = g_file_read_link("/etc/localtime", nullptr)) {
    link = target;
    g_free(target);
  }
  return resolveTimeZone(tz, etc, link);
}

}  // namespace cv::plugins

void time_zone_plugin_register_with_registrar(CvPluginRegistrar* registrar) {
  cv_plugin_registrar_set_service(registrar, std::make_shared<cv::plugins::LocalTimeZone>());
}
