// The texts every plan view shows: titles, facts, the labels of runs and days, behind counts,
// plan dates and date spans, and the kicker of a plan's group.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "data/home_clock.h"
#include "models/bible.h"
#include "models/plan.h"
#include "widgets/reference_suggestions_model.h"

namespace cv {

class AppState;

// What Bible run labels are named from: the book list and the language of the current
// version's book names.
struct PlanBookNames {
  std::span<const BibleBook> books;
  BookNameLanguage language = BookNameLanguage::english;
};

// The book list of `state`'s repository, named in the language of its current Bible version
// (English when that version is unknown).
PlanBookNames planBookNamesOf(const AppState& state);

// The title key's text, else the literal title, else the id.
std::string planTitle(const PlanDef& plan, const TextLookup& text);
// "365 days", "1189 chapters" (a paged plan: "2 pages a day"), "~13 min a day" when the
// daily time is known; views join them with " · ".
std::vector<std::string> planFacts(const PlanDef& plan, const TextLookup& text);
std::string planFactsLine(const PlanDef& plan, const TextLookup& text);
// "Genesis 49–50", "Psalms 23", or the range alone when the trimmed name is empty.
std::string chapterRangeLabel(std::u16string_view name, int from, int to);
// A Bible run: its book's name and chapters ("" when the book list lacks the book); a book
// run: "5–7 of 40".
std::string planRunLabel(const PlanDef& plan, const ChapterRun& run, const PlanBookNames& names,
                         const TextLookup& text);
// A paged day: "Pages 9–10"; any other day: its run labels joined by " · ".
std::string planDayLabel(const PlanDef& plan, int day, const PlanBookNames& names, const TextLookup& text);
// "1 day behind", "3 days behind".
std::string planBehindLabel(int n, const TextLookup& text);
// The UTC date of epoch day start + day − 1: "Thu 1 Oct 2026" (or without the year); "1/10/2026"
// when the day or month names do not split into 7 and 12.
std::string planDateOn(std::int64_t start, std::int64_t day, bool year, const TextLookup& text);
// planDateOn(paged start day, day) without the year.
std::string planDayDate(const PagedPlan& paged, int day, const TextLookup& text);
// "1 Oct 2026 – 26 Sep 2027": the first and last date of `days` days from epoch day `start`.
std::string calendarSpanLabel(std::int64_t start, std::int64_t days, const TextLookup& text);
std::string programmeSpanLabel(const PagedPlan& paged, int days, const TextLookup& text);
// The kicker: "Believe His Prophets", "VadAdoru27", "VadAdoru27 · Pelk", "Pelk" or "Bible".
std::string planGroupLabel(const PlanDef& plan, const TextLookup& text);

}  // namespace cv
