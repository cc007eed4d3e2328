// The display settings sheet: theme mode, reading typeface and text size, applied at once.
#pragma once

#include <gtkmm.h>

#include <functional>
#include <string>

#include "platform/future.h"

namespace cv {

class AppState;

// The Pango family list (the typeface's family, then its fallbacks, comma-separated) that
// draws a typeface id; empty for the platform's font.
using TypefaceFamilies = std::function<std::string(const std::string& typefaceId)>;

// Opens the sheet over the screen of `context`; completes when it closes. Every control
// changes AppState at once, so the screens behind restyle while it is open. Each typeface
// chip is drawn in its own typeface: the family list `familiesOf` gives, or without it the
// reading fonts' own family and fallbacks (the fonts packaged with the app). Main thread only;
// `state` outlives the sheet.
Future<void> showDisplaySettings(Gtk::Widget& context, AppState& state, TypefaceFamilies familiesOf = {});

}  // namespace cv
