// The highlight palette: colour names of highlights and word marks to the colours drawn, the
// words-of-Christ colour and the reader's tints. Pure functions of the name and the theme,
// meant to be read at paint time so a theme switch recolours at once.
#pragma once

#include <optional>
#include <string_view>

#include "models/records.h"
#include "theme.h"
#include "text/rich_text_model.h"

namespace cv {

// The colour names the pickers offer, in their order.
inline constexpr std::string_view kHighlightNames[] = {"yellow", "blue", "green", "orange", "red"};

// The opaque swatch of a bare colour name; any other name (a "|" suffix included) is yellow.
Rgba highlightSwatch(std::string_view name);
// The "default" fill: the theme's secondary colour, alpha 0.28 dark / 0.22 light.
Rgba highlightColor(const Theme& theme);
// The fill of a colour name; a "|style" suffix is dropped first.
Rgba namedHighlightColor(const Theme& theme, std::string_view name);
// The fill of a fill-style highlight; none for no highlight or another style.
std::optional<Rgba> highlightFill(const Theme& theme, const Highlight* highlight);
// The red-letter text colour for the theme's brightness.
Rgba wordsOfChristColor(const Theme& theme);

// The reader's tints, all on the theme's primary colour.
Rgba readerFlashTint(const Theme& theme);          // the verse flashed after a jump
Rgba readerSelectedVerseTint(const Theme& theme);  // a selected verse without a fill
Rgba readerSelectedWordsTint(const Theme& theme);  // selected words inside a verse

}  // namespace cv
