// Span trees, overlays and flattening into rich-text runs.
#include "widgets/span_tree.h"

#include <algorithm>

namespace cv {

// Builds span trees, lays style overlays over character ranges and flattens the result into styled
// runs. Positions are UTF-16 offsets counted depth first, a node's own text before its children,
// with an inline view taking one unit. Spelling, overlaying and flattening all count this way, so
// offsets from one fit the others. Overlaying returns new nodes where something changed and shares
// the rest with the input tree.
SpanStyle SpanStyle::mergedWith(const SpanStyle& over) const {
  SpanStyle out = *this;
  if (over.families) out.families = over.families;
  if (over.size) out.size = over.size;
  if (over.weight) out.weight = over.weight;
  if (over.italic) out.italic = over.italic;
  if (over.color) out.color = over.color;
  if (over.background) out.background = over.background;
  if (over.decoration) out.decoration = over.decoration;
  if (over.lineHeight) out.lineHeight = over.lineHeight;
  return out;
}

RichStyle SpanStyle::applyTo(RichStyle base) const {
  if (families) base.families = *families;
  if (size) base.size = *size;
  if (weight) base.weight = *weight;
  if (italic) base.italic = *italic;
  if (color) base.color = *color;
  if (background) base.background = *background;
  if (lineHeight) base.lineHeight = *lineHeight;
  // A set decoration decides both lines, so one with neither flag removes an inherited underline
  // and strike-through, while an unset one keeps them.
  if (decoration) {
    base.underline = decoration->underline ? std::optional(decoration->line) : std::nullopt;
    base.lineThrough = decoration->lineThrough ? std::optional(decoration->line) : std::nullopt;
  }
  return base;
}

Span SpanNode::run(std::u16string text, SpanStyle style, TapHandler onTap, RichCursor cursor) {
  auto node = std::make_shared<SpanNode>();
  node->text = std::move(text);
  node->style = std::move(style);
  node->onTap = std::move(onTap);
  node->cursor = cursor;
  return node;
}

Span SpanNode::parent(std::vector<Span> children, SpanStyle style) {
  auto node = std::make_shared<SpanNode>();
  node->children = std::move(children);
  node->style = std::move(style);
  return node;
}

Span SpanNode::inlineView(InlineView view) {
  auto node = std::make_shared<SpanNode>();
  node->view = std::make_shared<const InlineView>(std::move(view));
  return node;
}

namespace {

void spell(const Span& span, std::u16string& out) {
  if (!span) return;
  if (span->view) {
    // One placeholder unit stands for the view, matching the single step that the walker and the
    // flattening take for it.
    out.push_back(u'\uFFFC');
    return;
  }
  out += span->text;
  for (const auto& child : span->children) spell(child, out);
}

// Carries the offset `p` through the tree while it is rebuilt. It holds the overlays by reference,
// so the list must outlive the walk.
struct Walker {
  const std::vector<SpanOverlay>& overlays;
  int p = 0;

  // Splits the text at [a, b) wherever an overlay starts or ends inside it. For text at 10 to 20
  // with overlays 12-15 and 14-30 the cuts are 10, 12, 14, 15 and 20: the first slice gets no
  // style, 12-14 the first overlay's, 14-15 both and 15-20 the second's. An empty result means
  // that no overlay touches the text.
  std::vector<Span> cut(const SpanNode& node, int a, int b) const {
    std::vector<int> points{a, b};
    bool any = false;
    for (const auto& o : overlays) {
      if (o.start < b && o.end > a) {
        any = true;
        if (a < o.start) points.push_back(o.start);
        if (o.end < b) points.push_back(o.end);
      }
    }
    if (!any) return {};
    std::sort(points.begin(), points.end());
    points.erase(std::unique(points.begin(), points.end()), points.end());
    std::vector<Span> slices;
    for (std::size_t i = 0; i + 1 < points.size(); ++i) {
      const int c = points[i];
      const int d = points[i + 1];
      SpanStyle style;
      for (const auto& o : overlays) {
        // The cuts include each overlay edge within the text, so a slice is never partly covered.
        // Later overlays win where both set the same field.
        if (o.start <= c && o.end >= d) style = style.mergedWith(o.style);
      }
      // The node's own style is left off the slice, because walk() keeps it on the enclosing node
      // and flattening passes it down. Offsets are global, hence the subtraction of `a`.
      slices.push_back(SpanNode::run(node.text.substr(c - a, d - c), std::move(style), node.onTap,
                                     node.cursor));
    }
    return slices;
  }

