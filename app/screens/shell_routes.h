// Where the root shell sends an incoming verse link or a reminder payload, as pure decisions
// over the content: the reader's arguments, or the plan run of today's programme day.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "models/bible.h"
#include "models/plan.h"
#include "platform/clock.h"
#include "routes/screen_args.h"

namespace cv {

struct PelkBookRef;

// The reader's arguments for a verse link ("book", "chapter", and "verse" only above 1), or
// nullopt for a link that does not parse.
std::optional<ScreenArgs> readerArgsForLink(std::string_view link, std::span<const BibleBook> books);

// What a reminder payload opens on the Home tab once it is current and popped to its root.
struct ReminderRoute {
  enum class Kind { none, planRun, devotion };
  Kind kind = Kind::none;
  // planRun: the programme plan, its day and the day's first run.
  std::optional<PlanDef> plan;
  ChapterRun run;
  int day = 0;
};

// "zi27": today's day of the programme (from its start day) and its first run, when today lies
// within it and the library has its book; "devotion": the devotional day; anything else: none.
ReminderRoute reminderRoute(std::string_view payload, std::span<const PelkBookRef> library,
                            const LocalDateTime& now);

}  // namespace cv
