// Which title area the main window gets for each kind of display and window manager.
#include "title_area.h"

#include <gtest/gtest.h>

namespace {

using cv::host::chooseTitleArea;
using cv::host::TitleArea;

// Runs chooseTitleArea over a table of displays. The X11 flag counts only when there is a screen,
// and the window manager's name only on X11, where it has to equal "GNOME Shell" exactly: other
// capitals or a suffix give the plain title.
struct Case {
  const char* what;
  bool hasScreen;
  bool isX11;
  // Null on X11 means that no name could be had, and gives PlainTitle just as a foreign window
  // manager does.
  const char* windowManager;
  TitleArea expected;
};

TEST(TitleArea, HeaderBarOnlyOffX11OrUnderGnomeShell) {
  const Case cases[] = {
      {"no screen", false, false, nullptr, TitleArea::HeaderBar},
      {"no screen, X11 claimed", false, true, "Openbox", TitleArea::HeaderBar},
      {"Wayland", true, false, nullptr, TitleArea::HeaderBar},
      {"X11 under GNOME Shell", true, true, "GNOME Shell", TitleArea::HeaderBar},
      {"X11 under another window manager", true, true, "Openbox", TitleArea::PlainTitle},
      {"X11 without a window manager", true, true, "unknown", TitleArea::PlainTitle},
      {"X11, name unavailable", true, true, nullptr, TitleArea::PlainTitle},
      {"X11, name differs in case", true, true, "gnome shell", TitleArea::PlainTitle},
      {"X11, name with a suffix", true, true, "GNOME Shell 2", TitleArea::PlainTitle},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(chooseTitleArea(c.hasScreen, c.isX11, c.windowManager), c.expected) << c.what;
  }
}

}  // namespace
