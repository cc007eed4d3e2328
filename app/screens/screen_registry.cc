// The table of screens. A new screen adds its line here; a finished screen that stood in as a
// placeholder leaves the placeholder table and takes its line.
#include "screens/screen_registry.h"

#include <vector>

#include "app_state.h"
#include "data/repository.h"
#include "screens/bible_chapter_screen.h"
#include "screens/bible_reader_screen.h"
#include "screens/bible_screen.h"
#include "screens/bible_verse_screen.h"
#include "l10n.h"
#include "platform/text.h"
#include "screens/bible_search_screen.h"
#include "screens/placeholder_model.h"
#include "screens/placeholder_screen.h"
#include "screens/strongs_occurrences_screen.h"
#include "data/repository.h"
#include "widgets/cv_navigator.h"
#include "widgets/passage_sheet.h"
#include "widgets/strongs_sheet.h"
#include "widgets/verse_image_sheet.h"
#include "widgets/verse_jump_sheet.h"
#include "widgets/verse_study_sheet.h"
#include "widgets/version_sheet.h"

namespace cv {
namespace {

ScreenFactory placeholderFactory(std::string_view screen) {
  return [screen](ScreenContext& context, const ScreenArgs&) -> Gtk::Widget& {
    auto* page = Gtk::make_managed<PlaceholderScreen>(context, *placeholderView(screen));
    if (screen == "BibleScreen") {
      // Until the book list lands, the Bible tab reaches the search from its bar.
      CvIconButton& search = page->appBar().addIconAction(
          0xE8B6, L::get("searchBible"), [context]() mutable { openScreen("BibleSearchScreen", context); });
      search.set_name("bibleSearchButton");
      search.show();
    }
    return *page;
  };
}

// The book named by "book", or an empty one of that number (no names, no chapters) when the
// repository has none.
BibleBook bookArg(ScreenContext& context, const ScreenArgs& args, int fallback) {
  const int number = static_cast<int>(args.integer("book").value_or(fallback));
  if (const BibleBook* book = context.state.repo().bibleBook(number)) return *book;
  return BibleBook(number, "O", u"", u"", u"", 0);
}

Gtk::Widget& bibleScreen(ScreenContext& context, const ScreenArgs&) {
  return *Gtk::make_managed<BibleScreen>(context);
}

Gtk::Widget& bibleChapterScreen(ScreenContext& context, const ScreenArgs& args) {
  return *Gtk::make_managed<BibleChapterScreen>(context, bookArg(context, args, 1));
}

Gtk::Widget& bibleVerseScreen(ScreenContext& context, const ScreenArgs& args) {
  const int chapter = static_cast<int>(args.integer("chapter").value_or(1));
  return *Gtk::make_managed<BibleVerseScreen>(context, bookArg(context, args, 1), chapter);
}

// The reader at "book" and "chapter" (Genesis 1 by default), bringing "verse" into view.
Gtk::Widget& bibleReaderPage(ScreenContext& context, const ScreenArgs& args) {
  const int book = static_cast<int>(args.integer("book").value_or(1));
  const int chapter = static_cast<int>(args.integer("chapter").value_or(1));
  const auto verse = args.integer("verse");
  return *Gtk::make_managed<BibleReaderScreen>(context, book, chapter,
                                               verse ? std::optional<int>(static_cast<int>(*verse)) : std::nullopt);
}

std::vector<ScreenEntry> makeRegistry() {
  std::vector<ScreenEntry> entries;
  for (const PlaceholderScreenSpec& spec : placeholderScreens()) {
    entries.push_back({spec.screen, placeholderFactory(spec.screen), {}});
  }
  entries.push_back({"BibleScreen", bibleScreen, {}});
  entries.push_back({"BibleChapterScreen", bibleChapterScreen, {{"book", "19"}}});
  entries.push_back({"BibleVerseScreen", bibleVerseScreen, {{"book", "19"}, {"chapter", "119"}}});
  entries.push_back({"BibleReaderScreen", bibleReaderPage, {{"book", "43"}, {"chapter", "3"}, {"verse", "16"}}});
  entries.push_back({"BibleSearchScreen",
                     [](ScreenContext& context, const ScreenArgs&) -> Gtk::Widget& {
                       return *Gtk::make_managed<BibleSearchScreen>(context);
                     },
                     {}});
  // "code": the code text ("H3068"), looked up once the index has loaded.
  entries.push_back({"StrongsOccurrencesScreen",
                     [](ScreenContext& context, const ScreenArgs& args) -> Gtk::Widget& {
                       return *Gtk::make_managed<StrongsOccurrencesScreen>(context, -1,
                                                                           args.text("code").value_or("H3068"));
                     },
                     {{"code", "H3068"}}});
  return entries;
}

std::vector<SheetEntry> makeSheets() {
  return {
      {"BibleVersionPicker", [](ScreenContext& c, const ScreenArgs&) { showBibleVersionPicker(c); }, {}},
      {"BibleSecondVersionPicker", [](ScreenContext& c, const ScreenArgs&) { showBibleSecondVersionPicker(c); }, {}},
      {"BibleSearchVersionPicker", [](ScreenContext& c, const ScreenArgs&) { showBibleSearchVersionPicker(c); }, {}},
      {"StrongsSheet",
       [](ScreenContext& c, const ScreenArgs& a) {
         const auto code = a.integer("code");
         showStrongsSheet(c, static_cast<int>(a.integer("book").value_or(43)),
                          static_cast<int>(a.integer("chapter").value_or(3)),
                          code ? std::optional<int>(static_cast<int>(*code)) : std::nullopt,
                          static_cast<int>(a.integer("verse").value_or(16)));
       },
       {{"book", "43"}, {"chapter", "3"}, {"verse", "16"}}},
      {"PassageSheet",
       [](ScreenContext& c, const ScreenArgs& a) {
         const BibleBook* book = c.state.repo().bibleBook(static_cast<int>(a.integer("book").value_or(43)));
         if (book == nullptr) return;
         RefMatch match{.book = *book,
                        .chapter = static_cast<int>(a.integer("chapter").value_or(3)),
                        .verse = std::nullopt,
                        .endVerse = std::nullopt,
                        .chapterClamped = false};
         if (const auto verse = a.integer("verse")) match.verse = static_cast<int>(*verse);
         if (const auto end = a.integer("end")) match.endVerse = static_cast<int>(*end);
         showPassageSheet(c, match);
       },
       {{"book", "43"}, {"chapter", "3"}, {"verse", "16"}}},
      {"VerseImageSheet",
       [](ScreenContext& c, const ScreenArgs& a) {
         const int verse = static_cast<int>(a.integer("verse").value_or(16));
         const std::u16string reference = u"John 3:" + text::toU16(std::to_string(verse));
         shareVerseImage(c, {}, "", reference, {CardVerse{verse, u"For God so loved the world"}}, "KJV",
                         "King James Version");
       },
       {{"verse", "16"}}},
      {"VerseJumpSheet",
       [](ScreenContext& c, const ScreenArgs& a) {
         // The grid counts the verses of the Bibles in memory: load the primary one first.
         const int book = static_cast<int>(a.integer("book").value_or(43));
         const int chapter = static_cast<int>(a.integer("chapter").value_or(3));
         c.state.ensureBibleLoaded(c.state.bibleLang()).onComplete([c, book, chapter](const Future<void>&) mutable {
           showVerseJumpSheet(c, book, chapter);
         });
       },
       {{"book", "43"}, {"chapter", "3"}}},
      {"VerseStudySheet",
       [](ScreenContext& c, const ScreenArgs& a) {
         const auto end = a.integer("end");
         const auto tab = a.integer("tab").value_or(0);
         showVerseStudySheet(c, static_cast<int>(a.integer("book").value_or(43)),
                             static_cast<int>(a.integer("chapter").value_or(3)),
                             tab == 1 ? StudyTab::commentary : tab == 2 ? StudyTab::compare : StudyTab::crossRefs,
                             static_cast<int>(a.integer("verse").value_or(16)), a.has("chapterScope"),
                             end ? std::optional<int>(static_cast<int>(*end)) : std::nullopt);
       },
       {{"book", "43"}, {"chapter", "3"}, {"verse", "16"}}},
  };
}

}  // namespace

std::span<const ScreenEntry> screenRegistry() {
  static const std::vector<ScreenEntry> kEntries = makeRegistry();
  return kEntries;
}

std::span<const SheetEntry> sheetRegistry() {
  static const std::vector<SheetEntry> kSheets = makeSheets();
  return kSheets;
}

const SheetEntry* findSheet(std::string_view name) {
  for (const SheetEntry& entry : sheetRegistry()) {
    if (entry.name == name) return &entry;
  }
  return nullptr;
}

const ScreenEntry* findScreen(std::string_view name) {
  for (const ScreenEntry& entry : screenRegistry()) {
    if (entry.name == name) return &entry;
  }
  return nullptr;
}

Gtk::Widget* buildScreen(std::string_view name, ScreenContext& context, const ScreenArgs& args) {
  const ScreenEntry* entry = findScreen(name);
  if (entry == nullptr) return nullptr;
  return &entry->make(context, args);
}

Gtk::Widget* openScreen(std::string_view name, ScreenContext& context, const ScreenArgs& args) {
  Gtk::Widget* page = buildScreen(name, context, args);
  if (page != nullptr) context.navigator.push(*page);
  return page;
}

}  // namespace cv
