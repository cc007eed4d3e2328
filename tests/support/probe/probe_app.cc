// A stand-in compiled app for host tests: records what the engine hands it into a file.
// The file named by CV_PROBE_OUT gets one "<key> <escaped value>" line per fact, as it happens.
// CV_PROBE_HOLD_MS keeps the entry busy that long, so a test can look at the window meanwhile.
#include <gtk/gtk.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "cv_engine/app_context.h"

namespace {

void record(const char* key, const std::string& value) {
  const char* path = g_getenv("CV_PROBE_OUT");
  if (path == nullptr) return;
  FILE* file = std::fopen(path, "a");
  if (file == nullptr) return;
  gchar* escaped = g_strescape(value.c_str(), nullptr);
  std::fprintf(file, "%s %s\n", key, escaped);
  g_free(escaped);
  std::fclose(file);
}

bool windowMapped(GtkWidget* widget) {
  GtkWidget* toplevel = gtk_widget_get_toplevel(widget);
  return toplevel != nullptr && gtk_widget_get_mapped(toplevel);
}

GtkWidget* gView = nullptr;
bool gPainted = false;

gboolean onDraw(GtkWidget*, cairo_t* cr, gpointer) {
  cairo_set_source_rgb(cr, 0.2, 0.6, 0.2);
  cairo_paint(cr);
  if (!gPainted) {
    gPainted = true;
    record("mapped-at-paint", windowMapped(gView) ? "1" : "0");
  }
  return FALSE;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int corvella_app_main(
    const cv::engine::AppContext* context) {
  gView = GTK_WIDGET(context->parentContainer());
  record("mapped-at-entry", windowMapped(gView) ? "1" : "0");
  record("argc", std::to_string(context->entryArguments().size()));
  for (const auto& argument : context->entryArguments()) record("arg", argument);
  record("assets", context->assetDirectory());

  const auto& services = context->services();
  if (auto* zone = services.get<cv::engine::TimeZoneSource>()) record("tz", zone->localTimeZone());
  if (auto* launcher = services.get<cv::engine::UrlLauncher>()) {
    record("can-launch-relative", launcher->canLaunch("no scheme here") ? "1" : "0");
  }
  if (auto* links = services.get<cv::engine::LinkStream>()) {
    links->subscribe([](const std::string& link) { record("link", link); });
    // A second subscriber must not get the start-up links again.
    links->subscribe([](const std::string& link) { record("second-link", link); });
  }

  if (const char* hold = g_getenv("CV_PROBE_HOLD_MS")) g_usleep(static_cast<gulong>(std::atol(hold)) * 1000);

  GtkWidget* area = gtk_drawing_area_new();
  g_signal_connect(area, "draw", G_CALLBACK(onDraw), nullptr);
  gtk_container_add(context->parentContainer(), area);
  gtk_widget_show(area);
  record("entered", "1");
  return 0;
}
