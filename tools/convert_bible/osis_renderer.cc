// OSIS verse rendering: a single pass over tags and text that builds the plain text and
// records the offsets of tagged words, supplied words and words of Jesus as it goes.
#include "osis_renderer.h"

#include <charconv>
#include <cstdint>
#include <optional>

#include "markup_tag.h"
#include "platform/text.h"

namespace cv::tools {
namespace {

// Turns a verse's markup into plain text plus UTF-16 ranges over it. render cuts the input at tags
// and drives a Builder, which keeps a stack of open elements, writes characters through put and
// records a range when an element is finished. Spaces are held back until the next visible
// character, so ranges and text do not end in one. Quotations marked by separate start and end
// tags can cross verses, so the renderer keeps their state between calls and verses must come in
// reading order.
enum class Kind { Inline, Word, Added, Red, Skip };

struct Open {
  std::string name;
  Kind kind;
  int start = -1;  // UTF-16 offset of the first character written inside; -1 while none
  std::vector<std::string> codes;
};

struct Tag : MarkupTag {
  // Compares whole attribute names, so asking for "ID" does not match "sID". An attribute that is
  // present but empty gives an empty view, while a missing one gives nullopt.
  std::optional<std::string_view> attr(std::string_view key) const {
    std::size_t i = 0;
    while (i < attrs.size()) {
      while (i < attrs.size() && (attrs[i] == ' ' || attrs[i] == '\t' || attrs[i] == '\n')) ++i;
      const std::size_t nameStart = i;
      while (i < attrs.size() && attrs[i] != '=' && attrs[i] != ' ') ++i;
      const std::string_view n = attrs.substr(nameStart, i - nameStart);
      if (i >= attrs.size() || attrs[i] != '=') {
        if (i == nameStart) ++i;
        continue;
      }
      ++i;
      if (i >= attrs.size()) break;
      const char quote = attrs[i];
      if (quote != '"' && quote != '\'') continue;
      const std::size_t valueStart = ++i;
      while (i < attrs.size() && attrs[i] != quote) ++i;
      const std::string_view value = attrs.substr(valueStart, i - valueStart);
      ++i;
      if (n == key) return value;
    }
    return std::nullopt;
  }
};

Tag parseTag(std::string_view inner) { return Tag{parseMarkupTag(inner)}; }

bool isSkipped(std::string_view name) {
  return name == "note" || name == "title" || name == "speaker" || name == "head";
}

// Elements that stand between words (lines, paragraphs, list items): their tags separate.
bool isBlock(std::string_view name) {
  return name == "l" || name == "lg" || name == "lb" || name == "div" || name == "p" ||
         name == "item" || name == "list" || name == "chapter" || name == "verse" ||
         name == "milestone";
}

// No separating space goes before these when words were split only by markup.
bool closesTight(char16_t c) {
  switch (c) {
    case u'.': case u',': case u';': case u':': case u'?': case u'!': case u')': case u']':
    case u'}': case u'\u201D': case u'\u2019': case u'\u2014': case u'\u2013':
      return true;
    default:
      return false;
  }
}

// ...nor after these.
bool opensTight(char16_t c) {
  switch (c) {
    case u'(': case u'[': case u'{': case u'\u201C': case u'\u2018': case u'\u2014':
    case u'\u2013':
      return true;
    default:
      return false;
  }
}

// Adds the character as UTF-8, or nothing for an unknown name or a number that is no Unicode
// character. "#x2019" gives 0x2019, which takes the three-byte branch and becomes E2 80 99.
void appendEntity(std::string_view entity, std::string& out) {
  if (entity == "amp") out += '&';
  else if (entity == "lt") out += '<';
  else if (entity == "gt") out += '>';
  else if (entity == "quot") out += '"';
  else if (entity == "apos") out += '\'';
  else if (entity.size() > 1 && entity[0] == '#') {
    std::uint32_t cp = 0;
    const bool hex = entity[1] == 'x' || entity[1] == 'X';
    const char* first = entity.data() + (hex ? 2 : 1);
    const auto r = std::from_chars(first, entity.data() + entity.size(), cp, hex ? 16 : 10);
    if (r.ec != std::errc() || cp == 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return;
    if (cp < 0x80) {
      out += static_cast<char>(cp);
    } else if (cp < 0x800) {
      out += static_cast<char>(0xC0 | (cp >> 6));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      out += static_cast<char>(0xE0 | (cp >> 12));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (cp >> 18));
      out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    }
  }
}

// XML text with its character references resolved.
std::string decodeText(std::string_view raw) {
  std::string out;
  out.reserve(raw.size());
  for (std::size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] == '&') {
      const std::size_t semi = raw.find(';', i + 1);
      // The limit tells a reference from a bare ampersand with a semicolon further on, which stays
      // as text. The longest hexadecimal form, "&#x10FFFF;", has its semicolon 9 places after the
      // ampersand and fits.
      if (semi != std::string_view::npos && semi - i <= 10) {
        appendEntity(raw.substr(i + 1, semi - i - 1), out);
        i = semi;
        continue;
      }
    }
    out += raw[i];
  }
  return out;
}

