// What the hymn page shows.
#include "screens/hymns/hymn_detail_model.h"

#include <algorithm>
#include <charconv>

#include "app_state.h"
#include "l10n.h"
#include "platform/text.h"
#include "screens/hymns/hymnal_model.h"

namespace cv {

// Works out what the hymn page displays as plain values, with no widgets. hymnShownText picks the
// language and the text, hymnBlocks cuts that text into labelled verse and chorus blocks, and
// hymnBlocksInView estimates how many of them a first frame can hold. The share text is built from
// the same words. The number helpers clean typed text, parse it and look it up among the siblings.
// Nothing here keeps state: highlights, edits and language are read from the AppState passed in.
HymnShownText hymnShownText(const AppState& state, std::string_view hymnalId, const Hymn& hymn) {
  HymnShownText shown;
  shown.lang = hymnShownLang(state, hymn);
  if (const HymnText* edit = hymnShownEdit(state, hymnalId, hymn)) {
    shown.text = *edit;
    shown.edited = true;
  } else {
    shown.text = hymn.text(shown.lang);
  }
  return shown;
}

std::vector<HymnBlock> hymnBlocks(const AppState& state, const std::string& itemKey, const HymnText& words) {
  std::vector<HymnBlock> blocks;
  const std::string chorusLabel = text::toU8(text::toUpper(text::toU16(L::get("chorus"))));
  const std::u16string verseLabel = text::toUpper(text::toU16(L::get("verse")));
  // One flag under index -1 serves all the chorus blocks, so a chorus repeated after three verses
  // is highlighted three times or not at all.
  const bool chorusHighlighted = state.isHighlighted(itemKey, -1);
  for (const HymnSection& section : words.sections()) {
    HymnBlock block;
    block.chorus = section.kind() == "chorus";
    block.number = section.number();
    block.index = section.index();
    block.text = section.text();
    block.label = block.chorus ? chorusLabel : text::toU8(verseLabel) + " " + std::to_string(section.number());
    block.highlighted = block.chorus ? chorusHighlighted : state.isHighlighted(itemKey, section.index());
    blocks.push_back(std::move(block));
  }
  return blocks;
}

std::size_t hymnBlocksInView(const std::vector<HymnBlock>& blocks, double scale, int height) {
  // The least each part takes: a line is at least 1.15 of its font's size. The head: the app
  // bar, the top padding, the number (40 px) and the title (22 px), the hint row (16 px) and the
  // column's gaps; a block: its margins, its label (11 px) and each of its lines (17 px).
  constexpr double kLine = 1.15;
  // At scale 1 the head takes 116 + 62 * 1.15 = 187.3. A four-line block adds 42 + 79 * 1.15 =
  // 132.85, so at height 600 the blocks start at 187.3, 320.15, 453 and 585.85; the next would
  // start at 718.7, and the count is 4.
  double top = 48 + 16 + 16 + 3 * 12 + (40 + 22) * kLine * scale;
  std::size_t count = 0;
  for (const HymnBlock& block : blocks) {
    if (top >= height) break;
    ++count;
    const auto lines = static_cast<double>(std::count(block.text.begin(), block.text.end(), u'\n') + 1);
    top += 12 + 6 + 12 + (11 + 17 * lines) * kLine * scale + 12;
  }
  return count;
}

std::u16string hymnShareText(int number, const HymnText& words) {
  std::u16string out = text::toU16(std::to_string(number)) + u". " + words.title() + u"\n\n";
  const std::u16string chorus = u"[" + text::toU16(L::get("chorus")) + u"]\n" + words.chorus() + u"\n\n";
  for (std::size_t i = 0; i < words.verses().size(); ++i) {
    out += text::toU16(std::to_string(i + 1)) + u".\n" + words.verses()[i] + u"\n\n";
    if (i == 0 && words.hasChorus()) out += chorus;
  }
  // With no verses the loop never runs, so a hymn that is all chorus gets its text here.
  if (words.verses().empty() && words.hasChorus()) out += chorus;
  return std::u16string(text::trim(out));
}

const Hymn* hymnByNumber(const std::vector<Hymn>& siblings, int number) {
  for (const Hymn& hymn : siblings) {
    if (hymn.number() == number) return &hymn;
  }
  return nullptr;
}

const Hymn* hymnSibling(const std::vector<Hymn>& siblings, int number, int delta) {
  const Hymn* at = hymnByNumber(siblings, number);
  if (at == nullptr) return nullptr;
  // Steps by place in the list, not by number: after 5 in a list 5, 7 comes 7. The signed type
  // lets a step before the first sibling give -1, which the range check then catches.
  const long long place = static_cast<long long>(at - siblings.data()) + delta;
  if (place < 0 || place >= static_cast<long long>(siblings.size())) return nullptr;
  return &siblings[static_cast<std::size_t>(place)];
}

std::string hymnNumberDigits(std::string_view typed) {
  std::string digits;
  for (char c : typed) {
    if (c >= '0' && c <= '9') digits.push_back(c);
  }
  return digits;
}

std::optional<int> parseHymnNumber(std::string_view digits) {
  if (digits.empty()) return std::nullopt;
  int value = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  // Digits too many for an int, such as 99999999999, fail with an error code. The end check
  // refuses text that is a number only in part.
  if (error != std::errc{} || end != digits.data() + digits.size()) return std::nullopt;
  return value;
}

std::string hymnNumberMissing(int number) {
  return L::get("noResults") + " \u00B7 #" + std::to_string(number);
}

}  // namespace cv
