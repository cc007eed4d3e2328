// Sample content assembly; dates are written day/month/year as the quarter files use them.
#include "samples.h"

#include <boost/json.hpp>

#include <cstdio>
#include <regex>
#include <stdexcept>
#include <vector>

#include "../convert_bible/book_table.h"
#include "sample_text.h"

namespace cv::tools {
namespace {

namespace json = boost::json;
using namespace std::chrono;

// The result of resolving one reference: the joined text of the quoted verses, with the numbers of
// the book, the chapter and the first verse. A reference to several verses keeps only its first
// number here, which is enough for the devotional's numeric key.
struct Quote {
  int book, chapter, verse;
  std::string text;
};

// "Genesis 1:1-5", "Psalm 23:1", "Isaiah 58:13, 14" -> the KJV text of those verses.
Quote quote(const VerseTexts& kjv, std::string_view ref) {
  // The greedy first group lets a book name hold spaces and digits, so "1 John 3:16" gives the
  // name "1 John". After the first verse comes either a range (group 4) or a comma list (group 5),
  // never both, and each comma needs exactly one space after it.
  static const std::regex re(R"(^(.+) (\d+):(\d+)(?:-(\d+)|((?:, \d+)+))?$)");
  const std::string r(ref);
  std::smatch m;
  // The match results point into r, so r has to outlive every use of m below.
  if (!std::regex_match(r, m, re)) throw std::runtime_error("bad sample reference " + r);
  std::string name = m[1];
  // References name a single psalm in the singular, but the lookup is made with the plural, so the
  // name is changed first.
  if (name == "Psalm") name = "Psalms";
  const BookInfo* book = BookTable::byEnglish(name);
  if (!book) throw std::runtime_error("unknown book in " + r);
  const int chapter = std::stoi(m[2]);
  // The first verse is always in the list; a range or comma list only adds to it. "1:1-5" gives 1,
  // 2, 3, 4, 5, while a range whose end is not above its start adds nothing and quotes the first
  // verse alone.
  std::vector<int> verses{std::stoi(m[3])};
  if (m[4].matched)
    for (int v = verses[0] + 1; v <= std::stoi(m[4]); ++v) verses.push_back(v);
  if (m[5].matched) {
    static const std::regex number(R"(\d+)");
    // A named copy is needed because the iterator keeps references into the string it walks. For
    // "Isaiah 58:13, 14" it holds ", 14", so 14 joins the 13 already in the list.
    const std::string rest = m[5];
    for (std::sregex_iterator it(rest.begin(), rest.end(), number), end; it != end; ++it)
      verses.push_back(std::stoi(it->str()));
  }
  // The chapter number is passed on unchanged, whereas verses are stored from index 0, hence the v
  // - 1 below.
  const auto& list = kjv.at(book->number).at(chapter);
  Quote q{book->number, chapter, verses[0], {}};
  for (int v : verses) {
    // Checked before indexing, because operator[] does no bounds check. Verse 0 and a verse past
    // the chapter's end both stop the run with the reference in the message.
    if (v < 1 || v > static_cast<int>(list.size())) throw std::runtime_error("no such verse in " + r);
    q.text += (q.text.empty() ? "" : " ") + list[static_cast<std::size_t>(v - 1)];
  }
  return q;
}

// Zero-padded, so 5 April 2025 becomes "05/04/2025": ten characters and the terminator, which fit
// the buffer.
std::string dmy(year_month_day d) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02u/%02u/%04d", static_cast<unsigned>(d.day()), static_cast<unsigned>(d.month()),
                static_cast<int>(d.year()));
  return buf;
}

std::string human(year_month_day d) {
  // Indexed from 0 while chrono months count from 1, hence the subtraction below. The day is not
  // padded, as in "Jan 3, 2026".
  static const char* months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  return std::string(months[static_cast<unsigned>(d.month()) - 1]) + " " + std::to_string(static_cast<unsigned>(d.day())) +
         ", " + std::to_string(static_cast<int>(d.year()));
}

// Builds the one shape all content blocks share: a kind ("head", "p" or "quote") and its text. The
// text is copied into the object, so callers can pass temporary strings.
json::object block(std::string_view type, std::string_view text) { return {{"t", type}, {"x", text}}; }

