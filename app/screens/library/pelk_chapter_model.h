// The keys and labels of library book chapters: the position and range labels ("3–5 of 40")
// that the book page, the chapter reader, the plans and the saved items show, and the chapter
// reader's spans, citations, credit and share text.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "data/home_clock.h"
#include "models/pelk_book.h"
#include "models/plan.h"

namespace cv {

// "3–5 of 40" for (3, 5, 40); "3" for (3, 3, 0): a lone chapter when a == b (or b < a), and
// " of <total>" only when total ≥ 1.
std::string pelkRangeLabel(int a, int b, int total, const TextLookup& text);
// pelkRangeLabel(n, n, total): "7 of 40".
std::string pelkPositionLabel(int n, int total, const TextLookup& text);

// A paragraph drawn as a citation: trimmed, longer than 2 units, in square brackets.
bool pelkIsCitation(std::u16string_view paragraph);

// The first and last paragraph (0-based, inclusive) a chapter of `count` paragraphs shows: all
// of them without a plan run, else the run's paragraphs clamped to the chapter ({0, -1} for a
// chapter without paragraphs).
struct PelkParagraphSpan {
  int first = 0;
  int last = -1;
  friend bool operator==(const PelkParagraphSpan&, const PelkParagraphSpan&) = default;
};
PelkParagraphSpan pelkParagraphSpan(int count, const std::optional<ChapterRun>& run);

// The chapter's title, or its position label when the title is empty.
std::string pelkChapterLabel(const PelkBook& book, int n, const TextLookup& text);
// "The Desire of Ages (1898) · Pelk": the year when 1 or more; the author, or "Pelk".
std::u16string pelkCreditLine(const PelkBook& book);
// The title and an empty line (when titled), every paragraph in full, then the credit
// "— <title>, <author>".
std::u16string pelkShareText(const PelkBook& book, const PelkChapter& chapter);

// What the plan-day footer shows for run `index` of a day of `runs` runs: the button to the
// next run, or the end of the day with the mark button (a held plan whose day is not done) or
// "Day complete" (a held plan whose day is done).
enum class PelkDayFooter { continueDay, endUnheld, endMark, endDone };
PelkDayFooter pelkDayFooter(int index, int runs, bool held, bool dayDone);

}  // namespace cv