  Span walk(const Span& span) {
    if (!span) return span;
    if (span->view) {
      // A view takes up its unit but is returned as it is, so overlays do not restyle it.
      ++p;
      return span;
    }
    std::vector<Span> slices;
    if (!span->text.empty()) {
      const int a = p;
      // Moves past the node's own text before the children are walked, so their offsets start
      // after it.
      p += static_cast<int>(span->text.size());
      slices = cut(*span, a, p);
    }
    bool changed = false;
    std::vector<Span> children;
    children.reserve(span->children.size());
    for (const auto& child : span->children) {
      Span walked = walk(child);
      // An untouched subtree comes back as the same pointer, so comparing pointers is enough to
      // detect a change.
      changed = changed || walked != child;
      children.push_back(std::move(walked));
    }
    if (slices.empty() && !changed) return span;
    auto node = std::make_shared<SpanNode>();
    node->style = span->style;
    node->onTap = span->onTap;
    node->cursor = span->cursor;
    if (slices.empty()) {
      // No overlay touched this text; the node is rebuilt only because a child changed.
      node->text = span->text;
      node->children = std::move(children);
    } else {
      // The slices replace the text, which stays empty here, and go ahead of the children to keep
      // the reading order.
      node->children = std::move(slices);
      for (auto& child : children) node->children.push_back(std::move(child));
    }
    return node;
  }
};

// Emits runs in reading order, handing style, tap handler and cursor down. A node's own handler or
// cursor replaces the inherited one for its whole subtree.
void flatten(const Span& span, const RichStyle& style, const TapHandler& tap, RichCursor cursor,
             RichText& out, int& offset, std::vector<InlineViewAt>* views) {
  if (!span) return;
  if (span->view) {
    const InlineView& v = *span->view;
    // The view starts from the inherited look and replaces what concerns its glyph; background,
    // lines and superscript are cleared so that the surrounding text's do not show on it. Its tap
    // handler is its own and is not inherited.
    RichStyle look = style;
    look.icon = true;
    look.families = v.families;
    look.size = v.size;
    look.color = v.color;
    look.background.reset();
    look.underline.reset();
    look.lineThrough.reset();
    look.superscript = false;
    out.runs.push_back(RichRun{std::u16string(1, v.glyph), look, v.onTap,
                               v.onTap ? RichCursor::hand : RichCursor::inherit});
    // Recorded before the offset advances, so it is the position of the view's own glyph.
    if (views) views->push_back(InlineViewAt{offset, span->view});
    ++offset;
    return;
  }
  const RichStyle own = span->style.applyTo(style);
  const TapHandler ownTap = span->onTap ? span->onTap : tap;
  const RichCursor ownCursor = span->cursor != RichCursor::inherit ? span->cursor : cursor;
  if (!span->text.empty()) {
    out.runs.push_back(RichRun{span->text, own, ownTap, ownCursor});
    offset += static_cast<int>(span->text.size());
  }
  for (const auto& child : span->children) flatten(child, own, ownTap, ownCursor, out, offset, views);
}

}  // namespace

std::u16string spanText(const Span& span) {
  std::u16string out;
  spell(span, out);
  return out;
}

int spanLength(const Span& span) { return static_cast<int>(spanText(span).size()); }

std::ostream& operator<<(std::ostream& os, const SpanOverlay& overlay) {
  return os << "SpanOverlay(" << overlay.start << "-" << overlay.end << ")";
}

Span overlaySpan(const Span& span, const std::vector<SpanOverlay>& overlays) {
  std::vector<SpanOverlay> kept;
  for (const auto& o : overlays) {
    // Empty and reversed ranges are dropped: a range 5-5 inside a text would otherwise split it
    // without styling anything.
    if (o.start < o.end) kept.push_back(o);
  }
  if (kept.empty()) return span;
  Walker walker{kept};
  return walker.walk(span);
}

RichText flattenSpan(const Span& span, const RichStyle& base, std::vector<InlineViewAt>* views) {
  RichText out;
  int offset = 0;
  flatten(span, base, {}, RichCursor::inherit, out, offset, views);
  return out;
}

}  // namespace cv
