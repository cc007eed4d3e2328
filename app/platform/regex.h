// Compiled regular expressions with JavaScript syntax and semantics, matched on UTF-16 text
// so every offset is a UTF-16 offset. A Regex is immutable and safe to share across threads.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace cv {

// Raised by the Regex constructors for a pattern that does not compile.
class RegexError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct RegexImpl;

class Regex {
 public:
  // Flags, combined with |.
  enum Flags : unsigned {
    kNone = 0,
    kIgnoreCase = 1u << 0,  // Unicode simple case folding
    kMultiline = 1u << 1,   // ^ and $ also match at line terminators (\n \r U+2028 U+2029)
    kDotAll = 1u << 2,      // . also matches line terminators
    // \d \w \b \s use Unicode properties (letters and digits of every script) instead of the
    // JavaScript ASCII classes.
    kUnicode = 1u << 3,
  };

  // One match: UTF-16 offsets into the searched text, which must outlive the Match.
  class Match {
   public:
    // Number of capture groups of the pattern (group 0, the whole match, not counted).
    int groupCount() const;
    // Offsets of a group; -1 when the group did not take part or does not exist.
    int start(int group = 0) const;
    int end(int group = 0) const;
    bool matched(int group) const { return start(group) >= 0; }
    // The group's text as a view into the searched text; nullopt when unset.
    std::optional<std::u16string_view> group(int group) const;
    std::optional<std::u16string_view> group(std::string_view name) const;
    // The group's text, empty when unset.
    std::u16string str(int group = 0) const;
    std::u16string_view subject() const { return subject_; }

   private:
    friend class Regex;
    std::u16string_view subject_;
    std::vector<int> offsets_;  // start, end per group
    std::shared_ptr<const RegexImpl> impl_;
  };

  // The pattern as UTF-8 or UTF-16 text, in JavaScript syntax (\uXXXX, \u{X...}, (?<name>),
  // lookbehind, lazy quantifiers). Throws RegexError when it does not compile.
  explicit Regex(std::string_view pattern, unsigned flags = kNone);
  explicit Regex(std::u16string_view pattern, unsigned flags = kNone);
  explicit Regex(const char* pattern, unsigned flags = kNone)
      : Regex(std::string_view(pattern), flags) {}
  explicit Regex(const char16_t* pattern, unsigned flags = kNone)
      : Regex(std::u16string_view(pattern), flags) {}

  // The first match starting at or after `from` (a UTF-16 offset; one inside a surrogate
  // pair moves past the pair). Lookbehind sees the text before `from`.
  std::optional<Match> find(std::u16string_view text, std::size_t from = 0) const;
  // A match that starts exactly at `pos` (sticky matching), or nullopt.
  std::optional<Match> matchAt(std::u16string_view text, std::size_t pos) const;
  // Whether the pattern matches anywhere in text.
  bool test(std::u16string_view text) const { return find(text).has_value(); }
  // Every match, left to right, not overlapping; after an empty match the search goes on one
  // code point further (a surrogate pair is never split).
  std::vector<Match> findAll(std::u16string_view text) const;

  // Replaces the first (or every) match. The replacement text understands $$, $&, $`, $',
  // $1..$99 and $<name>; an unset group inserts nothing.
  std::u16string replace(std::u16string_view text, std::u16string_view replacement,
                         bool all = false) const;
  std::u16string replaceAll(std::u16string_view text, std::u16string_view replacement) const {
    return replace(text, replacement, true);
  }
  // Same, with the replacement computed for each match.
  std::u16string replace(std::u16string_view text,
                         const std::function<std::u16string(const Match&)>& replacer,
                         bool all = false) const;

  // The pieces of text between matches (captured groups are not inserted); an empty match
  // at the position where the last piece began never splits. An empty text gives one empty
  // piece unless the pattern matches it.
  std::vector<std::u16string> split(std::u16string_view text) const;

  int groupCount() const;
  // Group number of a named group, or -1.
  int groupIndex(std::string_view name) const;
  unsigned flags() const;

  // The text with every character that has a meaning in a pattern escaped.
  static std::u16string escape(std::u16string_view literal);

 private:
  std::optional<Match> run(std::u16string_view text, std::size_t from, bool anchored) const;
  std::shared_ptr<const RegexImpl> impl_;
};

}  // namespace cv
