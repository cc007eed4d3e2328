// The stand-in screens and what their pages show.
#include "screens/placeholders/placeholder_model.h"

#include <array>

#include "l10n.h"

namespace cv {
namespace {

// Every screen has been built, so no stand-in is left; the table stays for screens to come.
constexpr std::array<PlaceholderScreenSpec, 0> kScreens{};

}  // namespace

std::span<const PlaceholderScreenSpec> placeholderScreens() { return kScreens; }

std::optional<PlaceholderView> placeholderView(std::string_view screen) {
  for (const PlaceholderScreenSpec& spec : kScreens) {
    if (spec.screen == screen) return PlaceholderView{std::string(spec.screen), L::get(spec.titleKey)};
  }
  return std::nullopt;
}

}  // namespace cv
