// Which title area the main window gets: a client-side header bar or the plain window-manager title.
#include "title_area.h"

#include <cstring>

namespace cv::host {

TitleArea chooseTitleArea(bool hasScreen, bool isX11, const char* windowManagerName) {
  if (!hasScreen || !isX11) return TitleArea::HeaderBar;
  if (windowManagerName != nullptr && std::strcmp(windowManagerName, "GNOME Shell") == 0) {
    return TitleArea::HeaderBar;
  }
  return TitleArea::PlainTitle;
}

}  // namespace cv::host
