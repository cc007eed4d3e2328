// What the verse grid of a chapter shows beyond its cells: the title, and the arguments that
// open the reader at a verse or at the top of the chapter.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "models/bible.h"
#include "routes/screen_args.h"

namespace cv {

// The book's name in the names language of `primaryKey`, a space and the chapter number.
std::string bibleVerseTitle(const BibleBook& book, int chapter, std::string_view primaryKey);

// "book", "chapter" and, when given, "verse" of the reader; without a verse the reader opens
// the chapter at its top.
ScreenArgs readerArgs(int book, int chapter, std::optional<int> verse = std::nullopt);

}  // namespace cv
