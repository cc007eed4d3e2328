// The cross-reference index: the builder run on a worker and the packed lookups.
#include "data/crossrefs_tsk.h"

#include <algorithm>
#include <climits>
#include <utility>

#include "data/strongs.h"
#include "platform/json.h"

namespace cv {

// Turns the cross-reference JSON into two maps under one verse key and answers lookups from them.
// The builder appends a verse's accepted targets to one flat array and records each anchor as
// start, end, offset and count. Anchors with targets 2 and 3 long thus get offsets 0 and 2.
// fromParts moves both maps into the index, which the lookups only read.
CrossRefsParts buildCrossRefsTskParts(std::string_view text) {
  CrossRefsParts parts;
  forEachNumberedVerse(text, [&](int book, int chapter, int verse, const json::Array& entries) {
    std::vector<std::int32_t> anchors;
    std::vector<std::int32_t> refs;
    for (const json::Value& entry : entries) {
      std::int32_t start = 0, end = 0;
      const json::Array* e = spanEntry(entry, start, end);
      if (!e) continue;
      const json::Array* targets = json::asArray((*e)[2]);
      if (!targets || targets->empty()) continue;
      const std::size_t offset = refs.size();
      for (const json::Value& t : *targets) {
        const auto n = json::asInt(t);
        // The range check comes before the narrowing cast; a positive value also keeps the sign
        // bit clear, so unpacking yields a book from 0 to 127.
        if (n && *n > 0 && *n <= INT32_MAX) refs.push_back(static_cast<std::int32_t>(*n));
      }
      const std::size_t count = refs.size() - offset;
      // An anchor with no accepted target added nothing to refs, so skipping it leaves later
      // offsets right.
      if (count == 0) continue;
      anchors.push_back(start);
      anchors.push_back(end);
      anchors.push_back(static_cast<std::int32_t>(offset));
      anchors.push_back(static_cast<std::int32_t>(count));
    }
    if (anchors.empty()) return;
    const std::int32_t key = strongsVerseKey(book, chapter, verse);
    parts.anchors.emplace(key, std::move(anchors));
    parts.refs.emplace(key, std::move(refs));
  });
  return parts;
}

CrossRefsTsk CrossRefsTsk::fromParts(CrossRefsParts parts) {
  CrossRefsTsk index;
  index._anchors = std::move(parts.anchors);
  index._refs = std::move(parts.refs);
  return index;
}

const std::shared_ptr<const CrossRefsTsk>& CrossRefsTsk::empty() {
  static const std::shared_ptr<const CrossRefsTsk> instance = std::make_shared<const CrossRefsTsk>();
  return instance;
}

std::vector<TaggedRange> CrossRefsTsk::spansFor(int book, int chapter, int verse) const {
  std::vector<TaggedRange> out;
  if (book < 0 || book > kMaxPackedBook) return out;
  const auto it = _anchors.find(strongsVerseKey(book, chapter, verse));
  if (it == _anchors.end()) return out;
  const auto& a = it->second;
  out.reserve(a.size() / 4);
  int index = 0;
  // The index counts stored anchors, so entries the builder skipped leave no gaps.
  for (std::size_t i = 0; i + 4 <= a.size(); i += 4) out.push_back({a[i], a[i + 1], index++});
  return out;
}

std::vector<CrossRef> CrossRefsTsk::refsForVerse(int book, int chapter, int verse) const {
  std::vector<CrossRef> out;
  if (book < 0 || book > kMaxPackedBook) return out;
  const auto it = _refs.find(strongsVerseKey(book, chapter, verse));
  if (it == _refs.end()) return out;
  // A value met earlier in the verse's own array is skipped; nothing but the result is allocated.
  const auto& values = it->second;
  for (auto v = values.begin(); v != values.end(); ++v) {
    // The search covers only values before v and returns v when none is equal: in 5, 7, 5 the last
    // 5 finds the first and is dropped.
    if (std::find(values.begin(), v, *v) != v) continue;
    out.push_back(unpackCrossRef(*v));
  }
  return out;
}

}  // namespace cv
