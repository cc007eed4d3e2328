// The Strong's sheet's pure parts.
#include "screens/bible/strongs_sheet_model.h"

#include <algorithm>
#include <unordered_map>

#include "data/bible_search.h"
#include "l10n.h"
#include "platform/text.h"

namespace cv {
namespace detail {

namespace {
// Works out what the Strong's sheet displays from the data passed in, keeping no state and
// touching no widget. Counting starts from a code index, walks its verses and their tagged ranges,
// and uses foldWord to give differently written forms one key. The two selection functions return
// a code index or nothing, the same kind of value strongsVerseText takes in `selected` to decide
// which segments stand out. Offsets index UTF-16 text and are checked or clamped before any slice
// is cut; only the card text is built as UTF-8.
bool keeps(char16_t c) { return (c >= u'a' && c <= u'z') || c == u'\'' || c == u'\u00E6' || c == u'\u0153'; }
}  // namespace

std::u16string foldWord(std::u16string_view word) {
  const std::u16string folded = foldQuery(text::toLower(word));
  std::size_t start = 0;
  // Only the ends are trimmed, so characters inside a range survive. For a folded "loved," end
  // moves from 6 to 5. When nothing is kept, start runs up to end and the slice is empty.
  std::size_t end = folded.size();
  while (start < end && !keeps(folded[start])) ++start;
  while (end > start && !keeps(folded[end - 1])) --end;
  return folded.substr(start, end - start);
}

}  // namespace detail

std::vector<StrongsRendering> strongsRenderings(const StrongsIndex& index, const Bible& bible, int codeIndex) {
  std::unordered_map<std::u16string, int> counts;
  for (const StrongsVerse& v : index.versesFor(codeIndex)) {
    const Bible::Chapter& chapter = bible.chapter(v.book, v.chapter);
    // Verse numbers count from 1, so a number equal to the chapter's size is still its last verse.
    // The test against 1 must come before the cast to an unsigned type.
    if (v.verse < 1 || static_cast<std::size_t>(v.verse) > chapter.size()) continue;
    const std::u16string& text = chapter[static_cast<std::size_t>(v.verse) - 1];
    const int n = static_cast<int>(text.size());
    for (const TaggedRange& r : index.spansFor(v.book, v.chapter, v.verse)) {
      // A verse's ranges carry other codes too. The bounds tests together also prove start is
      // below n, which substr needs in order not to throw.
      if (r.id != codeIndex || r.start < 0 || r.end > n || r.end <= r.start) continue;
      std::u16string word = detail::foldWord(std::u16string_view(text).substr(r.start, r.end - r.start));
      // Counts ranges, not verses: a code standing twice in one verse on the same word adds two.
      if (!word.empty()) ++counts[std::move(word)];
    }
  }
  std::vector<StrongsRendering> out;
  out.reserve(counts.size());
  for (auto& [word, count] : counts) out.push_back({word, count});
  // Words are unique map keys, so the tie-break makes the order total and the hash map's iteration
  // order cannot show. Counts of love 5, charity 3, beloved 3 come out as love, beloved, charity.
  const auto order = [](const StrongsRendering& a, const StrongsRendering& b) {
    return a.count != b.count ? a.count > b.count : a.word < b.word;
  };
  const std::size_t keep = std::min(out.size(), kMaxStrongsRenderings);
  // Only the first `keep` elements end up in order; the rest are left in no particular order and
  // are cut off by the resize.
  std::partial_sort(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(keep), out.end(), order);
  out.resize(keep);
  return out;
}

std::string strongsCardText(std::string_view code, const StrongsEntry* entry) {
  std::string out = "Strong's " + std::string(code) + " \u2014 " +
                    (StrongsIndex::isGreek(code) ? L::get("greek") : L::get("hebrew"));
  // The transliteration depends on the word: an entry without a word shows neither, though its
  // definition can still follow.
  if (entry != nullptr && !entry->w().empty()) {
    out += "\n" + text::toU8(entry->w());
    if (!entry->t().empty()) out += " (" + text::toU8(entry->t()) + ")";
  }
  if (entry != nullptr) {
    const std::u16string definition = entry->fullDefinition();
    if (!definition.empty()) out += "\n" + text::toU8(definition);
  }
  return out;
}

std::optional<int> strongsFirstSelection(const std::vector<TaggedSegment>& segments, std::optional<int> codeId) {
  if (codeId) {
    for (const TaggedSegment& s : segments) {
      if (std::find(s.ids.begin(), s.ids.end(), *codeId) != s.ids.end()) return codeId;
    }
  }
  // Also reached when a code was asked for but no segment carries it, so such a request falls back
  // instead of leaving nothing chosen.
  for (const TaggedSegment& s : segments) {
    if (!s.ids.empty()) return s.ids.front();
  }
  return std::nullopt;
}

std::optional<int> strongsNextSelection(const std::vector<int>& codes, std::optional<int> selected) {
  if (codes.empty()) return selected;
  const auto it = selected ? std::find(codes.begin(), codes.end(), *selected) : codes.end();
  if (it == codes.end()) return codes.front();
  // With codes {7, 9} and 9 selected, (1 + 1) % 2 is 0, so the choice wraps to 7.
  return codes[(static_cast<std::size_t>(it - codes.begin()) + 1) % codes.size()];
}

std::u16string strongsSheetTitle(const BibleBook& book, BookNameLanguage language, int chapter, int verse) {
  return bookName(book, language) + u" " + text::toU16(std::to_string(chapter)) + u":" +
         text::toU16(std::to_string(verse)) + u" (KJV)";
}

RichText strongsVerseText(const StrongsVerseInputs& in, const Theme& theme) {
  RichStyle base;
  base.families = in.families;
  base.size = kStrongsVerseSize;
  base.lineHeight = kStrongsVerseLineHeight;
  base.color = Rgba{theme.colors.onSurface};
  const Rgba rule{strongsRuleColor(theme.brightness)};
  RichText out;
  for (std::size_t i = 0; i < in.segments.size(); ++i) {
    const TaggedSegment& s = in.segments[i];
    const int n = static_cast<int>(in.text.size());
    const int start = std::clamp(s.start, 0, n);
    // Using start as the lower bound turns a reversed range into an empty one: with n 10, start 8
    // and end 5, end becomes 8 and the segment is skipped.
    const int end = std::clamp(s.end, start, n);
    if (end == start) continue;
    RichRun run;
    run.text = in.text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start));
    run.style = base;
    if (!s.ids.empty()) {
      const bool selected = in.selected && std::find(s.ids.begin(), s.ids.end(), *in.selected) != s.ids.end();
      if (selected) {
        run.style.weight = 700;
        run.style.color = Rgba{theme.colors.primary};
      }
      run.style.underline = DecorationLine{selected ? Rgba{theme.colors.primary} : rule, 1.5, LineStyle::dotted};
      // Indexed by segment, not by run, because skipped segments add no run. A shorter `taps` list
      // leaves the remaining segments without a handler.
      if (i < in.taps.size()) run.onTap = in.taps[i];
      run.cursor = RichCursor::hand;
    }
    out.runs.push_back(std::move(run));
  }
  return out;
}

}  // namespace cv
