// Resolving typed references for the go-to card, and the card's rows.
#include "widgets/reference_suggestions_model.h"

#include <algorithm>

#include "platform/text.h"

namespace cv {

// Resolves parsed references against known verse counts and builds the data for the go-to card.
// resolveRef is the shared step: referenceSuggestionsView uses it for row labels and openVerseFor
// for the opening verse, so both agree when given the same counts. The functions here keep no
// state.
ResolvedRef resolveRef(const VerseCountFn& verseCount, const RefMatch& m) {
  if (!m.verse) return {m.chapterClamped, std::nullopt, std::nullopt};
  const int n = verseCount ? verseCount(m.book.number(), m.chapter) : 0;
  // A count of 0 means unknown, and the typed verse is then kept. With 36 verses, verse 40 becomes
  // 36.
  const int verse = n > 0 && *m.verse > n ? n : *m.verse;
  std::optional<int> end;
  if (m.endVerse) {
    const int e = n > 0 && *m.endVerse > n ? n : *m.endVerse;
    // With 36 verses, 40 to 45 becomes 36 with no end, while 16 to 40 becomes 16 to 36.
    if (e > verse) end = e;
  }
  // Only the chapter and the first verse count here: a shortened end alone does not set the flag.
  return {m.chapterClamped || verse != *m.verse, end, verse};
}

std::optional<int> openVerseFor(const VerseCountFn& verseCount, const RefMatch& m) {
  const std::optional<int> verse = resolveRef(verseCount, m).verse;
  // Tested after resolving, so a verse that was moved down to 1 also opens the chapter at its top.
  if (!verse || *verse == 1) return std::nullopt;
  return verse;
}

BookNameLanguage bookNameLanguage(std::string_view primaryKey,
                                  std::span<const std::string> available) {
  const bool known = std::find(available.begin(), available.end(), primaryKey) != available.end();
  const std::string_view key = known ? primaryKey : std::string_view("kjv");
  if (key == "sn") return BookNameLanguage::shona;
  if (key == "nd") return BookNameLanguage::ndebele;
  return BookNameLanguage::english;
}

const std::u16string& bookName(const BibleBook& book, BookNameLanguage language) {
  switch (language) {
    case BookNameLanguage::shona:
      return book.nameSn();
    case BookNameLanguage::ndebele:
      return book.nameNd();
    case BookNameLanguage::english:
      break;
  }
  return book.nameEn();
}

ReferenceSuggestionsView referenceSuggestionsView(const std::vector<RefMatch>& matches,
                                                  std::u16string_view query, bool showNotFound,
                                                  BookNameLanguage language,
                                                  const VerseCountFn& verseCount) {
  ReferenceSuggestionsView view;
  if (text::trim(query).empty()) return view;
  if (matches.empty()) {
    // Without this shape test, ordinary search words would bring up the not-found line.
    if (showNotFound && looksLikeReference(query))
      view.kind = ReferenceSuggestionsView::Kind::notFound;
    return view;
  }
  view.kind = ReferenceSuggestionsView::Kind::card;
  view.headerKey = matches.size() == 1 ? "goToReference" : "refAmbiguous";
  for (const RefMatch& m : matches) {
    const ResolvedRef r = resolveRef(verseCount, m);
    std::u16string label = bookName(m.book, language);
    label += u' ';
    label += text::toU16(std::to_string(m.chapter));
    if (r.verse) {
      label += u':';
      label += text::toU16(std::to_string(*r.verse));
    }
    view.rows.push_back({m, std::move(label), r.clamped});
  }
  return view;
}

}  // namespace cv
