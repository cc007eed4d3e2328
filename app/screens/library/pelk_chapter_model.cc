// Chapter labels and the chapter reader's rules for library books.
#include "screens/library/pelk_chapter_model.h"

#include <algorithm>

#include "platform/text.h"

namespace cv {

// Pure functions that turn a book, a chapter number or a plan run into the labels, credit text and
// paragraph bounds shown for a chapter. Chapter numbers count from 1 while paragraph indexes count
// from 0. A chapter label falls back to the position label, which is a range label with equal
// ends, so the wording of positions is decided here alone.
std::string pelkRangeLabel(int a, int b, int total, const TextLookup& text) {
  std::string label = std::to_string(a);
  if (a < b) label += "\u2013" + std::to_string(b);
  if (total >= 1) label += " " + text("positionOf") + " " + std::to_string(total);
  return label;
}

std::string pelkPositionLabel(int n, int total, const TextLookup& text) { return pelkRangeLabel(n, n, total, text); }

bool pelkIsCitation(std::u16string_view paragraph) {
  const std::u16string_view t = text::trim(paragraph);
  return t.size() > 2 && t.front() == u'[' && t.back() == u']';
}

PelkParagraphSpan pelkParagraphSpan(int count, const std::optional<ChapterRun>& run) {
  if (count <= 0) return {0, -1};
  if (!run) return {0, count - 1};
  const int first = std::clamp(run->fromParagraph.value_or(0), 0, count - 1);
  // The start is settled first and bounds the end from below, so a reversed run still shows one
  // paragraph: 7 to 3 in a chapter of 10 gives {7, 7}.
  const int last = std::clamp(run->toParagraph.value_or(count - 1), first, count - 1);
  return {first, last};
}

std::string pelkChapterLabel(const PelkBook& book, int n, const TextLookup& text) {
  const int total = static_cast<int>(book.chapters().size());
  // A number outside the book, such as 0 or total + 1, skips the title and gets a position label.
  if (n >= 1 && n <= total && !book.chapters()[static_cast<std::size_t>(n - 1)].title().empty()) {
    return text::toU8(book.chapters()[static_cast<std::size_t>(n - 1)].title());
  }
  return pelkPositionLabel(n, total, text);
}

namespace {

std::u16string authorOf(const PelkBook& book) { return book.author().empty() ? u"Pelk" : book.author(); }

}  // namespace

std::u16string pelkCreditLine(const PelkBook& book) {
  std::u16string out = book.title();
  if (book.year() >= 1) out += u" (" + text::toU16(std::to_string(book.year())) + u")";
  return out + u" \u00B7 " + authorOf(book);
}

std::u16string pelkShareText(const PelkBook& book, const PelkChapter& chapter) {
  std::u16string out;
  if (!chapter.title().empty()) out += chapter.title() + u"\n\n";
  for (std::size_t i = 0; i < chapter.paragraphs().size(); ++i) {
    if (i > 0) out += u"\n\n";
    out += chapter.paragraphs()[i];
  }
  return out + u"\n\n\u2014 " + book.title() + u", " + authorOf(book);
}

PelkDayFooter pelkDayFooter(int index, int runs, bool held, bool dayDone) {
  // Tested before the plan's state: of 3 runs, indexes 0 and 1 continue the day whatever else
  // holds.
  if (index < runs - 1) return PelkDayFooter::continueDay;
  if (!held) return PelkDayFooter::endUnheld;
  return dayDone ? PelkDayFooter::endDone : PelkDayFooter::endMark;
}

}  // namespace cv
