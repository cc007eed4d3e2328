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
// The Hymns tab: the hub, the hymn lists, the hymn page, the editor and the presentation. (registry_hymns.cc).
void addHymnsScreens(std::vector<ScreenEntry>& entries);
void addHymnsSheets(std::vector<SheetEntry>& sheets);
// The Lessons tab: the Sabbath School quarter, week and day, and the teacher comments. (registry_sabbath_school.cc).
void addSabbathSchoolScreens(std::vector<ScreenEntry>& entries);
void addSabbathSchoolSheets(std::vector<SheetEntry>& sheets);
// The library of books: the catalogue, a book's page, its chapter reader and the in-book search. (registry_library.cc).
void addLibraryScreens(std::vector<ScreenEntry>& entries);
void addLibrarySheets(std::vector<SheetEntry>& sheets);
// Reading plans: the plans screen, a plan's days and the plan runs. (registry_plans.cc).
void addPlansScreens(std::vector<ScreenEntry>& entries);
void addPlansSheets(std::vector<SheetEntry>& sheets);
// The devotional, the statements of belief and the doctrine course. (registry_devotion.cc).
void addDevotionScreens(std::vector<ScreenEntry>& entries);
void addDevotionSheets(std::vector<SheetEntry>& sheets);
// Saved items, their folders and the reading history. (registry_saved.cc).
void addSavedScreens(std::vector<ScreenEntry>& entries);
void addSavedSheets(std::vector<SheetEntry>& sheets);
// The Home tab's dashboard. (registry_home.cc).
void addHomeScreens(std::vector<ScreenEntry>& entries);
void addHomeSheets(std::vector<SheetEntry>& sheets);
// Settings, help, about and the licences. (registry_settings.cc).
void addSettingsScreens(std::vector<ScreenEntry>& entries);
void addSettingsSheets(std::vector<SheetEntry>& sheets);

}  // namespace cv::registry
