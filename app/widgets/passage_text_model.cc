// Overlays of one passage unit and the note under a tap.
#include "widgets/passage_text_model.h"

#include <algorithm>

#include "app_state.h"
#include "platform/text.h"
#include "widgets/highlight_palette_model.h"

namespace cv {

// Turns the state of a passage into span overlays for one unit, and finds the note that a text
// offset falls on. passageUnitLayers gathers the parts in layering order, asking the small style
// functions for their look and noteRangeIn for the stretch of a note inside the unit.
// passageNoteAt relies on the same noteRangeIn, so the underlined words and the words that answer
// a tap agree. sameLook then compares two results, which lets a caller keep a text it has already
// laid out. Nothing is stored between calls; the notes travel in a shared list, so one scan can
// serve several units.
SpanStyle passageMarkStyle(const Theme& theme, const Highlight& highlight) {
  SpanStyle style;
  if (highlight.style == HighlightStyle::fill) {
    style.background = namedHighlightColor(theme, highlight.color);
  } else {
    // Exactly one of the two decoration flags is set: a style that is neither fill nor underline
    // takes the second.
    const bool underline = highlight.style == HighlightStyle::underline;
    style.decoration = SpanDecoration{underline, !underline,
                                      DecorationLine{highlightSwatch(highlight.color), 2.5, LineStyle::solid}};
  }
  return style;
}

SpanStyle passageSelectionStyle(const Theme& theme) {
  SpanStyle style;
  style.background = Rgba{theme.colors.primary, 0.28};
  return style;
}

SpanStyle passageNoteStyle(const Theme& theme) {
  SpanStyle style;
  style.decoration = SpanDecoration{true, false, DecorationLine{Rgba{theme.colors.tertiary}, 2.0, LineStyle::dotted}};
  return style;
}

SpanStyle passageMatchStyle(const Theme& theme) {
  SpanStyle style;
  style.background = Rgba{theme.colors.tertiary, 0.35};
  return style;
}

std::vector<PassageNote> passageNotesIn(const AppState& state, const std::string& itemKey) {
  // The colon ends the item key, so item "a1" does not pick up the notes of "a12".
  const std::string prefix = itemKey + ":";
  std::vector<PassageNote> out;
  state.forEachNoteUnder(prefix, [&](const std::string& key, const RichNote& note) {
    if (note.isEmpty()) return;
    auto anchor = NoteAnchor::parse(std::string_view(key).substr(prefix.size()));
    if (!anchor || !anchor->hasOffsets()) return;
    out.push_back(PassageNote{key, note, *anchor});
  });
  // A stable sort keeps notes with equal anchors in the order the state gave them, which decides
  // the one a tap finds first.
  std::stable_sort(out.begin(), out.end(), [](const PassageNote& x, const PassageNote& y) {
    return x.anchor.compareTo(y.anchor) < 0;
  });
  return out;
}

std::optional<TextRange> noteRangeIn(const NoteAnchor& anchor, int unit, int length) {
  if (unit < anchor.startIndex || unit > anchor.endIndex || length < 1) return std::nullopt;
  // Only the first and last units use the anchor's offsets; units between are covered whole. An
  // anchor from unit 3 offset 10 to unit 5 offset 4, with units 50 long, gives 10–50, 0–50 and
  // 0–4.
  int start = unit == anchor.startIndex ? anchor.startOffset.value_or(0) : 0;
  int end = unit == anchor.endIndex ? anchor.endOffset.value_or(length) : length;
  // Stored offsets may lie outside the text. A start of 60 in a unit of 50 leaves 60–50, which is
  // empty and gives nullopt.
  start = std::max(start, 0);
  end = std::min(end, length);
  if (start < end) return TextRange{start, end};
  return std::nullopt;
}

PassageUnitLayers passageUnitLayers(const AppState& state, const Theme& theme,
                                    const PassageInfo& info, int unit, int length,
                                    const std::vector<TextRange>& matches,
                                    const std::optional<WordSelection>& selection,
                                    PassageNotes notes) {
  PassageUnitLayers out;
  // An empty std::function throws when called, so it is tested before use.
  if (info.unitToIndex) {
    if (auto index = info.unitToIndex(unit)) {
      if (const Highlight* h = state.highlightAt(info.itemKey, *index)) {
        out.overlays.push_back(SpanOverlay{0, length, passageMarkStyle(theme, *h)});
      }
    }
  }
  out.notes = notes ? std::move(notes)
                    : std::make_shared<const std::vector<PassageNote>>(passageNotesIn(state, info.itemKey));
  const SpanStyle noteStyle = passageNoteStyle(theme);
  for (const PassageNote& note : *out.notes) {
    if (auto range = noteRangeIn(note.anchor, unit, length)) {
      out.overlays.push_back(SpanOverlay{range->start, range->end, noteStyle});
    }
    // Decided by the anchor alone: a note over units 3 to 5 is underlined in each but has its icon
    // in 5, even if its range there is empty.
    if (note.anchor.endIndex == unit) out.icons.push_back(note);
  }
  for (const MarkRange& mark : wordMarksFor(state.wordMarksIn(info.itemKey), unit, length, info.edition)) {
    out.overlays.push_back(SpanOverlay{mark.start, mark.end, passageMarkStyle(theme, mark.highlight)});
  }
  const SpanStyle matchStyle = passageMatchStyle(theme);
  for (const TextRange& match : matches) {
    // The ends of a match may come in either order; an overlay gets the smaller first.
    out.overlays.push_back(SpanOverlay{std::min(match.start, match.end), std::max(match.start, match.end), matchStyle});
  }
  if (selection) {
    if (auto range = selection->rangeIn(unit, length)) {
      out.overlays.push_back(SpanOverlay{range->start, range->end, passageSelectionStyle(theme)});
    }
  }
  return out;
}

bool sameLook(const PassageUnitLayers& a, const PassageUnitLayers& b) {
  const auto sameOverlay = [](const SpanOverlay& x, const SpanOverlay& y) {
    return x.start == y.start && x.end == y.end && x.style == y.style;
  };
  // The note's body and the full notes list are not compared, so two builds that look the same can
  // still hold different notes.
  const auto sameIcon = [](const PassageNote& x, const PassageNote& y) {
    return x.key == y.key && x.note.ref == y.note.ref;
  };
  return std::equal(a.overlays.begin(), a.overlays.end(), b.overlays.begin(), b.overlays.end(), sameOverlay) &&
         std::equal(a.icons.begin(), a.icons.end(), b.icons.begin(), b.icons.end(), sameIcon);
}

const PassageNote* passageNoteAt(const std::vector<PassageNote>& notes, int unit, int length,
                                 int offset) {
  for (const PassageNote& note : notes) {
    auto range = noteRangeIn(note.anchor, unit, length);
    // The end is exclusive: a range 10–50 holds 10 but not 50. The pointer returned leads into
    // `notes` and lasts only as long as that vector is unchanged.
    if (range && range->start <= offset && offset < range->end) return &note;
  }
  return nullptr;
}

std::string passageNoteTitle(const PassageNote& note, const std::string& passageTitle) {
  return note.note.ref ? *note.note.ref : passageTitle;
}

}  // namespace cv
