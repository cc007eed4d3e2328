// TEI dictionary entries: the header (word, transliteration, pronunciation) and the body split
// into derivation, sense and KJV renderings the way Strong's entries are laid out:
// "<derivation>; <sense>:--<renderings>." (Greek) or "<derivation>; <sense>: - <renderings>."
// (Hebrew, where "{word}" stands for "word," of the printed text).
#include "lexicon_entry.h"

#include <charconv>
#include <cstdint>

#include "markup_tag.h"

namespace cv::tools {
namespace {

struct Tag : MarkupTag {
  bool has(std::string_view key, std::string_view value) const {
    const std::string needle = std::string(key) + "=\"" + std::string(value) + "\"";
    return attrs.find(needle) != std::string_view::npos;
  }
  std::string_view attr(std::string_view key) const {
    const std::string needle = std::string(key) + "=\"";
    const std::size_t at = attrs.find(needle);
    if (at == std::string_view::npos) return {};
    const std::size_t start = at + needle.size();
    const std::size_t end = attrs.find('"', start);
    return end == std::string_view::npos ? std::string_view{} : attrs.substr(start, end - start);
  }
};

Tag parseTag(std::string_view inner) { return Tag{parseMarkupTag(inner)}; }

std::string decodeEntities(std::string_view raw) {
  std::string out;
  for (std::size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] == '&') {
      const std::size_t semi = raw.find(';', i);
      if (semi != std::string_view::npos && semi - i <= 6) {
        const std::string_view e = raw.substr(i + 1, semi - i - 1);
        const char* rep = e == "amp" ? "&" : e == "lt" ? "<" : e == "gt" ? ">"
                        : e == "quot" ? "\"" : e == "apos" ? "'" : nullptr;
        if (rep) {
          out += rep;
          i = semi;
          continue;
        }
      }
    }
    out += raw[i];
  }
  return out;
}

// Collapses white space runs to one space and trims.
std::string squeeze(std::string_view s) {
  std::string out;
  bool space = false;
  for (char c : s) {
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
      space = true;
      continue;
    }
    if (space && !out.empty()) out += ' ';
    space = false;
    out += c;
  }
  return out;
}

void replaceAll(std::string& s, std::string_view from, std::string_view to) {
  for (std::size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
    s.replace(at, from.size(), to);
}

// "{word}" is how the Hebrew module writes "word," of the printed dictionary.
std::string unbrace(std::string s) {
  std::string out;
  for (char c : s) {
    if (c == '{') continue;
    if (c == '}') {
      out += ',';
      continue;
    }
    out += c;
  }
  out = squeeze(out);
  replaceAll(out, ",)", "),");
  replaceAll(out, ",,", ",");
  replaceAll(out, ",.", ".");
  replaceAll(out, ",;", ";");
  replaceAll(out, ",:", ":");
  while (!out.empty() && out.back() == ',') out.pop_back();
  return out;
}

// "G0025" / "H011" -> "G25" / "H11"; other texts unchanged.
std::string refText(std::string_view text) {
  if (text.size() < 2 || (text[0] != 'H' && text[0] != 'G')) return std::string(text);
  std::uint32_t n = 0;
  const auto r = std::from_chars(text.data() + 1, text.data() + text.size(), n);
  if (r.ec != std::errc() || r.ptr != text.data() + text.size()) return std::string(text);
  return std::string(1, text[0]) + std::to_string(n);
}

// Superscript letters of the transliterations ("y<hi rend="super">e</hi>hôvâh").
std::string superscript(std::string_view s) {
  if (s == "e") return "\u1D49";
  if (s == "o") return "\u1D52";
  return std::string(s);
}

std::string trimTrailingStop(std::string s) {
  while (!s.empty() && (s.back() == '.' || s.back() == ' ')) s.pop_back();
  return s;
}

}  // namespace

