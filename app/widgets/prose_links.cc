// Reference links in prose.
#include "widgets/prose_links.h"

#include <memory>

#include "data/reference_scan.h"

namespace cv {

SpanStyle proseLinkStyle(const SpanStyle& style, Rgba accent, bool tint) {
  SpanStyle link = style;
  if (tint) link.color = accent;
  link.decoration = SpanDecoration{true, false, DecorationLine{accent.withAlpha(0.4), 1.0, LineStyle::solid}};
  return link;
}

Span proseLinkSpan(std::span<const BibleBook> books, const std::u16string& text,
                   const SpanStyle& style, Rgba accent, bool tint, ProseRefOpener open) {
  const ProseRefs refs = scanProseRefs(books, text);
  if (refs->empty()) return SpanNode::run(text, style);
  const SpanStyle link = proseLinkStyle(style, accent, tint);
  std::vector<Span> children;
  int at = 0;
  for (const ProseRef& ref : *refs) {
    if (ref.start > at) children.push_back(SpanNode::run(text.substr(at, ref.start - at), style));
    auto tap = std::make_shared<const std::function<void()>>([open, match = ref.ref] {
      if (open) open(match);
    });
    children.push_back(SpanNode::run(text.substr(ref.start, ref.end - ref.start), link, tap, RichCursor::hand));
    at = ref.end;
  }
  if (at < static_cast<int>(text.size())) children.push_back(SpanNode::run(text.substr(at), style));
  return SpanNode::parent(std::move(children));
}

}  // namespace cv
