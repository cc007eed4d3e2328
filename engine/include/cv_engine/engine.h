// The engine embedding the host uses: project, view, plugin registry and registrars (GObject C API).
#pragma once

#include <gtk/gtk.h>

#ifdef __cplusplus
#include <memory>

#include "cv_engine/services.h"
#endif

G_BEGIN_DECLS

// A project: where the compiled app and its data live, and the app's entry arguments.
#define CV_TYPE_PROJECT (cv_project_get_type())
G_DECLARE_FINAL_TYPE(CvProject, cv_project, CV, PROJECT, GObject)

// A project with the default locations beside the running executable:
// lib/libapp_snapshot.so for the compiled app and data/ (with data/assets/) for its data.
CvProject* cv_project_new(void);
// Copies a NULL-terminated array; NULL means no arguments.
void cv_project_set_entry_arguments(CvProject* project, char** entry_arguments);
// The stored arguments, NULL-terminated, never NULL. Owned by the project.
const gchar* const* cv_project_get_entry_arguments(CvProject* project);
const gchar* cv_project_get_app_library_path(CvProject* project);
const gchar* cv_project_get_data_path(CvProject* project);
const gchar* cv_project_get_assets_path(CvProject* project);

// Something plugins register with: hands out one registrar per plugin name.
#define CV_TYPE_PLUGIN_REGISTRY (cv_plugin_registry_get_type())
G_DECLARE_INTERFACE(CvPluginRegistry, cv_plugin_registry, CV, PLUGIN_REGISTRY, GObject)

#define CV_TYPE_PLUGIN_REGISTRAR (cv_plugin_registrar_get_type())
G_DECLARE_FINAL_TYPE(CvPluginRegistrar, cv_plugin_registrar, CV, PLUGIN_REGISTRAR, GObject)

struct _CvPluginRegistryInterface {
  GTypeInterface g_iface;
  CvPluginRegistrar* (*get_registrar_for_plugin)(CvPluginRegistry* registry, const gchar* name);
};

// Returns a new reference; release it with g_object_unref.
CvPluginRegistrar* cv_plugin_registry_get_registrar_for_plugin(CvPluginRegistry* registry,
                                                               const gchar* name);

const gchar* cv_plugin_registrar_get_plugin_name(CvPluginRegistrar* registrar);
// The view the registrar belongs to, or NULL once it is gone. Not a new reference.
GtkWidget* cv_plugin_registrar_get_view(CvPluginRegistrar* registrar);
// The app's entry arguments, NULL-terminated; empty once the view is gone. Owned by the project.
const gchar* const* cv_plugin_registrar_get_entry_arguments(CvPluginRegistrar* registrar);

// The view: a container the compiled app draws into. Loads and starts the app once realized;
// emits "first-frame" (no arguments) once, after the app's first frame has been painted.
#define CV_TYPE_VIEW (cv_view_get_type())
G_DECLARE_FINAL_TYPE(CvView, cv_view, CV, VIEW, GtkBin)

CvView* cv_view_new(CvProject* project);
void cv_view_set_background_color(CvView* view, const GdkRGBA* color);

G_END_DECLS

#ifdef __cplusplus
// Puts the plugin's one service into the view's registry under the registrar's plugin name,
// replacing an earlier one. Ignored once the view is gone.
void cv_plugin_registrar_set_service(CvPluginRegistrar* registrar,
                                     std::shared_ptr<cv::engine::Service> service);
#endif
