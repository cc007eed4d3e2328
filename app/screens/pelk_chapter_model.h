// The keys and labels of library book chapters: the position and range labels ("3–5 of 40")
// that the book page, the chapter reader, the plans and the saved items show.
#pragma once

#include <string>

#include "data/home_clock.h"

namespace cv {

// "3–5 of 40" for (3, 5, 40); "3" for (3, 3, 0): a lone chapter when a == b (or b < a), and
// " of <total>" only when total ≥ 1.
std::string pelkRangeLabel(int a, int b, int total, const TextLookup& text);
// pelkRangeLabel(n, n, total): "7 of 40".
std::string pelkPositionLabel(int n, int total, const TextLookup& text);

}  // namespace cv
