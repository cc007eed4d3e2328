// Bible references in prose made into links: the text of a unit as a span tree whose reference
// ranges are tappable runs, still spelling the text exactly.
#pragma once

#include <functional>
#include <span>
#include <string>

#include "data/bible_reference.h"
#include "data/reference_scan.h"
#include "models/bible.h"
#include "widgets/span_tree.h"

namespace cv {

// What a tap on a reference does; it is given the reference and does nothing else.
using ProseRefOpener = std::function<void(const RefMatch&)>;

// The link look: `style` with the accent colour when `tint` (else its own colour), and a solid
// underline of thickness 1.0 in the accent at opacity 0.4.
SpanStyle proseLinkStyle(const SpanStyle& style, Rgba accent, bool tint);

// `text` as one run in `style` when it names no reference; otherwise a parent of the text before,
// between and after the references in `style` and each reference in the link look, with a tap
// handler that calls `open` and a pointing-hand cursor.
Span proseLinkSpan(std::span<const BibleBook> books, const std::u16string& text,
                   const SpanStyle& style, Rgba accent, bool tint, ProseRefOpener open);

// The same over references already found. The span spells `text` exactly, whatever `refs`
// hold: they are taken in order of their start, a range is cut to the text, and where ranges
// overlap the earlier keeps the shared characters (the later link starts after them, or is
// left out when nothing remains of it).
Span proseLinkSpan(const std::u16string& text, std::span<const ProseRef> refs,
                   const SpanStyle& style, Rgba accent, bool tint, ProseRefOpener open);

}  // namespace cv
