// Bible references found in running prose ("see John 3:16", "Ps. 23:1-4, 6"), remembered
// per text so repeated layouts of the same paragraph cost no matching.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "data/bible_reference.h"
#include "models/bible.h"

namespace cv {

// A reference in a text: the half-open UTF-16 range from the book token's first character to
// just after the last number taken, and what it names.
struct ProseRef {
  int start = 0;
  int end = 0;
  RefMatch ref;

  // Start, end, book number, chapter, verse and end verse; chapterClamped is not compared.
  bool operator==(const ProseRef& other) const;
  std::size_t hash() const;
  // "ProseRef(4-13, John 3:16)", for debugging.
  std::string toString() const;
};
std::ostream& operator<<(std::ostream& os, const ProseRef& ref);

using ProseRefs = std::shared_ptr<const std::vector<ProseRef>>;

// The references of a text in text order; never null, empty when none. Texts shorter than 4 or
// longer than 8000 UTF-16 units are not searched. The same text (for the same book list) gives
// the same shared list while it stays among the last 64 texts asked for; another book list
// clears what was remembered. Callers only read the list.
ProseRefs scanProseRefs(std::span<const BibleBook> books, std::u16string_view text);

}  // namespace cv

template <>
struct std::hash<cv::ProseRef> {
  std::size_t operator()(const cv::ProseRef& ref) const noexcept { return ref.hash(); }
};