std::optional<LexiconEntry> LexiconEntry::fromTei(std::string_view tei) {
  LexiconEntry e;
  // Body text outside <def> and inside <orig> is derivation; the rest of <def> is the sense
  // and renderings. <lb/> inside <def> is kept as a marker for the Hebrew split.
  std::string derivation, definition;
  bool headerDone = false, inDef = false, inOrig = false, superOn = false;
  int orthDepth = 0;  // inside an <orth> element
  std::string_view orthType;
  bool headOrth = false;  // the current <orth> fills a header field
  std::string* headTarget = nullptr;
  bool inPron = false, headPron = false;
  constexpr char kLineMark = '\x01';

  auto body = [&]() -> std::string& { return inDef && !inOrig ? definition : derivation; };

  std::size_t i = 0;
  while (i < tei.size()) {
    const std::size_t lt = tei.find('<', i);
    const std::string_view text = tei.substr(i, lt == std::string_view::npos ? std::string_view::npos : lt - i);
    if (!text.empty()) {
      std::string decoded = decodeEntities(text);
      if (superOn) decoded = superscript(decoded);
      if (orthDepth > 0) {
        if (headOrth) {
          if (headTarget) *headTarget += decoded;
        } else if (orthType != "writing" && headerDone) {
          body() += decoded;
        }
      } else if (inPron && headPron) {
        e.p += decoded;
      } else if (headerDone) {
        body() += decoded;
      }
    }
    if (lt == std::string_view::npos) break;
    const std::size_t gt = tei.find('>', lt);
    if (gt == std::string_view::npos) break;
    i = gt + 1;
    const Tag tag = parseTag(tei.substr(lt + 1, gt - lt - 1));

    if (tag.name == "orth") {
      if (tag.closing) {
        orthDepth = 0;
        headOrth = false;
        headTarget = nullptr;
        if (headerDone) body() += ' ';
      } else if (!tag.selfClosing) {
        orthDepth = 1;
        orthType = tag.attr("type");
        headOrth = false;
        headTarget = nullptr;
        if (!headerDone) {
          if (orthType.empty() && e.w.empty()) headTarget = &e.w;
          else if (orthType == "trans" && e.t.empty()) headTarget = &e.t;
          headOrth = true;
        }
      }
    } else if (tag.name == "pron") {
      if (tag.closing) {
        inPron = false;
        headerDone = true;
      } else if (!tag.selfClosing) {
        inPron = true;
        headPron = !headerDone;
      }
    } else if (tag.name == "def") {
      headerDone = true;
      inDef = !tag.closing;
    } else if (tag.name == "orig") {
      inOrig = !tag.closing;
    } else if (tag.name == "hi") {
      superOn = !tag.closing && tag.has("rend", "super");
    } else if (tag.name == "lb") {
      if (headerDone) {
        if (inDef && !inOrig) definition += kLineMark;
        else derivation += ' ';
      }
    } else if (tag.name == "ref") {
      if (!tag.closing) {
        // The element's text is the code as printed; normalise it and skip the raw text.
        const std::size_t close = tei.find("</ref>", i);
        if (close != std::string_view::npos) {
          if (headerDone) body() += refText(decodeEntities(tei.substr(i, close - i)));
          i = close + 6;
        }
      }
    }
  }

  e.w = squeeze(e.w);
  e.t = unbrace(squeeze(e.t));
  e.p = unbrace(squeeze(e.p));

  std::string sense = definition;
  std::string deriv = derivation;
  // Hebrew entries carry their derivation as the first clause of <def>.
  if (squeeze(deriv).empty()) {
    const std::size_t mark = sense.find(kLineMark);
    std::size_t split = mark;
    std::size_t skip = 1;
    if (split == std::string::npos) {
      split = sense.find("; ");
      if (split != std::string::npos) {
        ++split;  // keep the semicolon with the derivation
        skip = 0;
      }
    }
    // Only a clause that comes before the renderings counts as the derivation.
    const std::size_t renderAt = sense.find(": -");
    if (split != std::string::npos && (renderAt == std::string::npos || split < renderAt)) {
      deriv = sense.substr(0, split);
      sense = sense.substr(split + skip);
    }
  }
  for (char& c : sense)
    if (c == kLineMark) c = ' ';

  std::string renderings;
  bool separated = false;
  for (std::string_view sep : {":--", ": -", ":-"}) {
    const std::size_t at = sense.find(sep);
    if (at == std::string::npos) continue;
    renderings = sense.substr(at + sep.size());
    sense = sense.substr(0, at);
    separated = true;
    break;
  }
  if (!separated) {  // a few Hebrew entries lack the colon: "... Ezek 25:13 - Dedan."
    const std::size_t at = sense.rfind(" - ");
    if (at != std::string::npos) {
      renderings = sense.substr(at + 3);
      sense = sense.substr(0, at);
    }
  }

  std::string remark;
  renderings = squeeze(renderings);
  for (std::string_view lead : {". Compare ", ". See ", ". Also "}) {
    const std::size_t at = renderings.find(lead);
    if (at == std::string::npos) continue;
    remark = renderings.substr(at + 2);
    renderings = renderings.substr(0, at);
    break;
  }
  if (remark.empty()) {
    for (std::string_view lead : {"Compare ", "See "}) {
      if (renderings.rfind(lead, 0) == 0) {
        remark = renderings;
        renderings.clear();
        break;
      }
    }
  }

  e.s = trimTrailingStop(unbrace(squeeze(sense)));
  e.d = unbrace(squeeze(deriv));
  if (!remark.empty()) {
    remark = unbrace(squeeze(remark));
    e.d = e.d.empty() ? remark : e.d + " " + remark;
  }
  e.k = trimTrailingStop(unbrace(renderings));

  if (e.w.empty() && e.t.empty() && e.k.empty() && (e.s.empty() || e.s == "Not Used"))
    return std::nullopt;
  return e;
}

}  // namespace cv::tools
