// The registry entries of the Hymns tab: the hub, the hymn lists, the hymn page, the editor and the presentation.
#include "screens/registry_areas.h"

namespace cv::registry {

void addHymnsScreens(std::vector<ScreenEntry>& /*entries*/) {}

void addHymnsSheets(std::vector<SheetEntry>& /*sheets*/) {}

}  // namespace cv::registry
