// How hymns are listed.
#include "screens/hymns/hymnal_model.h"

#include <charconv>

#include "app_state.h"
#include "data/bible_search.h"
#include "data/repository.h"
#include "l10n.h"
#include "platform/text.h"

namespace cv {

namespace {

// The query as a whole number: an optional sign, then digits only, within range.
bool isWholeNumber(std::u16string_view text) {
  // Characters outside ASCII turn into bytes that are not '0' to '9', so digits of other scripts
  // fail the loop below.
  const std::string ascii = text::toU8(text);
  if (ascii.empty()) return false;
  std::size_t start = (ascii[0] == '+' || ascii[0] == '-') ? 1 : 0;
  // A sign with nothing after it, such as "+" or "-", is not a number.
  if (start == ascii.size()) return false;
  for (std::size_t i = start; i < ascii.size(); ++i) {
    if (ascii[i] < '0' || ascii[i] > '9') return false;
  }
  long long value = 0;
  // std::from_chars accepts a leading minus but not a plus, so a plus is stepped over and a minus
  // is left in for it to parse.
  const char* first = ascii.data() + (ascii[0] == '+' ? 1 : 0);
  const auto [end, error] = std::from_chars(first, ascii.data() + ascii.size(), value);
  // Digits that overflow long long give an error here, so a query of thirty digits is searched as
  // text only.
  return error == std::errc{} && end == ascii.data() + ascii.size();
}

}  // namespace

std::string hymnShownLang(const AppState& state, const Hymn& hymn) {
  return hymn.hasEnglish() ? state.hymnLang() : std::string("sn");
}

const HymnText* hymnShownEdit(const AppState& state, std::string_view hymnalId, const Hymn& hymn) {
  // This test comes first so that lists without edits skip building the id and language strings
  // for each hymn.
  if (state.hymnEdits().empty()) return nullptr;
  return state.hymnEdit(std::string(hymnalId), hymn.number(), hymnShownLang(state, hymn));
}

std::optional<std::u16string> hymnEditedTitle(const AppState& state, std::string_view hymnalId,
                                              const Hymn& hymn) {
  const HymnText* edit = hymnShownEdit(state, hymnalId, hymn);
  if (edit == nullptr) return std::nullopt;
  const std::u16string_view title = text::trim(edit->title());
  if (title.empty()) return std::nullopt;
  // The copy frees the result from the edit's storage, which the trimmed view does not.
  return std::u16string(title);
}

std::u16string hymnRowTitle(const AppState& state, std::string_view hymnalId, const Hymn& hymn) {
  if (auto edited = hymnEditedTitle(state, hymnalId, hymn)) return *edited;
  return hymn.text(hymnShownLang(state, hymn)).title();
}

std::u16string hymnRowPreview(const AppState& state, std::string_view hymnalId, const Hymn& hymn) {
  const HymnText* edit = hymnShownEdit(state, hymnalId, hymn);
  // An edit replaces the text as a whole: one without verses gives an empty preview, not the first
  // built-in verse. A blank edited title, by contrast, falls back to the built-in title in
  // hymnRowTitle.
  const HymnText shown = edit != nullptr ? *edit : hymn.text(hymnShownLang(state, hymn));
  if (shown.verses().empty()) return u"";
  const std::u16string& first = shown.verses().front();
  // Without a line feed, find gives npos and substr keeps the whole verse.
  return first.substr(0, first.find(u'\n'));
}

bool hymnEditMatchesQuery(const AppState& state, std::string_view hymnalId, const Hymn& hymn,
                          std::u16string_view foldedQuery) {
  const auto title = hymnEditedTitle(state, hymnalId, hymn);
  return title && foldedContains(*title, foldedQuery);
}

std::vector<const Hymn*> filterHymns(const AppState& state, std::string_view hymnalId,
                                     const std::vector<Hymn>& hymns, std::u16string_view query,
                                     bool favouritesOnly) {
  const std::u16string_view q = text::trim(query);
  const std::u16string folded = foldQuery(q);
  const bool number = isWholeNumber(q);
  const std::string prefix = text::toU8(q);
  // Null stands for "no favourites filter"; an empty set, in contrast, keeps no hymn.
  const IntSet* favourites = favouritesOnly ? &state.favHymnalSet(std::string(hymnalId)) : nullptr;
  std::vector<const Hymn*> kept;
  kept.reserve(hymns.size());
  for (const Hymn& hymn : hymns) {
    if (favourites != nullptr && !favourites->contains(hymn.number())) continue;
    if (!folded.empty()) {
      // The digits are compared as text: "12" keeps 12, 120 and 129, but not 112.
      const bool byNumber = number && std::to_string(hymn.number()).starts_with(prefix);
      // A number query is also tried as words, so "12" can keep a hymn whose search text holds it.
      // The edited title is looked up last, when the other tests have failed.
      if (!byNumber && !foldedContains(hymn.searchText(), folded) &&
          !hymnEditMatchesQuery(state, hymnalId, hymn, folded)) {
        continue;
      }
    }
    // The pointers lead into `hymns`, so the caller must keep that vector alive and unchanged
    // while it uses the result.
    kept.push_back(&hymn);
  }
  return kept;
}

std::string emptyHymnListMessage(bool favouritesOnly) {
  return L::get(favouritesOnly ? "noFavorites" : "noResults");
}

std::string cisHymnalId(std::string_view langKey) { return "cis_" + std::string(langKey); }

HymnList hymnalHymns(const ContentRepository& repo, std::string_view hymnalId) {
  // The deleter does nothing because the repository owns this vector; the last HymnList to go must
  // not free it.
  if (hymnalId == "new") return HymnList(&repo.hymns(), [](const std::vector<Hymn>*) {});
  if (hymnalId.starts_with("cis_")) {
    const std::shared_ptr<const CisHymnal>& cis = repo.cisHymnal();
    // This shared_ptr shares ownership of the hymnal while pointing at one list inside it.
    // substr(4) drops the "cis_" prefix.
    return HymnList(cis, &cis->hymns(hymnalId.substr(4)));
  }
  // Static, because the returned pointer must stay valid after the call.
  static const std::vector<Hymn> none;
  return HymnList(&none, [](const std::vector<Hymn>*) {});
}

std::vector<HymnalCard> hymnalHubCards(const ContentRepository& repo) {
  std::vector<HymnalCard> cards;
  if (repo.hasCisHymnal()) {
    const std::size_t languages = repo.cisHymnal()->languages().size();
    cards.push_back({HymnalCard::Target::multilingual, "translate", L::get("christInSong"),
                     std::to_string(languages) + " " + L::get(languages == 1 ? "languageOne" : "languages") +
                         " \u00B7 " + L::get("multilingual"),
                     true});
  }
  const std::size_t hymns = repo.hymns().size();
  // This card is added even with no hymns: it then shows a count of 0 with the plural word and is
  // disabled.
  cards.push_back({HymnalCard::Target::main, "book", L::get("sdaHymnal"),
                   std::to_string(hymns) + " " +
                       text::toU8(text::toLower(text::toU16(L::get(hymns == 1 ? "hymnOne" : "hymns")))) + " \u00B7 " +
                       L::get("english"),
                   hymns > 0});
  return cards;
}

}  // namespace cv
