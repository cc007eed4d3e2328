// The in-memory shapes of the user's collections: an insertion-ordered set and the maps of
// highlights, word marks, bookmarks, notes, folders, progress and local edits.
#pragma once

#include <cstddef>
#include <set>
#include <string>
#include <unordered_set>
#include <vector>

#include "data/ordered_map.h"
#include "data/word_selection.h"
#include "models/records.h"

namespace cv {

class HymnText;
class LessonEdit;

// A set that iterates in insertion order.
template <typename T>
class OrderedSet {
 public:
  using const_iterator = typename std::vector<T>::const_iterator;
  const_iterator begin() const { return _items.begin(); }
  const_iterator end() const { return _items.end(); }
  std::size_t size() const { return _items.size(); }
  bool empty() const { return _items.empty(); }
  bool contains(const T& v) const { return _index.count(v) != 0; }
  // Appends; false when already present.
  bool insert(const T& v) {
    if (!_index.insert(v).second) return false;
    _items.push_back(v);
    return true;
  }
  bool erase(const T& v) {
    if (_index.erase(v) == 0) return false;
    std::erase(_items, v);
    return true;
  }
  void clear() {
    _items.clear();
    _index.clear();
  }
  const std::vector<T>& items() const { return _items; }
  friend bool operator==(const OrderedSet& a, const OrderedSet& b) { return a._items == b._items; }

 private:
  std::vector<T> _items;
  std::unordered_set<T> _index;
};

using IntSet = OrderedSet<int>;
using StringSet = OrderedSet<std::string>;
using FavHymnalMap = OrderedMap<std::string, IntSet>;  // hymnal id -> favourite numbers

using IndexHighlights = OrderedMap<int, Highlight>;
using HighlightMap = OrderedMap<std::string, IndexHighlights>;     // item key -> index -> look
using WordMarkMap = OrderedMap<std::string, std::vector<WordMark>>;  // item key -> marks
using VerseBookmarkMap = OrderedMap<std::string, std::set<int>>;    // item key -> indexes
using NoteMap = OrderedMap<std::string, RichNote>;                  // note key -> note
using FolderItemMap = OrderedMap<std::string, std::string>;         // item key -> folder id
using ReadingProgressMap = OrderedMap<std::string, double>;         // item key -> fraction
using HymnEditMap = OrderedMap<std::string, HymnText>;              // hymn edit key -> text
using LessonEditMap = OrderedMap<std::string, LessonEdit>;          // lesson edit key -> edit

}  // namespace cv
