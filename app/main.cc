// The app's entry, started by the engine inside its view: builds the root widget of the app.
#include <gtkmm.h>

#include <algorithm>
#include <cctype>
#include <string>

#include "cv_engine/app_context.h"

namespace cv {
namespace {

// The page shown while start-up work runs: an indeterminate spinner centred on the page background.
class SplashScreen : public Gtk::Box {
 public:
  explicit SplashScreen(bool dark) : _dark(dark) {
    set_name("splash");
    _spinner.set_size_request(40, 40);
    _spinner.set_halign(Gtk::ALIGN_CENTER);
    _spinner.set_valign(Gtk::ALIGN_CENTER);
    _spinner.set_hexpand(true);
    _spinner.set_vexpand(true);
    auto css = Gtk::CssProvider::create();
    css->load_from_data(dark ? "spinner { color: #4FA8E8; }" : "spinner { color: #1B5F8E; }");
    _spinner.get_style_context()->add_provider(css, GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    pack_start(_spinner, Gtk::PACK_EXPAND_WIDGET);
    _spinner.start();
  }

 protected:
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override {
    // Page background: the theme's surface colour.
    if (_dark) {
      cr->set_source_rgb(0x0D / 255.0, 0x15 / 255.0, 0x20 / 255.0);
    } else {
      cr->set_source_rgb(239 / 255.0, 246 / 255.0, 252 / 255.0);
    }
    cr->paint();
    return Gtk::Box::on_draw(cr);
  }

 private:
  bool _dark;
  Gtk::Spinner _spinner;
};

// Whether the desktop asks applications for a dark look.
bool desktopPrefersDark() {
  auto settings = Gtk::Settings::get_default();
  if (!settings) return false;
  if (settings->property_gtk_application_prefer_dark_theme().get_value()) return true;
  std::string theme = settings->property_gtk_theme_name().get_value();
  std::transform(theme.begin(), theme.end(), theme.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return theme.size() >= 5 && theme.compare(theme.size() - 5, 5, "-dark") == 0;
}

}  // namespace
}  // namespace cv

// Called once by the engine on the main thread; the context outlives every widget made here.
extern "C" __attribute__((visibility("default"))) int corvella_app_main(
    const cv::engine::AppContext* context) {
  if (context == nullptr || context->parentContainer() == nullptr) return 1;
  Gtk::Main::init_gtkmm_internals();

  auto* root = Gtk::make_managed<cv::SplashScreen>(cv::desktopPrefersDark());
  gtk_container_add(context->parentContainer(), GTK_WIDGET(root->gobj()));
  root->show_all();
  return 0;
}
