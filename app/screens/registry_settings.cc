// The registry entries of settings, help, about and the licences.
#include "screens/registry_areas.h"

namespace cv::registry {

void addSettingsScreens(std::vector<ScreenEntry>& /*entries*/) {}

void addSettingsSheets(std::vector<SheetEntry>& /*sheets*/) {}

}  // namespace cv::registry
