// The GIO link launcher, its scheme rule and the recording fake.
#include "platform/url_launcher.h"

#include <gio/gio.h>

namespace cv {

bool isLaunchableUrl(std::string_view url) {
  for (char c : url) {
    const auto u = static_cast<unsigned char>(c);
    if (u <= 0x20 || u == 0x7F) return false;
  }
  const std::string text(url);
  if (!g_uri_is_valid(text.c_str(), G_URI_FLAGS_NONE, nullptr)) return false;
  const char* scheme = g_uri_peek_scheme(text.c_str());  // lower-cased, owned by GLib
  if (scheme == nullptr) return false;
  const std::string_view s = scheme;
  return s == "http" || s == "https" || s == "mailto" || s == "file";
}

bool GioUrlLauncher::canLaunch(const std::string& url) const {
  if (!isLaunchableUrl(url)) return false;
  const std::string scheme = g_uri_peek_scheme(url.c_str());
  if (scheme == "file") {
    // Files open by their type; one that exists has at least the generic handler's chance.
    GFile* file = g_file_new_for_uri(url.c_str());
    const bool exists = g_file_query_exists(file, nullptr) != FALSE;
    g_object_unref(file);
    return exists;
  }
  GAppInfo* handler = g_app_info_get_default_for_uri_scheme(scheme.c_str());
  if (handler == nullptr) return false;
  g_object_unref(handler);
  return true;
}

// Both modes are one call here: the desktop's default handler is always an outside application.
bool GioUrlLauncher::launch(const std::string& url, LaunchMode) {
  if (!isLaunchableUrl(url)) return false;
  GError* error = nullptr;
  const gboolean ok = g_app_info_launch_default_for_uri(url.c_str(), nullptr, &error);
  if (error != nullptr) {
    g_warning("cannot open %s: %s", url.c_str(), error->message);
    g_error_free(error);
  }
  return ok != FALSE;
}

}  // namespace cv
