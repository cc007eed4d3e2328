// The registry entries of settings, help, about and the licences.
#include "screens/settings/about_screens.h"
#include "screens/settings/help_screens.h"
#include "screens/registry_areas.h"
#include "screens/settings/settings_screen.h"

namespace cv::registry {
namespace {

// Gives every screen that takes no arguments the same function signature, so the entries can name
// it directly. The screen is managed: the container it is added to owns it.
template <class Screen>
Gtk::Widget& make(ScreenContext& context, const ScreenArgs&) {
  return *Gtk::make_managed<Screen>(context);
}

}  // namespace

// The settings screen opens several of these by the same strings, such as "SupportScreen", so a
// renamed entry must be changed there too.
void addSettingsScreens(std::vector<ScreenEntry>& entries) {
  entries.push_back({"SettingsScreen", make<SettingsScreen>, {}});
  entries.push_back({"HelpFeedbackScreen", make<HelpFeedbackScreen>, {}});
  entries.push_back({"SupportScreen", make<SupportScreen>, {}});
  entries.push_back({"AboutScreen", make<AboutScreen>, {}});
  entries.push_back({"LicensesScreen", make<LicensesScreen>, {}});
  // "path": any shipped text, "title" its heading.
  entries.push_back(
      {"LicenseTextScreen",
       [](ScreenContext& context, const ScreenArgs& args) -> Gtk::Widget& {
         // Each argument falls back on its own, so passing only a title shows the default text
         // under that title; pass both together.
         return *Gtk::make_managed<LicenseTextScreen>(
             context, args.text("title").value_or("GNU Free Documentation License 1.3"),
             args.text("path").value_or("assets/licenses/gfdl-1.3.txt"));
       },
       {{"title", "PT Serif"}, {"path", "assets/fonts/licenses/PTSerif-LICENSE.txt"}}});
  entries.push_back({"OpenSourceLicensesScreen", make<OpenSourceLicensesScreen>, {}});
}

// Adds nothing: this area contributes screens only.
void addSettingsSheets(std::vector<SheetEntry>& /*sheets*/) {}

}  // namespace cv::registry
