// Short previews of long texts, cut at a word where one is near the limit.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace cv {

// `text` unchanged when it has at most `max` UTF-16 units. Otherwise cut at the last space at
// or before `max` when that lies beyond max / 2, else at `max` (moved one unit left rather
// than split a surrogate pair); trailing white space dropped and "…" appended.
std::u16string previewText(std::u16string_view text, std::size_t max = 220);

}  // namespace cv
