// Registers the native plugins with the engine view's plugin registry.
#include "generated_plugin_registrant.h"

#include "app_links/app_links_plugin.h"
#include "time_zone/time_zone_plugin.h"
#include "url_launcher/url_launcher_plugin.h"

// Gives each plugin its own registrar, looked up in the registry under the plugin's name, and the
// plugin uses it to set its service on the engine side. The registrars are held by g_autoptr, so
// these references are dropped on return.
void register_plugins(CvPluginRegistry* registry) {
  g_autoptr(CvPluginRegistrar) app_links_registrar =
      cv_plugin_registry_get_registrar_for_plugin(registry, "app_links");
  app_links_plugin_register_with_registrar(app_links_registrar);
  g_autoptr(CvPluginRegistrar) time_zone_registrar =
      cv_plugin_registry_get_registrar_for_plugin(registry, "time_zone");
  time_zone_plugin_register_with_registrar(time_zone_registrar);
  g_autoptr(CvPluginRegistrar) url_launcher_registrar =
      cv_plugin_registry_get_registrar_for_plugin(registry, "url_launcher");
  url_launcher_plugin_register_with_registrar(url_launcher_registrar);
}
