// The registry entries of the library of books: the catalogue, a book's page, its chapter reader and the in-book search.
#include "screens/registry_areas.h"

namespace cv::registry {

void addLibraryScreens(std::vector<ScreenEntry>& /*entries*/) {}

void addLibrarySheets(std::vector<SheetEntry>& /*sheets*/) {}

}  // namespace cv::registry
