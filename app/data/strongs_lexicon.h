// The Strong's lexicon (strongs_lexicon.json): each code's word, transliteration,
// pronunciation, definitions and KJV renderings, keyed by the canonical code text.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

namespace cv {

class StrongsEntry {
 public:
  StrongsEntry() = default;
  StrongsEntry(std::u16string w, std::u16string t, std::u16string p, std::u16string s,
               std::u16string d, std::u16string k)
      : _w(std::move(w)), _t(std::move(t)), _p(std::move(p)), _s(std::move(s)), _d(std::move(d)),
        _k(std::move(k)) {}

  const std::u16string& w() const { return _w; }  // the Hebrew or Greek word
  const std::u16string& t() const { return _t; }  // transliteration
  const std::u16string& p() const { return _p; }  // pronunciation
  const std::u16string& s() const { return _s; }  // short definition
  const std::u16string& d() const { return _d; }  // long definition
  const std::u16string& k() const { return _k; }  // the KJV's renderings

  // The trimmed short and long definitions joined by "; " (by " " when the short one ends in
  // ";" or ","); either alone when the other is empty.
  std::u16string fullDefinition() const;
  // True when w, t, s, d and k are all empty (a pronunciation alone does not count).
  bool isEmpty() const;

 private:
  std::u16string _w, _t, _p, _s, _d, _k;
};

// Immutable once built; built on a worker, used on the main thread.
class StrongsLexicon {
 public:
  using Entries = std::unordered_map<std::string, StrongsEntry>;

  StrongsLexicon() = default;
  explicit StrongsLexicon(Entries entries) : _entries(std::move(entries)) {}

  // The shared lexicon with no entries.
  static const std::shared_ptr<const StrongsLexicon>& empty();

  // "H"/"G" and the number left-padded to 4 digits ("h 7225" -> "H7225", "g25" -> "G0025");
  // "" for anything else, including numbers above 99999.
  static std::string normalizeCode(std::string_view text);

  // The entry of the normalised code; nullptr when it normalises to "" or has no entry.
  const StrongsEntry* operator[](std::string_view code) const;

  const Entries& entries() const { return _entries; }
  bool isEmpty() const { return _entries.empty(); }

 private:
  Entries _entries;
};

// Reads the text of strongs_lexicon.json; malformed entries are skipped, and a text that is no
// JSON object gives the empty lexicon. Touches nothing but its argument (worker-safe).
std::shared_ptr<const StrongsLexicon> parseStrongsLexicon(std::string_view text);

}  // namespace cv
