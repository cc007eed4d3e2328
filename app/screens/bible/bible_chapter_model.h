// What the chapter grid of a book shows beyond its cells: the title in the names language and
// the arguments a chapter opens the verse grid with.
#pragma once

#include <string>
#include <string_view>

#include "models/bible.h"
#include "routes/screen_args.h"
#include "widgets/reference_suggestions_model.h"

namespace cv {

// The names language of the grids: "sn" Shona, "nd" Ndebele, any other primary key English.
BookNameLanguage gridNamesLanguage(std::string_view primaryKey);

// The book's name in the names language of `primaryKey`.
std::string bibleChapterTitle(const BibleBook& book, std::string_view primaryKey);

// "book" and "chapter" of the verse grid a chapter cell opens.
ScreenArgs verseScreenArgs(int book, int chapter);

}  // namespace cv
