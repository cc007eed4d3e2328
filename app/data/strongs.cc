// The Strong's index: the builder run on a worker and the packed lookups.
#include "data/strongs.h"
#include "platform/json.h"

#include <algorithm>
#include <climits>
#include <functional>
#include <string>
#include <utility>

namespace cv {

namespace {

// The keys of an object that parse as integers in lo..hi, ascending, each number once.
std::vector<int> numberedKeys(const json::Object& o, int lo, int hi) {
  std::vector<int> numbers;
  numbers.reserve(o.size());
  for (const auto& kv : o) {
    const auto n = json::parseIntKey(std::string_view(kv.key().data(), kv.key().size()));
    // The range is tested on the parsed number before the cast, so narrowing to int cannot change
    // its value.
    if (n && *n >= lo && *n <= hi) numbers.push_back(static_cast<int>(*n));
  }
  std::sort(numbers.begin(), numbers.end());
  // std::unique drops only neighbouring equals, so the sort has to come first. Two keys can give
  // one number when the integer parse is lenient, as with "2" and " 2".
  numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
  return numbers;
}

// The integer keys of an object, ascending, each once, with values under their plain text.
std::vector<std::pair<int, const json::Object*>> numberedChildren(const json::Object& o, int lo,
                                                                  int hi) {
  const std::vector<int> numbers = numberedKeys(o, lo, hi);
  std::vector<std::pair<int, const json::Object*>> out;
  out.reserve(numbers.size());
  for (const int n : numbers) {
    // The lookup uses the plain decimal text and not the key that was parsed. An object holding
    // only " 2" yields the number 2 here, but find("2") misses and the entry is skipped.
    const auto it = o.find(std::to_string(n));
    if (it == o.end()) continue;
    // The pointers lead into the caller's object, so they last only as long as its document does.
    if (const json::Object* child = json::asObject(it->value())) out.emplace_back(n, child);
  }
  return out;
}

// An integer that fits in 32 bits; a larger one is not taken as an offset.
bool int32Of(const json::Value& v, std::int32_t& out) {
  const auto n = json::asInt(v);
  if (!n || *n < INT32_MIN || *n > INT32_MAX) return false;
  out = static_cast<std::int32_t>(*n);
  return true;
}

}  // namespace

void forEachNumberedVerse(
    const json::Object& top,
    const std::function<void(int book, int chapter, int verse, const json::Array& entries)>& fn) {
  // The upper bound on the book matters to strongsVerseKey, which shifts the book without masking
  // it: 32767 << 16 is 2147418112, still a positive 32-bit value.
  for (const auto& [book, bookObj] : numberedChildren(top, 0, kMaxPackedBook)) {
    for (const auto& [chapter, chapterObj] : numberedChildren(*bookObj, INT_MIN, INT_MAX)) {
      for (const int verse : numberedKeys(*chapterObj, INT_MIN, INT_MAX)) {
        const auto it = chapterObj->find(std::to_string(verse));
        if (it == chapterObj->end()) continue;
        const json::Array* entries = json::asArray(it->value());
        // Callers may rely on at least one entry, though its contents are unchecked; spanEntry
        // does that check.
        if (entries && !entries->empty()) fn(book, chapter, verse, *entries);
      }
    }
  }
}

void forEachNumberedVerse(
    std::string_view text,
    const std::function<void(int book, int chapter, int verse, const json::Array& entries)>& fn) {
  const auto doc = json::tryParse(text);
  if (!doc) return;
  // The walk runs while doc is still in scope, since the arrays handed to fn belong to it. A
  // callback must copy what it wants to keep.
  if (const json::Object* top = json::asObject(*doc)) forEachNumberedVerse(*top, fn);
}

const json::Array* spanEntry(const json::Value& entry, std::int32_t& start, std::int32_t& end) {
  const json::Array* e = json::asArray(entry);
  if (!e || e->size() < 3) return nullptr;
  // start may already be overwritten when end is rejected, so the two outputs mean something only
  // if the result is not null.
  if (!int32Of((*e)[0], start) || !int32Of((*e)[1], end)) return nullptr;
  return e;
}

StrongsParts buildStrongsParts(std::string_view text) {
  StrongsParts parts;
  // Looked up by string_view, so an entry of a known code builds no string.
  struct Hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view v) const { return std::hash<std::string_view>()(v); }
  };
  // The transparent hash and std::equal_to<> together let find take a string_view; with either one
  // missing, the lookup would need a std::string.
  std::unordered_map<std::string, std::int32_t, Hash, std::equal_to<>> indexOf;
  indexOf.reserve(16384);
  std::vector<std::vector<std::int32_t>> versesOfCode;
  // Verses arrive in ascending book, chapter and verse order. While chapter and verse lie in
  // 0..255, their keys therefore ascend too, which gives each code's verse list its order without
  // a sort.
  forEachNumberedVerse(text, [&](int book, int chapter, int verse, const json::Array& entries) {
    const std::int32_t key = strongsVerseKey(book, chapter, verse);
    std::vector<std::int32_t> triples;
    for (const json::Value& entry : entries) {
      std::int32_t start = 0, end = 0;
      const json::Array* e = spanEntry(entry, start, end);
      if (!e) continue;
      const auto code = json::asStr8((*e)[2]);
      if (!code || code->empty()) continue;
      std::int32_t codeIndex = 0;
      if (const auto it = indexOf.find(*code); it != indexOf.end()) {
        codeIndex = it->second;
      } else {
        // The size is read before the code is appended, so the first code gets index 0. codes and
        // versesOfCode grow together and must stay the same length, because one index serves both.
        codeIndex = static_cast<std::int32_t>(parts.codes.size());
        indexOf.emplace(std::string(*code), codeIndex);
        parts.codes.emplace_back(*code);
        versesOfCode.emplace_back();
      }
      // spansFor reads this array back in steps of three, so the three pushes must stay together
      // and in this order.
      triples.push_back(start);
      triples.push_back(end);
      triples.push_back(codeIndex);
      auto& verses = versesOfCode[static_cast<std::size_t>(codeIndex)];
      // All entries of a verse are handled in one callback, so comparing with the last key is
      // enough to drop repeats. A code used twice in a verse adds one key, which is why
      // occurrences counts verses and not words.
      if (verses.empty() || verses.back() != key) verses.push_back(key);
    }
    // A verse whose entries were all rejected gets no element at all.
    if (!triples.empty()) parts.byVerse.emplace(key, std::move(triples));
  });
  parts.byCode.reserve(versesOfCode.size());
  for (std::size_t i = 0; i < versesOfCode.size(); ++i) {
    parts.byCode.emplace(static_cast<std::int32_t>(i), std::move(versesOfCode[i]));
  }
  return parts;
}

