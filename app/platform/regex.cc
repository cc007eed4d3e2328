// Regular expressions on PCRE2's 16-bit library, with JavaScript patterns translated where
// the two syntaxes or semantics differ.
#define PCRE2_CODE_UNIT_WIDTH 16
#include "platform/regex.h"

#include "platform/text.h"

#include <pcre2.h>

#include <map>
#include <mutex>

namespace cv {

namespace {

// JavaScript's white space and line terminators (\s).
constexpr std::u16string_view kSpaceSet =
    u"\\t\\n\\x0b\\f\\r \u00a0\u1680\u2000-\u200a\u2028\u2029\u202f\u205f\u3000\ufeff";
// A class body without its brackets, like the set above, so that `translate` can wrap it in
// `[^...]` for the dot and for the multiline anchors.
constexpr std::u16string_view kLineTerminators = u"\\n\\r\u2028\u2029";

bool isHex(char16_t c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Reads \uXXXX at p[i] == '\\'; returns the unit or -1.
int hex4At(std::u16string_view p, std::size_t i) {
  // An index at or past the end gives -1 here, so `copyEscape` may probe for a second escape
  // without checking the length first. A missing last digit is caught by the bound check in the
  // loop.
  if (i + 5 > p.size() || p[i] != u'\\' || p[i + 1] != u'u') return -1;
  int v = 0;
  for (std::size_t k = i + 2; k < i + 6; ++k) {
    if (k >= p.size() || !isHex(p[k])) return -1;
    char16_t c = p[k];
    // `isHex` has already passed, so anything above '9' is a letter. Setting bit 0x20 folds its
    // case: 'F' becomes 'f', which gives 15.
    v = v * 16 + (c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10);
  }
  return v;
}

// Writes the code point in the braced form, which the compiler accepts only because
// `compilePattern` sets PCRE2_EXTRA_ALT_BSUX.
void appendHexEscape(std::u16string& out, char32_t cp) {
  static const char16_t kDigits[] = u"0123456789abcdef";
  out += u"\\u{";
  std::u16string digits;
  // The lowest four bits come out first, so each digit goes in at the front. The test comes last
  // so that zero still yields one digit.
  do {
    digits.insert(digits.begin(), kDigits[cp & 0xF]);
    cp >>= 4;
  } while (cp);
  out += digits;
  out += u'}';
}

// Copies an escape starting at p[i] == '\\' that needs no rewriting here, or rewrites a
// \uXXXX\uXXXX surrogate pair into one code point. Returns the index after it.
std::size_t copyEscape(std::u16string_view p, std::size_t i, std::u16string& out) {
  int hi = hex4At(p, i);
  if (hi >= 0xD800 && hi <= 0xDBFF) {
    int lo = hex4At(p, i + 6);
    if (lo >= 0xDC00 && lo <= 0xDFFF) {
      appendHexEscape(out, 0x10000 + ((char32_t(hi) - 0xD800) << 10) + (char32_t(lo) - 0xDC00));
      return i + 12;
    }
  }
  if (i + 1 >= p.size()) {  // trailing backslash: let the compiler report it
    out += p[i];
    return i + 1;
  }
  char16_t c = p[i + 1];
  // The slash delimits nothing here, so it needs no backslash.
  if (c == u'/') {
    out += u'/';
  } else {
    out += p[i];
    out += c;
    // Keep a surrogate pair after a backslash whole.
    if (text::isHighSurrogate(c) && i + 2 < p.size() && text::isLowSurrogate(p[i + 2])) {
      out += p[i + 2];
      return i + 3;
    }
  }
  return i + 2;
}

// Translates a JavaScript pattern into PCRE2 syntax with the same meaning.
std::u16string translate(std::u16string_view p, unsigned flags) {
  // With kUnicode the constructor sets PCRE2_UCP and `\s` is left to PCRE2. Without it `\s` and
  // `\S` are spelled out from the set above.
  const bool jsSpace = !(flags & Regex::kUnicode);
  const bool multiline = flags & Regex::kMultiline;
  const bool dotAll = flags & Regex::kDotAll;
  std::u16string out;
  out.reserve(p.size() + 16);
  std::size_t i = 0;
  while (i < p.size()) {
    char16_t c = p[i];
    // Escapes are taken as whole units, so an escaped `.`, `^`, `$` or `[` never reaches the
    // branches below, and in `\\s` the `s` stays a plain letter.
    if (c == u'\\') {
      char16_t n = i + 1 < p.size() ? p[i + 1] : 0;
      if (jsSpace && (n == u's' || n == u'S')) {
        out += n == u's' ? u"[" : u"[^";
        out += kSpaceSet;
        out += u']';
        i += 2;
      } else {
        i = copyEscape(p, i, out);
      }
    } else if (c == u'.') {
      // A bare dot relies on PCRE2_DOTALL, which the constructor sets from the same flag.
      // Otherwise the excluded characters are listed, because PCRE2's own newline convention does
      // not match JavaScript's four terminators.
      if (dotAll) {
        out += u'.';
      } else {
        out += u"[^";
        out += kLineTerminators;
        out += u']';
      }
      ++i;
    } else if (c == u'^' && multiline) {
      // The double negative reads "not preceded by a character other than a terminator", which
      // holds both at the start of the text and just after a terminator. `$` below does the same
      // looking ahead.
      out += u"(?<![^";
      out += kLineTerminators;
      out += u"])";
      ++i;
    } else if (c == u'$' && multiline) {
      out += u"(?![^";
      out += kLineTerminators;
      out += u"])";
      ++i;
    } else if (c == u'[') {
      // A character class, up to the first unescaped ']' (JavaScript has no nested classes).
      std::size_t j = i + 1;
      bool negated = j < p.size() && p[j] == u'^';
      if (negated) ++j;
      std::u16string body;
      // `\S` inside a class is a complement and cannot be added to `body` as a list of characters,
      // so it is only noted here and the class is built differently at the end.
      bool notSpace = false;
      while (j < p.size() && p[j] != u']') {
        if (p[j] == u'\\') {
          char16_t n = j + 1 < p.size() ? p[j + 1] : 0;
          if (jsSpace && n == u's') {
            body += kSpaceSet;
            j += 2;
          } else if (jsSpace && n == u'S') {
            notSpace = true;
            j += 2;
          } else {
            j = copyEscape(p, j, body);
          }
        } else if (p[j] == u'[') {
          body += u"\\[";  // never a POSIX class
          ++j;
        } else {
          body += p[j++];
        }
      }
      // A class ending in a lone backslash also arrives here, as `copyEscape` then returns the end
      // of the pattern. The constructor catches this error and adds the pattern to its message.
      if (j >= p.size()) throw RegexError("unterminated character class");
      i = j + 1;
      // An empty body is passed on as `[]` or `[^]`, which PCRE2 reads as JavaScript does,
      // matching nothing or anything, thanks to PCRE2_ALLOW_EMPTY_CLASS.
      if (!notSpace) {
        out += negated ? u"[^" : u"[";
        out += body;
        out += u']';
      } else {
        std::u16string space = std::u16string(u"[") + std::u16string(kSpaceSet) + u']';
        std::u16string notSpaceClass = std::u16string(u"[^") + std::u16string(kSpaceSet) + u']';
        if (body.empty()) {
          out += negated ? space : notSpaceClass;
        } else if (!negated) {
          // `[\Sab]` becomes "a non-space, or one of a, b". The group keeps the alternatives
          // together, so that a quantifier after the class applies to both.
          out += u"(?:" + notSpaceClass + u"|[" + body + u"])";
        } else {
          // `[^\S\n]` means white space other than a newline: the lookahead rules out the listed
          // characters, then one space character is consumed.
          out += u"(?:(?![" + body + u"])" + space + u")";
        }
      }
    } else {
      out += c;
      ++i;
    }
  }
  return out;
}

// Per-thread match state: a context with a JIT stack larger than the default, and match data
// kept between calls (grown to the largest group count seen on this thread).
struct ThreadMatchState {
  pcre2_match_context* context = nullptr;
  pcre2_jit_stack* stack = nullptr;
  pcre2_match_data* data = nullptr;
  uint32_t pairs = 0;  // ovector capacity of `data`
  ThreadMatchState() {
    context = pcre2_match_context_create(nullptr);
    stack = pcre2_jit_stack_create(32 * 1024, 1024 * 1024, nullptr);
    // If either allocation failed, matching goes on with PCRE2's defaults, since a null context is
    // accepted.
    if (context && stack) pcre2_jit_stack_assign(context, nullptr, stack);
  }
  ~ThreadMatchState() {
    dropData();
    if (stack) pcre2_jit_stack_free(stack);
    if (context) pcre2_match_context_free(context);
  }
  ThreadMatchState(const ThreadMatchState&) = delete;
  ThreadMatchState& operator=(const ThreadMatchState&) = delete;

  // Match data with room for `needed` offset pairs; nullptr when out of memory.
  pcre2_match_data* dataFor(uint32_t needed) {
    if (data && pairs >= needed) return data;
    // The old block is freed first, as nothing in it is worth copying. If the new allocation
    // fails, `pairs` is 0 and the next call tries again.
    dropData();
    data = pcre2_match_data_create(needed, nullptr);
    if (data) pairs = needed;
    return data;
  }
  // Also frees the interpreter's frame memory that the match data keeps for reuse.
  void dropData() {
    if (data) pcre2_match_data_free(data);
    data = nullptr;
    pairs = 0;
  }
};

ThreadMatchState& threadState() {
  thread_local ThreadMatchState state;
  return state;
}

// Steps over one code point, so a search never resumes inside a surrogate pair. At the end of the
// text it returns size + 1, which is what ends the loop in `findAll`.
std::size_t nextIndex(std::u16string_view text, std::size_t i) {
  if (i + 1 < text.size() && text::isHighSurrogate(text[i]) && text::isLowSurrogate(text[i + 1]))
    return i + 2;
  return i + 1;
}

}  // namespace

// The compiled pattern and what is needed to read its results. Matches hold a shared pointer to
// it, so group names and counts still work after the Regex is gone. Apart from the lazily built
// anchored copy, nothing changes once the constructor has finished.
struct RegexImpl {
  pcre2_code* code = nullptr;
  unsigned flags = 0;
  // Capture groups without the whole match, so offset arrays need `groups + 1` pairs.
  int groups = 0;
  // `std::less<>` lets lookups take a string_view without building a string.
  std::map<std::string, int, std::less<>> names;
  // Sticky matching runs on a copy compiled anchored: the JIT serves no match-time
  // PCRE2_ANCHORED, and the interpreter re-validates the whole subject on every call. The copy
  // is built on first use from the translated pattern; it stays null if it fails to compile,
  // and the main code is then matched with PCRE2_ANCHORED.
  std::u16string translated;
  uint32_t options = 0;
  // Matching is const and may happen on several threads at once; the flag lets one build the copy
  // while the others wait for it.
  mutable std::once_flag anchoredOnce;
  mutable pcre2_code* anchored = nullptr;

