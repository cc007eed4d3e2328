// Bible content models: the text of a version, the book list, versions, the red-letter and
// italics overlays, daily verses, cross-reference targets and commentary entries.
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/json_fwd.h"

namespace cv {

// The text of one version. Verse n of a chapter is at index n - 1.
class Bible {
 public:
  using Chapter = std::vector<std::u16string>;
  using Books = std::map<int, std::map<int, Chapter>>;  // book -> chapter -> verses

  Bible() = default;
  explicit Bible(Books books) : _books(std::move(books)) {}

  // Strict: every book and chapter key a decimal integer, books objects, chapters arrays of
  // strings. Any violation throws cv::json::JsonError; nothing partial is built.
  static Bible fromJson(const cv::json::Object& object);

  // The shared "not loaded" Bible (no books).
  static const std::shared_ptr<const Bible>& empty();

  const Books& books() const { return _books; }
  bool isEmpty() const { return _books.empty(); }
  // The verses of a chapter; an empty list when the book or chapter is absent.
  const Chapter& chapter(int book, int chapter) const;

 private:
  Books _books;
};

// One entry of the book list (bible_books.json).
class BibleBook {
 public:
  BibleBook(int number, std::string testament, std::u16string nameEn, std::u16string nameSn,
            std::u16string nameNd, int chapters)
      : _number(number), _testament(std::move(testament)), _nameEn(std::move(nameEn)),
        _nameSn(std::move(nameSn)), _nameNd(std::move(nameNd)), _chapters(chapters) {}

  // Strict: "n", "t", "en", "sn", "ch" required; "nd" absent or null gives the "en" value.
  static BibleBook fromJson(const cv::json::Object& object);

  int number() const { return _number; }
  const std::string& testament() const { return _testament; }  // "O" or "N"
  const std::u16string& nameEn() const { return _nameEn; }
  const std::u16string& nameSn() const { return _nameSn; }
  const std::u16string& nameNd() const { return _nameNd; }
  int chapters() const { return _chapters; }

 private:
  int _number;
  std::string _testament;
  std::u16string _nameEn, _nameSn, _nameNd;
  int _chapters;
};

// One available version; built by the repository from its version table.
class BibleVersion {
 public:
  BibleVersion(std::string key, std::string name, std::string abbreviation, std::string language)
      : _key(std::move(key)), _name(std::move(name)), _abbreviation(std::move(abbreviation)),
        _language(std::move(language)) {}

  const std::string& key() const { return _key; }
  const std::string& name() const { return _name; }
  const std::string& abbreviation() const { return _abbreviation; }
  const std::string& language() const { return _language; }

 private:
  std::string _key, _name, _abbreviation, _language;
};

// A range overlay (words of Jesus, or italics): book -> chapter -> verse -> ranges.
// Ranges are half-open (start, end) pairs of UTF-16 offsets into the verse string, kept as
// written (not ordered or clamped; the span algebra repairs them).
class RedLetter {
 public:
  using Range = std::pair<int, int>;
  using Verses = std::map<int, std::vector<Range>>;
  using Ranges = std::map<int, std::map<int, Verses>>;

  RedLetter() = default;
  explicit RedLetter(Ranges ranges) : _ranges(std::move(ranges)) {}

  // Lenient: skips non-integer keys, values of the wrong type and malformed pairs; drops
  // verses, chapters and books left empty. Never throws.
  static RedLetter fromJson(const cv::json::Object& object);

  // The shared empty overlay.
  static const std::shared_ptr<const RedLetter>& empty();

  const Ranges& ranges() const { return _ranges; }
  bool isEmpty() const { return _ranges.empty(); }
  const Verses& chapter(int book, int chapter) const;
  const std::vector<Range>& verse(int book, int chapter, int verse) const;

 private:
  Ranges _ranges;
};

// A verse for the home dashboard (daily_verses.json).
class DailyVerse {
 public:
  DailyVerse(std::u16string text, std::u16string reference)
      : _text(std::move(text)), _reference(std::move(reference)) {}

  // Strict for "text"; "reference" optional ("").
  static DailyVerse fromJson(const cv::json::Object& object);

  const std::u16string& text() const { return _text; }
  const std::u16string& reference() const { return _reference; }

 private:
  std::u16string _text, _reference;
};

// One cross-reference target. When endVerse is not greater than verse it is the one verse.
class CrossRef {
 public:
  constexpr CrossRef(int book, int chapter, int verse, int endVerse)
      : _book(book), _chapter(chapter), _verse(verse), _endVerse(endVerse) {}

  int book() const { return _book; }
  int chapter() const { return _chapter; }
  int verse() const { return _verse; }
  int endVerse() const { return _endVerse; }

  bool operator==(const CrossRef&) const = default;
  std::size_t hash() const;
  // "CrossRef(43 3:16)" or "CrossRef(43 3:16-18)".
  std::string toString() const;

 private:
  int _book, _chapter, _verse, _endVerse;
};
std::ostream& operator<<(std::ostream& os, const CrossRef& ref);

// The verse ranges of a commentary verse label, as a flat list start1, end1, start2, end2, ...
// in label order ("1-3, 5" -> [1, 3, 5, 5]). Any part that does not parse gives [].
std::vector<int> parseVerseSegments(std::u16string_view label);

// One entry of the Bible commentary.
class PelkComment {
 public:
  PelkComment(std::u16string verses, std::vector<int> segments, std::u16string title,
              std::u16string text, std::string source)
      : _verses(std::move(verses)), _segments(std::move(segments)), _title(std::move(title)),
        _text(std::move(text)), _source(std::move(source)) {}

  // Strict about types: "v", "t", "x", "src" must be strings when present; "vs"/"ve" are read
  // (and must be integers) only when a non-empty label parses to no segments.
  static PelkComment fromJson(const cv::json::Object& object);

  const std::u16string& verses() const { return _verses; }  // the trimmed verse label
  const std::vector<int>& segments() const { return _segments; }
  const std::u16string& title() const { return _title; }
  const std::u16string& text() const { return _text; }
  const std::string& source() const { return _source; }

  // Whether the comment concerns any verse between a and b (either order).
  bool intersects(int a, int b) const;
  // The text split at line feeds, each part trimmed, empty parts dropped.
  std::vector<std::u16string> paragraphs() const;
  // True when the text, leading white space removed, begins with "See PELK comment on".
  bool isPointer() const;
  // The reference a pointer comment names, without trailing full stops; nothing otherwise.
  std::optional<std::u16string> pointerRef() const;

  // "PelkComment(<source> <label>)", "(chapter)" for an empty label.
  std::string toString() const;

 private:
  std::u16string _verses;
  std::vector<int> _segments;
  std::u16string _title, _text;
  std::string _source;
};
std::ostream& operator<<(std::ostream& os, const PelkComment& comment);

}  // namespace cv

template <>
struct std::hash<cv::CrossRef> {
  std::size_t operator()(const cv::CrossRef& ref) const noexcept { return ref.hash(); }
};
