// The reader's item builder, verse boxes and the layering of a verse's styled runs.
#include "screens/bible/bible_reader_model.h"

#include <algorithm>

#include "app_state.h"
#include "data/item_keys.h"
#include "data/repository.h"
#include "data/study_data.h"
#include "l10n.h"
#include "platform/fonts.h"
#include "platform/text.h"
#include "widgets/highlight_palette_model.h"
#include "text/reading_fonts_model.h"

namespace cv {
namespace {

// One shared empty object stands for "no spans", so verses without Strong's data hold the same
// pointer from one build to the next and VerseTags::needsRetag sees no change.
const std::shared_ptr<const StrongsSpans>& noSpans() {
  static const auto empty = std::make_shared<const StrongsSpans>();
  return empty;
}

// The maps are keyed by verse number, which starts at 1, not by item index. A verse without an
// entry gives an empty list.
std::vector<TextRange> rangesOf(const RangesByVerse& map, int verse) {
  auto it = map.find(verse);
  return it == map.end() ? std::vector<TextRange>{} : it->second;
}

DecorationLine markLine(const Highlight& h) {
  return DecorationLine{highlightSwatch(h.color), 2.5, LineStyle::solid};
}

// The family list of a typeface and its fallbacks. Every verse of a chapter asks for the same
// one, so the last answer is kept.
FontFamilies familiesOf(const std::string& family, const std::vector<std::string>& fallback) {
  // The kept answer is per thread, so it needs no lock.
  thread_local std::string lastFamily;
  thread_local std::vector<std::string> lastFallback;
  thread_local FontFamilies last;
  // The emptiness test covers the first call, when the remembered names are still empty and could
  // match an empty family with no fallbacks.
  if (last.empty() || family != lastFamily || fallback != lastFallback) {
    std::vector<std::string> names{family};
    names.insert(names.end(), fallback.begin(), fallback.end());
    last = FontFamilies(names);
    lastFamily = family;
    lastFallback = fallback;
  }
  return last;
}

// The one decoration line a decorated style uses (both lines share it when combined).
DecorationLine lineOf(const RichStyle& s) { return s.underline ? *s.underline : *s.lineThrough; }

}  // namespace

std::string toString(RunPos pos) {
  switch (pos) {
    case RunPos::none: return "_RunPos.none";
    case RunPos::single: return "_RunPos.single";
    case RunPos::start: return "_RunPos.start";
    case RunPos::middle: return "_RunPos.middle";
    case RunPos::end: return "_RunPos.end";
  }
  return "_RunPos.none";
}

// With verses 3, 4, 5 and 9 selected, 3 is start, 4 middle, 5 end and 9 single. The neighbours are
// looked up by number, so gaps in the selection split it into separate runs.
RunPos runPosOf(const std::set<int>& selected, int verse) {
  if (!selected.contains(verse)) return RunPos::none;
  const bool before = selected.contains(verse - 1);
  const bool after = selected.contains(verse + 1);
  if (before && after) return RunPos::middle;
  if (before) return RunPos::end;
  if (after) return RunPos::start;
  return RunPos::single;
}

// The longer of the two versions sets the number of verse items, and one more is added for the
// note card. With 31 and 30 verses there are 32 items: indexes 0 to 30 are verses and 31 is the
// card. A chapter with no verses still has the card at index 0.
int readerItemCount(const ReaderState& state) {
  return std::max(state.verseCount(), state.secondCount()) + 1;
}

bool readerItemIsNoteCard(const ReaderState& state, int index) {
  return index == readerItemCount(state) - 1;
}

// Two numberings meet here: highlights and bookmarks are looked up by the zero-based index, while
// comments, red and italic ranges, Strong's spans, the flash and the selection use the verse
// number, index + 1. An index past the primary version, which happens when the second version is
// longer, leaves the text empty and adds no Strong's tap, word range or word marks.
VerseTileInputs verseTileInputs(const ReaderState& state, const AppState& app, int index) {
  VerseTileInputs t;
  t.index = index;
  t.verse = index + 1;
  const int v = t.verse;
  const bool inPrimary = index >= 0 && index < state.verseCount();
  t.itemKey = bibleKey(state.book, state.chapter);
  if (inPrimary) t.text = (*state.verses)[static_cast<std::size_t>(index)];
  if (state.secondVerses) {
    // The second version may be shorter than the primary, so its end is checked before it is
    // indexed.
    t.secondText = index < state.secondCount()
                       ? (*state.secondVerses)[static_cast<std::size_t>(index)]
                       : std::u16string();
    t.secondLabel = state.secondLabel;
  }
  if (const Highlight* h = app.highlightAt(t.itemKey, index)) t.highlight = *h;
  t.bookmarked = app.isVerseBookmarked(t.itemKey, index);
  t.hasComment = app.repo().studyData().commentedVerses(state.book, state.chapter).contains(v);
  t.redRanges = rangesOf(state.red, v);
  t.secondRedRanges = rangesOf(state.secondRed, v);
  t.italicRanges = rangesOf(state.italics, v);
  t.secondItalicRanges = rangesOf(state.secondItalics, v);
  t.strongsSpans = noSpans();
  if (state.strongsMarking) {
    if (auto it = state.strongsSpans.find(v); it != state.strongsSpans.end() && it->second) {
      t.strongsSpans = it->second;
    }
    if (inPrimary && state.actions.openStrongs) {
      t.onStrongsTap = [open = state.actions.openStrongs, v](const std::vector<int>& codes) {
        // Only the first code of the tapped word is passed on, or -1 when the word has none.
        open(v, codes.empty() ? -1 : codes.front());
      };
    }
  }
  t.flashing = state.flash == v;
  t.runPos = runPosOf(state.selected, v);
  if (state.wordSelection && inPrimary) {
    t.wordRange = state.wordSelection->rangeIn(v, static_cast<int>(t.text.size()));
  }
  // A word selection has a handle at each end, so its first and last verses are linked; within a
  // single verse both tests name the same one.
  t.handleLink = state.wordSelection && (state.wordSelection->firstVerse() == v ||
                                         state.wordSelection->lastVerse() == v);
  if (inPrimary) {
    const std::vector<WordMark>& marks = app.wordMarksIn(t.itemKey);
    if (!marks.empty()) {
      t.wordMarks = wordMarksFor(marks, v, static_cast<int>(t.text.size()), state.versionKey);
    }
  }
  t.fontFamily = readingFontFamily(app.typeface());
  t.fontFallback = readingFontFallback(app.typeface());
  t.stacked = state.narrow;
  const ReaderActions& a = state.actions;
  // The action is copied into the handler, so the handler does not refer back to `state`. A
  // missing action makes the tap do nothing.
  t.onTap = [toggle = a.toggleVerse, v] {
    if (toggle) toggle(v);
  };
  t.onLongPressStart = [start = a.longPressStart, v](ReaderPoint p) {
    if (start) start(v, p);
  };
  t.onDragUpdate = a.dragUpdate;
  t.onDragEnd = a.dragEnd;
  return t;
}

VerseBox verseBox(const VerseTileInputs& tile, const Theme& theme) {
  VerseBox box;
  const RunPos pos = tile.runPos;
  // The first fill that applies wins: the flash, then the highlight, then the selection tint. A
  // selected verse with a highlight fill therefore shows its selection by the outline alone.
  if (tile.flashing) {
    box.fill = readerFlashTint(theme);
  } else if (auto fill = highlightFill(theme, tile.highlight ? &*tile.highlight : nullptr)) {
    box.fill = fill;
  } else if (pos != RunPos::none) {
    box.fill = readerSelectedVerseTint(theme);
  }
  // Corners and outline edges are dropped where a verse meets a selected neighbour, so a run looks
  // like one box. For verses 3 to 5, verse 3 is rounded by 6 at the top only, 4 not at all and 5
  // at the bottom only. Unselected and single verses are rounded at both ends.
  box.radiusTop = pos == RunPos::middle || pos == RunPos::end ? 0 : 6;
  box.radiusBottom = pos == RunPos::start || pos == RunPos::middle ? 0 : 6;
  box.outlineSides = pos != RunPos::none;
  box.outlineTop = pos == RunPos::single || pos == RunPos::start;
  box.outlineBottom = pos == RunPos::single || pos == RunPos::end;
  box.outlineColor = Rgba{theme.colors.primary, 1.0};
  return box;
}

// Text and spans decide the segments, so a change in either needs a new tagging. Of the tap
// handler only its presence is compared: a different handler can be swapped in by update() without
// touching the segments.
bool VerseTags::needsRetag(const VerseTileInputs& next) const {
  if (!_tagged) return true;
  return !(next.strongsSpans == _spans && next.text == _text &&
           static_cast<bool>(next.onStrongsTap) == _hadTap);
}

// Every handler of one tagging in one block: the handlers are views into it, each a function
// small enough to be kept without an allocation of its own, so tagging a chapter's verses
// allocates a few blocks per verse instead of several per Strong's word.
struct VerseTags::Taps {
  // Weak, so that once release() drops VerseTags' own reference, a handler still held by an old
  // run finds nothing to call and does nothing.
  std::weak_ptr<std::function<void(const std::vector<int>&)>> current;
  std::vector<int> ids;     // every tagged segment's ids, one after another
  std::vector<int> starts;  // where each handler's ids start in `ids` (plus the end)
  std::vector<std::function<void()>> handlers;
};

void VerseTags::retag(const VerseTileInputs& tile) {
  // Cuts off the handlers of the previous tagging before new ones are made.
  release();
  _tagged = true;
  _spans = tile.strongsSpans;
  _text = tile.text;
  _hadTap = static_cast<bool>(tile.onStrongsTap);
  // Set, along with the remembered inputs above, before the early return below. A verse with
  // nothing to tag thus counts as tagged, and update() still has a function to write to.
  _current = std::make_shared<std::function<void(const std::vector<int>&)>>(tile.onStrongsTap);
  if (!tile.onStrongsTap || !tile.strongsSpans || tile.strongsSpans->empty() || tile.text.empty()) {
    return;
  }
  _segments = segment(tile.text, *tile.strongsSpans);
  auto taps = std::make_shared<Taps>();
  taps->current = _current;
  // The leading 0 makes each handler's ids run from starts[h] to starts[h + 1]. Two tagged
  // segments with ids {7} and {8, 9} give ids 7, 8, 9 and starts 0, 1, 3, so handler 1 reads
  // positions 1 and 2, and the count is 3 - 1 = 2.
  taps->starts.push_back(0);
  for (const TaggedSegment& seg : _segments) {
    if (seg.ids.empty()) continue;
    taps->ids.insert(taps->ids.end(), seg.ids.begin(), seg.ids.end());
    taps->starts.push_back(static_cast<int>(taps->ids.size()));
  }
  const std::size_t count = taps->starts.size() - 1;
  // This reservation is needed for correctness, not just speed: the handlers made below point at
  // elements of this vector, and growing it would move them and leave those pointers dangling.
  taps->handlers.reserve(count);
  _handlers.reserve(count);
  for (std::size_t k = 0; k < _segments.size(); ++k) {
    if (_segments[k].ids.empty()) continue;
    const std::size_t h = taps->handlers.size();
    // Captures a plain pointer because a shared one would make the block own itself and never be
    // freed. The TapHandler built below shares ownership of the block and keeps it alive.
    taps->handlers.emplace_back([t = taps.get(), h] {
      // The locked pointer keeps the function alive for the whole call, even if the tap leads to
      // release().
      if (auto fn = t->current.lock(); fn && *fn) {
        (*fn)(std::vector<int>(t->ids.begin() + t->starts[h], t->ids.begin() + t->starts[h + 1]));
      }
    });
    // The key is the position among all segments, not among the tagged ones. Keys are added in
    // ascending order, which the binary search in handlerFor relies on.
    _handlers.emplace_back(static_cast<int>(k), TapHandler(taps, &taps->handlers[h]));
  }
}

void VerseTags::update(const VerseTileInputs& tile) {
  // Replaces the function that all handlers of this tagging share, so runs already built call the
  // new action without being rebuilt. It does nothing before the first tagging or after a release.
  if (_current) *_current = tile.onStrongsTap;
}

void VerseTags::release() {
  _handlers.clear();
  _segments.clear();
  _current.reset();
}

TapHandler VerseTags::handlerFor(int segmentIndex) const {
  // Untagged segments have no entry. With segments 0 and 2 tagged, a search for 1 stops at the
  // entry of 2, and the key test turns that into null.
  auto it = std::lower_bound(_handlers.begin(), _handlers.end(), segmentIndex,
                             [](const auto& entry, int index) { return entry.first < index; });
  return it == _handlers.end() || it->first != segmentIndex ? nullptr : it->second;
}

RichStyle verseBaseStyle(const VerseTileInputs& tile, const Theme& theme) {
  RichStyle s;
  if (tile.fontFamily) s.families = familiesOf(*tile.fontFamily, tile.fontFallback);
  s.size = 17;
  s.lineHeight = 1.5;
  s.color = Rgba{theme.colors.onSurface, 1.0};
  return s;
}

// Only underline and strike highlights alter the text style; a fill highlight changes nothing
// here. The verse number is built from verseBaseStyle instead, so a highlight's line does not run
// through it.
RichStyle verseBodyStyle(const VerseTileInputs& tile, const Theme& theme) {
  RichStyle s = verseBaseStyle(tile, theme);
  if (tile.highlight) {
    if (tile.highlight->style == HighlightStyle::underline) s.underline = markLine(*tile.highlight);
    if (tile.highlight->style == HighlightStyle::strike) s.lineThrough = markLine(*tile.highlight);
  }
  return s;
}

namespace {

// verseSpans, appended to `runs`.
void appendVerseSpans(const VerseTileInputs& tile, const VerseTags& tags, const Theme& theme,
                      std::vector<RichRun>& runs) {
  // The red style is copied from the finished body style, so red words keep the verse's underline
  // or strike and differ only in colour.
  const RichStyle body = verseBodyStyle(tile, theme);
  RichStyle red = body;
  red.color = wordsOfChristColor(theme);
  const std::u16string& text = tile.text;

  // The short way for a verse without Strong's segments, word selection or word marks: just colour
  // and italics vary, and no run gets a tap handler.
  if (tags.segments().empty() && !tile.wordRange && tile.wordMarks.empty()) {
    for (EmphasisRun& e : emphasise(text, tile.redRanges, tile.italicRanges)) {
      runs.push_back(RichRun{std::move(e.text), e.emphasised ? red : body, nullptr, RichCursor::inherit});
      if (e.italic) runs.back().style.italic = true;
    }
    return;
  }

  const int n = static_cast<int>(text.size());
  const std::vector<TextRange> italics = mergeSpans(tile.italicRanges, n);
  const Rgba tint = readerSelectedWordsTint(theme);
  const bool verseDecorated = body.decorated();
  const Rgba rule = Rgba{strongsRuleColor(theme.brightness), 1.0};

  // What a word mark changes on the piece's style; applied once per final run, so each run's
  // style is copied from its piece's style only once.
  struct MarkLook {
    std::optional<Rgba> background;
    bool setLines = false;
    std::optional<DecorationLine> underline, lineThrough;
    bool decorated = false;
  };
  // Without marks or a selection a piece is one stretch of each: no lists to build.
  auto eachMark = [&](int start, int end, auto&& fn) {
    if (tile.wordMarks.empty()) return fn(MarkStretch{start, end, -1});
    for (const MarkStretch& ms : splitByMarks(start, end, tile.wordMarks)) fn(ms);
  };
  auto eachSelection = [&](int start, int end, auto&& fn) {
    if (!tile.wordRange) return fn(SelectionStretch{start, end, false});
    for (const SelectionStretch& sel : splitBySelection(start, end, tile.wordRange)) fn(sel);
  };
  // The verse is cut first at red and Strong's boundaries, then each piece by marks, selection and
  // italics in turn. Every resulting run then has one style throughout, and a word crossed by a
  // boundary becomes several runs sharing the same tap handler.
  for (const VersePiece& piece : composeVerse(text, tile.redRanges, tags.segments())) {
    const RichStyle& pieceStyle = piece.red ? red : body;
    const TapHandler tap = piece.seg >= 0 ? tags.handlerFor(piece.seg) : nullptr;
    eachMark(piece.start, piece.end, [&](const MarkStretch& ms) {
      MarkLook look;
      look.decorated = verseDecorated;
      if (ms.mark >= 0) {
        const Highlight& h = tile.wordMarks[static_cast<std::size_t>(ms.mark)].highlight;
        if (h.style == HighlightStyle::fill) {
          look.background = namedHighlightColor(theme, h.color);
        } else {
          const DecorationLine line = markLine(h);
          // A mark's line also replaces the line the whole verse already has, so the two never
          // differ in colour. A strike mark in an underlined verse gives both an underline and a
          // strike in the mark's colour, while an underline mark there gives just the underline.
          const bool under = h.style == HighlightStyle::underline || pieceStyle.underline.has_value();
          const bool through = h.style == HighlightStyle::strike || pieceStyle.lineThrough.has_value();
          look.setLines = true;
          look.underline = under ? std::optional(line) : std::nullopt;
          look.lineThrough = through ? std::optional(line) : std::nullopt;
          look.decorated = true;
        }
      }
      eachSelection(ms.start, ms.end, [&](const SelectionStretch& sel) {
        forEachItalicStretch(sel.start, sel.end, italics, [&](const ItalicStretch& it) {
          runs.push_back(RichRun{text.substr(static_cast<std::size_t>(it.start),
                                             static_cast<std::size_t>(it.end - it.start)),
                                 pieceStyle, tap, tap ? RichCursor::hand : RichCursor::inherit});
          // Refers to the run just added, and is valid only until the next one is pushed, as the
          // vector may grow.
          RichStyle& out = runs.back().style;
          if (look.background) out.background = look.background;
          if (look.setLines) {
            out.underline = look.underline;
            out.lineThrough = look.lineThrough;
          }
          if (piece.seg >= 0) {
            // A Strong's word gets a dotted rule unless the verse or a mark already draws a line;
            // then that line is used as its underline too, so a struck word is also underlined.
            // The decorated flag must be true only when the style has an underline or a strike,
            // because lineOf reads one of them unchecked.
            out.underline = look.decorated ? lineOf(out) : DecorationLine{rule, 1.5, LineStyle::dotted};
          }
          // Comes after the mark's background so that selected words show the selection tint even
          // inside a filled mark.
          if (sel.selected) out.background = tint;
          if (it.italic) out.italic = true;
        });
      });
    });
  }
}

// "12 " as UTF-16, without a round trip through UTF-8.
std::u16string verseNumberText(int verse) {
  const std::string digits = std::to_string(verse);
  // The digits are ASCII, so each char widens to exactly one UTF-16 unit.
  std::u16string out(digits.begin(), digits.end());
  out += u' ';
  return out;
}

}  // namespace

// Gives the verse's words alone, without the number, the icons or the omitted-verse text that
// verseParagraph adds.
std::vector<RichRun> verseSpans(const VerseTileInputs& tile, const VerseTags& tags,
                                const Theme& theme) {
  std::vector<RichRun> runs;
  appendVerseSpans(tile, tags, theme, runs);
  return runs;
}

RichText verseParagraph(const VerseTileInputs& tile, const VerseTags& tags, const Theme& theme) {
  RichText p;
  // The number, two icons and about two runs per tagged segment, so a verse seldom grows it.
  p.runs.reserve(3 + 2 * tags.segments().size() + tile.wordMarks.size() + 2 * tile.italicRanges.size() +
                 2 * tile.redRanges.size() + (tile.wordRange ? 2 : 0));
  const RichStyle base = verseBaseStyle(tile, theme);
  auto icon = [&](char16_t glyph, double size, Rgba color) {
    RichStyle s;
    s.families = {fonts::kMaterialIcons};
    s.size = size;
    s.color = color;
    s.icon = true;
    s.spacingAfter = 3;
    p.runs.push_back(RichRun{std::u16string(1, glyph), std::move(s), nullptr, RichCursor::inherit});
  };
  const Rgba primary{theme.colors.primary, 1.0};
  // Runs are drawn in the order they are pushed: bookmark icon, number, comment icon, then the
  // words.
  if (tile.bookmarked) icon(kIconBookmark, 14, primary);
  RichStyle number = base;
  number.size = 12;
  number.weight = 700;
  number.color = primary;
  number.superscript = true;
  p.runs.push_back(RichRun{verseNumberText(tile.verse), std::move(number), nullptr, RichCursor::inherit});
  if (tile.hasComment) icon(kIconMenuBook, 11, Rgba{theme.colors.secondary, 1.0});
  // An empty text, as for a verse that only the second version has, shows a muted italic notice
  // instead of leaving a bare number.
  if (!tile.text.empty()) {
    appendVerseSpans(tile, tags, theme, p.runs);
  } else {
    RichStyle omitted = base;
    omitted.size = 14;
    omitted.italic = true;
    omitted.color = Rgba{tokensOf(theme).muted, 1.0};
    p.runs.push_back(RichRun{text::toU16(L::get("verseOmitted")), std::move(omitted), nullptr,
                             RichCursor::inherit});
  }
  return p;
}

}  // namespace cv
