// The registry entries of reading plans: the plans screen, a plan's days and the plan runs.
#include "screens/registry_areas.h"

namespace cv::registry {

void addPlansScreens(std::vector<ScreenEntry>& /*entries*/) {}

void addPlansSheets(std::vector<SheetEntry>& /*sheets*/) {}

}  // namespace cv::registry
