// A library book's page: where the reader last was, the summary card's line and button, and
// the chapter rows under the title filter.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/home_clock.h"
#include "models/pelk_book.h"
#include "models/records.h"

namespace cv {

// Books of more chapters than this get the search layout with the chapter filter.
inline constexpr int kPelkFilterFrom = 21;

// The chapter the newest history entry of `code` names ("pelk:<code>:<n>", n ≥ 1); entries
// whose rest is no such number are passed over.
std::optional<int> pelkLastRead(const std::vector<ReadingEntry>& history, std::string_view code);

// Chapter n's trimmed title when n is a chapter of `book` with a title, else "n of <count>".
std::string pelkResumeLabel(const PelkBook& book, int n, const TextLookup& text);

// "1898 · Life of Christ · 88 chapters · ~15 h": the year when above 0, the category when
// given, and the book's reading time (at least 1 minute).
std::string pelkBookSummaryLine(const PelkBook& book, std::u16string_view category, const TextLookup& text);

// The summary card's button: "Continue reading" at the last-read chapter (with the resume
// label beside it), or "Read chapter" at 1. A single-chapter book always reads chapter 1. A
// last-read chapter past the book's end (the book shrank) opens and names its last chapter.
struct PelkReadAction {
  bool continues = false;
  int chapter = 1;
  std::string resumeLabel;  // empty unless `continues`
  friend bool operator==(const PelkReadAction&, const PelkReadAction&) = default;
};
PelkReadAction pelkReadAction(const PelkBook& book, std::optional<int> lastRead, const TextLookup& text);

// One chapter row: its number, shown title (its position label when the title is empty),
// whether it is a section divider (no paragraphs) and the trailing text.
struct PelkChapterRow {
  int number = 0;
  std::string title;
  bool divider = false;
  std::string trailing;
};
// The chapters whose title holds the trimmed, folded filter (all for an empty one).
std::vector<PelkChapterRow> pelkChapterRows(const PelkBook& book, std::u16string_view filter, const TextLookup& text);

}  // namespace cv
