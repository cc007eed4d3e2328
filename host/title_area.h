// Which title area the main window gets: a client-side header bar or the plain window-manager title.
#pragma once

namespace cv::host {

enum class TitleArea { HeaderBar, PlainTitle };

// Header bar without a screen, off X11, and on X11 under the window manager "GNOME Shell";
// the plain title on X11 under any other window manager (or none).
// `windowManagerName` may be null.
TitleArea chooseTitleArea(bool hasScreen, bool isX11, const char* windowManagerName);

}  // namespace cv::host
