// Book files as the app's book loader reads them: {"c", "t", "y", "a", "ch": [{"t", "p"}]}.
#include "library.h"

#include <swmgr.h>
#include <swmodule.h>
#include <versekey.h>

#include <algorithm>
#include <memory>
#include <regex>
#include <stdexcept>

#include "../convert_bible/book_table.h"
#include "osis_pieces.h"

namespace cv::tools {
namespace {

namespace json = boost::json;

// Cuts trailing blanks and the carriage return a CRLF file leaves once the line is split at its
// line feed. The result is a view into the caller's text, so it holds only while that text lives.
std::string_view rtrim(std::string_view s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

std::string_view ltrim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  return s;
}

// A line of nothing but digits: the e-texts' production markers ("00482129"), never the book's.
bool onlyDigits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Counts the steps from a separator to a non-separator, so runs of blanks count once and " a  b\n"
// gives 2. Anything between separators is a word, so a dash standing alone between two spaces
// counts as well.
int wordCount(std::string_view s) {
  int n = 0;
  bool in = false;
  for (char c : s) {
    const bool sep = c == ' ' || c == '\t' || c == '\n' || c == '\r';
    if (!sep && !in) ++n;
    in = !sep;
  }
  return n;
}

}  // namespace

// The heading pattern has to match the whole trimmed line, not just part of it: with "Book [IVX]+"
// the line "Book II" opens a chapter, while "Book II begins" stays ordinary text.
std::vector<BookChapter> Library::fromPlainText(std::string_view text, const std::string& heading, bool verse) {
  const std::regex re(heading);
  std::vector<BookChapter> out;
  std::string para;
  auto endParagraph = [&] {
    // With no chapter open yet the paragraph is dropped, and this is how everything before the
    // first heading is left out.
    if (!para.empty() && !out.empty()) out.back().paragraphs.push_back(para);
    para.clear();
  };
  while (!text.empty()) {
    const std::size_t nl = text.find('\n');
    const std::string_view line = rtrim(text.substr(0, nl));
    // The last line may have no line feed; then the whole rest is consumed, which is what ends the
    // loop.
    text.remove_prefix(nl == std::string_view::npos ? text.size() : nl + 1);
    const std::string trimmed(ltrim(line));
    // The e-text's licence trailer follows the book.
    if (trimmed.starts_with("End of Project Gutenberg") || trimmed.starts_with("End of the Project Gutenberg") ||
        trimmed.starts_with("*** END OF")) {
      break;
    }
    // Left out as if it were not there: the paragraph around it goes on.
    if (onlyDigits(trimmed)) continue;
    if (std::regex_match(trimmed, re)) {
      // Must come before the new chapter is added: endParagraph writes to the last chapter, so the
      // other order would move the closing paragraph of one chapter into the next.
      endParagraph();
      out.push_back({trimmed, {}});
      continue;
    }
    if (trimmed.empty()) {
      endParagraph();
      continue;
    }
    // In verse an indented line starts a new verse paragraph.
    if (verse && trimmed.size() < line.size()) endParagraph();
    // Each line is squeezed before it is joined. Squeezing the finished paragraph instead would
    // turn the line feeds that verse keeps into spaces.
    if (para.empty()) para = squeeze(trimmed);
    else para += (verse ? "\n" : " ") + squeeze(trimmed);
    // Where a poem's text lost its indents, a long run of lines ends at a sentence's end.
    if (verse && (trimmed.ends_with(".") || trimmed.ends_with("?") || trimmed.ends_with("!")) &&
        std::count(para.begin(), para.end(), '\n') >= 30) {
      endParagraph();
    }
  }
  // The text can end, or the trailer can stop the loop, without a blank line before it, so the
  // last paragraph may still be open here.
  endParagraph();
  for (const BookChapter& c : out)
    if (c.paragraphs.empty()) throw std::runtime_error("the chapter " + c.title + " has no text");
  return out;
}

std::vector<BookChapter> Library::fromTreasury(sword::SWMgr& library) {
  sword::SWModule* module = library.getModule("TDavid");
  if (!module) throw std::runtime_error("module TDavid is not installed");
  std::unique_ptr<sword::SWKey> key(module->createKey());
  auto* vk = dynamic_cast<sword::VerseKey*>(key.get());
  if (!vk) throw std::runtime_error("module TDavid is not keyed by verse");
  vk->setIntros(false);
  module->setKey(*vk);
  std::vector<BookChapter> out;
  std::string previous;
  // Stepping past the last entry sets the module's error state; popError reads and clears it,
  // which ends the walk.
  for (module->setPosition(sword::TOP); !module->popError(); module->increment()) {
    const auto* at = dynamic_cast<const sword::VerseKey*>(module->getKey());
    if (!at || at->getChapter() < 1 || at->getVerse() < 1) continue;
    const BookInfo* book = BookTable::byOsis(at->getOSISBookName());
    if (!book || book->number != 19) continue;
    std::string osis = module->getRawEntry();
    // An entry equal to the one before is passed over, so verses that share one entry yield a
    // single chapter. Two differing entries in a psalm are refused below: after psalm 3 the list
    // holds 3 chapters, so the next entry has to be psalm 4.
    if (osis.empty() || osis == previous) continue;
    previous = osis;
    const int psalm = at->getChapter();
    if (psalm != static_cast<int>(out.size()) + 1)
      throw std::runtime_error("the Treasury of David skips to psalm " + std::to_string(psalm));
    BookChapter chapter{"Psalm " + std::to_string(psalm), {}};
    std::string para;
    auto endParagraph = [&] {
      std::string p = squeeze(para);
      para.clear();
      if (!p.empty()) chapter.paragraphs.push_back(std::move(p));
    };
    for (const OsisPiece& p : splitOsis(osis)) {
      switch (p.kind) {
        case OsisPiece::Kind::Title:
          // Closes the running paragraph, then makes the title a paragraph of its own, so that it
          // joins neither the text before it nor the text after.
          endParagraph();
          para = p.text;
          endParagraph();
          break;
        case OsisPiece::Kind::Break:
        case OsisPiece::Kind::RowEnd:
          endParagraph();
          break;
        default:
          // Plain and bold text run together as they stand. A cell's end adds a space so that the
          // words of neighbouring cells stay apart; endParagraph squeezes out any surplus.
          para += p.text;
          if (p.kind == OsisPiece::Kind::Cell) para += ' ';
      }
    }
    endParagraph();
    if (chapter.paragraphs.empty()) throw std::runtime_error("psalm " + std::to_string(psalm) + " has no text");
    out.push_back(std::move(chapter));
  }
  // The check inside the loop finds gaps and wrong order, but not a module that ends early, say
  // after psalm 149.
  if (out.size() != 150) throw std::runtime_error("the Treasury of David has " + std::to_string(out.size()) + " psalms");
  return out;
}

std::vector<BookChapter> Library::fromGospels(const VerseTexts& kjv, const std::vector<int>& paragraphCounts) {
  struct Verse {
    int book, chapter, verse;
    const std::string* text;
  };
  std::vector<Verse> verses;
  for (int book = 40; book <= 43; ++book)
    for (const auto& [chapter, list] : kjv.at(book))
      for (std::size_t v = 0; v < list.size(); ++v) verses.push_back({book, chapter, static_cast<int>(v + 1), &list[v]});
  std::size_t total = 0;
  for (int n : paragraphCounts) total += static_cast<std::size_t>(n);
  // With no more paragraphs than verses, each paragraph gets at least one verse. Otherwise a range
  // could be empty, and the last verse taken from it would lie before its first.
  if (total == 0 || total > verses.size()) throw std::runtime_error("cannot cut the Gospels into that many paragraphs");

  auto name = [](const Verse& v) { return std::string(BookTable::all()[static_cast<std::size_t>(v.book - 1)].english); };
  std::vector<BookChapter> out;
  // Runs on across the chapters and is not reset for each, so a chapter starts at the verse after
  // the one that ended the chapter before.
  std::size_t paragraph = 0;
  for (int count : paragraphCounts) {
    BookChapter chapter;
    std::size_t firstVerse = 0, lastVerse = 0;
    for (int i = 0; i < count; ++i, ++paragraph) {
      // Paragraph k holds verses [k * N / P, (k + 1) * N / P): every verse once, in order.
      const std::size_t from = paragraph * verses.size() / total;
      // With 10 verses and 4 paragraphs the cuts fall at 0, 2, 5, 7 and 10, giving 2, 3, 2 and 3
      // verses. Each end is the next start, so rounding neither loses nor repeats a verse.
      const std::size_t to = (paragraph + 1) * verses.size() / total;
      if (i == 0) firstVerse = from;
      lastVerse = to - 1;
      std::string p;
      for (std::size_t v = from; v < to; ++v) p += (p.empty() ? "" : " ") + *verses[v].text;
      chapter.paragraphs.push_back(std::move(p));
    }
    const Verse& a = verses[firstVerse];
    const Verse& b = verses[lastVerse];
    chapter.title = name(a) + " " + std::to_string(a.chapter) + ":" + std::to_string(a.verse) + " – " +
                    (a.book == b.book ? "" : name(b) + " ") + std::to_string(b.chapter) + ":" + std::to_string(b.verse);
    out.push_back(std::move(chapter));
  }
  return out;
}

// Counts the paragraphs only; chapter titles are not part of the figure.
int Library::words(const Book& book) {
  int n = 0;
  for (const auto& c : book.chapters)
    for (const auto& p : c.paragraphs) n += wordCount(p);
  return n;
}

json::object Library::bookJson(const Book& book) {
  json::array chapters;
  for (const auto& c : book.chapters) {
    json::array paragraphs;
    for (const auto& p : c.paragraphs) paragraphs.emplace_back(p);
    chapters.push_back(json::object{{"t", c.title}, {"p", std::move(paragraphs)}});
  }
  json::object o;
  o.emplace("c", book.code);
  o.emplace("t", book.title);
  o.emplace("y", book.year);
  if (!book.author.empty()) o.emplace("a", book.author);
  o.emplace("ch", std::move(chapters));
  return o;
}

// Here "ch" is the number of chapters, whereas bookJson stores the chapters themselves under the
// same key.
json::object Library::refJson(const Book& book) {
  json::object o;
  o.emplace("c", book.code);
  o.emplace("t", book.title);
  o.emplace("y", book.year);
  o.emplace("cat", book.category);
  o.emplace("ch", static_cast<std::int64_t>(book.chapters.size()));
  o.emplace("w", words(book));
  o.emplace("f", book.file);
  if (!book.author.empty()) o.emplace("a", book.author);
  return o;
}

}  // namespace cv::tools
