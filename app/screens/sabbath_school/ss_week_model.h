// What the Sabbath School week screen shows: the hero's texts, one row per day, the share text.
#pragma once

#include <string>
#include <vector>

#include "data/ss_calendar.h"

namespace cv {

class SsDay;
class SsWeek;

// The date line of a day row: "Apr 04 · Rest and Inside Story", the parts that exist.
std::string ssDaySubtitle(const std::vector<std::string>& months, const SsDay& day, const std::string& extra);

struct SsDayRowModel {
  int number = 0;  // the day number stored in the content
  std::string title;
  std::string subtitle;  // the date line, "today" tag included
  SsWhen when = SsWhen::future;
  bool divider = true;
};

struct SsWeekModel {
  std::string range;    // "Mar 29 – Apr 04", or empty
  std::string kicker;   // "WEEK 5"
  std::string barTitle; // "Week 5"
  int storyDay = -1;
  int currentDay = -1;
  std::vector<SsDayRowModel> rows;
};

SsWeekModel ssWeekModel(const SsWeek& week, CivilDate today);

// "Week 5 — Title", the range, the memory verse and its reference, and the credit paragraph.
std::string ssShareWeek(const SsWeek& week, const std::string& range);

}  // namespace cv
