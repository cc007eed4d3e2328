// The app's entry, started by the engine inside its view: builds the root widget of the app.
#include <gtkmm.h>

#include "corvella_app_gtk.h"
#include "cv_engine/app_context.h"

// Called once by the engine on the main thread; the context outlives every widget made here.
// The entry arguments are not read by the app.
extern "C" __attribute__((visibility("default"))) int corvella_app_main(
    const cv::engine::AppContext* context) {
  if (context == nullptr || context->parentContainer() == nullptr) return 1;
  Gtk::Main::init_gtkmm_internals();

  cv::CorvellaApp::Options options;
  options.dataDirectory = context->dataDirectory();
  options.links = context->services().get<cv::engine::LinkStream>();
  options.urlLauncher = context->services().get<cv::engine::UrlLauncher>();
  options.warmReader = true;
  options.registerFonts = true;
  auto* root = Gtk::make_managed<cv::CorvellaApp>(std::move(options));
  gtk_container_add(context->parentContainer(), GTK_WIDGET(root->gobj()));
  root->show_all();
  return 0;
}