// Lays out one doctrine lesson in a fixed order. The three points are placed by position: the
// first is the introduction, the second follows the quoted reading and the third closes the lesson
// under "For today".
json::array lessonBlocks(const samples::Lesson& l, const VerseTexts& kjv) {
  json::array blocks;
  blocks.push_back(block("head", "Introduction"));
  blocks.push_back(block("p", l.points[0]));
  blocks.push_back(block("head", "Bible study"));
  blocks.push_back(block("p", "Read " + std::string(l.readingRef) + "."));
  blocks.push_back(block("quote", quote(kjv, l.readingRef).text + " (" + std::string(l.readingRef) + ")"));
  blocks.push_back(block("p", l.points[1]));
  blocks.push_back(block("head", "For today"));
  blocks.push_back(block("p", l.points[2]));
  return blocks;
}

std::string sabbathSchool(const std::filesystem::path& out, const VerseTexts& kjv, year_month_day today) {
  // The quarter starts on the Sabbath on or before the first day of today's calendar quarter;
  // when today lies past its 13 weeks, the next 13 weeks follow on without a gap.
  const unsigned q = (static_cast<unsigned>(today.month()) - 1) / 3;
  // Quarter indexes 0 to 3 map to months 1, 4, 7 and 10.
  const sys_days first = sys_days(year_month_day(today.year(), month(q * 3 + 1), day(1)));
  // Subtracting weekdays gives 0 to 6 days, wrapping round the week. For 1 January 2026, a
  // Thursday, the difference is 5 and the quarter starts on 27 December 2025; a first day that is
  // itself a Sabbath stays put.
  sys_days start = first - (weekday(first) - Saturday);
  // Day 91 is the first one outside the 13 weeks. With a start of 27 December 2025 that is 28
  // March 2026, so from then until the end of March the start moves to 28 March.
  if (sys_days(today) >= start + days(91)) start += days(91);
  // The id is taken from the middle of the quarter because the start can lie in the previous
  // calendar quarter, or even year. A start of 27 December 2025 has its middle on 10 February
  // 2026, giving "2026-01"; the last two digits are the quarter, not the month.
  const year_month_day mid(start + days(45));
  char id[32];
  std::snprintf(id, sizeof id, "%04d-%02u", static_cast<int>(mid.year()), (static_cast<unsigned>(mid.month()) - 1) / 3 + 1);
  const std::string humanDate = human(year_month_day(start)) + " – " + human(year_month_day(start + days(90)));

  // No day or teacher week ends on a heading followed by paragraphs only: the readers fold such
  // a closing section away as "Additional Reading", which the sample has none of.
  static const char* dayNames[] = {"Sabbath", "Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday"};
  json::array weeks, teacherWeeks;
  int w = 0;
  for (const samples::Week& week : samples::weeks()) {
    // Uses w while it still counts from 0, so the first week begins on the start date. After the
    // increment below, w is the week number counted from 1.
    const sys_days weekStart = start + days(7 * w);
    ++w;
    const Quote memory = quote(kjv, week.memoryRef);
    const json::object memoryQuote =
        block("quote", memory.text + " (" + std::string(week.memoryRef) + ")");
    // This array hides std::chrono::days for the rest of the loop body, so date arithmetic below
    // must spell out the full name.
    json::array days;
    for (int d = 0; d < 7; ++d) {
      json::array blocks;
      std::string title;
      if (d == 0) {
        title = "Introduction: " + std::string(week.title);
        blocks.push_back(block("p", "This week of the sample quarter is about " + std::string(week.title) +
                                        ". Read the memory text slowly and notice one word that stands out to you."));
        blocks.push_back(memoryQuote);
        blocks.push_back(block("p", "Each day this week has a short passage, a thought and a question. Take a few minutes "
                                    "with each, and share what you find with someone else."));
      } else if (d == 6) {
        title = "Further Thought";
        blocks.push_back(block("p", "Look back over the week's passages on " + std::string(week.title) +
                                        ". Which one spoke to you most, and why?"));
        blocks.push_back(block("head", "Discussion questions"));
        std::string questions;
        for (const samples::Day& day : week.days) questions += (questions.empty() ? "" : " ") + std::string(day.question);
        blocks.push_back(block("p", questions));
        blocks.push_back(block("p", "Close by reading the memory text together."));
        // The closing quote keeps the discussion section from being heading and paragraphs only,
        // so it must stay last.
        blocks.push_back(memoryQuote);
      } else {
        // d runs from 1 to 5 here, so Sunday takes days[0] and Thursday days[4].
        const samples::Day& day = week.days[d - 1];
        title = std::string(day.title);
        blocks.push_back(block("p", "Read " + std::string(day.ref) + "."));
        blocks.push_back(block("quote", quote(kjv, day.ref).text + " (" + std::string(day.ref) + ")"));
        blocks.push_back(block("p", day.thought));
        blocks.push_back(block("head", "Question"));
        blocks.push_back(block("p", day.question));
        blocks.push_back(block(
            "p", "Compare this passage with the memory text. What do the two say together about " +
                     std::string(week.title) + "?"));
        // Placed last for the same reason as on Friday: the "Question" heading would otherwise be
        // followed by paragraphs alone.
        blocks.push_back(memoryQuote);
      }
      days.push_back(json::object{{"number", d + 1},
                                  {"dayName", dayNames[d]},
                                  {"title", title},
                                  {"date", dmy(year_month_day(weekStart + std::chrono::days(d)))},
                                  {"blocks", std::move(blocks)}});
    }
    // Holds only what both editions share. The day list is left out until the teacher copy has
    // been taken.
    json::object o{{"number", w},
                   {"title", week.title},
                   {"startDate", dmy(year_month_day(weekStart))},
                   {"endDate", dmy(year_month_day(weekStart + std::chrono::days(6)))},
                   {"memoryText", memory.text},
                   {"memoryRef", week.memoryRef}};
    // The teacher edition carries comments for the first weeks: the same week with one
    // teaching day.
    if (w <= 3) {
      json::array tblocks;
      tblocks.push_back(block("head", "Key thought"));
      tblocks.push_back(block("p", "This sample week on " + std::string(week.title) +
                                       " invites the class to connect the memory text with daily life."));
      tblocks.push_back(block("head", "Teaching the lesson"));
      tblocks.push_back(block("p", "Begin with the question for Sunday: " + std::string(week.days[0].question) +
                                       " Give everyone a moment to think before anyone answers."));
      tblocks.push_back(block("p", "Read " + std::string(week.days[2].ref) + " together and ask what it adds to the week's theme."));
      // Tuesday's passage, quoted last so that the teaching section does not end on paragraphs.
      tblocks.push_back(block(
          "quote", quote(kjv, week.days[2].ref).text + " (" + std::string(week.days[2].ref) + ")"));
      // The copy must come before the student days are added: emplace leaves an existing key
      // unchanged, so a later copy would keep the seven student days and drop the teacher's one.
      json::object t = o;
      t.emplace("days", json::array{json::object{{"number", 1},
                                                 {"dayName", "Sabbath"},
                                                 {"title", "Teacher comments: " + std::string(week.title)},
                                                 {"date", dmy(year_month_day(weekStart))},
                                                 {"blocks", std::move(tblocks)}}});
      teacherWeeks.push_back(std::move(t));
    }
    o.emplace("days", std::move(days));
    o.emplace("insideStory", json::object{{"title", "A Story from the Church Family"},
                                          {"byline", "Sample story"},
                                          {"date", dmy(year_month_day(weekStart + std::chrono::days(6)))},
                                          {"blocks", json::array{block("p", week.story)}}});
    weeks.push_back(std::move(o));
  }
  const std::string title = "Sample Quarter: Living by Faith";
  const std::string description = "Sample content written for this app: thirteen weeks of short daily readings. "
                                  "It is not a published lesson quarterly.";
  // Wraps a week list in the quarter's common fields, so both editions carry the same id, title
  // and dates and differ only in language code and weeks.
  auto quarter = [&](const char* lang, json::array ws) {
    return json::object{{"id", id},
                        {"lang", lang},
                        {"title", title},
                        {"description", description},
                        {"humanDate", humanDate},
                        {"colorPrimary", "#2E5E4E"},
                        {"colorPrimaryDark", "#1B3B30"},
                        {"weeks", std::move(ws)}};
  };
  writeJsonFile(out, "ss_sample_en.json", quarter("en", std::move(weeks)));
  writeJsonFile(out, "ss_sample_en_teacher.json", quarter("en-teacher", std::move(teacherWeeks)));
  // The week counts in the index are constants: 13 has to agree with the number of sample weeks,
  // and 3 with the limit on teacher weeks in the loop above.
  writeJsonFile(out, "ss_index.json",
                json::array{json::object{{"lang", "en"}, {"id", id}, {"title", title}, {"humanDate", humanDate},
                                         {"file", "ss_sample_en.json"}, {"weeks", 13}},
                            json::object{{"lang", "en-teacher"}, {"id", id}, {"title", title}, {"humanDate", humanDate},
                                         {"file", "ss_sample_en_teacher.json"}, {"weeks", 3}}});
  return std::string(id) + " " + humanDate;
}

}  // namespace

