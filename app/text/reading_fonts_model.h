// The reading typefaces: the setting's ids, their labels, font families and fallbacks. Every
// text that follows the typeface setting takes its family list from here.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace cv {

struct ReadingTypeface {
  std::string_view id;        // the stored setting
  std::string_view labelKey;  // string-table key of its label
  std::optional<std::string_view> family;
  std::vector<std::string_view> fallbacks;
};

// "system", "serif", "sans", "readable", in the order the settings sheet shows them.
std::span<const ReadingTypeface> readingTypefaces();

// The family of a typeface id; none for "system" and any unknown id (the platform's font).
std::optional<std::string> readingFontFamily(std::string_view typefaceId);
// The fallbacks of a typeface id, in order; empty for "system" and any unknown id.
std::vector<std::string> readingFontFallback(std::string_view typefaceId);
// The fallbacks of a family name ("PTSerif", "Lato", "AtkinsonHyperlegible"); empty for none
// or any other family.
std::vector<std::string> fontFallbackForFamily(const std::optional<std::string>& family);
// A family followed by its fallbacks, the list a text style asks for; empty without a family.
std::vector<std::string> readingFamilyList(std::string_view typefaceId);
std::vector<std::string> familyListFor(const std::optional<std::string>& family);

// Pango's comma-separated family list ("PTSerif,Lato,AtkinsonHyperlegible"); "" for none.
std::string joinFamilies(const std::vector<std::string>& families);

}  // namespace cv
