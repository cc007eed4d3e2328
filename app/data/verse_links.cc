// Web links that stand for a Bible passage: written into shares, read from incoming links.
#include "data/verse_links.h"

#include <glib.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "build_config.h"
#include "platform/regex.h"
#include "platform/text.h"

namespace cv {
namespace {

// Converts a passage into a web address and an incoming address back into a passage. Writing runs
// from verseLinkForSelection through verseLink to verseLinkBook. Reading runs through
// parseVerseLink, which checks scheme, host and path before it applies this pattern to the last
// segment and looks the book up in the caller's list. Both directions start from the English book
// name, so a written link can be matched again after folding. The compiled pattern is the only
// state kept between calls.
const Regex& segmentRe() {
  // The first group is lazy so that numbers go to the chapter and verse groups: "John.3.16" gives
  // "John", 3 and 16, where a greedy group would take "John.3" and leave 16 as the chapter.
  static const Regex re(u"^(.+?)\\.(\\d{1,3})(?:\\.(\\d{1,3})(?:-(\\d{1,3}))?)?$");
  return re;
}

// Changes ASCII letters only, so the result does not depend on the locale and the bytes of
// multi-byte UTF-8 characters stay intact.
std::string lowerAscii(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

// Lower-cased, then one leading "www." removed: how hosts are compared.
std::string comparableHost(std::string_view host) {
  std::string out = lowerAscii(host);
  if (out.rfind("www.", 0) == 0) out.erase(0, 4);
  return out;
}

// Lower-cased, with everything but a-z and 0-9 removed.
std::string fold(std::u16string_view name) {
  std::string out;
  for (char16_t c : text::toLower(name)) {
    if ((c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9')) out.push_back(static_cast<char>(c));
  }
  return out;
}

const BibleBook* bookFor(std::u16string_view namePart, std::span<const BibleBook> books) {
  const std::string key = fold(namePart);
  // A name part made only of dropped characters has no key, and must not match a book whose name
  // also folds to nothing.
  if (key.empty()) return nullptr;
  for (const BibleBook& b : books) {
    if (fold(b.nameEn()) == key) return &b;
  }
  return nullptr;
}

int number(std::u16string_view digits) {
  int v = 0;
  for (char16_t c : digits) v = v * 10 + (c - u'0');  // at most three digits
  return v;
}

// The path split at "/", empty segments dropped, each percent-decoded; nullopt when a segment
// does not decode (a bad escape or an encoded NUL).
std::optional<std::vector<std::string>> pathSegments(std::string_view path) {
  std::vector<std::string> out;
  std::size_t pos = 0;
  // The test admits pos == path.size(), so a trailing slash runs one more round with an empty
  // segment, which is dropped.
  while (pos <= path.size()) {
    std::size_t slash = path.find('/', pos);
    if (slash == std::string_view::npos) slash = path.size();
    if (slash > pos) {
      const std::string raw(path.substr(pos, slash - pos));
      // Decoding comes after the split, so an encoded "%2F" stays inside its segment instead of
      // creating a new one.
      char* decoded = g_uri_unescape_segment(raw.c_str(), nullptr, nullptr);
      if (!decoded) return std::nullopt;
      out.emplace_back(decoded);
      g_free(decoded);
    }
    pos = slash + 1;
  }
  return out;
}

}  // namespace

std::string verseLinkBook(const BibleBook& book) {
  std::u16string name = book.nameEn();
  name.erase(std::remove(name.begin(), name.end(), u' '), name.end());
  return text::toU8(name);
}

std::string verseLink(const BibleBook& book, int chapter, std::optional<int> verse,
                      std::optional<int> endVerse) {
  std::string out = "https://";
  out += cv::build::kWebHost;
  out += "/bible/";
  out += verseLinkBook(book);
  out += "." + std::to_string(chapter);
  if (verse) {
    out += "." + std::to_string(*verse);
    // An end equal to or below the verse is dropped: 16 with 16 gives ".16", 16 with 18 gives
    // ".16-18".
    if (endVerse && *verse < *endVerse) out += "-" + std::to_string(*endVerse);
  }
  return out;
}

std::string verseLinkForSelection(const BibleBook& book, int chapter,
                                  std::span<const int> versesIn) {
  if (versesIn.empty()) return verseLink(book, chapter);
  std::vector<int> verses(versesIn.begin(), versesIn.end());
  std::sort(verses.begin(), verses.end());
  verses.erase(std::unique(verses.begin(), verses.end()), verses.end());
  const int first = verses.front();
  const int last = verses.back();
  // Sorted and free of duplicates, the verses are contiguous exactly when their count fills the
  // distance: 16, 17, 18 gives 3 == 18 - 16 + 1, while 16, 18 gives 2 against 3. The wide type
  // keeps the subtraction from overflowing.
  if (static_cast<long long>(verses.size()) == static_cast<long long>(last) - first + 1)
    return verseLink(book, chapter, first, last);
  return verseLink(book, chapter, first);
}

std::string withVerseLink(std::string_view shareText, std::string_view link) {
  std::string out(shareText);
  out += '\n';
  out += link;
  return out;
}

std::u16string withVerseLink(std::u16string_view shareText, std::u16string_view link) {
  std::u16string out(shareText);
  out += u'\n';
  out += link;
  return out;
}

std::optional<VerseLinkTarget> parseVerseLink(std::string_view link,
                                              std::span<const BibleBook> books) {
  // The parser takes a C string and would stop at the first NUL, silently ignoring whatever
  // follows it.
  if (link.find('\0') != std::string_view::npos) return std::nullopt;
  const std::string text(link);
  // The path stays encoded because pathSegments must split it before decoding.
  GUri* parsed = g_uri_parse(
      text.c_str(),
      static_cast<GUriFlags>(G_URI_FLAGS_ENCODED_PATH | G_URI_FLAGS_ENCODED_QUERY |
                             G_URI_FLAGS_ENCODED_FRAGMENT),
      nullptr);
  if (!parsed) return std::nullopt;
  const std::unique_ptr<GUri, void (*)(GUri*)> uri(parsed, g_uri_unref);

  const std::string scheme = lowerAscii(g_uri_get_scheme(uri.get()));
  if (scheme != "https" && scheme != "http") return std::nullopt;
  const char* host = g_uri_get_host(uri.get());
  // A URI without an authority part has a null host, so this is tested before the comparison.
  if (!host || comparableHost(host) != comparableHost(cv::build::kWebHost)) return std::nullopt;

  const auto segments = pathSegments(g_uri_get_path(uri.get()));
  if (!segments || segments->size() != 2) return std::nullopt;
  if (lowerAscii((*segments)[0]) != "bible") return std::nullopt;

  const std::u16string target = text::toU16((*segments)[1]);
  auto m = segmentRe().find(target);
  if (!m) return std::nullopt;
  const BibleBook* book = bookFor(*m->group(1), books);
  if (!book) return std::nullopt;

  // For a book of 21 chapters, 0 becomes 1 and 99 becomes 21. The inner max keeps the result at 1
  // even if the book reports no chapters.
  int chapter = std::max(number(*m->group(2)), 1);
  if (chapter > book->chapters()) chapter = std::max(book->chapters(), 1);
  std::optional<int> verse;
  if (m->matched(3)) verse = std::max(number(*m->group(3)), 1);
  return VerseLinkTarget{*book, chapter, verse};
}

}  // namespace cv
