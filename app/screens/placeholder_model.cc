// The stand-in screens and what their pages show.
#include "screens/placeholder_model.h"

#include "l10n.h"

namespace cv {
namespace {

// Pairs screen names with the string-table keys of their titles, and gives out either the whole
// table or one screen's view, found by its exact name.
constexpr PlaceholderScreenSpec kScreens[] = {
    {"HymnalsHubScreen", "hymns"},
    {"SabbathSchoolScreen", "lesson"},
    {"PlansScreen", "readingPlans"},
    {"LessonsScreen", "bibleDoctrines"},
    {"BeliefsScreen", "fundamentalBeliefs"},
    {"PelkLibraryScreen", "pelkLibrary"},
    {"SavedScreen", "saved"},
    {"SettingsScreen", "settings"},
    // Opened by reminders.
    {"DevotionalDayScreen", "devotional"},
    {"ChapterReaderScreen", "todaysReading"},
};

}  // namespace

// The span looks at a static array, so it stays valid for the whole run.
std::span<const PlaceholderScreenSpec> placeholderScreens() { return kScreens; }

std::optional<PlaceholderView> placeholderView(std::string_view screen) {
  for (const PlaceholderScreenSpec& spec : kScreens) {
    // The title is looked up at each call; the table holds only its key.
    if (spec.screen == screen) return PlaceholderView{std::string(spec.screen), L::get(spec.titleKey)};
  }
  return std::nullopt;
}

}  // namespace cv
