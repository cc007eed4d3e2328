// The Bible tab's screens and sheets: the book list, the chapter and verse grids, the reader,
// search and Strong's occurrences; the version pickers and the study sheets.
#include <string>

#include "app_state.h"
#include "data/repository.h"
#include "platform/text.h"
#include "screens/bible/bible_chapter_screen.h"
#include "screens/bible/bible_reader_screen.h"
#include "screens/bible/bible_screen.h"
#include "screens/bible/bible_search_screen.h"
#include "screens/bible/bible_verse_screen.h"
#include "screens/registry_areas.h"
#include "screens/bible/strongs_occurrences_screen.h"
#include "widgets/passage_sheet.h"
#include "screens/bible/strongs_sheet.h"
#include "screens/bible/verse_image_sheet.h"
#include "screens/bible/verse_jump_sheet.h"
#include "screens/bible/verse_study_sheet.h"
#include "widgets/version_sheet.h"

namespace cv::registry {
namespace {

// A verse holds far fewer Strong's codes than this.
constexpr int kMaxCodeIndex = 999;

int bookOr(const ScreenArgs& args, int fallback) { return args.intOr("book", fallback, 1, kMaxBook); }
int chapterOr(const ScreenArgs& args, int fallback) { return args.intOr("chapter", fallback, 1, kMaxChapter); }
int verseOr(const ScreenArgs& args, int fallback) { return args.intOr("verse", fallback, 1, kMaxVerse); }
std::optional<int> verseArg(const ScreenArgs& args, std::string_view key) { return args.intIn(key, 1, kMaxVerse); }

// The book named by "book", or an empty one of that number (no names, no chapters) when the
// repository has none.
BibleBook bookArg(ScreenContext& context, const ScreenArgs& args) {
  const int number = bookOr(args, 1);
  if (const BibleBook* book = context.state.repo().bibleBook(number)) return *book;
  return BibleBook(number, "O", u"", u"", u"", 0);
}

Gtk::Widget& bibleScreen(ScreenContext& context, const ScreenArgs&) {
  return *Gtk::make_managed<BibleScreen>(context);
}

Gtk::Widget& bibleChapterScreen(ScreenContext& context, const ScreenArgs& args) {
  return *Gtk::make_managed<BibleChapterScreen>(context, bookArg(context, args));
}

Gtk::Widget& bibleVerseScreen(ScreenContext& context, const ScreenArgs& args) {
  return *Gtk::make_managed<BibleVerseScreen>(context, bookArg(context, args), chapterOr(args, 1));
}

// The reader at "book" and "chapter" (Genesis 1 by default), bringing "verse" into view.
Gtk::Widget& bibleReaderScreen(ScreenContext& context, const ScreenArgs& args) {
  return *Gtk::make_managed<BibleReaderScreen>(context, bookOr(args, 1), chapterOr(args, 1), verseArg(args, "verse"));
}

Gtk::Widget& bibleSearchScreen(ScreenContext& context, const ScreenArgs&) {
  return *Gtk::make_managed<BibleSearchScreen>(context);
}

// "code": the code text ("H3068"), looked up once the index has loaded.
Gtk::Widget& strongsOccurrencesScreen(ScreenContext& context, const ScreenArgs& args) {
  return *Gtk::make_managed<StrongsOccurrencesScreen>(context, -1, args.text("code").value_or("H3068"));
}

// "code": which of the verse's codes is chosen first (0 for its first); none when absent.
void strongsSheet(ScreenContext& c, const ScreenArgs& a) {
  showStrongsSheet(c, bookOr(a, 43), chapterOr(a, 3), a.intIn("code", 0, kMaxCodeIndex), verseOr(a, 16));
}

void passageSheet(ScreenContext& c, const ScreenArgs& a) {
  const BibleBook* book = c.state.repo().bibleBook(bookOr(a, 43));
  if (book == nullptr) return;
  showPassageSheet(c, RefMatch{.book = *book,
                               .chapter = chapterOr(a, 3),
                               .verse = verseArg(a, "verse"),
                               .endVerse = verseArg(a, "end"),
                               .chapterClamped = false});
}

void verseImageSheet(ScreenContext& c, const ScreenArgs& a) {
  const int verse = verseOr(a, 16);
  const std::u16string reference = u"John 3:" + text::toU16(std::to_string(verse));
  shareVerseImage(c, {}, "", reference, {CardVerse{verse, u"For God so loved the world"}}, "KJV",
                  "King James Version");
}

void verseJumpSheet(ScreenContext& c, const ScreenArgs& a) {
  // The grid counts the verses of the Bibles in memory: load the primary one first. The stack
  // may be gone by then (its tab or window closed): the sheet opens only while it lives.
  const int book = bookOr(a, 43);
  const int chapter = chapterOr(a, 3);
  c.state.ensureBibleLoaded(c.state.bibleLang()).onComplete(c.navigator, [c, book, chapter](const Future<void>&) mutable {
    showVerseJumpSheet(c, book, chapter);
  });
}

void verseStudySheet(ScreenContext& c, const ScreenArgs& a) {
  const int tab = a.intOr("tab", 0, 0, 2);
  showVerseStudySheet(c, bookOr(a, 43), chapterOr(a, 3),
                      tab == 1   ? StudyTab::commentary
                      : tab == 2 ? StudyTab::compare
                                 : StudyTab::crossRefs,
                      verseOr(a, 16), a.has("chapterScope"), verseArg(a, "end"));
}

}  // namespace

void addBibleScreens(std::vector<ScreenEntry>& entries) {
  entries.push_back({"BibleScreen", bibleScreen, {}});
  entries.push_back({"BibleChapterScreen", bibleChapterScreen, {{"book", "19"}}});
  entries.push_back({"BibleVerseScreen", bibleVerseScreen, {{"book", "19"}, {"chapter", "119"}}});
  entries.push_back({"BibleReaderScreen", bibleReaderScreen, {{"book", "43"}, {"chapter", "3"}, {"verse", "16"}}});
  entries.push_back({"BibleSearchScreen", bibleSearchScreen, {}});
  entries.push_back({"StrongsOccurrencesScreen", strongsOccurrencesScreen, {{"code", "H3068"}}});
}

void addBibleSheets(std::vector<SheetEntry>& sheets) {
  sheets.push_back({"BibleVersionPicker", [](ScreenContext& c, const ScreenArgs&) { showBibleVersionPicker(c); }, {}});
  sheets.push_back(
      {"BibleSecondVersionPicker", [](ScreenContext& c, const ScreenArgs&) { showBibleSecondVersionPicker(c); }, {}});
  sheets.push_back(
      {"BibleSearchVersionPicker", [](ScreenContext& c, const ScreenArgs&) { showBibleSearchVersionPicker(c); }, {}});
  sheets.push_back({"StrongsSheet", strongsSheet, {{"book", "43"}, {"chapter", "3"}, {"verse", "16"}}});
  sheets.push_back({"PassageSheet", passageSheet, {{"book", "43"}, {"chapter", "3"}, {"verse", "16"}}});
  sheets.push_back({"VerseImageSheet", verseImageSheet, {{"verse", "16"}}});
  sheets.push_back({"VerseJumpSheet", verseJumpSheet, {{"book", "43"}, {"chapter", "3"}}});
  sheets.push_back({"VerseStudySheet", verseStudySheet, {{"book", "43"}, {"chapter", "3"}, {"verse", "16"}}});
}

}  // namespace cv::registry
