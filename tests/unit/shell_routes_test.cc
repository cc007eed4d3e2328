// Where verse links and reminder payloads lead: the reader's arguments, and today's programme
// day with its first run.
#include "screens/shell_routes.h"

#include <gtest/gtest.h>

#include <vector>

#include "data/vad_adoru27.h"
#include "data/verse_links.h"
#include "support/fixtures.h"
#include "support/plan_content.h"

namespace cv {
namespace {

// Builds local times and hands them, with a payload and a library of books, to reminderRoute, then
// turns verse links into reader arguments with readerArgsForLink. Both functions are judged by
// their return values alone, so no screen is opened. The clock is always passed in, which lets the
// tests pin the programme's first and last days.
LocalDateTime at(int y, int m, int d, int hour = 8) {
  LocalDateTime t;
  t.date = {y, m, d};
  t.hour = hour;
  return t;
}

TEST(ShellRoutes, ReminderPayloadsOnTheProgrammesDays) {
  const std::vector<PelkBookRef> library = {testing_plans::bookRef("DA", 88, 180000)};
  const ReminderRoute first = reminderRoute("zi27", library, at(2026, 10, 1));
  ASSERT_EQ(first.kind, ReminderRoute::Kind::planRun);
  EXPECT_EQ(first.day, 1);
  ASSERT_TRUE(first.plan);
  EXPECT_EQ(first.plan->id, "zi27-DA");
  EXPECT_EQ(first.run, (ChapterRun{0, 2, 2, 0, 5})) << "day 1 reads chapter 2, paragraphs 0-5";
  // Day 1 is 1 October 2026, so 25 September 2027 is 359 days later and day 360. The late hour
  // shows that the time of day does not push the count on.
  EXPECT_EQ(reminderRoute("zi27", library, at(2027, 9, 25, 23)).day, 360);

  struct Case {
    const char* what;
    std::string payload;
    std::vector<PelkBookRef> books;
    LocalDateTime now;
    ReminderRoute::Kind want;
  };
  // The programme's rows sit on both sides of its limits: 26 September 2027 is day 361 and still
  // opens, the next day does not. The devotion needs neither a book nor a date within the
  // programme.
  const Case cases[] = {
      {"the day before the start", "zi27", library, at(2026, 9, 30, 23), ReminderRoute::Kind::none},
      {"day 362, past the last", "zi27", library, at(2027, 9, 27), ReminderRoute::Kind::none},
      {"the last day", "zi27", library, at(2027, 9, 26), ReminderRoute::Kind::planRun},
      {"no book for the programme", "zi27", {}, at(2026, 10, 1), ReminderRoute::Kind::none},
      {"the devotion", "devotion", {}, at(2026, 10, 1), ReminderRoute::Kind::devotion},
      {"another payload", "zi28", library, at(2026, 10, 1), ReminderRoute::Kind::none},
      {"an empty payload", "", library, at(2026, 10, 1), ReminderRoute::Kind::none},
  };
  for (const Case& c : cases) EXPECT_EQ(reminderRoute(c.payload, c.books, c.now).kind, c.want) << c.what;
}

TEST(ShellRoutes, VerseLinksGiveTheReadersArguments) {
  const std::vector<BibleBook>& books = test::fixtureBooks();
  // The list counts from 0 and the book argument from 1, so index 42 gives book 43.
  const BibleBook& john = books[42];
  EXPECT_EQ(*readerArgsForLink(verseLink(john, 3, 16), books),
            (ScreenArgs{{"book", "43"}, {"chapter", "3"}, {"verse", "16"}}));
  EXPECT_EQ(*readerArgsForLink(verseLink(john, 3, 1), books), (ScreenArgs{{"book", "43"}, {"chapter", "3"}}))
      << "verse 1 opens the chapter's top";
  EXPECT_EQ(*readerArgsForLink(verseLink(john, 3), books), (ScreenArgs{{"book", "43"}, {"chapter", "3"}}));
  // The path has the right form here, so it is the host that gets the link refused.
  EXPECT_FALSE(readerArgsForLink("https://elsewhere.example/bible/John.3.16", books));
  EXPECT_FALSE(readerArgsForLink("not a link", books));
}

}  // namespace
}  // namespace cv
