// Styled span trees: runs of UTF-16 text with partial styles, children, tap handlers and
// cursors, and inline views that count as one character. overlaySpan lays styles over
// character ranges without copying untouched subtrees; flattenSpan turns a tree into the runs
// of one rich-text paragraph. Plain values, no toolkit.
#pragma once

#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "text/rich_text_model.h"

namespace cv {

// One decoration of a span: an underline, a line through, or neither (which clears one set by
// an outer span). Setting it replaces the whole decoration of the text below.
struct SpanDecoration {
  bool underline = false;
  bool lineThrough = false;
  DecorationLine line;
  friend bool operator==(const SpanDecoration&, const SpanDecoration&) = default;
};

// A partial style: only the properties that are set apply; the rest are inherited.
struct SpanStyle {
  std::optional<std::vector<std::string>> families;
  std::optional<double> size;
  std::optional<int> weight;
  std::optional<bool> italic;
  std::optional<Rgba> color;
  std::optional<Rgba> background;
  std::optional<SpanDecoration> decoration;
  std::optional<double> lineHeight;  // a multiple of the size

  bool empty() const { return *this == SpanStyle{}; }
  // This style with every property that `over` sets replaced by it.
  SpanStyle mergedWith(const SpanStyle& over) const;
  // `base` with this style's properties applied.
  RichStyle applyTo(RichStyle base) const;
  friend bool operator==(const SpanStyle&, const SpanStyle&) = default;
};

// An inline view inside the text: drawn as one icon glyph (one UTF-16 unit), tappable, with a
// name for assistive technology.
struct InlineView {
  char16_t glyph = u'?';
  std::vector<std::string> families;  // the icon font
  double size = 16;
  Rgba color;
  TapHandler onTap;
  std::string accessibleName;
};

struct SpanNode;
// Nodes are immutable and shared: a subtree kept by an operation is the same object.
using Span = std::shared_ptr<const SpanNode>;

struct SpanNode {
  // Set for an inline view; then text, style and children are unused.
  std::shared_ptr<const InlineView> view;
  std::u16string text;  // the run's own text, before its children
  SpanStyle style;
  std::vector<Span> children;
  TapHandler onTap;
  RichCursor cursor = RichCursor::inherit;

  static Span run(std::u16string text, SpanStyle style = {}, TapHandler onTap = {},
                  RichCursor cursor = RichCursor::inherit);
  static Span parent(std::vector<Span> children, SpanStyle style = {});
  static Span inlineView(InlineView view);
};

// The characters the tree spells: run texts in depth-first order, each inline view as U+FFFC.
std::u16string spanText(const Span& span);
// The number of UTF-16 units the tree covers (each inline view counts one).
int spanLength(const Span& span);

struct SpanOverlay {
  int start = 0;
  int end = 0;
  SpanStyle style;
};
std::ostream& operator<<(std::ostream& os, const SpanOverlay& overlay);

// `span` with each overlay's style merged over [start, end) (later overlays win per property).
// Returns `span` itself when no overlay has start < end, and reuses untouched subtrees.
Span overlaySpan(const Span& span, const std::vector<SpanOverlay>& overlays);

// A tree as the runs of one paragraph. Styles resolve from `base` down; a run's tap handler
// and cursor are its own or its nearest ancestor's. Each inline view becomes a one-unit icon
// run; `views` (when given) receives their offsets and descriptions in text order.
struct InlineViewAt {
  int offset = 0;
  std::shared_ptr<const InlineView> view;
};
RichText flattenSpan(const Span& span, const RichStyle& base,
                     std::vector<InlineViewAt>* views = nullptr);

}  // namespace cv