  const pcre2_code* anchoredCode() const {
    std::call_once(anchoredOnce, [this] {
      anchored = compilePattern(translated, options | PCRE2_ANCHORED, nullptr, nullptr);
      if (anchored) pcre2_jit_compile(anchored, PCRE2_JIT_COMPLETE);
    });
    return anchored;
  }

  static pcre2_code* compilePattern(const std::u16string& pattern, uint32_t options, int* error,
                                    PCRE2_SIZE* errorOffset) {
    pcre2_compile_context* cctx = pcre2_compile_context_create(nullptr);
    if (!cctx) return nullptr;
    pcre2_set_compile_extra_options(cctx, PCRE2_EXTRA_ALT_BSUX);
    int e = 0;
    PCRE2_SIZE at = 0;
    static const PCRE2_UCHAR kEmpty[1] = {0};
    pcre2_code* code =
        pcre2_compile(pattern.empty() ? kEmpty : reinterpret_cast<PCRE2_SPTR>(pattern.data()),
                      pattern.size(), options, error ? error : &e, errorOffset ? errorOffset : &at,
                      cctx);
    pcre2_compile_context_free(cctx);
    return code;
  }

  RegexImpl() = default;
  RegexImpl(const RegexImpl&) = delete;
  RegexImpl& operator=(const RegexImpl&) = delete;
  ~RegexImpl() {
    if (anchored) pcre2_code_free(anchored);
    if (code) pcre2_code_free(code);
  }
};

Regex::Regex(std::string_view pattern, unsigned flags) : Regex(text::toU16(pattern), flags) {}

Regex::Regex(std::u16string_view pattern, unsigned flags) {
  auto impl = std::make_shared<RegexImpl>();
  impl->flags = flags;
  std::u16string translated;
  try {
    translated = translate(pattern, flags);
  } catch (const RegexError& e) {
    throw RegexError("invalid regular expression /" + text::toU8(pattern) + "/: " + e.what());
  }

  // These bring PCRE2 closer to JavaScript: `$` does not match before a final newline, and a back
  // reference to an unset group matches the empty string. PCRE2_MATCH_INVALID_UTF lets a subject
  // with lone surrogates be searched instead of rejected, and `\C` is refused because it could
  // split a pair.
  uint32_t options = PCRE2_UTF | PCRE2_MATCH_INVALID_UTF | PCRE2_DOLLAR_ENDONLY | PCRE2_ALT_BSUX |
                     PCRE2_ALLOW_EMPTY_CLASS | PCRE2_MATCH_UNSET_BACKREF | PCRE2_NEVER_BACKSLASH_C;
  // kMultiline has no option here, because `translate` has already rewritten the anchors.
  if (flags & kIgnoreCase) options |= PCRE2_CASELESS;
  if (flags & kDotAll) options |= PCRE2_DOTALL;
  if (flags & kUnicode) options |= PCRE2_UCP;

  int error = 0;
  PCRE2_SIZE errorOffset = 0;
  impl->code = RegexImpl::compilePattern(translated, options, &error, &errorOffset);
  if (!impl->code) {
    PCRE2_UCHAR message[256];
    int len = pcre2_get_error_message(error, message, 256);
    // A negative length means that PCRE2 could not deliver the full text; the message is then left
    // empty.
    std::u16string msg(reinterpret_cast<const char16_t*>(message), len > 0 ? std::size_t(len) : 0);
    throw RegexError("invalid regular expression /" + text::toU8(pattern) + "/: " + text::toU8(msg));
  }
  pcre2_jit_compile(impl->code, PCRE2_JIT_COMPLETE);  // the interpreter serves when JIT is absent

  uint32_t count = 0;
  pcre2_pattern_info(impl->code, PCRE2_INFO_CAPTURECOUNT, &count);
  impl->groups = static_cast<int>(count);
  uint32_t nameCount = 0, entrySize = 0;
  PCRE2_SPTR table = nullptr;
  pcre2_pattern_info(impl->code, PCRE2_INFO_NAMECOUNT, &nameCount);
  pcre2_pattern_info(impl->code, PCRE2_INFO_NAMEENTRYSIZE, &entrySize);
  pcre2_pattern_info(impl->code, PCRE2_INFO_NAMETABLE, &table);
  for (uint32_t k = 0; k < nameCount; ++k) {
    // In the 16-bit library an entry is one unit with the group number followed by the
    // zero-terminated name, and the entry size counts units, not bytes.
    PCRE2_SPTR entry = table + std::size_t(k) * entrySize;
    std::u16string_view name(reinterpret_cast<const char16_t*>(entry + 1));
    impl->names.emplace(text::toU8(name), static_cast<int>(entry[0]));
  }
  impl->translated = std::move(translated);
  impl->options = options;
  impl_ = std::move(impl);
}

// Common path of all matching. The whole text is passed along with a start offset, not a
// substring, so lookbehinds and `^` see what comes before `from`. Starting exactly at the end is
// allowed and can find an empty match.
std::optional<Regex::Match> Regex::run(std::u16string_view text, std::size_t from,
                                       bool anchored) const {
  if (from > text.size()) return std::nullopt;
  // `from` points into the middle of a surrogate pair. No match can begin there, so an anchored
  // attempt fails and a search starts after the pair.
  if (from > 0 && from < text.size() && text::isLowSurrogate(text[from]) &&
      text::isHighSurrogate(text[from - 1])) {
    if (anchored) return std::nullopt;
    ++from;
  }
  static const char16_t kEmpty[1] = {0};
  // An empty view may carry a null pointer, so a real address is passed instead.
  const char16_t* data = text.empty() ? kEmpty : text.data();
  const pcre2_code* code = impl_->code;
  uint32_t options = 0;
  if (anchored) {
    if (const pcre2_code* sticky = impl_->anchoredCode()) {
      code = sticky;
    } else {
      options = PCRE2_ANCHORED;
    }
  }
  ThreadMatchState& state = threadState();
  pcre2_match_data* md = state.dataFor(static_cast<uint32_t>(impl_->groups) + 1);
  if (!md) return std::nullopt;
  int rc = pcre2_match(code, reinterpret_cast<PCRE2_SPTR>(data), text.size(), from, options, md,
                       state.context);
  // No match, and also a match that hits the backtracking limits, reads as no match. A match
  // that failed on a limit may have grown the kept frame memory: let it go.
  if (rc < PCRE2_ERROR_NOMATCH) state.dropData();
  if (rc <= 0) return std::nullopt;
  Match m;
  m.subject_ = text;
  m.impl_ = impl_;
  PCRE2_SIZE* ov = pcre2_get_ovector_pointer(md);
  // -1 marks a group that took no part in the match.
  m.offsets_.resize(std::size_t(impl_->groups + 1) * 2, -1);
  // `rc` is one more than the highest group that was set. For `(a)|(b)|(c)` on "b" it is 3: group
  // 1 is reported as unset, group 2 gets 0 and 1, and group 3 is not visited and keeps its -1.
  for (int g = 0; g < rc && g <= impl_->groups; ++g) {
    if (ov[2 * g] == PCRE2_UNSET) continue;
    m.offsets_[2 * g] = static_cast<int>(ov[2 * g]);
    m.offsets_[2 * g + 1] = static_cast<int>(ov[2 * g + 1]);
  }
  return m;
}

std::optional<Regex::Match> Regex::find(std::u16string_view text, std::size_t from) const {
  return run(text, from, false);
}

std::optional<Regex::Match> Regex::matchAt(std::u16string_view text, std::size_t pos) const {
  return run(text, pos, true);
}

std::vector<Regex::Match> Regex::findAll(std::u16string_view text) const {
  std::vector<Match> all;
  std::size_t from = 0;
  while (from <= text.size()) {
    auto m = run(text, from, false);
    if (!m) break;
    auto s = static_cast<std::size_t>(m->start()), e = static_cast<std::size_t>(m->end());
    // After an empty match the search moves on one code point, or it would find the same match
    // forever. `a*` on "baa" gives an empty match at 0, "aa" at 1 and an empty match at 3.
    from = e > s ? e : nextIndex(text, e);
    all.push_back(std::move(*m));
  }
  return all;
}

std::u16string Regex::replace(std::u16string_view text, std::u16string_view replacement,
                              bool all) const {
  const auto& names = impl_->names;
  // Expands the $-patterns of the replacement for one match.
  auto expand = [&](const Match& m) {
    std::u16string out;
    const std::u16string_view rep = replacement;
    for (std::size_t i = 0; i < rep.size(); ++i) {
      char16_t c = rep[i];
      char16_t n = i + 1 < rep.size() ? rep[i + 1] : 0;
      if (c != u'$' || n == 0) {
        out += c;
      } else if (n == u'$') {
        out += u'$';
        ++i;
      } else if (n == u'&') {
        out += *m.group(0);
        ++i;
      } else if (n == u'`') {
        out += text.substr(0, std::size_t(m.start()));
        ++i;
      } else if (n == u'\'') {
        out += text.substr(std::size_t(m.end()));
        ++i;
      } else if (n >= u'0' && n <= u'9') {
        int one = n - u'0';
        int two = i + 2 < rep.size() && rep[i + 2] >= u'0' && rep[i + 2] <= u'9'
                      ? one * 10 + (rep[i + 2] - u'0')
                      : -1;
        // Two digits win when such a group exists. With 3 groups, `$12` inserts group 1 followed
        // by "2"; with 12 groups it inserts group 12. `$0` names no group and stays as written.
        if (two >= 1 && two <= m.groupCount()) {
          if (auto g = m.group(two)) out += *g;
          i += 2;
        } else if (one >= 1 && one <= m.groupCount()) {
          if (auto g = m.group(one)) out += *g;
          i += 1;
        } else {
          out += c;
        }
      } else if (n == u'<' && !names.empty() && rep.find(u'>', i + 2) != std::u16string_view::npos) {
        std::size_t close = rep.find(u'>', i + 2);
        if (auto g = m.group(text::toU8(rep.substr(i + 2, close - i - 2)))) out += *g;
        i = close;  // an unknown name inserts nothing
      } else {
        out += c;
      }
    }
    return out;
  };
  return replace(text, expand, all);
}

// All matches are collected before the first call of `replacer`, which then runs once per match
// from left to right. Text between matches is copied unchanged.
std::u16string Regex::replace(std::u16string_view text,
                              const std::function<std::u16string(const Match&)>& replacer,
                              bool all) const {
  std::vector<Match> matches;
  if (all) {
    matches = findAll(text);
  } else if (auto m = find(text)) {
    matches.push_back(std::move(*m));
  }
  std::u16string out;
  out.reserve(text.size());
  std::size_t last = 0;
  for (const Match& m : matches) {
    out += text.substr(last, m.start() - last);
    out += replacer(m);
    last = m.end();
  }
  out += text.substr(last);
  return out;
}

// Cuts the text at each match; captured groups are not added to the pieces.
std::vector<std::u16string> Regex::split(std::u16string_view text) const {
  std::vector<std::u16string> pieces;
  if (text.empty()) {
    // Empty text gives no pieces when the pattern matches it, and one empty piece when it does
    // not.
    if (!find(text)) pieces.emplace_back();
    return pieces;
  }
  // `p` is where the current piece begins and `q` where the next search starts. They differ after
  // empty matches.
  std::size_t p = 0, q = 0;
  while (q < text.size()) {
    auto m = run(text, q, false);
    // An empty match at the very end does not cut, so it adds no empty last piece.
    if (!m || static_cast<std::size_t>(m->start()) >= text.size()) break;
    auto s = static_cast<std::size_t>(m->start()), e = static_cast<std::size_t>(m->end());
    // A match ending where the piece begins would cut off nothing, so the search moves on. An
    // empty pattern on "abc" skips the match at 0, cuts at 1 and 2, and leaves "a", "b", "c".
    if (e == p) {
      q = nextIndex(text, s);
      continue;
    }
    pieces.emplace_back(text.substr(p, s - p));
    p = e;
    q = e > s ? e : nextIndex(text, e);
  }
  // The rest is added even when empty: splitting "a,b," at commas gives "a", "b" and "".
  pieces.emplace_back(text.substr(p));
  return pieces;
}

int Regex::groupCount() const { return impl_->groups; }

int Regex::groupIndex(std::string_view name) const {
  auto it = impl_->names.find(name);
  return it == impl_->names.end() ? -1 : it->second;
}

unsigned Regex::flags() const { return impl_->flags; }

std::u16string Regex::escape(std::u16string_view literal) {
  // `-` is included so that the result also works inside a character class. No surrogate is in the
  // list, so pairs stay whole.
  static constexpr std::u16string_view kSpecial = u"\\^$.*+?()[]{}|/-";
  std::u16string out;
  out.reserve(literal.size() * 2);
  for (char16_t c : literal) {
    if (kSpecial.find(c) != std::u16string_view::npos) out += u'\\';
    out += c;
  }
  return out;
}

int Regex::Match::groupCount() const { return impl_ ? impl_->groups : 0; }

// Gives -1 both for a group that does not exist and for one that took no part in the match.
int Regex::Match::start(int group) const {
  if (group < 0 || std::size_t(group) * 2 >= offsets_.size()) return -1;
  return offsets_[std::size_t(group) * 2];
}

int Regex::Match::end(int group) const {
  if (group < 0 || std::size_t(group) * 2 >= offsets_.size()) return -1;
  return offsets_[std::size_t(group) * 2 + 1];
}

std::optional<std::u16string_view> Regex::Match::group(int g) const {
  int s = start(g), e = end(g);
  if (s < 0 || e < s) return std::nullopt;
  return subject_.substr(std::size_t(s), std::size_t(e - s));
}

std::optional<std::u16string_view> Regex::Match::group(std::string_view name) const {
  if (!impl_) return std::nullopt;
  auto it = impl_->names.find(name);
  if (it == impl_->names.end()) return std::nullopt;
  return group(it->second);
}

// An unset group and one that matched nothing both give an empty string here; use `group` to tell
// them apart.
std::u16string Regex::Match::str(int g) const {
  auto v = group(g);
  return v ? std::u16string(*v) : std::u16string();
}

}  // namespace cv
