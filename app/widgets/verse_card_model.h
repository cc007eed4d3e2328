// The quoted-verse card's pure parts: the quoted display form of a verse and the choice among
// the card's three verse sizes, given a way to count the lines a size takes.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <string_view>

namespace cv {

// The verse sizes tried by the fit, largest first, and what a fitting verse must stay within.
inline constexpr std::array<int, 3> kVerseCardSizes{27, 23, 19};
inline constexpr double kVerseCardLineHeight = 1.33;
inline constexpr int kVerseCardFitLines = 5;

// The trimmed text between curly double quotes, unless it is blank or already opens with a
// quotation mark, an apostrophe or a guillemet (then the trimmed text as it is).
std::u16string cvQuotedVerse(std::u16string_view text);

// The largest size of kVerseCardSizes at which `quoted` takes at most kVerseCardFitLines lines
// of `width` logical pixels, as `lineCountAt(size)` reports; 19 when none fits or the width
// is not a finite positive number (lineCountAt is not called then); 27 for an empty text.
int cvFitVerseSizeFor(double width, std::u16string_view quoted, const std::function<int(int size)>& lineCountAt);

// A text scale as the fit and the card apply it: anything not finite and positive counts as 1.
double cvVerseTextScale(double textScale);

}  // namespace cv
