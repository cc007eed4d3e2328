// The registry entries of the Home tab's dashboard.
#include "screens/registry_areas.h"

namespace cv::registry {

void addHomeScreens(std::vector<ScreenEntry>& /*entries*/) {}

void addHomeSheets(std::vector<SheetEntry>& /*sheets*/) {}

}  // namespace cv::registry
