// One pass over the entry's markup, keeping a small stack of open elements.
#include "osis_pieces.h"

#include <cstdint>
#include <optional>

#include "../convert_bible/markup_tag.h"

namespace cv::tools {
namespace {

// Finds one attribute by walking name and quoted value in turn. A value is passed over whole, so
// text inside it that looks like an attribute is not taken for one. The result is a view into
// attrs; a name without "=" is skipped.
std::optional<std::string_view> attr(std::string_view attrs, std::string_view key) {
  std::size_t i = 0;
  while (i < attrs.size()) {
    while (i < attrs.size() && (attrs[i] == ' ' || attrs[i] == '\t' || attrs[i] == '\n')) ++i;
    const std::size_t nameStart = i;
    while (i < attrs.size() && attrs[i] != '=' && attrs[i] != ' ') ++i;
    const std::string_view name = attrs.substr(nameStart, i - nameStart);
    if (i >= attrs.size() || attrs[i] != '=') {
      ++i;
      continue;
    }
    ++i;
    // An unquoted value is not read as one: the loop goes on from here and takes it for the next
    // name. The position is already past the "=", so the loop still advances.
    if (i >= attrs.size() || (attrs[i] != '"' && attrs[i] != '\'')) continue;
    const char quote = attrs[i++];
    const std::size_t valueStart = i;
    while (i < attrs.size() && attrs[i] != quote) ++i;
    const std::string_view value = attrs.substr(valueStart, i - valueStart);
    ++i;
    if (name == key) return value;
  }
  return std::nullopt;
}

// Expects a valid code point, which appendDecoded checks first. The lead byte carries the high
// bits and each further byte six more: U+00E9 gives 0xC3 0xA9.
void appendUtf8(std::uint32_t cp, std::string& out) {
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

void appendDecoded(std::string_view raw, std::string& out) {
  for (std::size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] != '&') {
      out += raw[i];
      continue;
    }
    const std::size_t semi = raw.find(';', i);
    // An ampersand with no semicolon within the next ten bytes is ordinary text, as in "bread &
    // wine", and is kept.
    if (semi == std::string_view::npos || semi - i > 10) {
      out += raw[i];
      continue;
    }
    const std::string_view e = raw.substr(i + 1, semi - i - 1);
    if (e == "amp") out += '&';
    else if (e == "lt") out += '<';
    else if (e == "gt") out += '>';
    else if (e == "quot") out += '"';
    else if (e == "apos") out += '\'';
    else if (e == "nbsp") out += ' ';
    else if (e.size() > 1 && e[0] == '#') {
      const bool hex = e[1] == 'x' || e[1] == 'X';
      std::uint32_t cp = 0;
      for (char c : e.substr(hex ? 2 : 1)) {
        const int d = (c >= '0' && c <= '9')               ? c - '0'
                      : hex && (c >= 'a' && c <= 'f')      ? c - 'a' + 10
                      : hex && (c >= 'A' && c <= 'F')      ? c - 'A' + 10
                                                           : -1;
        // Testing the size before the next digit is added keeps the product within 32 bits however
        // many digits follow. A bad digit sets the value to 0, which appends nothing.
        if (d < 0 || cp > 0x10FFFF) {
          cp = 0;
          break;
        }
        cp = cp * (hex ? 16 : 10) + static_cast<std::uint32_t>(d);
      }
      if (cp != 0 && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF)) appendUtf8(cp, out);
    }
    // Moves to the semicolon, and the loop's own step goes past it. A reference that matched no
    // case above is thereby dropped whole.
    i = semi;
  }
}

bool breaks(std::string_view name) {
  return name == "p" || name == "lb" || name == "l" || name == "lg" || name == "item" ||
         name == "list" || name == "table";
}

}  // namespace