// A reference that cannot be resolved throws out of this method. Each file's content is complete
// before it is written, so the failing file is not started, though those handled earlier have
// already been passed to the writer.
std::string Samples::write(const std::filesystem::path& out, const VerseTexts& kjv, year_month_day today) {
  const std::string quarter = sabbathSchool(out, kjv, today);

  json::array lessons;
  int n = 0;
  // Kept for its size, which marks the last lesson as the review and is reported in the summary.
  const auto all = samples::lessons();
  for (const samples::Lesson& l : all) {
    ++n;
    const Quote memory = quote(kjv, l.memoryRef);
    lessons.push_back(json::object{{"number", n},
                                   {"quarter", 1},
                                   {"quarterTheme", "Sample course: foundations of faith"},
                                   {"lessonInQuarter", n},
                                   {"title", l.title},
                                   {"memoryVerse", memory.text + " (" + std::string(l.memoryRef) + ")"},
                                   {"aim", l.aim},
                                   {"blocks", lessonBlocks(l, kjv)},
                                   {"review", n == static_cast<int>(all.size())}});
  }
  writeJsonFile(out, "doctrines_en.json", lessons);

  json::array beliefs;
  // The counter is shared with the lessons, so it restarts here to number the beliefs from 1.
  n = 0;
  for (const samples::Belief& b : samples::beliefs())
    beliefs.push_back(json::object{{"number", ++n},
                                   {"title", std::string(b.title) + " (sample)"},
                                   {"statement", std::string(b.statement) + " This is a sample statement written for this app."},
                                   {"references", b.references}});
  writeJsonFile(out, "beliefs.json", beliefs);

  json::array days;
  int d = 0;
  for (const samples::Devotion& dv : samples::devotions()) {
    // The month below is fixed at 1 and the day is this running count, so the list can hold at
    // most 31 entries before it runs past January.
    ++d;
    const Quote q = quote(kjv, dv.ref);
    days.push_back(json::object{
        {"k", json::array{q.book, q.chapter, q.verse}},
        {"m", 1},
        {"d", d},
        {"t", dv.title},
        {"v", q.text},
        {"r", dv.ref},
        {"b", json::array{dv.thought, "Take a moment today to read the verse again and let it shape one choice you make. "
                                      "(Sample devotional written for this app.)"}}});
  }
  // Shared by the devotional and its index so that the two titles agree; the code and year are
  // written out in both and must be changed together.
  const std::string devotionalTitle = "Morning Light (sample devotional)";
  writeJsonFile(out, "devotional_sample.json",
                json::object{{"c", "OHC"}, {"t", devotionalTitle}, {"y", 2026}, {"days", std::move(days)}});
  // Written after the loop because the index also reports the final day count.
  writeJsonFile(out, "devotional_index.json",
                json::object{{"devotionals", json::array{json::object{{"c", "OHC"},
                                                                      {"t", devotionalTitle},
                                                                      {"y", 2026},
                                                                      {"n", d},
                                                                      {"f", "devotional_sample.json"}}}}});
  return "quarter " + quarter + ", " + std::to_string(all.size()) + " lessons, " +
         std::to_string(samples::beliefs().size()) + " beliefs, " + std::to_string(d) + " devotional days";
}

}  // namespace cv::tools