StrongsIndex StrongsIndex::fromParts(StrongsParts parts) {
  StrongsIndex index;
  index._codes = std::move(parts.codes);
  index._byVerse = std::move(parts.byVerse);
  index._byCode = std::move(parts.byCode);
  return index;
}

const std::shared_ptr<const StrongsIndex>& StrongsIndex::empty() {
  static const std::shared_ptr<const StrongsIndex> instance = std::make_shared<const StrongsIndex>();
  return instance;
}

std::vector<TaggedRange> StrongsIndex::spansFor(int book, int chapter, int verse) const {
  std::vector<TaggedRange> out;
  // Without this test a large book would alias a small one: 65537 << 16 loses its top bit in 32
  // bits and becomes the key of book 1.
  if (book < 0 || book > kMaxPackedBook) return out;
  const auto it = _byVerse.find(strongsVerseKey(book, chapter, verse));
  if (it == _byVerse.end()) return out;
  const auto& a = it->second;
  out.reserve(a.size() / 3);
  for (std::size_t i = 0; i + 3 <= a.size(); i += 3) out.push_back({a[i], a[i + 1], a[i + 2]});
  return out;
}

int StrongsIndex::occurrences(int codeIndex) const {
  const auto it = _byCode.find(codeIndex);
  return it == _byCode.end() ? 0 : static_cast<int>(it->second.size());
}

std::vector<StrongsVerse> StrongsIndex::versesFor(int codeIndex) const {
  std::vector<StrongsVerse> out;
  const auto it = _byCode.find(codeIndex);
  if (it == _byCode.end()) return out;
  out.reserve(it->second.size());
  for (const std::int32_t key : it->second) {
    // Undoes strongsVerseKey. Book 40, chapter 5, verse 3 is stored as 2622723; the shifts and
    // masks give back 40, 5 and 3.
    out.push_back({key >> 16, (key >> 8) & 0xFF, key & 0xFF});
  }
  return out;
}

// The test is case-sensitive, so "g25" gives false; pass a code in the form normalizeCode returns.
bool StrongsIndex::isGreek(std::string_view code) { return code.starts_with('G'); }

const std::string& StrongsIndex::codeAt(int codeIndex) const {
  // The method returns a reference, so the fallback needs static storage to outlive the call.
  static const std::string none;
  if (codeIndex < 0 || static_cast<std::size_t>(codeIndex) >= _codes.size()) return none;
  return _codes[static_cast<std::size_t>(codeIndex)];
}

}  // namespace cv
