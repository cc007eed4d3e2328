// Reading-plan models: plan definitions, tracks, the paged schedule, plan days and their
// chapter runs, and the plan-day context of the book reader. Built in code, never stored.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "models/records.h"

namespace cv {

// One stretch of reading of a plan day. Chapters are 1-based and inclusive; paragraphs are
// 0-based and inclusive, none meaning from the chapter's start / to its end.
struct ChapterRun {
  int book = 0;  // Bible book number; 0 = the library book of the plan's track
  int fromChapter = 1;
  int toChapter = 1;
  std::optional<int> fromParagraph;
  std::optional<int> toParagraph;

  std::size_t hash() const;
  bool operator==(const ChapterRun&) const = default;
};

// One track of a plan: Bible books read one after another, or one library book.
struct PlanTrack {
  std::vector<int> books;          // Bible book numbers in reading order; empty for a book track
  std::vector<int> chapterCounts;  // chapter count of each of those books
  std::string pelkCode;            // library book code; "" for a Bible track
  int units = 0;                   // chapters the track covers

  // A Bible track; units = the sum of the counts.
  static PlanTrack bible(std::vector<int> books, std::vector<int> chapterCounts);
  // A track over one library book of that many chapters.
  static PlanTrack pelk(std::string code, int chapters);
  bool isPelk() const { return !pelkCode.empty(); }
};

// [fromChapter, fromParagraph, toChapter, toParagraph]; row i - 1 is day i.
using PlanScheduleRow = std::array<int, 4>;
using PlanSchedule = std::vector<PlanScheduleRow>;

// A fixed schedule by pages and paragraphs.
struct PagedPlan {
  int firstPage = 1;   // page number of day 1's reading
  int pagesPerDay = 1;
  int startDay = 0;    // epoch day of day 1
  std::shared_ptr<const PlanSchedule> schedule;  // never null in a built plan

  std::size_t rowCount() const { return schedule ? schedule->size() : 0; }
};

// One reading plan.
struct PlanDef {
  std::string id;
  PlanKind kind = PlanKind::bible;
  std::optional<std::string> titleKey;  // key of the title in the string table
  std::optional<std::u16string> title;  // literal title
  std::vector<PlanTrack> tracks;
  int days = 0;
  std::int64_t words = 0;  // word count of a book plan's book; 0 for a Bible plan
  std::optional<PagedPlan> paged;
  std::optional<int> calendarStart;  // epoch day of day 1 of a calendar-bound plan

  // The sum of the units of all tracks.
  int units() const;
  // Daily reading time in whole minutes at 200 words a minute (810 words per Bible chapter);
  // 0 when there is no volume or no days, else at least 1.
  int minutesPerDay() const;
};

// The readings of one plan day.
struct PlanDay {
  int day = 0;  // from 1
  std::vector<ChapterRun> runs;
};

// A plan day opened in the library chapter reader.
struct PlanReading {
  std::string planId;
  int day = 0;
  std::string label;  // heading shown while reading (UI text)
  std::vector<ChapterRun> runs;
  int runIndex = 0;  // the run being read

  // The same reading at the next run; the caller checks that it exists.
  PlanReading next() const;
};

std::ostream& operator<<(std::ostream& os, const ChapterRun& r);
std::ostream& operator<<(std::ostream& os, const PlanTrack& t);
std::ostream& operator<<(std::ostream& os, const PlanDef& p);
std::ostream& operator<<(std::ostream& os, const PlanDay& d);

}  // namespace cv

template <>
struct std::hash<cv::ChapterRun> {
  std::size_t operator()(const cv::ChapterRun& r) const noexcept { return r.hash(); }
};
