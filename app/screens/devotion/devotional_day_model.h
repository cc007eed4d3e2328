// What the devotional screen shows for a devotional and a date: the day shown after stepping,
// its date line, its share text and where "Open in Bible" goes.
#pragma once

#include <optional>
#include <string>

#include "models/devotional.h"
#include "platform/clock.h"

namespace cv {

class BibleBook;

// The position shown: `index` once the user has stepped, else the reading for `date`, else 0.
int devotionShownIndex(const Devotional& devotional, std::optional<int> index, const CivilDate& date);
// The position `step` days from the one shown, wrapping at both ends; 0 for a devotional with
// no days.
int devotionStep(const Devotional& devotional, std::optional<int> index, const CivilDate& date, int step);

// "FEB 29": the short month name, upper-cased, and the day of month.
std::string devotionDateLine(int month, int day);

// The title, the quoted verse with its reference, the paragraphs and the credit line, each part
// apart from the next by an empty line.
std::u16string devotionShareText(const Devotional& devotional, const DevotionalDay& day);

// Where the reader opens for a day's Bible key.
struct DevotionBibleTarget {
  int book = 0;
  int chapter = 0;
  std::optional<int> verse;  // none: the top of the chapter
  friend bool operator==(const DevotionBibleTarget&, const DevotionBibleTarget&) = default;
};
// None when `book` is null or lacks the chapter. A verse of 1 or less opens the top of the
// chapter; one past the chapter's end (`verseCount`, 0 when unknown) is lowered to its last.
std::optional<DevotionBibleTarget> devotionBibleTarget(const DevotionalDay::VerseKey& key, const BibleBook* book,
                                                       int verseCount);

}  // namespace cv
