// The registry entries of the Lessons tab: the Sabbath School quarter, week and day, and the teacher comments.
#include "screens/registry_areas.h"

namespace cv::registry {

void addSabbathSchoolScreens(std::vector<ScreenEntry>& /*entries*/) {}

void addSabbathSchoolSheets(std::vector<SheetEntry>& /*sheets*/) {}

}  // namespace cv::registry
