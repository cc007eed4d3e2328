// Hymn content models: hymns, the text of a hymn as shown or edited, its shown sections, and
// the multilingual hymnal with its languages.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/json_fwd.h"

namespace cv {

// One shown section of a hymn.
class HymnSection {
 public:
  HymnSection(std::string kind, int number, std::u16string text, int index)
      : _kind(std::move(kind)), _number(number), _text(std::move(text)), _index(index) {}

  const std::string& kind() const { return _kind; }  // "verse" or "chorus"
  int number() const { return _number; }            // verse number from 1; 0 for the chorus
  const std::u16string& text() const { return _text; }
  int index() const { return _index; }              // verse index from 0; -1 for the chorus

 private:
  std::string _kind;
  int _number;
  std::u16string _text;
  int _index;
};

// The text of a hymn as shown, or as edited by the user (the stored form of a hymn edit).
class HymnText {
 public:
  HymnText() = default;
  HymnText(std::u16string title, std::vector<std::u16string> verses, std::u16string chorus)
      : _title(std::move(title)), _verses(std::move(verses)), _chorus(std::move(chorus)) {}

  // Strict about types; every key optional ("", no verses, "").
  static HymnText fromJson(const cv::json::Object& object);
  // {"title", "verses", "chorus"}, all three always present.
  cv::json::Object toJson() const;

  const std::u16string& title() const { return _title; }
  const std::vector<std::u16string>& verses() const { return _verses; }
  const std::u16string& chorus() const { return _chorus; }

  // True when the chorus is not blank after trimming.
  bool hasChorus() const;
  // Verse 1, chorus, verse 2, chorus, ... (the chorus only when not blank); a lone chorus
  // section when there are no verses.
  std::vector<HymnSection> sections() const;

 private:
  std::u16string _title;
  std::vector<std::u16string> _verses;
  std::u16string _chorus;
};

// One hymn of a hymnal.
class Hymn {
 public:
  Hymn(int number, std::u16string title, std::vector<std::u16string> verses,
       std::u16string chorus, std::u16string enTitle, std::vector<std::u16string> enVerses,
       std::u16string enChorus);

  // Strict: "number", "title", "verses" required; titles stored trimmed.
  static Hymn fromJson(const cv::json::Object& object);

  int number() const { return _number; }
  const std::u16string& title() const { return _title; }
  const std::vector<std::u16string>& verses() const { return _verses; }
  const std::u16string& chorus() const { return _chorus; }
  const std::u16string& enTitle() const { return _enTitle; }
  const std::vector<std::u16string>& enVerses() const { return _enVerses; }
  const std::u16string& enChorus() const { return _enChorus; }

  // The English rendering for exactly "en" when there is one, else the hymn's own text.
  HymnText text(std::string_view lang) const;
  bool hasEnglish() const { return !_enVerses.empty(); }
  // Number, title, verses, chorus, English title and English verses, joined by single spaces
  // (verses joined by single spaces too); built once with the hymn.
  const std::u16string& searchText() const { return _searchText; }

 private:
  int _number;
  std::u16string _title;
  std::vector<std::u16string> _verses;
  std::u16string _chorus;
  std::u16string _enTitle;
  std::vector<std::u16string> _enVerses;
  std::u16string _enChorus;
  std::u16string _searchText;
};

// One language of the multilingual hymnal.
class CisLang {
 public:
  CisLang(std::string key, std::u16string language, std::u16string title, int count)
      : _key(std::move(key)), _language(std::move(language)), _title(std::move(title)),
        _count(count) {}

  // Strict: "key", "language", "title" required; "count" optional (0).
  static CisLang fromJson(const cv::json::Object& object);

  const std::string& key() const { return _key; }  // the key of its list in "hymns"
  const std::u16string& language() const { return _language; }
  const std::u16string& title() const { return _title; }
  int count() const { return _count; }

 private:
  std::string _key;
  std::u16string _language, _title;
  int _count;
};

// The multilingual hymnal (cis_hymnal.json).
class CisHymnal {
 public:
  // Language key -> hymns sorted by number, in document order of the keys.
  using HymnLists = std::vector<std::pair<std::string, std::vector<Hymn>>>;

  CisHymnal() = default;
  CisHymnal(std::vector<CisLang> languages, HymnLists hymnsByLang)
      : _languages(std::move(languages)), _hymnsByLang(std::move(hymnsByLang)) {}

  // Strict: any failure fails the whole hymnal.
  static CisHymnal fromJson(const cv::json::Object& object);
  // The shared empty hymnal (missing or unreadable file).
  static const std::shared_ptr<const CisHymnal>& empty();

  const std::vector<CisLang>& languages() const { return _languages; }
  const HymnLists& hymnsByLang() const { return _hymnsByLang; }

  // The sorted hymns of a language key, or an empty list.
  const std::vector<Hymn>& hymns(std::string_view key) const;
  // The language with that key, else the first language, else nullptr.
  const CisLang* lang(std::string_view key) const;
  bool isEmpty() const { return _languages.empty(); }

 private:
  std::vector<CisLang> _languages;
  HymnLists _hymnsByLang;
};

}  // namespace cv
