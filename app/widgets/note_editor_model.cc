// The note editor's text model, note keys and the note runs.
#include "widgets/note_editor_model.h"

#include <algorithm>
#include <cmath>

#include "app_state.h"
#include "data/item_keys.h"
#include "platform/text.h"

namespace cv {

std::u16string noteSpanText(const NoteSpan& span) { return span.text; }

// Each flag has its own bit, so the mask can be turned back into a span: bold with underline gives
// 1 | 4 = 5, and makeNoteSpan with 5 sets those two again.
int noteSpanMask(const NoteSpan& span) {
  return (span.bold ? note_mask::bold : 0) | (span.italic ? note_mask::italic : 0) |
         (span.underline ? note_mask::underline : 0);
}

NoteSpan makeNoteSpan(std::u16string_view text, int mask) {
  NoteSpan span;
  span.text = std::u16string(text);
  span.bold = (mask & note_mask::bold) != 0;
  span.italic = (mask & note_mask::italic) != 0;
  span.underline = (mask & note_mask::underline) != 0;
  return span;
}

// Example: "abcd" with marks {1, 1, 0} gives "ab" with mask 1 and "cd" with mask 0, the missing
// fourth mask counting as plain.
std::vector<NoteRun> runsOfMasks(std::u16string_view text, const std::vector<int>& marks) {
  std::vector<NoteRun> runs;
  const auto maskAt = [&](std::size_t i) { return i < marks.size() ? marks[i] : 0; };
  std::size_t start = 0;
  // i goes one past the last unit so that the same branch closes the final run. The explicit end
  // test is needed because a mask past the end reads as 0, which would equal a plain last run and
  // lose it. Empty text never enters the loop and gives no runs.
  for (std::size_t i = 1; i <= text.size(); ++i) {
    if (i == text.size() || maskAt(i) != maskAt(start)) {
      runs.push_back({std::u16string(text.substr(start, i - start)), maskAt(start)});
      start = i;
    }
  }
  return runs;
}

namespace detail {

NoteController::NoteController(const RichNote* note) {
  if (note != nullptr) {
    for (const NoteSpan& span : note->spans) {
      const std::u16string t = noteSpanText(span);
      _text += t;
      // One mask is added per UTF-16 unit, so _marks and _text grow in step.
      _marks.insert(_marks.end(), t.size(), noteSpanMask(span));
    }
  }
  const int end = static_cast<int>(_text.size());
  _selection = {end, end};
}

// Callers ask for the unit before the cursor, so a cursor at 0 asks for -1 and gets the plain
// mask.
int NoteController::_markAt(int i) const {
  if (i < 0 || i >= static_cast<int>(_marks.size())) return 0;
  return _marks[static_cast<std::size_t>(i)];
}

// An edit leaves _pending set, so text typed after the first new character keeps the toggled
// style. It is forgotten when the selection changes while the text stays the same.
void NoteController::setValue(std::u16string text, Selection selection) {
  if (text == _text) {
    if (selection == _selection) return;
    _pending.reset();
  } else {
    // The masks still describe the old text here, so they are reconciled before _text is replaced.
    _reconcile(_text, text);
  }
  _text = std::move(text);
  _selection = selection;
  _changed();
}

// Finds the edit by comparing the texts: p units match at the front and q at the back, and what
// lies between was replaced. Both ends keep their masks and the middle gets one fill mask.
// Example: "abcd" to "abXd" gives p = 2 and q = 1, so the first two masks and the last one stay
// and X gets the fill.
void NoteController::_reconcile(std::u16string_view oldText, std::u16string_view newText) {
  const std::size_t m = oldText.size();
  const std::size_t k = newText.size();
  // The copies below index _marks by text offsets, so a wrong count would take them outside the
  // vector; the old text then counts as plain.
  if (_marks.size() != m) _marks.assign(m, 0);
  const std::size_t common = std::min(m, k);
  std::size_t p = 0;
  while (p < common && oldText[p] == newText[p]) ++p;
  // A change inside a surrogate pair replaces the whole pair: the prefix ends on a code point
  // boundary, so the pair keeps one mask.
  if (p > 0 && text::isHighSurrogate(oldText[p - 1])) --p;
  // The suffix may use only what the prefix left, so the two never overlap. For "aa" to "aaa" p is
  // 2 and q stays 0, which makes the third unit the new one.
  std::size_t q = 0;
  while (q < common - p && oldText[m - 1 - q] == newText[k - 1 - q]) ++q;
  // A suffix that starts with a low surrogate has lost its first half to the change, so that unit
  // joins the replaced middle.
  if (q > 0 && text::isLowSurrogate(oldText[m - q])) --q;
  // Without a pending mask, new text continues the style of the unit before it; at the start of
  // the note it is plain.
  const int fill = _pending ? *_pending : _markAt(static_cast<int>(p) - 1);
  std::vector<int> marks;
  marks.reserve(k);
  marks.insert(marks.end(), _marks.begin(), _marks.begin() + static_cast<std::ptrdiff_t>(p));
  // A pure deletion has k equal to p + q and inserts nothing. k is never smaller, since p + q is
  // at most the shorter length.
  if (k > p + q) marks.insert(marks.end(), k - p - q, fill);
  marks.insert(marks.end(), _marks.end() - static_cast<std::ptrdiff_t>(q), _marks.end());
  _marks = std::move(marks);
}

bool NoteController::hasFlag(int flag) const {
  if (!_selection.valid()) return ((_pending ? *_pending : 0) & flag) != 0;
  const int p = _selection.start();
  const int e = _selection.end();
  if (p == e) return ((_pending ? *_pending : _markAt(p - 1)) & flag) != 0;
  // setValue stores the selection unchecked, so its end is limited to the masks that exist.
  const int last = std::min(e, static_cast<int>(_marks.size()));
  for (int i = p; i < last; ++i) {
    if ((_marks[static_cast<std::size_t>(i)] & flag) == 0) return false;
  }
  return true;
}

// A mixed selection counts as not having the flag, so the first toggle sets it everywhere: bold
// over masks {1, 1, 0} gives {1, 1, 1}, and a second toggle gives {0, 0, 0}.
void NoteController::toggleFlag(int flag) {
  const bool on = !hasFlag(flag);
  const int p = _selection.start();
  const int e = _selection.end();
  if (!_selection.valid() || p == e) {
    // Building on an existing pending mask lets styles add up before typing: bold and then italic
    // at a plain cursor gives 1 and then 3.
    const int base = _pending ? *_pending : (_selection.valid() ? _markAt(p - 1) : 0);
    _pending = on ? (base | flag) : (base & ~flag);
    return;
  }
  const int last = std::min(e, static_cast<int>(_marks.size()));
  for (int i = p; i < last; ++i) {
    int& mark = _marks[static_cast<std::size_t>(i)];
    mark = on ? (mark | flag) : (mark & ~flag);
  }
  _changed();
}

std::optional<RichNote> NoteController::toRichNote(const std::optional<std::string>& reference) const {
  if (text::trim(std::u16string_view(_text)).empty()) return std::nullopt;
  RichNote note;
  note.ref = reference;
  // Since runs are maximal, neighbouring spans of equal style in a loaded note are stored back as
  // one span.
  for (const NoteRun& run : runs()) note.spans.push_back(makeNoteSpan(run.text, run.mask));
  return note;
}

void NoteController::_changed() {
  // Calling an empty std::function throws, so the callback is tested first.
  if (_onChanged) _onChanged();
}

}  // namespace detail

// Either order is accepted: (5, 3) gives units 3 to 5, and (-1, 2) gives 0 to 2.
NoteAnchor verseAnchor(int firstIndex, int lastIndex) {
  const int a = std::max(firstIndex, 0);
  const int b = std::max(lastIndex, 0);
  return NoteAnchor::units(std::min(a, b), std::max(a, b));
}

namespace {

// The selection's words in reading order: (unit, start offset) of the first and (unit, end
// offset) of the last.
struct OrderedWords {
  int startVerse = 0, startOffset = 0, endVerse = 0, endOffset = 0;
};

// Within one verse the outer offsets of both words are taken, so the direction of the selection
// does not matter. Across verses the verse order decides: an anchor in verse 4 at 10 to 15 and a
// focus in verse 2 at 3 to 7 give 2, 3, 4, 15.
OrderedWords orderedWords(const WordSelection& selection) {
  const WordSpan& a = selection.anchor;
  const WordSpan& f = selection.focus;
  if (a.verse == f.verse)
    return {a.verse, std::min(a.start, f.start), a.verse, std::max(a.end, f.end)};
  const WordSpan& first = a.verse < f.verse ? a : f;
  const WordSpan& last = a.verse < f.verse ? f : a;
  return {first.verse, first.start, last.verse, last.end};
}

}  // namespace

NoteAnchor wordAnchor(const WordSelection& selection) {
  const OrderedWords w = orderedWords(selection);
  return NoteAnchor::words(std::max(w.startVerse - 1, 0), std::max(w.startOffset, 0),
                           std::max(w.endVerse - 1, 0), std::max(w.endOffset, 0));
}

// Unlike wordAnchor, this does not subtract 1. Verses 2 to 4 become 1 to 3 there and stay 2 to 4
// here, so swapping the two would move a note by one unit.
NoteAnchor unitAnchor(const WordSelection& selection) {
  const OrderedWords w = orderedWords(selection);
  return NoteAnchor::words(std::max(w.startVerse, 0), std::max(w.startOffset, 0),
                           std::max(w.endVerse, 0), std::max(w.endOffset, 0));
}

std::string wordNoteKey(std::string_view itemKey, const WordSelection& selection) {
  return anchoredNoteKey(itemKey, wordAnchor(selection));
}

bool hasAnchoredNotes(std::string_view itemKey) {
  for (std::string_view prefix : {"bible:", "pelk:", "ssday:", "ssteach:"}) {
    if (itemKey.starts_with(prefix)) return true;
  }
  return false;
}

std::vector<PassageNote> passageNotes(const AppState& state, std::string_view itemKey) {
  std::vector<PassageNote> out;
  if (!hasAnchoredNotes(itemKey)) return out;
  // The closing colon keeps an item key ending in 1 from matching the notes of one ending in 10,
  // and leaves out a note stored under the item key itself.
  const std::string prefix = std::string(itemKey) + ":";
  for (const auto& [key, note] : state.notes()) {
    if (!key.starts_with(prefix) || note.isEmpty()) continue;
    if (std::optional<NoteAnchor> anchor = NoteAnchor::parse(std::string_view(key).substr(prefix.size()))) {
      out.push_back({key, note, *anchor});
    }
  }
  // Notes with equal anchors keep the order in which the state lists them.
  std::stable_sort(out.begin(), out.end(),
                   [](const PassageNote& x, const PassageNote& y) { return x.anchor.compareTo(y.anchor) < 0; });
  return out;
}

std::vector<NoteRun> richNoteSpan(const RichNote& note) {
  std::vector<NoteRun> runs;
  runs.reserve(note.spans.size());
  for (const NoteSpan& span : note.spans) runs.push_back({noteSpanText(span), noteSpanMask(span)});
  return runs;
}

// Works in two passes: the first copies runs until the unit or line limit cuts, the second looks
// past the cut for visible text. Only if there is some are the runs trimmed and marked with an
// ellipsis.
std::vector<NoteRun> notePreviewRuns(const RichNote& note) {
  std::vector<NoteRun> runs;
  std::size_t room = kNotePreviewUnits;
  int lineBreaks = 0;
  std::size_t span = 0;
  std::size_t restAt = 0;  // where the text after the cut starts in spans[span]
  bool cut = false;
  for (; span < note.spans.size(); ++span) {
    const std::u16string_view text = note.spans[span].text;
    std::size_t take = std::min(text.size(), room);
    if (const std::size_t lines = text.substr(0, take).find(u'\n');
        lines != std::u16string_view::npos) {
      // Only the line breaks inside what is taken count towards the line limit.
      for (std::size_t i = lines; i < take; ++i) {
        // Five line breaks are kept; the sixth ends the sixth line and is itself left out.
        if (text[i] != u'\n' || ++lineBreaks < kNotePreviewLines) continue;
        take = i;
        cut = true;
        break;
      }
    }
    // Room that runs out exactly at the end of a span is noticed at the next non-empty one, where
    // take is 0. A note of exactly 480 units is therefore not cut.
    if (take < text.size()) {
      take = text::safeCut(text, take);
      cut = true;
    }
    if (take > 0)
      runs.push_back({std::u16string(text.substr(0, take)), noteSpanMask(note.spans[span])});
    room -= take;
    if (cut) {
      restAt = take;
      break;
    }
  }
  if (!cut) return runs;
  // Nothing but white space after the cut: the note is shown whole.
  bool more = false;
  for (std::size_t s = span; s < note.spans.size() && !more; ++s) {
    const std::u16string_view text = note.spans[s].text;
    more = !text::trim(s == span ? text.substr(restAt) : text).empty();
  }
  if (!more) return runs;
  // Runs left empty are dropped from the end, so the ellipsis takes the style of the last visible
  // text.
  while (!runs.empty()) {
    std::u16string& last = runs.back().text;
    // A pair split across two spans loses its first half too.
    while (!last.empty() &&
           (text::isWhiteSpace(last.back()) || text::isHighSurrogate(last.back()))) {
      last.pop_back();
    }
    if (!last.empty()) break;
    runs.pop_back();
  }
  // If all the text before the cut was white space, no run is left, and back() needs one to hold
  // the ellipsis.
  if (runs.empty()) runs.push_back({u"", 0});
  runs.back().text += u"\u2026";
  return runs;
}

bool noteEditorCompact(double windowHeight, double bottomInset, double textScale) {
  // A NaN scale would pass through the clamp and make the comparison false, so non-finite values
  // count as 1. Example: scale 2 sets the limit at 800, so a height of 900 with an inset of 150 is
  // compact.
  const double s = std::isfinite(textScale) ? std::clamp(textScale, 1.0, 4.0) : 1.0;
  return windowHeight - bottomInset < 400.0 * s;
}

}  // namespace cv
