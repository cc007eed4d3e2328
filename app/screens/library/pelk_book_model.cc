// A library book's page.
#include "screens/library/pelk_book_model.h"

#include <algorithm>
#include <charconv>

#include "data/bible_search.h"
#include "data/item_keys.h"
#include "platform/text.h"
#include "screens/library/pelk_chapter_model.h"
#include "screens/library/pelk_library_model.h"

namespace cv {

// Works out what a book's page shows from the book and the reading history. The history is
// searched from the front for the first key with the book's prefix and a whole positive number
// after it, so it must be ordered newest first. That chapter goes to pelkReadAction, which limits
// it to the book's length and labels it through pelkResumeLabel. The summary line and the chapter
// rows are built from the book alone, apart from the category and the filter passed in.
std::optional<int> pelkLastRead(const std::vector<ReadingEntry>& history, std::string_view code) {
  const std::string prefix = pelkPrefix(code);
  for (const ReadingEntry& entry : history) {
    const std::string_view key = entry.key;
    if (key.substr(0, prefix.size()) != prefix) continue;
    const std::string_view rest = key.substr(prefix.size());
    int n = 0;
    const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), n);
    if (error != std::errc() || end != rest.data() + rest.size() || n <= 0) continue;
    return n;
  }
  return std::nullopt;
}

std::string pelkResumeLabel(const PelkBook& book, int n, const TextLookup& text) {
  const int total = static_cast<int>(book.chapters().size());
  // The range check must come before the lookup, because n - 1 is used as an index.
  if (n >= 1 && n <= total) {
    const std::u16string_view title = text::trim(book.chapters()[static_cast<std::size_t>(n - 1)].title());
    if (!title.empty()) return text::toU8(title);
  }
  return pelkPositionLabel(n, total, text);
}

std::string pelkBookSummaryLine(const PelkBook& book, std::u16string_view category, const TextLookup& text) {
  std::string out;
  const auto add = [&out](const std::string& part) { out += (out.empty() ? "" : " \u00B7 ") + part; };
  if (book.year() > 0) add(std::to_string(book.year()));
  if (!category.empty()) add(pelkCategoryLabel(text::toU8(category), text));
  add(pelkChapterCount(static_cast<int>(book.chapters().size()), text));
  add("~" + pelkReadingTime(std::max(1, pelkReadingMinutes(book.words())), text));
  return out;
}

PelkReadAction pelkReadAction(const PelkBook& book, std::optional<int> lastRead, const TextLookup& text) {
  const int total = static_cast<int>(book.chapters().size());
  // The default action starts at chapter 1 with no label.
  if (total == 1 || !lastRead) return {};
  // If chapter 30 was read last and the book now has 22, the button continues at 22.
  const int chapter = std::min(*lastRead, total);
  return {true, chapter, pelkResumeLabel(book, chapter, text)};
}

std::vector<PelkChapterRow> pelkChapterRows(const PelkBook& book, std::u16string_view filter, const TextLookup& text) {
  const std::u16string folded = foldQuery(text::trim(filter));
  const int total = static_cast<int>(book.chapters().size());
  std::vector<PelkChapterRow> rows;
  for (int n = 1; n <= total; ++n) {
    const PelkChapter& chapter = book.chapters()[static_cast<std::size_t>(n - 1)];
    // Rows left out still use up their number, so a match in chapter 7 stays 7 under the filter.
    // An untitled chapter is matched by its empty title, not by the position label shown for it.
    if (!folded.empty() && foldedIndexOf(chapter.title(), folded) < 0) continue;
    PelkChapterRow row;
    row.number = n;
    row.title = chapter.title().empty() ? pelkPositionLabel(n, total, text) : text::toU8(chapter.title());
    row.divider = chapter.paragraphs().empty();
    row.trailing = row.divider ? text("sectionDivider")
                               : "~" + std::to_string(chapter.readingMinutes()) + " " + text("minsShort");
    rows.push_back(std::move(row));
  }
  return rows;
}

}  // namespace cv
