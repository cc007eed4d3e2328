// Titles and reader arguments of the verse grid.
#include "screens/bible/bible_verse_model.h"

#include "screens/bible/bible_chapter_model.h"

namespace cv {

// Turns a book, chapter and optional verse into the verse page's title and into the string
// arguments the reader screen is opened with.
std::string bibleVerseTitle(const BibleBook& book, int chapter, std::string_view primaryKey) {
  return bibleChapterTitle(book, primaryKey) + " " + std::to_string(chapter);
}

ScreenArgs readerArgs(int book, int chapter, std::optional<int> verse) {
  ScreenArgs args{{"book", std::to_string(book)}, {"chapter", std::to_string(chapter)}};
  // Without a verse the key is left out altogether, not sent as zero or empty text.
  if (verse) args.set("verse", std::to_string(*verse));
  return args;
}

}  // namespace cv
