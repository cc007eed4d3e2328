// Every screen the app can open by name: its factory and sample arguments, so the shell, link
// routing and the smoke test open any screen the same way.
#pragma once

#include <gtkmm.h>

#include <functional>
#include <span>
#include <string_view>

#include "routes/screen_args.h"
#include "routes/screen_context.h"

namespace cv {

// Builds a managed page (Gtk::make_managed), not yet in a container. Arguments it does not
// understand are ignored; missing ones take the screen's defaults.
using ScreenFactory = std::function<Gtk::Widget&(ScreenContext&, const ScreenArgs&)>;

struct ScreenEntry {
  std::string_view name;  // also the built page's widget name
  ScreenFactory make;
  // Arguments that open the screen on something real in the bundled or fixture content.
  ScreenArgs sample;
};

// A sheet the app can open by name: it presents itself above `context`'s outermost navigator.
using SheetOpener = std::function<void(ScreenContext&, const ScreenArgs&)>;

struct SheetEntry {
  std::string_view name;
  SheetOpener open;
  ScreenArgs sample;
};

// Every registered sheet, in a stable order.
std::span<const SheetEntry> sheetRegistry();
const SheetEntry* findSheet(std::string_view name);

// Every registered screen, in a stable order: the tab roots, then the More destinations.
std::span<const ScreenEntry> screenRegistry();
// The entry named `name`, or nullptr.
const ScreenEntry* findScreen(std::string_view name);
// Builds screen `name` for `context`; nullptr for a name not registered.
Gtk::Widget* buildScreen(std::string_view name, ScreenContext& context, const ScreenArgs& args = {});
// Builds screen `name` and pushes it on `context.navigator`; returns the page, or nullptr for
// a name not registered (nothing is pushed then).
Gtk::Widget* openScreen(std::string_view name, ScreenContext& context, const ScreenArgs& args = {});
// Builds screen `name` and puts it in the place of `context.navigator`'s top page (see
// CvNavigator::replace); returns the page, or nullptr for a name not registered (nothing
// changes then).
Gtk::Widget* replaceScreen(std::string_view name, ScreenContext& context,
                           const ScreenArgs& args = {});

}  // namespace cv
