// The root shell's routes for verse links and reminder payloads.
#include "screens/shell_routes.h"

#include "data/plans.h"
#include "data/vad_adoru27.h"
#include "data/verse_links.h"

namespace cv {

// Turns a verse link or a reminder payload into a plain value for the shell to act on, without
// navigating itself. A missing verse and verse 1 give the same arguments, so a link to either
// leads to the same place.
std::optional<ScreenArgs> readerArgsForLink(std::string_view link, std::span<const BibleBook> books) {
  const std::optional<VerseLinkTarget> target = parseVerseLink(link, books);
  if (!target) return std::nullopt;
  ScreenArgs args{{"book", std::to_string(target->book.number())}, {"chapter", std::to_string(target->chapter)}};
  if (target->verse && *target->verse > 1) args.set("verse", std::to_string(*target->verse));
  return args;
}

ReminderRoute reminderRoute(std::string_view payload, std::span<const PelkBookRef> library,
                            const LocalDateTime& now) {
  ReminderRoute route;
  if (payload == "devotion") {
    route.kind = ReminderRoute::Kind::devotion;
    return route;
  }
  if (payload != "zi27") return route;
  std::optional<PlanDef> plan = vadAdoru27Plan(library);
  if (!plan || !plan->paged) return route;
  // Days count from 1: on startDay itself the difference is 0 and the day is 1. The day before
  // gives 0 and leaves the route at Kind::none.
  const int day = epochDayOf(now) - plan->paged->startDay + 1;
  if (day < 1 || day > plan->days) return route;
  const PlanDay runs = planDayFor(*plan, day);
  if (runs.runs.empty()) return route;
  route.kind = ReminderRoute::Kind::planRun;
  route.run = runs.runs.front();
  route.day = day;
  route.plan = std::move(plan);
  return route;
}

}  // namespace cv
