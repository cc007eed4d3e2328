// The library catalogue's rows.
#include "screens/library/pelk_library_model.h"

#include <algorithm>
#include <array>
#include <utility>

#include "data/bible_search.h"
#include "platform/text.h"

namespace cv {
namespace {

// Turns the library index into what the catalogue shows: keys and labels for category slugs, count
// and time texts, and the filtered, ordered list of books. Nothing here keeps state; the words
// come through the TextLookup each caller passes in. pelkVisibleBooks filters first and then sorts
// only what is left, and a tile's subtitle is put together from pelkChapterCount and
// pelkReadingTime.
constexpr std::array<std::pair<std::string_view, std::string_view>, 11> kCategories = {{
    {"biography-history", "catBiographyHistory"},
    {"health", "catHealth"},
    {"christian-living", "catChristianLiving"},
    {"ministry", "catMinistry"},
    {"commentary", "catCommentary"},
    {"family", "catFamily"},
    {"last-days", "catLastDays"},
    {"education", "catEducation"},
    {"doctrine", "catDoctrine"},
    {"youth", "catYouth"},
    {"prayer", "catPrayer"},
}};

}  // namespace

std::string pelkCategoryKey(std::string_view slug) {
  for (const auto& [s, key] : kCategories) {
    if (s == slug) return std::string(key);
  }
  return std::string(slug);
}

std::string pelkCategoryLabel(std::string_view slug, const TextLookup& text) {
  const std::string key = pelkCategoryKey(slug);
  // A lookup that gives the key back counts as having no text. For an unknown slug the key is the
  // slug itself, so either branch then gives the slug.
  const std::string label = text(key);
  return label == key ? std::string(slug) : label;
}

std::string pelkReadingTime(int minutes, const TextLookup& text) {
  if (minutes < 60) return std::to_string(minutes) + " " + text("minsShort");
  std::string out = std::to_string(minutes / 60) + " " + text("hoursShort");
  // 125 minutes give 2 h, then 125 % 60 = 5 min; 120 leave no remainder and stay "2 h".
  if (minutes % 60 != 0) out += " " + std::to_string(minutes % 60) + " " + text("minsShort");
  return out;
}

std::string pelkChapterCount(int chapters, const TextLookup& text) {
  return std::to_string(chapters) + " " + text(chapters == 1 ? "chapterOne" : "chapters");
}

std::vector<const PelkBookRef*> pelkVisibleBooks(const std::vector<PelkBookRef>& books, std::u16string_view query,
                                                 std::u16string_view category, PelkSort sort) {
  // Trimmed before the test below, so a query of blanks filters nothing out.
  const std::u16string folded = foldQuery(text::trim(query));
  std::vector<const PelkBookRef*> out;
  for (const PelkBookRef& book : books) {
    if (!category.empty() && book.category() != category) continue;
    if (!folded.empty() && !foldedContains(book.title(), folded) && !foldedContains(text::toU16(book.code()), folded)) {
      continue;
    }
    // Points into the caller's vector, so the result holds only while `books` is neither changed
    // nor destroyed.
    out.push_back(&book);
  }
  // std::u16string compares code units, case-sensitively.
  const auto byTitle = [](const PelkBookRef* a, const PelkBookRef* b) { return a->title() < b->title(); };
  switch (sort) {
    case PelkSort::title:
      std::stable_sort(out.begin(), out.end(), byTitle);
      break;
    case PelkSort::shortest:
      // Equal word counts keep the title order.
      std::stable_sort(out.begin(), out.end(), byTitle);
      std::stable_sort(out.begin(), out.end(),
                       [](const PelkBookRef* a, const PelkBookRef* b) { return a->words() < b->words(); });
      break;
    case PelkSort::oldest:
      std::stable_sort(out.begin(), out.end(), [&](const PelkBookRef* a, const PelkBookRef* b) {
        // The title decides only within one year. A year of 0, which the subtitle leaves out,
        // sorts before the dated books.
        if (a->year() != b->year()) return a->year() < b->year();
        return byTitle(a, b);
      });
      break;
  }
  return out;
}

std::string pelkBookTileSubtitle(const PelkBookRef& book, const TextLookup& text) {
  std::string out = pelkChapterCount(book.chapters(), text);
  out += " \u00B7 ~" + pelkReadingTime(book.readingMinutes(), text);
  if (book.year() > 0) out += " \u00B7 " + std::to_string(book.year());
  return out;
}

// Counts UTF-16 units: 4 give size 11, 5 give 9.
double pelkBadgeFontSize(std::u16string_view code) { return code.size() < 5 ? 11 : 9; }

}  // namespace cv
