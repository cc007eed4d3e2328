// The engine project: default locations of the compiled app and its data, and the entry arguments.
#include "cv_engine/engine.h"

#include <unistd.h>

#include <string>

// Works out once, when the object is created, where the compiled app and its data lie relative to
// the running executable, and keeps those paths unchanged for the project's life. Only the entry
// arguments can change later. The getters lend the stored pointers without copying, so callers
// must not free them and must hold the project while they read.
struct _CvProject {
  GObject parent_instance;
  gchar* app_library_path;
  gchar* data_path;
  gchar* assets_path;
  gchar** entry_arguments;
};

G_DEFINE_TYPE(CvProject, cv_project, G_TYPE_OBJECT)

namespace {

// The folder of the running executable; the current folder when /proc/self/exe is unreadable.
std::string executableDir() {
  gchar* target = g_file_read_link("/proc/self/exe", nullptr);
  if (target == nullptr) {
    gchar* cwd = g_get_current_dir();
    std::string dir = cwd;
    g_free(cwd);
    return dir;
  }
  gchar* dir = g_path_get_dirname(target);
  std::string result = dir;
  g_free(dir);
  g_free(target);
  return result;
}

void cv_project_finalize(GObject* object) {
  CvProject* self = CV_PROJECT(object);
  g_free(self->app_library_path);
  g_free(self->data_path);
  g_free(self->assets_path);
  g_strfreev(self->entry_arguments);
  G_OBJECT_CLASS(cv_project_parent_class)->finalize(object);
}

}  // namespace

static void cv_project_class_init(CvProjectClass* klass) {
  G_OBJECT_CLASS(klass)->finalize = cv_project_finalize;
}

static void cv_project_init(CvProject* self) {
  // For an executable at /opt/demo/runner, dir is /opt/demo and the library path becomes
  // /opt/demo/lib/libapp_snapshot.so. The paths are only built here, not checked for existence.
  const std::string dir = executableDir();
  self->app_library_path = g_build_filename(dir.c_str(), "lib", "libapp_snapshot.so", nullptr);
  self->data_path = g_build_filename(dir.c_str(), "data", nullptr);
  self->assets_path = g_build_filename(dir.c_str(), "data", "assets", nullptr);
  // One zeroed slot is an empty NULL-terminated array, so readers can loop without a NULL check.
  self->entry_arguments = g_new0(gchar*, 1);
}

CvProject* cv_project_new(void) { return CV_PROJECT(g_object_new(CV_TYPE_PROJECT, nullptr)); }

void cv_project_set_entry_arguments(CvProject* project, char** entry_arguments) {
  g_return_if_fail(CV_IS_PROJECT(project));
  // Frees the strings as well as the array, so pointers from an earlier
  // cv_project_get_entry_arguments become invalid here.
  g_strfreev(project->entry_arguments);
  project->entry_arguments = entry_arguments != nullptr ? g_strdupv(entry_arguments) : g_new0(gchar*, 1);
}

const gchar* const* cv_project_get_entry_arguments(CvProject* project) {
  g_return_val_if_fail(CV_IS_PROJECT(project), nullptr);
  return project->entry_arguments;
}

const gchar* cv_project_get_app_library_path(CvProject* project) {
  g_return_val_if_fail(CV_IS_PROJECT(project), nullptr);
  return project->app_library_path;
}

const gchar* cv_project_get_data_path(CvProject* project) {
  g_return_val_if_fail(CV_IS_PROJECT(project), nullptr);
  return project->data_path;
}

const gchar* cv_project_get_assets_path(CvProject* project) {
  g_return_val_if_fail(CV_IS_PROJECT(project), nullptr);
  return project->assets_path;
}
