// The registry entries of the library of books: the catalogue, a book's page, its chapter reader and the in-book search.
#include <string>

#include "app_state.h"
#include "data/plans.h"
#include "data/repository.h"
#include "l10n.h"
#include "platform/text.h"
#include "screens/library/pelk_book_screen.h"
#include "screens/library/pelk_book_search_screen.h"
#include "screens/library/pelk_chapter_screen.h"
#include "screens/library/pelk_library_screen.h"
#include "screens/plans/plan_run_model.h"
#include "screens/registry_areas.h"

namespace cv::registry {
namespace {

// Far more than any book's chapters or paragraphs, or any plan's days and a day's runs.
constexpr int kMaxParagraph = 99999;
constexpr int kMaxDay = 99999;
constexpr int kMaxRun = 999;

std::string codeOf(const ScreenArgs& args) { return args.text("code").value_or("DA"); }

// The plan day of {plan, day, run}: the plan rebuilt from its id (held or built in) and the
// day's run at that index; none when any of them is missing.
std::optional<PlanReading> readingArg(ScreenContext& context, const ScreenArgs& args) {
  const auto id = args.text("plan");
  const auto day = args.intIn("day", 1, kMaxDay);
  const auto run = args.intIn("run", 0, kMaxRun);
  if (!id || !day || !run) return std::nullopt;
  const ContentRepository& repo = context.state.repo();
  const PlanProgress* held = context.state.planById(*id);
  const PlanProgress bare(*id, 0);
  const std::optional<PlanDef> plan = planDefFor(held != nullptr ? *held : bare, repo.bibleBooks(), repo.pelkBooks());
  if (!plan) return std::nullopt;
  const PlanDay planDay = planDayFor(*plan, *day);
  if (*run >= static_cast<int>(planDay.runs.size())) return std::nullopt;
  return planReadingFor(*plan, planDay.runs[static_cast<std::size_t>(*run)], *day,
                        [](std::string_view key) { return L::get(key); });
}

Gtk::Widget& pelkLibraryScreen(ScreenContext& context, const ScreenArgs&) {
  return *Gtk::make_managed<PelkLibraryScreen>(context);
}

Gtk::Widget& pelkBookScreen(ScreenContext& context, const ScreenArgs& args) {
  return *Gtk::make_managed<PelkBookScreen>(context, codeOf(args));
}

// {code, chapter}, an optional "paragraph" (0-based: a saved note opens at its paragraph) and
// "query", and for a plan day {plan, day, run}.
Gtk::Widget& pelkChapterScreen(ScreenContext& context, const ScreenArgs& args) {
  PelkChapterScreen::Options options;
  options.code = codeOf(args);
  options.chapter = args.intOr("chapter", 1, 1, kMaxChapter);
  options.paragraph = args.intIn("paragraph", 0, kMaxParagraph);
  if (auto query = args.text("query")) options.query = text::toU16(*query);
  options.reading = readingArg(context, args);
  return *Gtk::make_managed<PelkChapterScreen>(context, std::move(options));
}

Gtk::Widget& pelkBookSearchScreen(ScreenContext& context, const ScreenArgs& args) {
  std::optional<std::u16string> query;
  if (auto q = args.text("query")) query = text::toU16(*q);
  return *Gtk::make_managed<PelkBookSearchScreen>(context, codeOf(args), std::move(query));
}

}  // namespace

void addLibraryScreens(std::vector<ScreenEntry>& entries) {
  entries.push_back({"PelkLibraryScreen", pelkLibraryScreen, {}});
  entries.push_back({"PelkBookScreen", pelkBookScreen, {{"code", "DA"}}});
  entries.push_back({"PelkChapterScreen", pelkChapterScreen, {{"code", "DA"}, {"chapter", "2"}}});
  entries.push_back({"PelkBookSearchScreen", pelkBookSearchScreen, {{"code", "DA"}, {"query", "grace"}}});
}

void addLibrarySheets(std::vector<SheetEntry>& /*sheets*/) {}

}  // namespace cv::registry