class Builder {
 public:
  explicit Builder(RenderedVerse& verse) : _v(verse) {}

  void text(std::string_view raw) {
    if (_skipDepth > 0 || raw.empty()) return;
    for (char16_t c : cv::text::toU16(decodeText(raw))) put(c);
  }

  void softBreak() { _softBreak = true; }

  void open(std::string name, Kind kind, std::vector<std::string> codes = {}) {
    if (kind == Kind::Skip) ++_skipDepth;
    _stack.push_back(Open{std::move(name), kind, -1, std::move(codes)});
  }

  // Finishes the nearest open element of that name and whatever was left open inside it: with q
  // and then w on the stack, closing q finishes w first. A closing tag that matches nothing is
  // ignored.
  void close(std::string_view name) {
    for (std::size_t i = _stack.size(); i-- > 0;) {
      if (_stack[i].name != name) continue;
      while (_stack.size() > i) finishTop();
      return;
    }
  }

  bool insideSkip() const { return _skipDepth > 0; }

  // Starts or ends a words-of-Jesus stretch that milestone quotes mark.
  // `marked`: begun by a quote in this verse, not carried over from the one before.
  void beginRed(bool marked) {
    _redStart = -1;
    _redOpen = true;
    _redMarked = marked;
  }
  void endRed() {
    // A stretch that gathered no text counts as dropped only if it began in this verse. A carried
    // one may end before the verse's first word, and that loses nothing.
    if (_redOpen && !record(_v.redLetter, _redStart) && _redMarked) ++_v.droppedRed;
    _redOpen = false;
  }
  bool redOpen() const { return _redOpen; }

  void finish() {
    while (!_stack.empty()) finishTop();
    if (_redOpen) record(_v.redLetter, _redStart);
  }

 private:
  void put(char16_t c) {
    if (c == u'\u00B6') return;  // paragraph mark
    // White space is only noted here and written when a visible character follows. Runs thus
    // shrink to one space, and the verse neither starts nor ends with one.
    if (cv::text::isWhiteSpace(c)) {
      _pendingSpace = true;
      return;
    }
    if (!_v.text.empty()) {
      const char16_t prev = _v.text.back();
      // A dropped note never leaves a space before closing punctuation ("coins<note/> ?").
      const bool tight = closesTight(c) && (_afterSkip || _softBreak);
      // A space that was in the source is written unless tight punctuation follows a break. A
      // break alone adds one too, except after an opening mark: "God</l><l>is" gives "God is", but
      // "(" at a line's end stays joined to the next word.
      if (!tight && (_pendingSpace || (_softBreak && !opensTight(prev)))) _v.text += u' ';
    }
    _pendingSpace = _softBreak = _afterSkip = false;
    // Taken after the separating space is written, so an element starts at its first visible
    // character and not at the space before it.
    const int at = static_cast<int>(_v.text.size());
    for (Open& o : _stack)
      if (o.start < 0) o.start = at;
    if (_redOpen && _redStart < 0) _redStart = at;
    _v.text += c;
  }

  bool record(std::vector<Range>& into, int start) {
    const int end = static_cast<int>(_v.text.size());
    if (start < 0 || end <= start) return false;
    into.emplace_back(start, end);
    return true;
  }

  // Ranges end at the current text length. A space just read is still pending and stays outside:
  // "<w>God </w>said" gives the word [0, 3).
  void finishTop() {
    Open o = std::move(_stack.back());
    _stack.pop_back();
    switch (o.kind) {
      case Kind::Skip:
        --_skipDepth;
        _softBreak = true;
        _afterSkip = true;
        break;
      case Kind::Word: {
        const int end = static_cast<int>(_v.text.size());
        // All codes of a word share one range. A coded element without text has nothing to point
        // at and is counted once, however many codes it has.
        if (o.start >= 0 && end > o.start)
          for (std::string& code : o.codes) _v.strongs.push_back({o.start, end, std::move(code)});
        else if (!o.codes.empty())
          ++_v.droppedTags;
        break;
      }
      case Kind::Added:
        record(_v.italics, o.start);
        break;
      case Kind::Red:
        if (!record(_v.redLetter, o.start)) ++_v.droppedRed;
        _softBreak = true;  // a quotation's end separates words ("life.”</q>Then")
        break;
      case Kind::Inline:
        break;
    }
  }

  RenderedVerse& _v;
  std::vector<Open> _stack;
  int _skipDepth = 0;
  bool _pendingSpace = false;
  bool _softBreak = false;
  bool _afterSkip = false;  // a dropped element (note, title) stands before the next character
  bool _redOpen = false;
  bool _redMarked = false;
  int _redStart = -1;
};

}  // namespace

