// The registry's tables, gathered from the areas' files, and the lookups over them.
#include "routes/screen_registry.h"

#include <vector>

#include "screens/registry_areas.h"
#include "widgets/cv_navigator.h"

namespace cv {
namespace {

// Gathers the areas' screen and sheet entries into two tables and looks them up by exact name in a
// linear scan. Building a screen runs the found entry's factory; opening or replacing one also
// hands the page to the context's navigator. An unknown name gives null and leaves the navigator
// as it was.
std::vector<ScreenEntry> makeRegistry() {
  std::vector<ScreenEntry> entries;
  // The stand-ins hold the tab roots not built yet, so they come first.
  registry::addPlaceholderScreens(entries);
  registry::addBibleScreens(entries);
  registry::addHymnsScreens(entries);
  registry::addSabbathSchoolScreens(entries);
  registry::addLibraryScreens(entries);
  registry::addPlansScreens(entries);
  registry::addDevotionScreens(entries);
  registry::addSavedScreens(entries);
  registry::addHomeScreens(entries);
  registry::addSettingsScreens(entries);
  return entries;
}

std::vector<SheetEntry> makeSheets() {
  std::vector<SheetEntry> sheets;
  registry::addBibleSheets(sheets);
  registry::addHymnsSheets(sheets);
  registry::addSabbathSchoolSheets(sheets);
  registry::addLibrarySheets(sheets);
  registry::addPlansSheets(sheets);
  registry::addDevotionSheets(sheets);
  registry::addSavedSheets(sheets);
  registry::addHomeSheets(sheets);
  registry::addSettingsSheets(sheets);
  return sheets;
}

}  // namespace

// The table is filled on the first call and not changed afterwards, so the span and the entry
// pointers from findScreen stay valid while the program runs.
std::span<const ScreenEntry> screenRegistry() {
  static const std::vector<ScreenEntry> kEntries = makeRegistry();
  return kEntries;
}

std::span<const SheetEntry> sheetRegistry() {
  static const std::vector<SheetEntry> kSheets = makeSheets();
  return kSheets;
}

const SheetEntry* findSheet(std::string_view name) {
  for (const SheetEntry& entry : sheetRegistry()) {
    if (entry.name == name) return &entry;
  }
  return nullptr;
}

// The first match wins, so when two areas add the same name, the one gathered earlier in
// makeRegistry is used.
const ScreenEntry* findScreen(std::string_view name) {
  for (const ScreenEntry& entry : screenRegistry()) {
    if (entry.name == name) return &entry;
  }
  return nullptr;
}

Gtk::Widget* buildScreen(std::string_view name, ScreenContext& context, const ScreenArgs& args) {
  const ScreenEntry* entry = findScreen(name);
  if (entry == nullptr) return nullptr;
  // The factory returns a reference, so null from here means only that the name was not found.
  return &entry->make(context, args);
}

Gtk::Widget* openScreen(std::string_view name, ScreenContext& context, const ScreenArgs& args) {
  Gtk::Widget* page = buildScreen(name, context, args);
  if (page != nullptr) context.navigator.push(*page);
  return page;
}

Gtk::Widget* replaceScreen(std::string_view name, ScreenContext& context, const ScreenArgs& args) {
  Gtk::Widget* page = buildScreen(name, context, args);
  if (page != nullptr) context.navigator.replace(*page);
  return page;
}

}  // namespace cv
