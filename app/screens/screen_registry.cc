// The table of screens. A new screen adds its line here; a finished screen that stood in as a
// placeholder leaves the placeholder table and takes its line.
#include "screens/screen_registry.h"

#include <vector>

#include "app_state.h"

#include "screens/placeholder_model.h"
#include "screens/placeholder_screen.h"
#include "widgets/cv_navigator.h"
#include "widgets/strongs_sheet.h"
#include "widgets/verse_grid.h"
#include "widgets/verse_jump_sheet.h"
#include "widgets/verse_study_sheet.h"
#include "widgets/version_sheet.h"

namespace cv {
namespace {

ScreenFactory placeholderFactory(std::string_view screen) {
  return [screen](ScreenContext& context, const ScreenArgs&) -> Gtk::Widget& {
    return *Gtk::make_managed<PlaceholderScreen>(context, *placeholderView(screen));
  };
}

// The verse grid of one chapter on a page of its own ("book", "chapter"; Psalm 119 by default).
Gtk::Widget& verseGridPage(ScreenContext& context, const ScreenArgs& args) {
  const int book = static_cast<int>(args.integer("book").value_or(19));
  const int chapter = static_cast<int>(args.integer("chapter").value_or(119));
  auto* scroll = Gtk::make_managed<Gtk::ScrolledWindow>();
  scroll->set_name("VerseGrid");
  scroll->get_style_context()->add_class("cv-page");
  scroll->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  auto* grid = Gtk::make_managed<VerseGrid>(0, nullptr, std::nullopt, CvInsets{16, 16, 16, 16});
  grid->followVerses(context.state, book, chapter);
  scroll->add(*grid);
  scroll->show_all();
  return *scroll;
}

std::vector<ScreenEntry> makeRegistry() {
  std::vector<ScreenEntry> entries;
  for (const PlaceholderScreenSpec& spec : placeholderScreens()) {
    entries.push_back({spec.screen, placeholderFactory(spec.screen), {}});
  }
  entries.push_back({"VerseGrid", verseGridPage, {{"book", "19"}, {"chapter", "23"}}});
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
