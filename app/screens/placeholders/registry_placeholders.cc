// The stand-in pages of the screens not built yet. A finished screen leaves the placeholder
// table and registers in its own area's file.
#include "screens/placeholders/placeholder_model.h"
#include "screens/placeholders/placeholder_screen.h"
#include "screens/registry_areas.h"

namespace cv::registry {

void addPlaceholderScreens(std::vector<ScreenEntry>& entries) {
  for (const PlaceholderScreenSpec& spec : placeholderScreens()) {
    const std::string_view screen = spec.screen;
    entries.push_back({screen,
                       [screen](ScreenContext& context, const ScreenArgs&) -> Gtk::Widget& {
                         return *Gtk::make_managed<PlaceholderScreen>(context, *placeholderView(screen));
                       },
                       {}});
  }
  // "screen": the screen the page stands in for, its name and title (a saved route's screen
  // that no entry holds, say).
  entries.push_back(
      {"PlaceholderScreen",
       [](ScreenContext& context, const ScreenArgs& args) -> Gtk::Widget& {
         const std::string screen = args.text("screen").value_or("PlaceholderScreen");
         return *Gtk::make_managed<PlaceholderScreen>(context, PlaceholderView{screen, screen});
       },
       {}});
}

}  // namespace cv::registry
