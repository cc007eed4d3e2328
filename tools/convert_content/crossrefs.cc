// Reads "<code> <c>:<v>\t<target>\t..." lines; book codes are the package's three-letter ones.
#include "crossrefs.h"

#include <charconv>
#include <map>
#include <stdexcept>
#include <vector>

#include "platform/text.h"

namespace cv::tools {
namespace {

namespace json = boost::json;

// Parses tab-separated reference lines, checks both ends of every reference against the KJV text,
// and packs the targets into integers grouped by book, chapter and verse. A second pass over that
// table writes nested JSON objects, with one anchor per verse that spans its text. A code's
// position in this list plus one is its book number, so "gen" is 1 and "rev" is 66, and reordering
// the list would renumber the output.
constexpr std::string_view kCodes[] = {
    "gen", "exo", "lev", "num", "deu", "jos", "jdg", "rut", "1sa", "2sa", "1ki", "2ki", "1ch",
    "2ch", "ezr", "neh", "est", "job", "psa", "pro", "ecc", "sng", "isa", "jer", "lam", "ezk",
    "dan", "hos", "jol", "amo", "oba", "jon", "mic", "nam", "hab", "zep", "hag", "zec", "mal",
    "mat", "mrk", "luk", "jhn", "act", "rom", "1co", "2co", "gal", "eph", "php", "col", "1th",
    "2th", "1ti", "2ti", "tit", "phm", "heb", "jas", "1pe", "2pe", "1jn", "2jn", "3jn", "jud",
    "rev"};

struct Ref {
  int book, chapter, verse;
  bool operator==(const Ref&) const = default;
};

int number(std::string_view s) {
  int n = 0;
  const auto r = std::from_chars(s.data(), s.data() + s.size(), n);
  // from_chars stops at the first character that is not a digit, so the pointer test is what
  // rejects "3a". Zero is free to mean failure because chapters and verses start at 1.
  if (r.ec != std::errc() || r.ptr != s.data() + s.size() || n < 1) return 0;
  return n;
}

Ref parseRef(std::string_view s) {
  const std::size_t space = s.find(' ');
  const std::size_t colon = s.find(':');
  if (space == std::string_view::npos || colon == std::string_view::npos || colon < space)
    throw std::runtime_error("bad reference: " + std::string(s));
  int book = 0;
  for (std::size_t i = 0; i < std::size(kCodes); ++i)
    if (kCodes[i] == s.substr(0, space)) book = static_cast<int>(i) + 1;
  // For "jhn 3:16" the space is at 3 and the colon at 5, which gives book 43, chapter 3, verse 16.
  // An unknown code leaves the book at 0 and is rejected below.
  const Ref r{book, number(s.substr(space + 1, colon - space - 1)), number(s.substr(colon + 1))};
  if (r.book == 0 || r.chapter == 0 || r.verse == 0)
    throw std::runtime_error("bad reference: " + std::string(s));
  return r;
}

// Returns a pointer into `kjv`, or null when the verse does not exist. It needs a verse of at
// least 1, which parseRef guarantees, since verse n sits at index n - 1.
const std::string* verseText(const VerseTexts& kjv, const Ref& r) {
  const auto b = kjv.find(r.book);
  if (b == kjv.end()) return nullptr;
  const auto c = b->second.find(r.chapter);
  if (c == b->second.end() || r.verse > static_cast<int>(c->second.size())) return nullptr;
  return &c->second[static_cast<std::size_t>(r.verse - 1)];
}

}  // namespace

json::object CrossRefs::build(std::string_view lines, const VerseTexts& kjv, std::string& report,
                              CrossRefFigures* figures) {
  // book -> chapter -> verse -> packed targets, in the source's order
  std::map<int, std::map<int, std::map<int, std::vector<std::int64_t>>>> table;
  std::size_t targets = 0, self = 0;
  while (!lines.empty()) {
    const std::size_t nl = lines.find('\n');
    std::string_view line = lines.substr(0, nl);
    lines.remove_prefix(nl == std::string_view::npos ? lines.size() : nl + 1);
    if (line.empty()) continue;
    // Without a tab the position is npos: the whole line is then the source verse, the target loop
    // does not run, and the verse is left out for want of targets.
    std::size_t tab = line.find('\t');
    const Ref from = parseRef(line.substr(0, tab));
    if (!verseText(kjv, from)) throw std::runtime_error("no such KJV verse: " + std::string(line.substr(0, tab)));
    std::vector<std::int64_t> packed;
    while (tab != std::string_view::npos) {
      line.remove_prefix(tab + 1);
      tab = line.find('\t');
      const Ref to = parseRef(line.substr(0, tab));
      if (!verseText(kjv, to)) throw std::runtime_error("no such KJV verse: " + std::string(line.substr(0, tab)));
      if (to == from) {
        ++self;
        continue;
      }
      // Book, chapter and verse take the bits from 24, 16 and 8 up, and the low byte stays zero.
      // John 3:16 gives 43 * 16777216 + 3 * 65536 + 16 * 256 = 721620992. Chapter and verse must
      // stay below 256 or they would spill into the field above.
      packed.push_back((static_cast<std::int64_t>(to.book) << 24) | (to.chapter << 16) | (to.verse << 8));
    }
    if (packed.empty()) continue;
    targets += packed.size();
    table[from.book][from.chapter][from.verse] = std::move(packed);
  }

  json::object top;
  std::size_t verses = 0;
  // The maps iterate by number, so the keys are written in Bible order, with "10" after "9".
  for (const auto& [book, chapters] : table) {
    json::object bookObj;
    for (const auto& [chapter, vs] : chapters) {
      json::object chapterObj;
      for (const auto& [verse, packed] : vs) {
        ++verses;
        // The source names no words: one anchor over the whole verse (UTF-16 offsets).
        const auto units = static_cast<std::int64_t>(text::toU16(*verseText(kjv, {book, chapter, verse})).size());
        json::array refs(packed.begin(), packed.end());
        chapterObj.emplace(std::to_string(verse), json::array{json::array{0, units, std::move(refs)}});
      }
      bookObj.emplace(std::to_string(chapter), std::move(chapterObj));
    }
    top.emplace(std::to_string(book), std::move(bookObj));
  }
  report = std::to_string(verses) + " verses, " + std::to_string(targets) + " targets, " +
           std::to_string(self) + " self-references dropped";
  // Callers that want only the report leave `figures` null.
  if (figures) *figures = {verses, targets, self};
  return top;
}

}  // namespace cv::tools
