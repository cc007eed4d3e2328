// Titles and arguments of the chapter grid.
#include "screens/bible/bible_chapter_model.h"

#include "platform/text.h"

namespace cv {

// The match is exact, so an empty key or "SN" gives English too.
BookNameLanguage gridNamesLanguage(std::string_view primaryKey) {
  if (primaryKey == "sn") return BookNameLanguage::shona;
  if (primaryKey == "nd") return BookNameLanguage::ndebele;
  return BookNameLanguage::english;
}

std::string bibleChapterTitle(const BibleBook& book, std::string_view primaryKey) {
  return text::toU8(bookName(book, gridNamesLanguage(primaryKey)));
}

ScreenArgs verseScreenArgs(int book, int chapter) {
  // Numbers travel as decimal text: book 43, chapter 3 becomes "43" and "3", which
  // ScreenArgs::integer can parse back.
  return {{"book", std::to_string(book)}, {"chapter", std::to_string(chapter)}};
}

}  // namespace cv
