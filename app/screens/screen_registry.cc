// The table of screens. A new screen adds its line here; a finished screen that stood in as a
// placeholder leaves the placeholder table and takes its line.
#include "screens/screen_registry.h"

#include <vector>

#include "screens/placeholder_model.h"
#include "screens/placeholder_screen.h"
#include "widgets/cv_navigator.h"

namespace cv {
namespace {

ScreenFactory placeholderFactory(std::string_view screen) {
  return [screen](ScreenContext& context, const ScreenArgs&) -> Gtk::Widget& {
    return *Gtk::make_managed<PlaceholderScreen>(context, *placeholderView(screen));
  };
}

std::vector<ScreenEntry> makeRegistry() {
  std::vector<ScreenEntry> entries;
  for (const PlaceholderScreenSpec& spec : placeholderScreens()) {
    entries.push_back({spec.screen, placeholderFactory(spec.screen), {}});
  }
  return entries;
}

}  // namespace

std::span<const ScreenEntry> screenRegistry() {
  static const std::vector<ScreenEntry> kEntries = makeRegistry();
  return kEntries;
}

const ScreenEntry* findScreen(std::string_view name) {
  for (const ScreenEntry& entry : screenRegistry()) {
    if (entry.name == name) return &entry;
  }
  return nullptr;
}

Gtk::Widget* buildScreen(std::string_view name, ScreenContext& context, const ScreenArgs& args) {
  const ScreenEntry* entry = findScreen(name);
  if (entry == nullptr) return nullptr;
  return &entry->make(context, args);
}

Gtk::Widget* openScreen(std::string_view name, ScreenContext& context, const ScreenArgs& args) {
  Gtk::Widget* page = buildScreen(name, context, args);
  if (page != nullptr) context.navigator.push(*page);
  return page;
}

}  // namespace cv
