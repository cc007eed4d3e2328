// The registry entries of the devotional, the statements of belief and the doctrine course.
#include "screens/registry_areas.h"

namespace cv::registry {

void addDevotionScreens(std::vector<ScreenEntry>& /*entries*/) {}

void addDevotionSheets(std::vector<SheetEntry>& /*sheets*/) {}

}  // namespace cv::registry
