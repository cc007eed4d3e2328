// The interface string table: the fixed texts, lists and placeholders.
#include "l10n.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "build_config.h"

namespace cv {
namespace {

// Checks the interface string table through its lookups: L::get for a text, L::has for presence,
// L::list for a comma-separated text split into items, and L::fill for placeholders. Expected
// texts are repeated here in full, so a change of wording in the table has to be made in both
// places. The tests read the table without changing it and can run in any order.
struct FixedText {
  // Lookup key, also printed on failure to show which row differs.
  const char* key;
  // Expected text, compared character for character: a typographic ellipsis or dash is not equal
  // to its plain ASCII form.
  const char* text;
};

// Texts the screens and messages rely on word for word.
const FixedText kFixed[] = {
    {"home", "Home"},
    {"bible", "Bible"},
    {"hymns", "Hymns"},
    {"lesson", "Lesson"},
    {"more", "More"},
    {"settings", "Settings"},
    {"bibleDoctrines", "Bible Doctrines"},
    {"fundamentalBeliefs", "28 Fundamental Beliefs"},
    {"pelkLibrary", "Pelk Library"},
    {"saved", "Saved"},
    {"readingPlans", "Reading Plans"},
    {"storageFull", "Your notes and highlights could not be saved. Your device may be out of storage — free some space, then make the change again."},
    {"dismiss", "Dismiss"},
    {"copiedToShare", "Copied. Paste it into any app or message."},
    {"greetMorning", "Good morning"},
    {"greetAfternoon", "Good afternoon"},
    {"greetEvening", "Good evening"},
    {"searchBible", "Search the Bible"},
    {"searchBibleHint", "Words, phrase or reference…"},
    {"searchMinChars", "Type at least two letters"},
    {"searching", "Searching…"},
    {"results", "results"},
    {"narrowSearch", "Too many matches — narrow your search"},
    {"noResults", "No results"},
    {"all", "All"},
    {"oldTestament", "Old Testament"},
    {"newTestament", "New Testament"},
    {"goToReference", "Go to"},
    {"refAmbiguous", "Several books match"},
    {"refNotFound", "No book matches that name"},
    {"refClamped", "Nearest available"},
    {"recentSearches", "Recent searches"},
    {"clearAll", "Clear all"},
    {"cancel", "Cancel"},
    {"delete", "Delete"},
    {"loading", "Loading…"},
    {"strongsOccurrences", "Where else it appears"},
    {"chapter", "Chapter"},
    {"jumpToVerse", "Jump to verse"},
    {"verseOmitted", "[ omitted in this version ]"},
    {"holyBible", "Holy Bible"},
    {"splitView", "Split view"},
    {"display", "Display"},
    {"typeface", "Typeface"},
    {"theme", "Appearance"},
    {"light", "Light"},
    {"dark", "Dark"},
    {"system", "System"},
    {"textSize", "Text size"},
    {"share", "Share"},
    {"shareImage", "Image"},
    {"copy", "Copy"},
    {"copied", "Copied"},
    {"note", "Note"},
    {"myNote", "My note"},
    {"noteHint", "Write a note…"},
    {"save", "Save"},
    {"bold", "Bold"},
    {"italic", "Italic"},
    {"removeHighlight", "Remove"},
    {"bookmark", "Bookmark"},
    {"highlightStyle", "Highlight style"},
    {"fillStyle", "Fill"},
    {"underlineStyle", "Underline"},
    {"strikeStyle", "Strikethrough"},
    {"dragToSelect", "Tap another verse, or hold its number and drag, to select more"},
    {"study", "Study"},
    {"pelkCommentary", "Pelk comment"},
    {"strongsAction", "Strong’s definition"},
    {"strongsMarkWords", "Show Strong's words"},
    {"lookUp", "Look Up"},
    {"crossRefAction", "Cross-ref"},
    {"cannotOpenLink", "No app on this device can open that"},
    {"imageFailed", "Could not create the image"},
    {"imageSaved", "Saved to {folder} as {file}"},
    {"folderExists", "A folder with that name already exists"},
    {"deleteFolderWarn", "Only the folder is removed. Your bookmarks, notes and highlights are kept."},
    {"clearHistoryWarn", "This only clears the list of what you have read. Nothing you saved is affected."},
    {"historyEmpty", "Chapters and hymns you read show up here"},
    {"savedEmpty", "Bookmark items, highlight verses or add notes to see them here."},
    {"savedEmptyBookmarks", "Nothing bookmarked yet"},
    {"savedEmptyNotes", "No notes yet"},
    {"savedEmptyHighlights", "Nothing highlighted yet"},
    {"savedEmptyFolder", "Nothing filed in this folder yet"},
    {"noFavorites", "No favorites yet"},
    {"leapDayNote", "This book has no reading for that date. The nearest earlier day is shown."},
    {"bookUnavailable", "This book could not be opened"},
    {"searchInBookEmpty", "Type a word or phrase to find it anywhere in this book."},
    {"resultsCapped", "Showing the first {n}. Add a word to narrow it down."},
    {"searchVersionsMax", "Search up to 3 translations at once"},
    {"plansFull", "You are on 12 plans, all with progress. Leave one first."},
    {"leavePlanWarn", "Your progress on this plan will be deleted."},
    {"planNoneYet", "No plan started yet"},
    {"noCommentary", "No Pelk comment on this passage"},
    {"noCrossRefs", "No related passages for this verse"},
    {"strongsNoEntry", "No dictionary entry for this number."},
    {"strongsNone", "No tagged words in this verse"},
};

// EXPECT_EQ lets the loop go on after a mismatch, so one run lists every text that differs.
TEST(L10n, FixedTextsAreExact) {
  for (const auto& f : kFixed) EXPECT_EQ(L::get(f.key), f.text) << f.key;
}

// Walks the whole table and not just the fixed texts above, so a newly added key with an empty
// text fails here without anyone having to list it.
TEST(L10n, EveryKeyHasATextExceptTheEmptyGivingParagraph) {
  for (const auto& e : L::entries()) {
    // This one entry must be exactly empty; giving it a text fails the test too. The continue
    // keeps it from reaching the non-empty check below.
    if (e.key == "givingBody") {
      EXPECT_EQ(e.text, "");
      continue;
    }
    EXPECT_FALSE(e.text.empty()) << e.key;
  }
}

TEST(L10n, UnknownKeysComeBackUnchanged) {
  // Lookup is by exact key: "home" exists, but a change of case or a trailing space makes it
  // unknown. The empty string is an unknown key as well.
  for (const char* key : {"noSuchKey", "", "Home", "home ", "HOME"}) {
    // With the key as the fallback, a missing entry shows up as its own name and not as a blank,
    // so has() is needed to tell whether an entry exists.
    EXPECT_EQ(L::get(key), key);
    EXPECT_FALSE(L::has(key));
  }
}

// The table holds both the curly apostrophe U+2019 and the straight ASCII one. They look alike in
// many fonts, so the curly ones are written as escapes here; making them uniform in the table
// would break these comparisons.
TEST(L10n, ApostrophesStayAsWritten) {
  EXPECT_EQ(L::get("strongsAction"), "Strong\u2019s definition");
  EXPECT_EQ(L::get("strongsMarkWords"), "Show Strong's words");
  EXPECT_EQ(L::get("strongsKjvUsage"), "Strong\u2019s KJV usage");
  EXPECT_EQ(L::get("todaysLesson"), "Today's lesson");
  EXPECT_EQ(L::get("remindersBlocked"),
            "Notifications are off for Corvella. Turn them on in your phone\u2019s settings.");
}

TEST(L10n, CommaListsSplitIntoTheirItems) {
  struct Case {
    const char* key;
    std::size_t count;
    const char* first;
    const char* last;
  } cases[] = {
      {"countWords", 13, "One", "Thirteen"},
      {"monthsShort", 12, "Jan", "Dec"},
      {"monthsLong", 12, "January", "December"},
      {"daysShort", 7, "Mon", "Sun"},
      {"daysLong", 7, "Monday", "Sunday"},
      {"weekLettersSundayFirst", 7, "S", "S"},
  };
  for (const auto& c : cases) {
    const auto items = L::list(c.key);
    // Must be an ASSERT: front() and back() on an empty vector are undefined, so a wrong count has
    // to end the test before they are reached.
    ASSERT_EQ(items.size(), c.count) << c.key;
    EXPECT_EQ(items.front(), c.first) << c.key;
    EXPECT_EQ(items.back(), c.last) << c.key;
    // An empty item would come from a doubled or trailing comma, which the count alone might not
    // reveal if another item were missing.
    for (const auto& item : items) EXPECT_FALSE(item.empty()) << c.key;
  }
  // Both ends of this list are "S", so the first and last checks above would also accept it
  // reversed or shuffled. Comparing the full list fixes the order from Sunday to Saturday.
  EXPECT_EQ(L::list("weekLettersSundayFirst"),
            (std::vector<std::string>{"S", "M", "T", "W", "T", "F", "S"}));
}

// Each row fills one placeholder. In the last row the value contains {n} itself, a $1 and a
// backslash: scanning the result again would replace the inserted {n}, and a regex replacement
// would interpret $1, so either approach would change the expected text.
TEST(L10n, PlaceholdersAreReplacedAsPlainText) {
  struct Case {
    const char* key;
    const char* placeholder;
    const char* value;
    const char* expected;
  } cases[] = {
      {"resultsCapped", "{n}", "200", "Showing the first 200. Add a word to narrow it down."},
      {"reminderPromptBody", "{time}", "06:30",
       "Today\u2019s VadAdoru27 pages and the Daily Devotion, at 06:30. Change the times in Settings."},
      // A value that looks like a placeholder or a pattern is inserted as it is.
      {"resultsCapped", "{n}", "{n}$1\\", "Showing the first {n}$1\\. Add a word to narrow it down."},
  };
  for (const auto& c : cases) EXPECT_EQ(L::fill(L::get(c.key), c.placeholder, c.value), c.expected) << c.key;

  // A text with two placeholders takes two nested calls. The inner one fills {folder} and must
  // leave {file} in place for the outer one.
  const std::string saved =
      L::fill(L::fill(L::get("imageSaved"), "{folder}", "Pictures"), "{file}", "john-3-16.png");
  EXPECT_EQ(saved, "Saved to Pictures as john-3-16.png");
  // Looking the text up again after filling shows that fill() worked on its own result and left
  // the stored template intact for the next caller.
  EXPECT_NE(L::get("imageSaved").find("{folder}"), std::string::npos);
  EXPECT_NE(L::get("imageSaved").find("{file}"), std::string::npos);
}

// The host is taken from the build configuration, so the expected text follows a change of host
// and the table has to follow it too. Starting with a std::string makes + join text.
TEST(L10n, DonationSubtitleNamesTheWebHost) {
  EXPECT_EQ(L::get("opensInBrowser"), std::string("Opens ") + build::kWebHost + " in your browser");
}

}  // namespace
}  // namespace cv
