// The plugin-registry interface and the per-plugin registrar handed to each plugin.
#include "cv_engine/engine.h"
#include "view_internal.h"

// Ties a plugin's name to the view it registers with. The view implements the registry interface
// and builds a registrar on request; the registrar then looks the view up anew on each call to
// reach the project's arguments or the service table. It holds the view only weakly, so a plugin
// that keeps its registrar does not keep the view alive.
G_DEFINE_INTERFACE(CvPluginRegistry, cv_plugin_registry, G_TYPE_OBJECT)

static void cv_plugin_registry_default_init(CvPluginRegistryInterface*) {}

CvPluginRegistrar* cv_plugin_registry_get_registrar_for_plugin(CvPluginRegistry* registry,
                                                               const gchar* name) {
  g_return_val_if_fail(CV_IS_PLUGIN_REGISTRY(registry), nullptr);
  g_return_val_if_fail(name != nullptr, nullptr);
  return CV_PLUGIN_REGISTRY_GET_IFACE(registry)->get_registrar_for_plugin(registry, name);
}

struct _CvPluginRegistrar {
  GObject parent_instance;
  GWeakRef view;
  gchar* name;
};

G_DEFINE_TYPE(CvPluginRegistrar, cv_plugin_registrar, G_TYPE_OBJECT)

namespace {
// The view may still be alive here, and GObject keeps a link from it to this weak reference, so
// the link must be cleared before the memory goes.
void cv_plugin_registrar_finalize(GObject* object) {
  CvPluginRegistrar* self = CV_PLUGIN_REGISTRAR(object);
  g_weak_ref_clear(&self->view);
  g_free(self->name);
  G_OBJECT_CLASS(cv_plugin_registrar_parent_class)->finalize(object);
}

const gchar* const kNoArguments[] = {nullptr};
}  // namespace

static void cv_plugin_registrar_class_init(CvPluginRegistrarClass* klass) {
  G_OBJECT_CLASS(klass)->finalize = cv_plugin_registrar_finalize;
}

static void cv_plugin_registrar_init(CvPluginRegistrar* self) { g_weak_ref_init(&self->view, nullptr); }

// Engine-internal: made by the view for one plugin name.
CvPluginRegistrar* cv_plugin_registrar_new(CvView* view, const gchar* name) {
  auto* self = CV_PLUGIN_REGISTRAR(g_object_new(CV_TYPE_PLUGIN_REGISTRAR, nullptr));
  g_weak_ref_set(&self->view, view);
  self->name = g_strdup(name);
  return self;
}

const gchar* cv_plugin_registrar_get_plugin_name(CvPluginRegistrar* registrar) {
  g_return_val_if_fail(CV_IS_PLUGIN_REGISTRAR(registrar), nullptr);
  return registrar->name;
}

GtkWidget* cv_plugin_registrar_get_view(CvPluginRegistrar* registrar) {
  g_return_val_if_fail(CV_IS_PLUGIN_REGISTRAR(registrar), nullptr);
  GObject* view = static_cast<GObject*>(g_weak_ref_get(&registrar->view));
  if (view == nullptr) return nullptr;
  g_object_unref(view);  // the view owns itself; callers get a borrowed pointer
  return GTK_WIDGET(view);
}

const gchar* const* cv_plugin_registrar_get_entry_arguments(CvPluginRegistrar* registrar) {
  GtkWidget* view = cv_plugin_registrar_get_view(registrar);
  if (view == nullptr) return kNoArguments;
  // Read from the project on each call; the pointer goes stale when cv_project_set_entry_arguments
  // replaces the array.
  return cv_project_get_entry_arguments(cv_view_get_project(CV_VIEW(view)));
}

void cv_plugin_registrar_set_service(CvPluginRegistrar* registrar,
                                     std::shared_ptr<cv::engine::Service> service) {
  GtkWidget* view = cv_plugin_registrar_get_view(registrar);
  if (view == nullptr) return;
  // The table shares ownership, so the service outlives the registrar. A null service is stored
  // too, and find() then returns nullptr as for an unknown name.
  cv_view_get_service_table(CV_VIEW(view))->put(registrar->name, std::move(service));
}
