// The reading-plans screen's sections and rows.
#include "screens/plans/plans_model.h"

#include <algorithm>
#include <map>

#include "app_state.h"
#include "data/repository.h"
#include "data/vad_adoru27.h"
#include "platform/text.h"

namespace cv {
namespace {

// Turns a snapshot of the app's state and content into the plain values the plans screen draws,
// and creates no widgets. plansInputsOf gathers the snapshot, plansView walks it section by
// section, and tileOf and cardOf shape single entries, taking their words from the TextLookup
// passed in. The snapshot holds spans, which own nothing, so it must not outlive the lists they
// point into. The functions at the end resolve a plan from its id and make the rows of the two
// pickers.
bool held(std::span<const PlanProgress> plans, const std::string& id) {
  return std::any_of(plans.begin(), plans.end(), [&](const PlanProgress& p) { return p.id == id; });
}

// A programme id counts as enrolled even without a progress record; another id needs an entry
// among the held plans.
bool enrolled(const PlansInputs& in, const std::string& id) { return isProgrammeId(id) || held(in.plans, id); }

// A given title replaces the plan's own, while the facts and the enrolment still come from the
// plan.
PlanTileView tileOf(const PlansInputs& in, const PlanDef& plan, const TextLookup& tr,
                    std::optional<std::string> title = std::nullopt) {
  return PlanTileView{plan, title ? *title : planTitle(plan, tr), planFactsLine(plan, tr), enrolled(in, plan.id)};
}

std::string upper(const std::string& s) { return text::toU8(text::toUpper(text::toU16(s))); }

MyPlanCardView cardOf(const PlansInputs& in, const PlanProgress& progress, const PlanDef& plan,
                      const TextLookup& tr) {
  MyPlanCardView card;
  card.plan = plan;
  card.group = planGroupOf(plan);
  card.kicker = upper(planGroupLabel(plan, tr));
  card.title = planTitle(plan, tr);
  // No next day means the plan is finished, so the day line gives way to the completed text.
  if (const std::optional<int> next = planNextDay(plan, progress, in.today)) {
    card.status = tr("blockDay") + " " + std::to_string(*next) + " " + tr("dayOf") + " " +
                  std::to_string(plan.days) + " \u00b7 " + planDayLabel(plan, *next, in.names, tr);
  } else {
    card.status = tr("planComplete");
  }
  // A span of 0 would divide by zero, so it shows as no progress. The cast keeps the fraction: 3
  // days done in a span of 12 give 0.25, where integer division would give 0.
  const int span = planSpan(plan, &progress, in.today);
  card.progress = span > 0 ? static_cast<double>(planDoneCount(plan, progress, in.today)) / span : 0;
  return card;
}

}  // namespace

// categoryTitle stays unset here; the caller may fill it in, and plansView falls back to the
// category's own text without it.
PlansInputs plansInputsOf(const AppState& state) {
  const ContentRepository& repo = state.repo();
  PlansInputs in;
  in.bibleBooks = repo.bibleBooks();
  in.pelkBooks = repo.pelkBooks();
  in.guides = repo.pelkGuides();
  in.categories = repo.pelkCategories();
  in.plans = state.plans();
  // The record is copied into the snapshot, so a null pointer simply leaves programme empty.
  if (const PlanProgress* programme = state.planById(std::string(kVadAdoru27Id))) in.programme = *programme;
  in.today = epochDayOf(state.today());
  in.names = planBookNamesOf(state);
  return in;
}

std::vector<std::pair<PlanProgress, PlanDef>> myPlans(const PlansInputs& in) {
  std::vector<std::pair<PlanProgress, PlanDef>> out;
  if (std::optional<PlanDef> programme = vadAdoru27Plan(in.pelkBooks)) {
    // Someone who never touched the programme has no record, so one with the fixed start day is
    // made up for the card.
    const PlanProgress progress =
        in.programme ? *in.programme : PlanProgress(std::string(kVadAdoru27Id), kVadAdoru27StartDay);
    // Once the programme no longer runs, it stays listed just for a user who has marked at least
    // one day done.
    if (programmeRunsOn(*programme, in.today) || !progress.done.empty()) {
      out.emplace_back(progress, std::move(*programme));
    }
  }
  for (const PlanProgress& progress : in.plans) {
    // A held plan whose definition can't be built from the loaded books is skipped; the others
    // keep their order.
    if (std::optional<PlanDef> plan = planDefFor(progress, in.bibleBooks, in.pelkBooks)) {
      out.emplace_back(progress, std::move(*plan));
    }
  }
  return out;
}

PlansView plansView(const PlansInputs& in, const TextLookup& tr) {
  PlansView view;
  for (const auto& [progress, plan] : myPlans(in)) view.myPlans.push_back(cardOf(in, progress, plan, tr));

  const std::vector<PlanDef> programmes = programPlanDefs(in.pelkBooks, in.bibleBooks);
  const std::optional<PlanDef> bhp = bhpPlanOn(in.bibleBooks, in.today);
  view.programmeGroup = !programmes.empty() || bhp.has_value();
  // Guides count beside the programmes, and the cycle adds one: 3 programmes, 5 guides and a cycle
  // give 9.
  view.programmeCount = static_cast<int>(programmes.size() + in.guides.size()) + (bhp ? 1 : 0);
  if (!programmes.empty()) {
    ProgrammeCardView card;
    for (const PlanDef& plan : programmes) {
      if (plan.paged) card.span = programmeSpanLabel(*plan.paged, plan.days, tr);
      // This plan is kept out of tiles so that the screen can place it after the guides, under a
      // prefixed title.
      if (plan.id == "pelk-GC") {
        card.gcTile = tileOf(in, plan, tr, "VadAdoru27: " + planTitle(plan, tr));
      } else {
        card.tiles.push_back(tileOf(in, plan, tr));
      }
    }
    for (const PelkBookRef& guide : in.guides) {
      const std::string author = guide.author().empty() ? tr("pelkAuthor") : text::toU8(guide.author());
      card.guides.push_back(GuideRowView{guide.code(), text::toU8(guide.title()),
                                         author + " \u00b7 " + std::to_string(guide.chapters()) + " " +
                                             tr("chapters")});
    }
    view.programme = std::move(card);
  }
  if (bhp) {
    BhpCardView card;
    card.plan = *bhp;
    const int start = bhp->calendarStart.value_or(in.today);
    card.span = calendarSpanLabel(start, bhp->days, tr);
    card.title = tr("bhpBlurb");
    // Day numbers start at 1 on the start day: a start of 100 and a today of 102 give day 3. The
    // subtraction is done in 64 bits so that distant days can't overflow an int. Outside 1 to days
    // there is no reading for today, and the subtitle gives the length instead.
    const std::int64_t d = static_cast<std::int64_t>(in.today) - start + 1;
    card.subtitle = d >= 1 && d <= bhp->days
                        ? tr("todayColon") + " " + planDayLabel(*bhp, static_cast<int>(d), in.names, tr)
                        : std::to_string(bhp->days) + " " + tr("chapters");
    card.enrolled = enrolled(in, bhp->id);
    view.bhp = std::move(card);
  }

  for (const PlanDef& plan : biblePlanDefs(in.bibleBooks)) view.biblePlans.push_back(tileOf(in, plan, tr));
  view.bibleCount = static_cast<int>(view.biblePlans.size());
  view.bibleReadAsPlan = !in.bibleBooks.empty();

  const std::vector<PlanDef> pelkPlans = pelkPlanDefs(in.pelkBooks);
  view.pelkGroup = !pelkPlans.empty();
  view.pelkCount = static_cast<int>(pelkPlans.size());
  if (view.pelkGroup) {
    // Plans carry a book code but no category, so this index joins the two. If a code repeats, the
    // later book's category wins.
    std::map<std::string, std::u16string, std::less<>> categoryOf;
    for (const PelkBookRef& ref : in.pelkBooks) categoryOf[ref.code()] = ref.category();
    for (const std::u16string& category : in.categories) {
      PelkCategoryView section;
      for (const PlanDef& plan : pelkPlans) {
        // front() requires at least one track in each of these plans.
        const std::string& code = plan.tracks.front().pelkCode;
        const auto at = categoryOf.find(code);
        if ((at == categoryOf.end() ? std::u16string() : at->second) != category) continue;
        section.tiles.push_back(tileOf(in, plan, tr));
        // One enrolled tile is enough to make the section start open.
        section.startsExpanded = section.startsExpanded || section.tiles.back().enrolled;
      }
      if (section.tiles.empty()) continue;
      section.key = "pelkCategory-" + text::toU8(category);
      section.title = in.categoryTitle ? in.categoryTitle(category) : text::toU8(category);
      const std::size_t n = section.tiles.size();
      section.subtitle = std::to_string(n) + " " + tr(n == 1 ? "planWord" : "plansWord");
      view.pelkCategories.push_back(std::move(section));
    }
  }
  return view;
}

Rgb planGroupColor(PlanGroup group, const Theme& theme) {
  switch (group) {
    case PlanGroup::programme:
      return tokensOf(theme).accent;
    case PlanGroup::bible:
      return theme.isDark() ? rgb(0x6CC69A) : rgb(0x2E7D5B);
    case PlanGroup::pelk:
      break;
  }
  // Book plans leave the switch through break and get their amber here, so the function returns a
  // colour on every path.
  return theme.isDark() ? rgb(0xE0B85A) : rgb(0x8A5E0E);
}

// Only the text part grows with the scale: 1 gives 65.7 and 2 gives 87.4.
double pinnedHeadingExtent(double textScale) { return textScale * 15.5 * 1.4 + 44; }

std::optional<PlanDef> planForId(const std::string& id, std::span<const PlanProgress> plans,
                                 std::span<const BibleBook> books, std::span<const PelkBookRef> refs) {
  for (const PlanProgress& progress : plans) {
    // The first held match decides. If its content is absent the result is none, and the build
    // from the bare id below is not tried.
    if (progress.id == id) return planDefFor(progress, books, refs);
  }
  return planDefFor(PlanProgress(id, 0), books, refs);
}

std::optional<PlanDef> planForId(const AppState& state, const std::string& id) {
  return planForId(id, state.plans(), state.repo().bibleBooks(), state.repo().pelkBooks());
}

std::vector<BibleBookPickRow> bibleBookPickRows(const PlanBookNames& names, const TextLookup& tr) {
  std::vector<BibleBookPickRow> rows;
  for (const BibleBook& book : names.books) {
    rows.push_back(BibleBookPickRow{book, text::toU8(bookName(book, names.language)),
                                    std::to_string(book.chapters()) + " " + tr("chapters")});
  }
  return rows;
}

std::vector<PresetOption> bibleBookPresetOptions(int chapters, const TextLookup& tr) {
  std::vector<PresetOption> options;
  for (const int n : bibleBookPresetDays(chapters)) {
    // Rounds up so that n days are enough for the whole book: 50 chapters over 20 days give 69 /
    // 20 = 3 a day. n must not be 0.
    const int perDay = (chapters + n - 1) / n;
    options.push_back(PresetOption{n, std::to_string(perDay) + " " + tr("chapters") + " " + tr("chaptersPerDay") +
                                          " \u00b7 " + std::to_string(n) + " " + tr("planDuration")});
  }
  return options;
}

std::vector<PlanDef> pelkPickerPlans(std::span<const PelkBookRef> refs) {
  std::vector<PlanDef> plans;
  for (const PelkBookRef& ref : refs) {
    if (std::optional<PlanDef> plan = pelkPlanFor(ref)) plans.push_back(std::move(*plan));
  }
  // Titles compare by code unit, not by a language's alphabet. Untitled plans sort first, and
  // equal titles keep the library's order.
  std::stable_sort(plans.begin(), plans.end(), [](const PlanDef& a, const PlanDef& b) {
    return a.title.value_or(u"") < b.title.value_or(u"");
  });
  return plans;
}

}  // namespace cv
