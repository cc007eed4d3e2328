// Reference links in prose.
#include "widgets/prose_links.h"

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

namespace cv {

// Turns text and its reference ranges into styled runs. The overload that takes books scans the
// text and hands the ranges it finds to the overload that takes refs. That one walks them in start
// order and emits plain and link runs that cover the text once, from left to right.
SpanStyle proseLinkStyle(const SpanStyle& style, Rgba accent, bool tint) {
  SpanStyle link = style;
  if (tint) link.color = accent;
  link.decoration = SpanDecoration{true, false, DecorationLine{accent.withAlpha(0.4), 1.0, LineStyle::solid}};
  return link;
}

Span proseLinkSpan(std::span<const BibleBook> books, const std::u16string& text,
                   const SpanStyle& style, Rgba accent, bool tint, ProseRefOpener open) {
  const ProseRefs refs = scanProseRefs(books, text);
  return proseLinkSpan(text, *refs, style, accent, tint, std::move(open));
}

Span proseLinkSpan(const std::u16string& text, std::span<const ProseRef> refs,
                   const SpanStyle& style, Rgba accent, bool tint, ProseRefOpener open) {
  const int length = static_cast<int>(text.size());
  std::vector<const ProseRef*> ordered;
  ordered.reserve(refs.size());
  for (const ProseRef& ref : refs) ordered.push_back(&ref);
  std::stable_sort(ordered.begin(), ordered.end(),
                   [](const ProseRef* a, const ProseRef* b) { return a->start < b->start; });

  const SpanStyle link = proseLinkStyle(style, accent, tint);
  std::vector<Span> children;
  int at = 0;  // every character before this one is in a child already
  for (const ProseRef* ref : ordered) {
    // The value of at stays within length, so both clamps have valid bounds. After a link over 0
    // to 8, a range of 5 to 12 becomes 8 to 12, and one of 3 to 6 becomes empty and is skipped.
    const int start = std::clamp(ref->start, at, length);
    const int end = std::clamp(ref->end, start, length);
    if (start == end) continue;
    if (start > at) children.push_back(SpanNode::run(text.substr(at, start - at), style));
    // The handler holds its own copies of open and the match, so it does not need refs after this
    // call returns.
    auto tap = std::make_shared<const std::function<void()>>([open, match = ref->ref] {
      if (open) open(match);
    });
    children.push_back(SpanNode::run(text.substr(start, end - start), link, tap, RichCursor::hand));
    at = end;
  }
  if (children.empty()) return SpanNode::run(text, style);
  if (at < length) children.push_back(SpanNode::run(text.substr(at), style));
  return SpanNode::parent(std::move(children));
}

}  // namespace cv
