// How hymns are listed: the hub's hymnal cards, the list filter, and the title and preview a
// hymn shows in any list (hymn lists, saved items, history).
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "models/hymn.h"

namespace cv {

class AppState;
class ContentRepository;

// The language a hymn is shown in: the hymn language setting when the hymn has English
// verses, else "sn" (whatever language its own text is in).
std::string hymnShownLang(const AppState& state, const Hymn& hymn);
// The user's edit of the hymn in its shown language, or null (at once when there are no
// edits at all). The pointer is valid until the edits change.
const HymnText* hymnShownEdit(const AppState& state, std::string_view hymnalId, const Hymn& hymn);

// The trimmed title of the hymn's edit; nullopt without an edit or with a blank edited title.
std::optional<std::u16string> hymnEditedTitle(const AppState& state, std::string_view hymnalId,
                                              const Hymn& hymn);
// The edited title when there is one, else the title of the hymn's text in its shown language.
std::u16string hymnRowTitle(const AppState& state, std::string_view hymnalId, const Hymn& hymn);
// The first verse of the edited or shown text up to its first line feed; "" without verses.
std::u16string hymnRowPreview(const AppState& state, std::string_view hymnalId, const Hymn& hymn);
// Whether the already folded query occurs in the hymn's edited title (false without one).
bool hymnEditMatchesQuery(const AppState& state, std::string_view hymnalId, const Hymn& hymn,
                          std::u16string_view foldedQuery);

// The hymns of a list that the query and the favourites flag keep, in list order. A blank
// query keeps every hymn; a number keeps the hymns whose number starts with it, and any query
// keeps the hymns whose search text or edited title holds it (folded).
std::vector<const Hymn*> filterHymns(const AppState& state, std::string_view hymnalId,
                                     const std::vector<Hymn>& hymns, std::u16string_view query,
                                     bool favouritesOnly);
// The message a list shows when the filter keeps nothing.
std::string emptyHymnListMessage(bool favouritesOnly);

// The hymnal id of a language of the multilingual hymnal: "cis_" + key.
std::string cisHymnalId(std::string_view langKey);

// A hymnal's whole hymn list, in number order, as the hymn page keeps it for its neighbours.
using HymnList = std::shared_ptr<const std::vector<Hymn>>;
// The list of a hymnal id: "new" for the main hymnal, "cis_<key>" for a language of the
// multilingual one; an empty list for any other id or an unknown language. The lists live in
// the repository, which outlives every screen; a multilingual list keeps its hymnal alive.
HymnList hymnalHymns(const ContentRepository& repo, std::string_view hymnalId);

// One card of the hymnals hub.
struct HymnalCard {
  enum class Target { multilingual, main };
  Target target;
  std::string icon;      // "translate" or "book"
  std::string title;
  std::string subtitle;  // "3 languages · Multilingual", "27 hymns · English"
  bool enabled;          // false for an empty hymnal: the card ignores clicks
};

// The multilingual card (only when that hymnal has a language), then the main hymnal's.
std::vector<HymnalCard> hymnalHubCards(const ContentRepository& repo);

}  // namespace cv