// "strong:H0430" gives "H430", the form of the lexicon's keys. Any other token gives an empty
// string, which the caller leaves out.
std::string OsisRenderer::strongsCode(std::string_view token) {
  constexpr std::string_view kPrefix = "strong:";
  if (token.substr(0, kPrefix.size()) != kPrefix) return {};
  token.remove_prefix(kPrefix.size());
  if (token.size() < 2 || (token[0] != 'H' && token[0] != 'G')) return {};
  std::uint32_t number = 0;
  const auto r = std::from_chars(token.data() + 1, token.data() + token.size(), number);
  if (r.ec != std::errc() || r.ptr != token.data() + token.size()) return {};
  return std::string(1, token[0]) + std::to_string(number);
}

RenderedVerse OsisRenderer::render(std::string_view osis) {
  RenderedVerse verse;
  Builder b(verse);
  if (_carryRed) b.beginRed(false);

  std::size_t i = 0;
  while (i < osis.size()) {
    const std::size_t lt = osis.find('<', i);
    if (lt == std::string_view::npos) {
      b.text(osis.substr(i));
      break;
    }
    b.text(osis.substr(i, lt - i));
    const std::size_t gt = osis.find('>', lt);
    if (gt == std::string_view::npos) break;  // a cut tag: nothing after it is text
    i = gt + 1;
    const Tag tag = parseTag(osis.substr(lt + 1, gt - lt - 1));
    if (tag.name.empty() || tag.name[0] == '!' || tag.name[0] == '?') continue;

    if (tag.closing) {
      b.close(tag.name);
      if (!b.insideSkip() && isBlock(tag.name)) b.softBreak();
      continue;
    }
    if (tag.selfClosing) {
      // The end of the book closes the verse: some modules put back matter (a glossary, an
      // appendix) into the entry of the book's last verse.
      if (tag.name == "div" && tag.attr("eID") && tag.attr("type") == std::optional<std::string_view>("book"))
        break;
      if (b.insideSkip()) continue;
      if (tag.name == "q") {
        if (auto sid = tag.attr("sID"); sid && tag.attr("who") == std::optional<std::string_view>("Jesus")) {
          // Open quotes are tracked by id because they can nest. After starts a and b, the end of
          // b leaves a in the set and the stretch goes on; the end of a empties the set and closes
          // it. An end tag whose id is not in the set belongs to another speaker and changes
          // nothing.
          _jesusQuoteIds.emplace(*sid);
          if (!b.redOpen()) b.beginRed(true);
        } else if (auto eid = tag.attr("eID"); eid && _jesusQuoteIds.erase(std::string(*eid)) > 0) {
          if (_jesusQuoteIds.empty()) b.endRed();
        }
      } else if (isBlock(tag.name)) {
        b.softBreak();
      }
      continue;
    }

    std::string name(tag.name);
    if (isSkipped(tag.name)) {
      b.open(std::move(name), Kind::Skip);
    } else if (tag.name == "w") {
      std::vector<std::string> codes;
      if (auto lemma = tag.attr("lemma")) {
        std::string_view rest = *lemma;
        while (!rest.empty()) {
          const std::size_t sp = rest.find(' ');
          const std::string code = strongsCode(rest.substr(0, sp));
          if (!code.empty()) codes.push_back(code);
          if (sp == std::string_view::npos) break;
          rest.remove_prefix(sp + 1);
        }
      }
      b.open(std::move(name), Kind::Word, std::move(codes));
    } else if (tag.name == "transChange" &&
               tag.attr("type") == std::optional<std::string_view>("added")) {
      b.open(std::move(name), Kind::Added);
    } else if (tag.name == "q" && tag.attr("who") == std::optional<std::string_view>("Jesus")) {
      b.open(std::move(name), Kind::Red);
    } else {
      if (!b.insideSkip() && isBlock(tag.name)) b.softBreak();
      b.open(std::move(name), Kind::Inline);
    }
  }
  // Only a stretch opened by start and end tags passes to the next verse. A q element that
  // encloses its text is closed by finish and does not carry over.
  _carryRed = b.redOpen();
  b.finish();
  return verse;
}

// Counts the words of the rendered text and those that overlap a tagged range. Splitting on the
// plain space is enough because put writes no other white space.
WordCoverage strongsCoverage(const RenderedVerse& verse) {
  WordCoverage out;
  const std::u16string& t = verse.text;
  std::size_t i = 0;
  while (i < t.size()) {
    while (i < t.size() && t[i] == u' ') ++i;
    const std::size_t start = i;
    bool wordy = false;
    for (; i < t.size() && t[i] != u' '; ++i) {
      const char16_t c = t[i];
      // A piece needs a digit or letter to count as a word. From 0xC0 up characters count, except
      // 0x2000 to 0x206F, so a dash or curly quote standing alone is not a word.
      wordy = wordy || (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') ||
              (c >= u'a' && c <= u'z') || (c >= 0xC0 && !(c >= 0x2000 && c <= 0x206F));
    }
    if (!wordy) continue;
    ++out.words;
    for (const TaggedWord& w : verse.strongs) {
      // Both ranges exclude their end, so touching is not overlapping: a word at [4, 7) is not
      // tagged by a range [0, 4).
      if (w.start < static_cast<int>(i) && w.end > static_cast<int>(start)) {
        ++out.tagged;
        break;
      }
    }
  }
  return out;
}

}  // namespace cv::tools
