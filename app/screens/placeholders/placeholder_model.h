// What the stand-in page of a screen not built yet shows: the screens that are stand-ins today
// and the title and name each one's page carries.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace cv {

struct PlaceholderView {
  std::string name;   // the widget name: the screen the page stands in for
  std::string title;  // the app bar's title text
};

struct PlaceholderScreenSpec {
  std::string_view screen;    // the screen's name, as the screen registry knows it
  std::string_view titleKey;  // string-table key of its title
};

// The stand-in screens, tab roots first, then the More destinations in the sheet's order. A
// finished screen leaves this table and registers its own factory.
std::span<const PlaceholderScreenSpec> placeholderScreens();

// The view of the stand-in for `screen`; nullopt when `screen` is not one.
std::optional<PlaceholderView> placeholderView(std::string_view screen);

}  // namespace cv
