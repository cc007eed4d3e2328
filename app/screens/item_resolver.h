// Turns an item key or note key of the user's data into what a list shows for it (section,
// order, icon, title, detail, flags) and the screen that opens it. Read-only: no cache, no file
// read, nothing written.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "data/home_clock.h"
#include "routes/screen_args.h"

namespace cv {

class AppState;
struct RichNote;

// A screen of the registry with the arguments its factory reads.
struct ScreenRoute {
  std::string screen;
  ScreenArgs args;
  bool operator==(const ScreenRoute&) const = default;
};

// The icon of an entry's section.
enum class SavedIcon { musicNote, openBook, sparkle, book, library, sunOutline, openBookOutline };

// One resolved key. Texts are UTF-8, shown as plain text.
struct SavedEntry {
  std::string key;       // as given
  std::string category;  // "hymns", "lessons", "beliefs", "bible", "pelkLibrary",
                         // "churchPrograms", "sabbathSchool" or "devotional"
  std::string sortKey;   // orders entries within a category (code-unit comparison)
  SavedIcon icon = SavedIcon::book;
  std::string title;
  std::string detail;
  bool bookmarked = false;
  bool hasNote = false;
  int highlightCount = 0;
  ScreenRoute target;
  std::optional<std::string> extra;  // the resume card's kicker

  bool operator==(const SavedEntry&) const = default;
};

// Resolves `key`; nullopt for a malformed key, an unknown kind, content the repository lacks or
// the hymnal "old". `verse` is the verse a Bible chapter opens at (a history entry's); without
// it the chapter opens at the first bookmarked or highlighted verse. A chapter's flags and counts
// take only the marks on verses of its text (once the primary version's text is held), so a stored
// mark of a verse the text lacks is neither counted nor opened at. `text` gives "monthsShort"
// for devotion dates and the label of book positions.
std::optional<SavedEntry> resolveItem(const AppState& state, std::string_view key, const TextLookup& text,
                                      std::optional<int> verse = std::nullopt);

// label, then "<n> bookmarked" when n > 0, then "<m> highlighted" when m > 0, joined by " · ".
std::string savedDetail(std::string_view label, int bookmarks, int highlights);

// The note's text joined, trimmed and cut at its first line feed; over 60 UTF-16 units it keeps
// the first 59 (never half a surrogate pair) and "…". "" without a note.
std::string notePreview(const RichNote* note);

// The registry names and argument names of the screens entries open.
namespace routes {
inline constexpr std::string_view kBibleReader = "BibleReaderScreen";      // book, chapter[, verse]
inline constexpr std::string_view kHymnDetail = "HymnDetailScreen";        // hymnal, number
inline constexpr std::string_view kLessonDetail = "LessonDetailScreen";    // lang, number
inline constexpr std::string_view kBeliefDetail = "BeliefDetailScreen";    // lang, number
inline constexpr std::string_view kSabbathSchool = "SabbathSchoolScreen";  // (none)
inline constexpr std::string_view kSsDay = "SsDayScreen";                  // lang, quarter, week, day
inline constexpr std::string_view kSsTeacher = "SsTeacherScreen";          // lang, quarter, week
inline constexpr std::string_view kPelkChapter = "PelkChapterScreen";      // code, chapter[, paragraph]
inline constexpr std::string_view kDevotionalDay = "DevotionalDayScreen";  // code, date
}  // namespace routes

}  // namespace cv