std::vector<OsisPiece> splitOsis(std::string_view osis) {
  std::vector<OsisPiece> out;
  int skip = 0;        // inside a note
  int collecting = 0;  // inside a title or bold run
  OsisPiece run;
  auto text = [&](std::string_view raw) {
    if (skip > 0 || raw.empty()) return;
    if (collecting > 0) {
      appendDecoded(raw, run.text);
      return;
    }
    // Text after text extends the same piece, so a tag that yields no piece does not split the
    // sentence around it.
    if (out.empty() || out.back().kind != OsisPiece::Kind::Text) out.push_back({});
    appendDecoded(raw, out.back().text);
  };
  auto mark = [&](OsisPiece::Kind kind) {
    // Inside a note, title or bold run no mark is made, so a line break within a title leaves the
    // title one piece.
    if (skip == 0 && collecting == 0) out.push_back({kind, {}, {}});
  };

  std::size_t i = 0;
  std::vector<std::string> open;  // names of the open elements that matter here
  while (i < osis.size()) {
    const std::size_t lt = osis.find('<', i);
    if (lt == std::string_view::npos) {
      text(osis.substr(i));
      break;
    }
    text(osis.substr(i, lt - i));
    const std::size_t gt = osis.find('>', lt);
    // A tag that is never closed ends the pass; the text before it has already been kept.
    if (gt == std::string_view::npos) break;
    i = gt + 1;
    const MarkupTag tag = parseMarkupTag(osis.substr(lt + 1, gt - lt - 1));
    if (tag.name.empty() || tag.name[0] == '!' || tag.name[0] == '?') continue;
    if (tag.selfClosing) {
      // A paragraph can be marked by a pair of empty div elements. Only the one with sID, the
      // start, makes a break, so the pair does not make two.
      if (tag.name == "div" && attr(tag.attrs, "sID") && attr(tag.attrs, "type") == "x-p") mark(OsisPiece::Kind::Break);
      else if (tag.name == "lb" || tag.name == "p") mark(OsisPiece::Kind::Break);
      continue;
    }
    if (tag.closing) {
      if (tag.name == "note") {
        // The test keeps a stray closing tag from taking the depth below zero, which would
        // unbalance the notes after it.
        if (skip > 0) --skip;
      } else if ((tag.name == "title" || tag.name == "hi") && !open.empty()) {
        const std::string top = std::move(open.back());
        open.pop_back();
        // A "hi-plain" element never raised the depth, so its end must not lower it. In a title
        // holding an italic word the depth goes 1, 2, 1, 0, and the title is put out whole at 0.
        if (top != "hi-plain" && collecting > 0 && --collecting == 0) {
          if (skip == 0) out.push_back(std::move(run));
          run = {};
        }
      } else if (tag.name == "cell") {
        mark(OsisPiece::Kind::Cell);
      } else if (tag.name == "row") {
        mark(OsisPiece::Kind::RowEnd);
      } else if (breaks(tag.name)) {
        mark(OsisPiece::Kind::Break);
      }
      continue;
    }
    if (tag.name == "note") {
      ++skip;
    } else if (tag.name == "title" && collecting == 0) {
      ++collecting;
      open.emplace_back("title");
      run = {OsisPiece::Kind::Title, {}, std::string(attr(tag.attrs, "type").value_or(""))};
    } else if (tag.name == "hi" && collecting == 0 && attr(tag.attrs, "type") == "bold") {
      ++collecting;
      open.emplace_back("hi");
      run = {OsisPiece::Kind::Bold, {}, {}};
    } else if (tag.name == "hi") {
      // Both kinds of closing tag read just "hi", so the stack records which one was opened:
      // inside a run it deepens the run, outside it changes nothing.
      open.emplace_back(collecting > 0 ? "hi-inner" : "hi-plain");
      if (collecting > 0) ++collecting;
    } else if (tag.name == "row") {
      mark(OsisPiece::Kind::RowStart);
    } else if (breaks(tag.name)) {
      mark(OsisPiece::Kind::Break);
    }
  }
  return out;
}

std::string squeeze(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  bool space = false;
  for (char c : text) {
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
      // The space is only noted here and written before the next visible character, so none
      // appears at either end: " a \n b " gives "a b".
      space = !out.empty();
      continue;
    }
    if (space) out += ' ';
    space = false;
    out += c;
  }
  return out;
}

}  // namespace cv::tools
