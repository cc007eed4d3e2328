// The registry entries of the Home tab's dashboard.
#include "screens/home/home_screen.h"
#include "screens/registry_areas.h"

namespace cv::registry {
namespace {

Gtk::Widget& homeScreen(ScreenContext& context, const ScreenArgs&) { return *Gtk::make_managed<HomeScreen>(context); }

}  // namespace

void addHomeScreens(std::vector<ScreenEntry>& entries) { entries.push_back({"HomeScreen", homeScreen, {}}); }

void addHomeSheets(std::vector<SheetEntry>& /*sheets*/) {}

}  // namespace cv::registry
