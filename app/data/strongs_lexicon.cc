// The Strong's lexicon: code normalisation, the file reader and definition joining.
#include "data/strongs_lexicon.h"

#include <cstdint>

#include "platform/json.h"
#include "platform/text.h"

namespace cv {

namespace {

std::u16string field(const json::Object& o, std::string_view key) {
  // A field that getString does not deliver becomes "", so isEmpty cannot tell it from one stored
  // as an empty text.
  auto v = json::getString(o, key);
  return v ? std::move(*v) : std::u16string();
}

}  // namespace

std::u16string StrongsEntry::fullDefinition() const {
  const std::u16string_view shortDef = text::trim(_s);
  const std::u16string_view longDef = text::trim(_d);
  if (shortDef.empty()) return std::u16string(longDef);
  if (longDef.empty()) return std::u16string(shortDef);
  std::u16string out(shortDef);
  // back() needs a non-empty view, which the early returns ensure. "to be" and "exist" give "to
  // be; exist", and so do "to be;" and "exist", without a doubled semicolon.
  out += (shortDef.back() == u';' || shortDef.back() == u',') ? u" " : u"; ";
  out += longDef;
  return out;
}

bool StrongsEntry::isEmpty() const {
  // parseStrongsLexicon drops the entries for which this is true, so adding or removing a field
  // here changes which codes can be found.
  return _w.empty() && _t.empty() && _s.empty() && _d.empty() && _k.empty();
}

const std::shared_ptr<const StrongsLexicon>& StrongsLexicon::empty() {
  static const std::shared_ptr<const StrongsLexicon> instance =
      std::make_shared<const StrongsLexicon>();
  return instance;
}

std::string StrongsLexicon::normalizeCode(std::string_view input) {
  const std::string_view t = text::trim(input);
  // The shortest accepted code is a letter and one digit.
  if (t.size() < 2) return {};
  char letter = t[0];
  if (letter == 'h') letter = 'H';
  if (letter == 'g') letter = 'G';
  if (letter != 'H' && letter != 'G') return {};
  std::uint32_t value = 0;
  bool digit = false;
  for (std::size_t i = 1; i < t.size(); ++i) {
    const char c = t[i];
    // Spaces are skipped anywhere after the letter, so "G 2 5" reads as G0025.
    if (c == ' ') continue;
    if (c < '0' || c > '9') return {};
    // value is at most 99999 before this step, so it reaches 999999 at most and fits in 32 bits.
    value = value * 10 + static_cast<std::uint32_t>(c - '0');
    digit = true;
    // Stop as soon as the number is too large, before it can overflow.
    if (value > 99999) return {};
  }
  if (!digit) return {};
  std::string number = std::to_string(value);
  std::string out(1, letter);
  // Padding starts from the number, not the typed digits: "H07225" becomes 7225 and then "H7225",
  // while 25 gets two zeros. Five-digit numbers stay as they are.
  if (number.size() < 4) out.append(4 - number.size(), '0');
  out += number;
  return out;
}

const StrongsEntry* StrongsLexicon::operator[](std::string_view code) const {
  const std::string key = normalizeCode(code);
  if (key.empty()) return nullptr;
  const auto it = _entries.find(key);
  // The pointer leads into _entries, so the caller must keep the lexicon alive while using it.
  return it == _entries.end() ? nullptr : &it->second;
}

std::shared_ptr<const StrongsLexicon> parseStrongsLexicon(std::string_view text) {
  if (text.empty()) return StrongsLexicon::empty();
  const auto doc = json::tryParse(text);
  const json::Object* top = doc ? json::asObject(*doc) : nullptr;
  if (!top) return StrongsLexicon::empty();
  StrongsLexicon::Entries entries;
  entries.reserve(top->size());
  for (const auto& kv : *top) {
    const json::Object* o = json::asObject(kv.value());
    if (!o) continue;
    // File keys go through the same normalisation as lookups, so both sides meet in one spelling.
    std::string code = StrongsLexicon::normalizeCode(std::string_view(kv.key().data(), kv.key().size()));
    if (code.empty()) continue;
    StrongsEntry entry(field(*o, "w"), field(*o, "t"), field(*o, "p"), field(*o, "s"),
                       field(*o, "d"), field(*o, "k"));
    if (entry.isEmpty()) continue;
    // When two keys normalise to the same code, the later usable entry replaces the earlier one.
    entries.insert_or_assign(std::move(code), std::move(entry));
  }
  return std::make_shared<const StrongsLexicon>(std::move(entries));
}

}  // namespace cv
