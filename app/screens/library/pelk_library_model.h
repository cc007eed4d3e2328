// The library catalogue's rows: category keys and labels, reading times, the visible list
// under a query, a category and a sort, and the subtitle and badge of a book tile.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "data/home_clock.h"
#include "models/pelk_book.h"

namespace cv {

// The string-table key of a known category slug ("health" -> "catHealth"); any other slug
// unchanged.
std::string pelkCategoryKey(std::string_view slug);
// The text of pelkCategoryKey(slug), or the slug itself when the table has no text for it.
std::string pelkCategoryLabel(std::string_view slug, const TextLookup& text);
// "59 min", "1 h", "2 h 5 min".
std::string pelkReadingTime(int minutes, const TextLookup& text);
// "1 chapter", "88 chapters".
std::string pelkChapterCount(int chapters, const TextLookup& text);

enum class PelkSort { title, shortest, oldest };

// The books kept by the trimmed, folded `query` (found in the title or the code) and the
// category (empty: all), ordered by `sort`. Pointers into `books`.
std::vector<const PelkBookRef*> pelkVisibleBooks(const std::vector<PelkBookRef>& books, std::u16string_view query,
                                                 std::u16string_view category, PelkSort sort);

// "88 chapters · ~15 h 2 min · 1898": the year only when above 0.
std::string pelkBookTileSubtitle(const PelkBookRef& book, const TextLookup& text);
// The font size of a book code in its badge: 11 below 5 characters, else 9.
double pelkBadgeFontSize(std::u16string_view code);

}  // namespace cv
