// Readers and queries of the hymn content models.
#include "models/hymn.h"

#include <algorithm>

#include "models/model_reads.h"
#include "platform/text.h"

namespace cv {

using models_detail::optStr;
using models_detail::optStringList;

namespace {

// Trimming comes first, so a text of nothing but white space counts as blank, the same as an empty
// one.
bool isBlank(std::u16string_view s) { return cv::text::trim(s).empty(); }

// Puts a space between the parts but none before the first or after the last, so {"a", "b"} adds
// "a b" and an empty list adds nothing. The caller adds the separators around the joined text.
void appendJoined(std::u16string& out, const std::vector<std::u16string>& parts) {
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) out += u' ';
    out += parts[i];
  }
}

json::Array stringArray(const std::vector<std::u16string>& list) {
  json::Array out;
  out.reserve(list.size());
  for (const auto& s : list) out.push_back(models_detail::u16Value(s));
  return out;
}

}  // namespace

// ---- HymnText ----

HymnText HymnText::fromJson(const json::Object& object) {
  std::u16string title = optStr(object, "title");
  std::vector<std::u16string> verses = optStringList(object, "verses");
  std::u16string chorus = optStr(object, "chorus");
  return HymnText(std::move(title), std::move(verses), std::move(chorus));
}

// Writes the same three keys that fromJson reads, so a stored edit can be read back.
json::Object HymnText::toJson() const {
  json::Object out;
  out["title"] = models_detail::u16Value(_title);
  out["verses"] = stringArray(_verses);
  out["chorus"] = models_detail::u16Value(_chorus);
  return out;
}

bool HymnText::hasChorus() const { return !isBlank(_chorus); }

std::vector<HymnSection> HymnText::sections() const {
  const bool chorus = hasChorus();
  std::vector<HymnSection> out;
  // Three verses with a chorus reserve 3 * 2 + 1 = 7 places for the 6 sections added. The extra
  // place is for the lone chorus, where the product is 0.
  out.reserve(_verses.size() * (chorus ? 2 : 1) + 1);
  for (std::size_t i = 0; i < _verses.size(); ++i) {
    const int index = static_cast<int>(i);
    // The number counts from 1 and the index from 0, so the first verse gets 1 and 0. The text is
    // copied, so the sections do not depend on this object staying alive.
    out.emplace_back("verse", index + 1, _verses[i], index);
    if (chorus) out.emplace_back("chorus", 0, _chorus, -1);
  }
  // With no verses the loop adds nothing, so the chorus has to be added here. With neither verses
  // nor a chorus the result is empty.
  if (_verses.empty() && chorus) out.emplace_back("chorus", 0, _chorus, -1);
  return out;
}

// ---- Hymn ----

Hymn::Hymn(int number, std::u16string title, std::vector<std::u16string> verses,
           std::u16string chorus, std::u16string enTitle, std::vector<std::u16string> enVerses,
           std::u16string enChorus)
    : _number(number), _title(std::move(title)), _verses(std::move(verses)),
      _chorus(std::move(chorus)), _enTitle(std::move(enTitle)), _enVerses(std::move(enVerses)),
      _enChorus(std::move(enChorus)) {
  // Built from the members, because the parameters have already been moved from by the initializer
  // list. Each separator is added even when the field beside it is empty: number 5, title "Grace",
  // one verse "Amen" and nothing else gives "5 Grace Amen" followed by three spaces.
  _searchText = cv::text::toU16(std::to_string(_number));
  _searchText += u' ';
  _searchText += _title;
  _searchText += u' ';
  appendJoined(_searchText, _verses);
  _searchText += u' ';
  _searchText += _chorus;
  _searchText += u' ';
  _searchText += _enTitle;
  _searchText += u' ';
  appendJoined(_searchText, _enVerses);
}

