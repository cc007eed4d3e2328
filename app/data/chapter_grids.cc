// What the chapter and verse grids count: the number of verses of a chapter among the Bibles
// already in memory.
#include "data/chapter_grids.h"

namespace cv {
namespace {

int versesIn(const LoadedBibleLookup& loaded, std::string_view key, int book, int chapter) {
  if (!loaded) return 0;
  const Bible* bible = loaded(key);
  return bible ? static_cast<int>(bible->chapter(book, chapter).size()) : 0;
}

}  // namespace

int bibleVerseCount(std::string_view primaryKey, const LoadedBibleLookup& loaded, int book,
                    int chapter) {
  if (int n = versesIn(loaded, primaryKey, book, chapter); n >= 1) return n;
  if (int n = versesIn(loaded, "kjv", book, chapter); n >= 1) return n;
  return versesIn(loaded, "sn", book, chapter);
}

}  // namespace cv
