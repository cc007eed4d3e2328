// The screen registry's areas: each area's file adds its screens and sheets to the tables, so
// a new screen touches its own area's file and no file includes every screen.
#pragma once

#include <vector>

#include "routes/screen_registry.h"

namespace cv::registry {

// Ranges a factory accepts for the usual Bible arguments ("book", "chapter", "verse"): wide
// enough for any book of any version; a value outside takes the screen's default.
inline constexpr int kMaxBook = 999;
inline constexpr int kMaxChapter = 999;
inline constexpr int kMaxVerse = 999;

// The stand-ins of the screens not built yet (registry_placeholders.cc).
void addPlaceholderScreens(std::vector<ScreenEntry>& entries);
// The Bible tab's screens and sheets (registry_bible.cc).
void addBibleScreens(std::vector<ScreenEntry>& entries);
void addBibleSheets(std::vector<SheetEntry>& sheets);

}  // namespace cv::registry
