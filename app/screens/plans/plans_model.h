// What the reading-plans screen shows: the user's plans with their progress, the church
// programmes, the Believe His Prophets cycle of today, the Bible plans and the book plans by
// category, and the rows of the two pickers.
#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "data/home_clock.h"
#include "data/plans.h"
#include "models/bible.h"
#include "models/pelk_book.h"
#include "models/plan.h"
#include "models/records.h"
#include "screens/plans/plan_labels.h"
#include "theme.h"

namespace cv {

class AppState;

// What the screen reads from the state and the content.
struct PlansInputs {
  std::span<const BibleBook> bibleBooks;
  std::span<const PelkBookRef> pelkBooks;
  std::span<const PelkBookRef> guides;
  std::vector<std::u16string> categories;  // the library's categories, in order
  std::span<const PlanProgress> plans;     // held plans, most recently used first
  std::optional<PlanProgress> programme;   // the programme's progress
  int today = 0;                           // epoch day
  PlanBookNames names;
  // The title of a category section: its text, or the category itself.
  std::function<std::string(const std::u16string& category)> categoryTitle;
};

PlansInputs plansInputsOf(const AppState& state);

struct MyPlanCardView {
  PlanDef plan;
  PlanGroup group = PlanGroup::bible;
  std::string kicker;  // upper case
  std::string title;
  std::string status;  // "Day 5 of 365 · Genesis 14–16" or "Plan complete"
  double progress = 0;
  friend bool operator==(const MyPlanCardView& a, const MyPlanCardView& b) {
    return a.plan.id == b.plan.id && a.kicker == b.kicker && a.title == b.title && a.status == b.status &&
           a.progress == b.progress;
  }
};

struct PlanTileView {
  PlanDef plan;
  std::string title;
  std::string subtitle;  // the facts
  bool enrolled = false;
  friend bool operator==(const PlanTileView& a, const PlanTileView& b) {
    return a.plan.id == b.plan.id && a.title == b.title && a.subtitle == b.subtitle && a.enrolled == b.enrolled;
  }
};

struct GuideRowView {
  std::string code;
  std::string title;
  std::string subtitle;  // "Spurgeon · 150 chapters"
  friend bool operator==(const GuideRowView&, const GuideRowView&) = default;
};

struct ProgrammeCardView {
  std::string span;  // of the last paged plan; "" when none is paged
  std::vector<PlanTileView> tiles;  // every plan but "pelk-GC"
  std::vector<GuideRowView> guides;
  std::optional<PlanTileView> gcTile;  // "VadAdoru27: " + title
  friend bool operator==(const ProgrammeCardView&, const ProgrammeCardView&) = default;
};

struct BhpCardView {
  PlanDef plan;
  std::string span;
  std::string title;
  std::string subtitle;  // "Today: Genesis 3" or "1189 chapters"
  bool enrolled = false;
  friend bool operator==(const BhpCardView& a, const BhpCardView& b) {
    return a.plan.id == b.plan.id && a.span == b.span && a.title == b.title && a.subtitle == b.subtitle &&
           a.enrolled == b.enrolled;
  }
};

struct PelkCategoryView {
  std::string key;  // "pelkCategory-" + category
  std::string title;
  std::string subtitle;  // "1 plan", "3 plans"
  bool startsExpanded = false;
  std::vector<PlanTileView> tiles;
  friend bool operator==(const PelkCategoryView&, const PelkCategoryView&) = default;
};

struct PlansView {
  std::vector<MyPlanCardView> myPlans;
  // The church programmes heading: shown with a count when there are programmes or a cycle.
  bool programmeGroup = false;
  int programmeCount = 0;
  std::optional<ProgrammeCardView> programme;
  std::optional<BhpCardView> bhp;
  int bibleCount = 0;
  std::vector<PlanTileView> biblePlans;
  bool bibleReadAsPlan = false;  // the Bible book list is not empty
  bool pelkGroup = false;        // there are book plans
  int pelkCount = 0;
  std::vector<PelkCategoryView> pelkCategories;
  friend bool operator==(const PlansView&, const PlansView&) = default;
};

PlansView plansView(const PlansInputs& in, const TextLookup& text);

// A group's colour: the accent for the programmes, green for Bible plans, amber for book plans
// (lighter in the dark theme).
Rgb planGroupColor(PlanGroup group, const Theme& theme);
// The height of a group heading in logical pixels: 15.5 × 1.4 at the text scale, plus 44.
double pinnedHeadingExtent(double textScale);

// The user's plans, the programme first while it runs or once a day of it is done, then every
// held plan whose content is there.
std::vector<std::pair<PlanProgress, PlanDef>> myPlans(const PlansInputs& in);

// A plan's definition by id: a held plan from its progress, else a plan built from its id
// alone (catalogue, programme, cycle and book plan ids); none when the id names nothing.
std::optional<PlanDef> planForId(const std::string& id, std::span<const PlanProgress> held,
                                 std::span<const BibleBook> books, std::span<const PelkBookRef> refs);
std::optional<PlanDef> planForId(const AppState& state, const std::string& id);

// The Bible book picker's row: the book's name and "50 chapters".
struct BibleBookPickRow {
  BibleBook book;
  std::string title;
  std::string subtitle;
};
std::vector<BibleBookPickRow> bibleBookPickRows(const PlanBookNames& names, const TextLookup& text);
// The day counts a book offers and their texts: "25 chapters a day · 2 days".
struct PresetOption {
  int days = 0;
  std::string label;
  friend bool operator==(const PresetOption&, const PresetOption&) = default;
};
std::vector<PresetOption> bibleBookPresetOptions(int chapters, const TextLookup& text);

// The book picker's plans: one per library book that gives one, by title.
std::vector<PlanDef> pelkPickerPlans(std::span<const PelkBookRef> refs);

}  // namespace cv
