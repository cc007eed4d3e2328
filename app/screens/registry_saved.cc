// The registry entries of saved items, their folders and the reading history.
#include "screens/registry_areas.h"

namespace cv::registry {

void addSavedScreens(std::vector<ScreenEntry>& /*entries*/) {}

void addSavedSheets(std::vector<SheetEntry>& /*sheets*/) {}

}  // namespace cv::registry
