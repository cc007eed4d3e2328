// Reminder planning for the daily devotion and the church programme.
#include "data/reminders.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "data/devotionals.h"
#include "data/plans.h"
#include "platform/text.h"

namespace cv {
namespace {

constexpr std::size_t kBodyMax = 140;
// A word break counts only past index 70, so a body whose last space comes early is cut by length
// instead of losing over half its text.
constexpr std::size_t kBodyMinCut = 70;

// "“verse” — reference", shortened at a word when longer than 140 UTF-16 units.
std::u16string devotionBody(const DevotionalDay& day) {
  std::u16string body = u"\u201C" + day.verse() + u"\u201D \u2014 " + day.reference();
  if (body.size() <= kBodyMax) return body;
  // The search starts at index 140, so a space exactly there still keeps 140 units; the ellipsis
  // added below can make the result 141.
  const std::size_t space = body.rfind(u' ', kBodyMax);
  std::u16string_view kept = space != std::u16string::npos && space > kBodyMinCut
                                 ? std::u16string_view(body).substr(0, space)
                                 : text::cutTo(body, kBodyMax);
  // Trailing white space goes; the text starts with a quote mark, so trimming both ends is safe.
  std::u16string out(text::trim(kept));
  out += u"\u2026";
  return out;
}

// Minutes after midnight become a clock time, so 330 gives 05:30. Going through UTC and back
// yields a value whose utc field planReminders can compare and sort by.
LocalDateTime at(const CivilDate& date, int minutes) {
  return localTimeOf(utcOfLocal(date, minutes / 60, minutes % 60));
}

// Removes the first occurrence wherever it stands, not only at the start; text without it comes
// back unchanged.
std::string withoutFirst(std::string s, std::string_view part) {
  const std::size_t pos = s.find(part);
  if (pos != std::string::npos) s.erase(pos, part.size());
  return s;
}

}  // namespace

std::string pagedDayPagesText(const PagedPlan& paged, int day, const TextLookup& text) {
  // Days count from 1. With firstPage 9 and pagesPerDay 2, day 3 gives 9 + 2 * 2 = 13, so pages 13
  // to 14. Widening before the multiplication keeps it from overflowing int.
  const std::int64_t first =
      paged.firstPage + (static_cast<std::int64_t>(day) - 1) * paged.pagesPerDay;
  const std::int64_t last = first + paged.pagesPerDay - 1;
  return text("pages") + " " + std::to_string(first) + "\u2013" + std::to_string(last);
}

std::vector<PlannedReminder> planReminders(const ReminderInputs& in, const TextLookup& text) {
  std::vector<PlannedReminder> out;
  const Devotional* devotional = in.devotional.get();
  // Null unless the plan is paged, because the page numbers below need its paged data.
  const PlanDef* programme = in.programme && in.programme->paged ? &*in.programme : nullptr;
  std::string programmeTitle;
  if (programme) {
    const std::string title = programme->title ? text::toU8(*programme->title)
                                               : std::string("VadAdoru27: The Desire of Ages");
    // The notification title already begins with this name, so the body leaves it out.
    programmeTitle = withoutFirst(title, "VadAdoru27: ");
  }

  for (int i = 0; i < kReminderDays; ++i) {
    const CivilDate day = addDays(in.now.date, i);

    // Having read today's devotion silences only day 0; later days are still planned.
    if (in.devotionOn && devotional && (i > 0 || !in.devotionReadToday)) {
      const LocalDateTime when = at(day, in.devotionMinutes);
      const DevotionalDay* reading = devotionForDate(*devotional, day);
      // A time equal to now is dropped too. At 06:00 with a 05:30 reminder, today is skipped and
      // the first id is 1001, since ids follow the day offset.
      if (when.utc > in.now.utc && reading) {
        out.push_back(PlannedReminder{
            kDevotionReminderBaseId + i, when,
            text("dailyDevotion") + " \u00B7 " + text::toU8(reading->title()),
            text::toU8(devotionBody(*reading)), "devotion"});
      }
    }

    if (in.programmeOn && programme) {
      const PagedPlan& paged = *programme->paged;
      // The start day itself is day 1; earlier dates give zero or less and are filtered out next.
      const std::int64_t n = static_cast<std::int64_t>(epochDayOf(day)) - paged.startDay + 1;
      if (n >= 1 && n <= programme->days && !in.programmeDone.contains(static_cast<int>(n))) {
        const LocalDateTime when = at(day, in.programmeMinutes);
        if (when.utc > in.now.utc) {
          const int dayNo = static_cast<int>(n);
          out.push_back(PlannedReminder{
              kProgrammeReminderBaseId + i, when,
              "VadAdoru27 \u00B7 " + pagedDayPagesText(paged, dayNo, text) + " " +
                  text("reminderAreReady"),
              text("blockDay") + " " + std::to_string(dayNo) + " " + text("dayOf") + " " +
                  programmeTitle,
              "zi27"});
        }
      }
    }
  }
  // Both kinds default to 05:30, so ties are normal; the stable sort then keeps the devotion ahead
  // of the programme.
  std::stable_sort(out.begin(), out.end(), [](const PlannedReminder& a, const PlannedReminder& b) {
    return a.when.utc < b.when.utc;
  });
  return out;
}

std::ostream& operator<<(std::ostream& os, const PlannedReminder& r) {
  char when[40];
  std::snprintf(when, sizeof when, "%04d-%02d-%02d %02d:%02d", r.when.date.year, r.when.date.month,
                r.when.date.day, r.when.hour, r.when.minute);
  return os << "PlannedReminder(" << r.id << ", " << when << ", " << r.title << ")";
}

}  // namespace cv
