// What the chapter and verse grids count: the number of verses of a chapter among the Bibles
// already in memory.
#pragma once

#include <functional>
#include <string_view>

#include "models/bible.h"

namespace cv {

// The Bible of a version key when it is in memory, else null (or an empty Bible). Must not
// start a load.
using LoadedBibleLookup = std::function<const Bible*(std::string_view versionKey)>;

// The verse count of a chapter: from the primary version's Bible when it has the chapter,
// else from the King James Bible ("kjv"), else from the Shona Bible ("sn"); 0 when none of
// them is in memory with that chapter. Never loads, never fails.
int bibleVerseCount(std::string_view primaryKey, const LoadedBibleLookup& loaded, int book,
                    int chapter);

}  // namespace cv