Hymn Hymn::fromJson(const json::Object& object) {
  const int number = models_detail::reqInt32(object, "number");
  // The trimmed text is copied into its own string within this statement, while the temporary
  // being trimmed still exists.
  std::u16string title(cv::text::trim(json::reqString(object, "title")));
  std::vector<std::u16string> verses = models_detail::stringList(json::reqArray(object, "verses"));
  // Kept as read, without trimming. Whether it counts as a chorus is decided later by
  // HymnText::hasChorus.
  std::u16string chorus = optStr(object, "chorus");
  std::u16string enTitle(cv::text::trim(optStr(object, "enTitle")));
  std::vector<std::u16string> enVerses = optStringList(object, "enVerses");
  std::u16string enChorus = optStr(object, "enChorus");
  return Hymn(number, std::move(title), std::move(verses), std::move(chorus), std::move(enTitle),
              std::move(enVerses), std::move(enChorus));
}

HymnText Hymn::text(std::string_view lang) const {
  // The English verses alone decide, and the three English fields are then used together. A
  // missing English title or chorus stays empty and is not filled from the hymn's own text, while
  // an English title without verses is ignored. The match is exact, so "EN" gives the hymn's own
  // text.
  if (lang == "en" && !_enVerses.empty()) return HymnText(_enTitle, _enVerses, _enChorus);
  return HymnText(_title, _verses, _chorus);
}

// ---- CisLang ----

CisLang CisLang::fromJson(const json::Object& object) {
  std::string key = json::reqString8(object, "key");
  std::u16string language = json::reqString(object, "language");
  std::u16string title = json::reqString(object, "title");
  // Taken from the document as it stands; it is not compared with the length of the language's
  // hymn list.
  const int count = models_detail::optInt32(object, "count", 0);
  return CisLang(std::move(key), std::move(language), std::move(title), count);
}

// ---- CisHymnal ----

CisHymnal CisHymnal::fromJson(const json::Object& object) {
  std::vector<CisLang> languages;
  if (const json::Array* list = json::optArray(object, "languages")) {
    languages.reserve(list->size());
    for (std::size_t i = 0; i < list->size(); ++i) {
      languages.push_back(CisLang::fromJson(models_detail::objectAt(*list, i, "languages")));
    }
  }
  HymnLists lists;
  if (const json::Object* hymns = json::optObject(object, "hymns")) {
    for (const auto& entry : *hymns) {
      const json::Array* array = json::asArray(entry.value());
      // Throwing here leaves before a CisHymnal is built, so a caller never gets one with some
      // lists missing.
      if (!array) throw json::JsonError("hymn list is not an array");
      std::vector<Hymn> list;
      list.reserve(array->size());
      for (std::size_t i = 0; i < array->size(); ++i) {
        list.push_back(Hymn::fromJson(models_detail::objectAt(*array, i, "hymns")));
      }
      // The stable sort keeps hymns with equal numbers in document order: 3 (first), 1, 3 (second)
      // becomes 1, 3 (first), 3 (second).
      std::stable_sort(list.begin(), list.end(),
                       [](const Hymn& a, const Hymn& b) { return a.number() < b.number(); });
      // Appending to a vector keeps the document order of the keys. A key is not checked against
      // the languages, so a list can exist without a matching CisLang.
      lists.emplace_back(std::string(entry.key()), std::move(list));
    }
  }
  return CisHymnal(std::move(languages), std::move(lists));
}

const std::shared_ptr<const CisHymnal>& CisHymnal::empty() {
  // Created on the first call and then shared by every caller; the language makes this
  // initialization thread-safe.
  static const std::shared_ptr<const CisHymnal> kEmpty = std::make_shared<const CisHymnal>();
  return kEmpty;
}

const std::vector<Hymn>& CisHymnal::hymns(std::string_view key) const {
  // Static, so the reference returned for an unknown key stays valid. A reference to a found list
  // is valid only as long as the hymnal itself.
  static const std::vector<Hymn> kNone;
  for (const auto& [k, list] : _hymnsByLang) {
    if (k == key) return list;
  }
  return kNone;
}

const CisLang* CisHymnal::lang(std::string_view key) const {
  for (const auto& l : _languages) {
    if (l.key() == key) return &l;
  }
  // An unknown key falls back to the first language here, but hymns() gives an empty list for it.
  // To get the hymns of the returned language, pass its own key() to hymns(). The pointer refers
  // into this hymnal and must not outlive it.
  return _languages.empty() ? nullptr : &_languages.front();
}

}  // namespace cv
