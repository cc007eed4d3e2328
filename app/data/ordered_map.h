// An insertion-ordered map: iteration follows the order in which keys were first added, as
// the stored user collections need (a decoded map keeps the order it was written in).
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <list>
#include <stdexcept>
#include <unordered_map>
#include <utility>

namespace cv {

template <typename K, typename V, typename Hash = std::hash<K>>
class OrderedMap {
 public:
  using value_type = std::pair<const K, V>;
  using Entries = std::list<value_type>;
  using iterator = typename Entries::iterator;
  using const_iterator = typename Entries::const_iterator;

  OrderedMap() = default;
  OrderedMap(std::initializer_list<value_type> init) {
    for (const auto& e : init) insertOrAssign(e.first, e.second);
  }
  OrderedMap(const OrderedMap& other) : _entries(other._entries) { reindex(); }
  OrderedMap(OrderedMap&& other) noexcept = default;
  OrderedMap& operator=(const OrderedMap& other) {
    if (this != &other) {
      _entries = other._entries;
      reindex();
    }
    return *this;
  }
  OrderedMap& operator=(OrderedMap&& other) noexcept = default;
  ~OrderedMap() = default;

  std::size_t size() const { return _entries.size(); }
  // Changes whenever a key is added or removed (a value assigned in place leaves it alone).
  // Revisions are unique across the maps of one type, so a view cached from one map's keys
  // can tell when it is out of date, whatever was assigned to the map since.
  std::uint64_t keyRevision() const { return _keyRevision; }
  bool empty() const { return _entries.empty(); }
  void clear() {
    _entries.clear();
    _index.clear();
    touchKeys();
  }

  iterator begin() { return _entries.begin(); }
  iterator end() { return _entries.end(); }
  const_iterator begin() const { return _entries.begin(); }
  const_iterator end() const { return _entries.end(); }

  bool contains(const K& key) const { return _index.count(key) != 0; }

  iterator find(const K& key) {
    auto it = _index.find(key);
    return it == _index.end() ? _entries.end() : it->second;
  }
  const_iterator find(const K& key) const {
    auto it = _index.find(key);
    return it == _index.end() ? _entries.cend() : const_iterator(it->second);
  }

  // Pointer to the value under key, or nullptr.
  V* get(const K& key) {
    auto it = _index.find(key);
    return it == _index.end() ? nullptr : &it->second->second;
  }
  const V* get(const K& key) const {
    auto it = _index.find(key);
    return it == _index.end() ? nullptr : &it->second->second;
  }

  V& at(const K& key) {
    V* v = get(key);
    if (!v) throw std::out_of_range("OrderedMap::at");
    return *v;
  }
  const V& at(const K& key) const {
    const V* v = get(key);
    if (!v) throw std::out_of_range("OrderedMap::at");
    return *v;
  }

  // The value under key; a missing key is appended with a default value.
  V& operator[](const K& key) {
    if (V* v = get(key)) return *v;
    return append(key, V{});
  }

  // Sets the value; a key already present keeps its place.
  V& insertOrAssign(const K& key, V value) {
    if (V* v = get(key)) {
      *v = std::move(value);
      return *v;
    }
    return append(key, std::move(value));
  }

  // Adds the entry only when the key is absent; returns whether it was added.
  bool insertIfAbsent(const K& key, V value) {
    if (contains(key)) return false;
    append(key, std::move(value));
    return true;
  }

  // Removes the key; returns whether it was present.
  bool erase(const K& key) {
    auto it = _index.find(key);
    if (it == _index.end()) return false;
    _entries.erase(it->second);
    _index.erase(it);
    touchKeys();
    return true;
  }

  iterator erase(const_iterator pos) {
    _index.erase(pos->first);
    touchKeys();
    return _entries.erase(pos);
  }

  // Removes every entry for which pred(key, value) holds; returns how many went.
  template <typename Pred>
  std::size_t eraseIf(Pred pred) {
    std::size_t n = 0;
    for (auto it = _entries.begin(); it != _entries.end();) {
      if (pred(it->first, it->second)) {
        _index.erase(it->first);
        it = _entries.erase(it);
        ++n;
      } else {
        ++it;
      }
    }
    if (n > 0) touchKeys();
    return n;
  }

  // Equal when both hold the same entries in the same order.
  friend bool operator==(const OrderedMap& a, const OrderedMap& b) {
    return a._entries == b._entries;
  }

 private:
  V& append(const K& key, V value) {
    _entries.emplace_back(key, std::move(value));
    auto last = std::prev(_entries.end());
    _index.emplace(key, last);
    touchKeys();
    return last->second;
  }

  void reindex() {
    _index.clear();
    for (auto it = _entries.begin(); it != _entries.end(); ++it) _index.emplace(it->first, it);
    touchKeys();
  }

  void touchKeys() {
    static std::atomic<std::uint64_t> next{1};
    _keyRevision = next.fetch_add(1, std::memory_order_relaxed);
  }

  Entries _entries;
  std::unordered_map<K, iterator, Hash> _index;
  std::uint64_t _keyRevision = 0;
};

}  // namespace cv
