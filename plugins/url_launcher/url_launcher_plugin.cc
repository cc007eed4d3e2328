// URL-launcher plugin: opens web, e-mail and file links in the desktop's default handlers.
#include "url_launcher/url_launcher_plugin.h"

#include <gio/gio.h>

#include <memory>
#include <string>

#include "cv_engine/services.h"

namespace {

// The URL's scheme, lower-cased; empty when the text is not an absolute URI.
std::string schemeOf(const std::string& url) {
  gchar* scheme = g_uri_parse_scheme(url.c_str());
  if (scheme == nullptr) return {};
  gchar* lower = g_ascii_strdown(scheme, -1);
  std::string result = lower;
  g_free(lower);
  g_free(scheme);
  return result;
}

// Hands URLs to GIO's default handler for their scheme. Nothing goes through a shell.
class DesktopUrlLauncher final : public cv::engine::UrlLauncher {
 public:
  bool canLaunch(const std::string& url) const override {
    const std::string scheme = schemeOf(url);
    if (scheme.empty()) return false;
    if (scheme == "file") return true;
    GAppInfo* info = g_app_info_get_default_for_uri_scheme(scheme.c_str());
    if (info == nullptr) return false;
    g_object_unref(info);
    return true;
  }

  bool launch(const std::string& url) override {
    if (schemeOf(url).empty()) return false;
    GAppLaunchContext* context = nullptr;
    if (GdkDisplay* display = gdk_display_get_default()) {
      context = G_APP_LAUNCH_CONTEXT(gdk_display_get_app_launch_context(display));
    }
    GError* error = nullptr;
    const gboolean ok = g_app_info_launch_default_for_uri(url.c_str(), context, &error);
    if (error != nullptr) g_error_free(error);
    if (context != nullptr) g_object_unref(context);
    return ok;
  }
};

}  // namespace

void url_launcher_plugin_register_with_registrar(CvPluginRegistrar* registrar) {
  cv_plugin_registrar_set_service(registrar, std::make_shared<DesktopUrlLauncher>());
}
