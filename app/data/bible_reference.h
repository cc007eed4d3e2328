// Bible references: typed text to candidate passages, the shared book index, and labels.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "models/bible.h"

namespace cv {

// One candidate reference. The verse is not checked against the chapter's verse count.
struct RefMatch {
  BibleBook book;
  int chapter = 1;                // 1 .. book.chapters()
  std::optional<int> verse;       // >= 1 when set
  std::optional<int> endVerse;    // set only when verse is set and endVerse > verse
  bool chapterClamped = false;    // the typed chapter lay outside the book and was moved in

  // Compares the book by number.
  bool operator==(const RefMatch& other) const;
  // "RefMatch(John 3:16-18)", "RefMatch(Psalms 23, clamped)".
  std::string toString() const;
};
std::ostream& operator<<(std::ostream& os, const RefMatch& ref);

// Candidates for what a reader typed ("1 Jn 3:16-18", "ps 23", "2 3"): the best-scoring
// books, at most six, in book-number order; empty when nothing fits. Main thread or any
// thread: the shared book index is guarded.
std::vector<RefMatch> parseBibleReference(std::span<const BibleBook> books,
                                          std::u16string_view text);

// Whether text has the shape of a reference (book text and a number), whatever the book.
bool looksLikeReference(std::u16string_view text);

// "John 3:16", or "John 3:16-18" when end is above verse (an end at or below the verse gives
// the single verse).
std::u16string formatVerseRange(std::u16string_view bookName, int chapter, int verse, int end);
// "John 3:5, 16-18" from any order and duplicates; "John 3" for no verses.
std::u16string formatVerseSet(std::u16string_view bookName, int chapter,
                              std::span<const int> verses);

// The one book a prose token names ("John", "1 John", "Ps.", "Gen."), or null. Only whole index
// keys count; a two-letter key needs a trailing dot; a key that names two books gives null.
// The result points into books.
const BibleBook* proseBookNamed(std::span<const BibleBook> books, std::u16string_view token);

// Shared with the prose finder.
namespace detail {

// A reference built from raw numbers: the chapter moved into the book (chapterClamped when it
// moved), the verse raised to 1, the end kept only when above the verse.
RefMatch _match(const BibleBook& book, int chapter, std::optional<int> verse,
                std::optional<int> end);

// Tells whether a book list is the one a cache was built from: the same list object, and
// (against a freed list whose storage was reused) the same contents.
class BookListId {
 public:
  BookListId() = default;
  static BookListId of(std::span<const BibleBook> books);
  bool matches(std::span<const BibleBook> books) const;

 private:
  using Entry =
      std::tuple<int, int, std::string, std::u16string, std::u16string, std::u16string>;
  const BibleBook* _data = nullptr;
  std::size_t _size = 0;
  std::vector<Entry> _entries;
  bool _set = false;
};

// proseBookNamed over an index fetched once, for the many tokens of one text.
class ProseBookFinder {
 public:
  explicit ProseBookFinder(std::span<const BibleBook> books);
  const BibleBook* operator()(std::u16string_view token) const;

 private:
  std::span<const BibleBook> _books;
  std::shared_ptr<const void> _index;  // the book index, null for no books
};

}  // namespace detail
}  // namespace cv
