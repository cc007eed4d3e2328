// Paragraph sizes from cached word advances: words shaped once per font on Pango's own shaper,
// lines broken greedily as Pango breaks them, line heights from one-line layouts per style set.
#include "text/rich_measure.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <cstdint>
#include <string_view>

#include "platform/text.h"
#include "text/rich_layout.h"

namespace cv {
namespace {

struct ViewHash {
  using is_transparent = void;
  std::size_t operator()(std::u16string_view s) const { return std::hash<std::u16string_view>{}(s); }
};

// A code point below U+10000 (the only ones measured here) as UTF-8.
inline void appendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    const char b[2] = {static_cast<char>(0xC0 | (c >> 6)), static_cast<char>(0x80 | (c & 0x3F))};
    out.append(b, 2);
  } else if (c < 0x10000) {
    const char b[3] = {static_cast<char>(0xE0 | (c >> 12)), static_cast<char>(0x80 | ((c >> 6) & 0x3F)),
                       static_cast<char>(0x80 | (c & 0x3F))};
    out.append(b, 3);
  } else {
    char buf[6];
    const int n = g_unichar_to_utf8(static_cast<gunichar>(c), buf);
    out.append(buf, static_cast<std::size_t>(n));
  }
}

// What the quick rules need to know of an ASCII character, looked up once per character.
enum : unsigned char {
  kMeasurable = 1,  // shaped and broken here at all
  kQuick = 2,       // its line breaking the quick rules decide exactly as Pango does
  kLetter = 4,      // an ASCII letter
  kNoBreakAfterSpace = 8,  // a space before it is no break: " .,;:!?"
};
constexpr std::array<unsigned char, 128> kAscii = [] {
  std::array<unsigned char, 128> t{};
  for (int c = 0x20; c < 0x7F; ++c) t[c] = kMeasurable;
  for (int c = 'a'; c <= 'z'; ++c) t[c] |= kQuick | kLetter;
  for (int c = 'A'; c <= 'Z'; ++c) t[c] |= kQuick | kLetter;
  for (int c = '0'; c <= '9'; ++c) t[c] |= kQuick;
  for (char c : std::string_view(" .,;:!?'-")) t[static_cast<unsigned char>(c)] |= kQuick;
  for (char c : std::string_view(" .,;:!?")) t[static_cast<unsigned char>(c)] |= kNoBreakAfterSpace;
  return t;
}();

// Characters shaped and broken here at all: Latin letters and common punctuation. Anything
// else (other scripts, combining marks, emoji, controls, format characters) is left to Pango.
bool measurable(char32_t c) {
  if (c < 0x80) return kAscii[c] & kMeasurable;
  if (c < 0xA0 || c == 0xAD) return false;
  if (c < 0x250) return true;
  return (c >= 0x2010 && c <= 0x2027) || (c >= 0x2030 && c <= 0x205E);
}

// The Private Use Area, where the icon fonts put their glyphs: line breaking takes these as
// letters.
constexpr bool privateUse(char32_t c) { return c >= 0xE000 && c <= 0xF8FF; }

// A width not known yet: the word (or pair) waits in a batch to be shaped.
constexpr int kPending = std::numeric_limits<int>::min();

}  // namespace

// One glyph of a word shaped alone, and the character (UTF-16 offset into the word) it is for.
struct RichMeasure::WordGlyph {
  PangoGlyphInfo info{};
  int unit = 0;
};

// What shaping two characters together changes in each one's glyph (width, x and y offset),
// against each shaped alone; `ok` only when each is one glyph, the same one both ways.
struct RichMeasure::PairGlyphs {
  bool ok = false;
  PangoGlyph glyph[2] = {0, 0};
  int width[2] = {0, 0}, x[2] = {0, 0}, y[2] = {0, 0};
};

// A font as Pango picks it for some characters of a style, with the "sups" feature or without.
struct RichMeasure::Face {
  PangoFont* font = nullptr;
  bool sups = false;
  std::unordered_map<std::u16string, int, ViewHash, std::equal_to<>> widths;  // Pango units
  // Two characters either side of a break: what shaping them together adds to the first's and
  // to the second's advance.
  std::unordered_map<std::uint64_t, std::pair<int, int>> pairs;
  // Each word's glyphs as shaped alone, and what shaping a pair together changes in either
  // side's glyph, for painting lines without shaping them again.
  std::unordered_map<std::u16string, std::vector<WordGlyph>, ViewHash, std::equal_to<>> glyphs;
  std::unordered_map<std::uint64_t, PairGlyphs> pairGlyphs;
  // The same for a character and a cluster of several (a ligature) after it, keyed by the
  // character and the cluster; shaped when painting first meets them.
  std::unordered_map<std::u16string, PairGlyphs, ViewHash, std::equal_to<>> clusterPairs;
  // How far Pango's baseline shift raises a superscript in this font: 0 not looked up yet, 1
  // `rise` holds it, -1 the shift moves it sideways too.
  int riseState = 0;
  int rise = 0;
};

// One run style's font: its font set and, per character, the face Pango would itemize it into.
struct RichMeasure::StyleFont {
  FontFamilies families;
  double scale = 1.0;  // the text scale it was made for: with the families, its font set
  std::uint64_t used = 0;  // the measuring call that used it last
  double size = 0;  // pixels, the text scale applied
  int weight = 400;
  bool italic = false;
  bool superscript = false;
  PangoFontset* fontset = nullptr;
  bool sups = false;
  std::array<short, 0x250> latin{};  // face + 2; 0 unknown, 1 none
  std::unordered_map<char32_t, int> other;
};

// One character of a paragraph being measured.
struct RichMeasure::Probe {
  int face = -1;  // -1: an icon
  int vstyle = 0;
  int iconWidth = 0;
};

// Only characters of the Basic Multilingual Plane are measured, so character i is text[i].
struct RichMeasure::Paragraph {
  std::u16string text;
  std::vector<Probe> chars;
  // Per position 0..n: 0 no break before it, 1 a break, 2 a break that drops the space before.
  std::vector<unsigned char> breaks;
};

struct RichMeasure::Scratch {
  Paragraph paragraph;
  std::vector<Piece> pieces;
  // The paragraph `paragraph` and `pieces` hold, while valid: a view asks for its natural width,
  // then for its height at a width.
  RichText last;
  double lastScale = 0;
  bool lastValid = false;
  // The lines it was last broken into, while valid: at `linesWidth`, where each line after
  // the first starts, and each line's height and baseline (Pango units).
  bool linesValid = false;
  double linesWidth = 0;
  std::vector<int> lineStarts;
  std::vector<std::pair<int, int>> lineMetrics;
  std::vector<Missing> missing;
  std::vector<MissingPair> pairs;
  std::vector<int> styles;
};

RichMeasure::RichMeasure(Glib::RefPtr<Pango::Context> context)
    : _context(std::move(context)), _scratch(std::make_unique<Scratch>()) {}

RichMeasure::~RichMeasure() {
  for (auto& f : _faces) g_object_unref(f->font);
  for (auto& s : _styleFonts) g_object_unref(s->fontset);
}

namespace {

struct Shared {
  std::weak_ptr<RichMeasure> measure;
};
std::vector<Shared>& sharedMeasures() {
  static std::vector<Shared> list;
  return list;
}

}  // namespace

std::shared_ptr<RichMeasure> RichMeasure::forContext(const Glib::RefPtr<Pango::Context>& context) {
  // The one asked for last outlives its views, so a screen opened again finds its words shaped.
  static std::shared_ptr<RichMeasure> kept;
  if (kept && kept->serves(context)) return kept;
  auto& list = sharedMeasures();
  std::erase_if(list, [](const Shared& s) { return s.measure.expired(); });
  for (const Shared& s : list) {
    auto m = s.measure.lock();
    if (m && m->serves(context)) return kept = m;
  }
  auto m = std::make_shared<RichMeasure>(context);
  list.push_back(Shared{m});
  return kept = m;
}

bool RichMeasure::serves(const Glib::RefPtr<Pango::Context>& context) const {
  PangoContext* a = _context->gobj();
  PangoContext* b = context->gobj();
  if (a == b) return true;
  if (pango_context_get_font_map(a) != pango_context_get_font_map(b)) return false;
  if (pango_cairo_context_get_resolution(a) != pango_cairo_context_get_resolution(b)) return false;
  if (pango_context_get_language(a) != pango_context_get_language(b)) return false;
  if (pango_context_get_round_glyph_positions(a) != pango_context_get_round_glyph_positions(b)) {
    return false;
  }
  const cairo_font_options_t* oa = pango_cairo_context_get_font_options(a);
  const cairo_font_options_t* ob = pango_cairo_context_get_font_options(b);
  if ((oa == nullptr) != (ob == nullptr)) return false;
  return oa == nullptr || cairo_font_options_equal(oa, ob);
}

int RichMeasure::styleFontOf(const RichStyle& style, double scale) {
  const double size = std::max(1.0, style.size * scale);
  const int weight = std::clamp(style.weight, 100, 1000);
  for (std::size_t i = 0; i < _styleFonts.size(); ++i) {
    const StyleFont& f = *_styleFonts[i];
    if (f.size == size && f.weight == weight && f.italic == style.italic &&
        f.superscript == style.superscript && f.families == style.families) {
      _styleFonts[i]->used = _clock;
      return static_cast<int>(i);
    }
  }
  auto sf = std::make_unique<StyleFont>();
  sf->families = style.families;
  sf->scale = scale;
  sf->used = _clock;
  sf->size = size;
  sf->weight = weight;
  sf->italic = style.italic;
  sf->superscript = style.superscript;
  sf->sups = style.superscript && richSupsByFeature(_context, style, scale);
  const Pango::FontDescription desc = richFontOf(style, scale);
  sf->fontset = pango_context_load_fontset(_context->gobj(), desc.gobj(),
                                           pango_context_get_language(_context->gobj()));
  if (!sf->fontset) return -1;
  _styleFonts.push_back(std::move(sf));
  _grew = true;
  return static_cast<int>(_styleFonts.size()) - 1;
}

int RichMeasure::faceOf(StyleFont& sf, char32_t c) {
  if (c < sf.latin.size() && sf.latin[c] != 0) return sf.latin[c] - 2;
  if (c >= sf.latin.size()) {
    if (auto it = sf.other.find(c); it != sf.other.end()) return it->second;
  }
  int face = -1;
  PangoFont* font = pango_fontset_get_font(sf.fontset, static_cast<guint>(c));
  if (font && pango_font_has_char(font, static_cast<gunichar>(c))) {
    for (std::size_t i = 0; i < _faces.size() && face < 0; ++i) {
      if (_faces[i]->font == font && _faces[i]->sups == sf.sups) face = static_cast<int>(i);
    }
    if (face < 0) {
      auto f = std::make_unique<Face>();
      f->font = font;
      f->sups = sf.sups;
      font = nullptr;  // the face keeps the reference
      face = static_cast<int>(_faces.size());
      _faces.push_back(std::move(f));
    }
  }
  if (font) g_object_unref(font);
  if (c < sf.latin.size()) {
    sf.latin[c] = static_cast<short>(face + 2);
  } else {
    sf.other.emplace(c, face);
  }
  return face;
}

int RichMeasure::vstyleOf(const RichStyle& style, int styleFont, int face, char32_t sample,
                          double scale) {
  // What sets a line's height: the face and its size, the raise, the line height, an icon.
  for (std::size_t i = 0; i < _vstyles.size(); ++i) {
    const VStyle& v = _vstyles[i];
    if (v.styleFont == styleFont && v.face == face && v.scale == scale &&
        v.style.lineHeight == style.lineHeight &&
        v.style.icon == style.icon &&
        (!style.icon || (v.sample == sample && v.style.spacingAfter == style.spacingAfter))) {
      return static_cast<int>(i);
    }
  }
  _vstyles.push_back(VStyle{style, sample, styleFont, face, scale});
  return static_cast<int>(_vstyles.size()) - 1;
}

int RichMeasure::iconWidth(const RichStyle& style, int styleFont, char32_t c, double scale) {
  for (const IconWidth& i : _iconWidths) {
    if (i.styleFont == styleFont && i.c == c && i.spacingAfter == style.spacingAfter) return i.width;
  }
  // As RichLayout reserves it: the glyph laid out alone, plus the spacing after it.
  std::string utf8;
  appendUtf8(utf8, c);
  Glib::RefPtr<Pango::Layout> glyph = Pango::Layout::create(_context);
  glyph->set_text(utf8);
  glyph->set_font_description(richFontOf(style, scale));
  int w = 0, h = 0;
  glyph->get_size(w, h);
  const int width = w + static_cast<int>(std::lround(style.spacingAfter * PANGO_SCALE));
  _iconWidths.push_back(IconWidth{styleFont, c, style.spacingAfter, width});
  return width;
}

std::optional<int> RichMeasure::shiftedRise(int vstyle, char16_t c) {
  const VStyle& v = _vstyles[static_cast<std::size_t>(vstyle)];
  Face& f = *_faces[static_cast<std::size_t>(v.face)];
  if (f.riseState == 0) {
    f.riseState = -1;
    // Pango's shift comes from the font's superscript metrics: one character laid out shows it.
    RichLayout sample(_context);
    sample.setText(RichText{{RichRun{std::u16string(1, c), v.style, nullptr, RichCursor::inherit}}},
                   v.scale);
    PangoLayoutLine* line = pango_layout_get_line_readonly(sample.pangoLayout()->gobj(), 0);
    if (line && line->runs && !line->runs->next) {
      const auto* run = static_cast<const PangoGlyphItem*>(line->runs->data);
      if (run->item->analysis.font == f.font && run->start_x_offset == 0 &&
          run->end_x_offset == 0) {
        f.riseState = 1;
        f.rise = run->y_offset;
      }
    }
  }
  if (f.riseState < 0) return std::nullopt;
  return f.rise;
}

std::pair<int, int> RichMeasure::lineMetrics(const std::vector<int>& vstyles) {
  auto [it, fresh] = _lineHeights.try_emplace(vstyles, std::pair<int, int>{0, 0});
  if (!fresh) return it->second;
  RichText sample;
  for (int v : vstyles) {
    const VStyle& vs = _vstyles[static_cast<std::size_t>(v)];
    std::string utf8;
    appendUtf8(utf8, vs.sample);
    std::u16string text = text::toU16(utf8);
    sample.runs.push_back(RichRun{std::move(text), vs.style, nullptr, RichCursor::inherit});
  }
  RichLayout layout(_context);
  layout.setText(std::move(sample), _vstyles[static_cast<std::size_t>(vstyles.front())].scale);
  int w = 0, h = 0;
  layout.pangoLayout()->get_size(w, h);
  it->second = {h, layout.pangoLayout()->get_baseline()};
  return it->second;
}

bool RichMeasure::analyse(const RichText& text, double scale, Paragraph& out) {
  out.text.clear();
  out.chars.clear();
  std::size_t units = 0;
  for (const RichRun& run : text.runs) units += run.text.size();
  out.text.reserve(units);
  out.chars.reserve(units);
  bool quick = true;
  const RichStyle* prev = nullptr;
  int styleFont = -1;
  int lastFace = -2, lastVStyle = 0;
  for (const RichRun& run : text.runs) {
    if (run.text.empty()) continue;
    const RichStyle& s = run.style;
    if (s.letterSpacing != 0) return false;
    const bool sameFont = prev && prev->families == s.families && prev->size == s.size &&
                          prev->weight == s.weight && prev->italic == s.italic &&
                          prev->superscript == s.superscript;
    const bool sameLine = sameFont && prev->lineHeight == s.lineHeight && !prev->icon && !s.icon;
    if (!sameFont) styleFont = styleFontOf(s, scale);
    if (styleFont < 0) return false;
    if (!sameLine) lastFace = -2;
    prev = &s;
    StyleFont& sf = *_styleFonts[static_cast<std::size_t>(styleFont)];
    out.text += run.text;
    for (const char16_t unit : run.text) {
      // Surrogates (pairs or lone) are never measured here.
      if (unit >= 0xD800 && unit < 0xE000) return false;
      const char32_t c = unit;
      Probe p;
      if (s.icon) {
        // Icons are one unit each, laid out at the run's own size and spacing.
        const int face = faceOf(sf, c);
        if (face < 0) return false;
        p.face = -1;
        p.iconWidth = iconWidth(s, styleFont, c, scale);
        p.vstyle = vstyleOf(s, styleFont, face, c, scale);
        // A private-use glyph breaks as a letter does.
        quick = quick && privateUse(c);
      } else {
        if (c < 0x80) {
          const unsigned char k = kAscii[c];
          if (!(k & kMeasurable)) return false;
          quick = quick && (k & kQuick);
        } else {
          if (!measurable(c)) return false;
          quick = quick && c == 0x2019;  // the right single quote, the usual apostrophe
        }
        const short known = c < sf.latin.size() ? sf.latin[c] : short{0};
        p.face = known != 0 ? known - 2 : faceOf(sf, c);
        if (p.face < 0) return false;
        if (p.face != lastFace) {
          lastFace = p.face;
          lastVStyle = vstyleOf(s, styleFont, p.face, c, scale);
        }
        p.vstyle = lastVStyle;
      }
      out.chars.push_back(p);
    }
  }
  const std::size_t n = out.chars.size();
  if (n == 0) return false;
  out.breaks.assign(n + 1, 0);
  out.breaks[n] = 1;
  if (quick) {
    // Every character is ASCII here, the apostrophe or a private-use icon.
    const std::u16string& t = out.text;
    if (t.back() == u' ') out.breaks[n] = 2;
    for (std::size_t i = 1; i < n; ++i) {
      const char16_t a = t[i - 1];
      if (a != u' ' && a != u'-') continue;
      const char16_t b = t[i];
      const unsigned char k = b < 0x80 ? kAscii[b] : privateUse(b) ? kLetter : 0;
      if (a == ' ') {
        if (!(k & kNoBreakAfterSpace)) out.breaks[i] = 2;
      } else if (k & kLetter) {
        out.breaks[i] = 1;
      }
    }
    return true;
  }
  // Pango's own line break rules for the rest.
  std::string utf8;
  utf8.reserve(n + n / 4);
  for (const char16_t c : out.text) appendUtf8(utf8, c);
  std::vector<PangoLogAttr> attrs(n + 1);
  pango_get_log_attrs(utf8.data(), static_cast<int>(utf8.size()), -1,
                      pango_context_get_language(_context->gobj()), attrs.data(),
                      static_cast<int>(attrs.size()));
  for (std::size_t i = 1; i <= n; ++i) {
    if (!attrs[i].is_line_break && i < n) continue;
    if (attrs[i].break_inserts_hyphen) return false;
    // Pango leaves a white character before a break out of the line's width.
    const bool white = attrs[i - 1].is_white;
    if (white && out.text[i - 1] != u' ') return false;
    out.breaks[i] = white ? 2 : 1;
  }
  return true;
}

namespace {

// Shapes `words` in `face`'s font in one call, joined by a character the fonts lack (a space
// would bring its kerning with a word's last letter), and calls back with each word's glyph
// glyphs, each with its character's byte offset in the word.
template <typename Fn>
void shapeBatch(PangoContext* context, PangoFont* font, bool sups,
                const std::vector<std::string_view>& words, Fn perWord) {
  std::string batch;
  std::vector<int> starts, ends;
  for (std::string_view w : words) {
    starts.push_back(static_cast<int>(batch.size()));
    batch += w;
    ends.push_back(static_cast<int>(batch.size()));
    batch += "\xEE\x80\x80";  // U+E000
  }
  PangoAnalysis analysis{};
  analysis.font = font;
  analysis.level = 0;
  analysis.gravity = PANGO_GRAVITY_SOUTH;
  analysis.script = PANGO_SCRIPT_LATIN;
  analysis.language = pango_context_get_language(context);
  PangoAttribute* features = nullptr;
  GSList extra{};
  if (sups) {
    features = pango_attr_font_features_new("sups");
    extra.data = features;
    analysis.extra_attrs = &extra;
  }
  PangoGlyphString* glyphs = pango_glyph_string_new();
  pango_shape_with_flags(batch.data(), static_cast<int>(batch.size()), batch.data(),
                         static_cast<int>(batch.size()), &analysis, glyphs,
                         pango_context_get_round_glyph_positions(context) ? PANGO_SHAPE_ROUND_POSITIONS
                                                                          : PANGO_SHAPE_NONE);
  if (features) pango_attribute_destroy(features);
  std::size_t word = 0;
  std::vector<std::pair<int, PangoGlyphInfo>> widths;  // (byte in word, glyph)
  auto flush = [&] {
    perWord(word, widths);
    widths.clear();
  };
  for (int g = 0; g < glyphs->num_glyphs; ++g) {
    const int cluster = glyphs->log_clusters[g];
    while (word + 1 < starts.size() && cluster >= starts[word + 1]) {
      flush();
      ++word;
    }
    if (cluster < ends[word]) widths.emplace_back(cluster - starts[word], glyphs->glyphs[g]);
  }
  if (!words.empty()) flush();
  for (++word; word < words.size(); ++word) perWord(word, widths);
  pango_glyph_string_free(glyphs);
}

std::uint64_t pairKey(char32_t a, char32_t b) {
  return (static_cast<std::uint64_t>(a) << 32) | static_cast<std::uint64_t>(b);
}

}  // namespace

void RichMeasure::shapeMissing(std::vector<Missing>& missing, std::vector<MissingPair>& pairs) {
  // Each word and pair is queued once (its entry waits as kPending), so no list needs sorting
  // by text; grouping by face keeps one batch per font.
  std::stable_sort(missing.begin(), missing.end(),
                   [](const Missing& a, const Missing& b) { return a.face < b.face; });
  std::vector<std::string> utf8;
  std::vector<std::string_view> words;
  for (std::size_t from = 0; from < missing.size();) {
    const int face = missing[from].face;
    Face& f = *_faces[static_cast<std::size_t>(face)];
    utf8.clear();
    std::size_t to = from;
    for (; to < missing.size() && missing[to].face == face; ++to) {
      std::string& word = utf8.emplace_back();
      for (const char16_t c : missing[to].entry->first) appendUtf8(word, c);
    }
    words.assign(utf8.begin(), utf8.end());
    for (std::size_t i = from; i < to; ++i) missing[i].entry->second = 0;
    shapeBatch(_context->gobj(), f.font, f.sups, words, [&](std::size_t i, const auto& glyphs) {
      int& total = missing[from + i].entry->second;
      std::vector<WordGlyph>& kept = f.glyphs[missing[from + i].entry->first];
      kept.clear();
      for (const auto& [byte, g] : glyphs) {
        total += g.geometry.width;
        // Measured words hold characters below U+10000 only: one UTF-16 unit each.
        kept.push_back(WordGlyph{g, static_cast<int>(g_utf8_pointer_to_offset(words[i].data(), words[i].data() + byte))});
      }
    });
    _counts.shaped += static_cast<int>(to - from);
    from = to;
  }
  missing.clear();

  // Kerning across a break: each pair shaped together and each character alone; what the pair
  // adds to either side's advance.
  std::stable_sort(pairs.begin(), pairs.end(),
                   [](const MissingPair& a, const MissingPair& b) { return a.face < b.face; });
  for (std::size_t from = 0; from < pairs.size();) {
    const int face = pairs[from].face;
    Face& f = *_faces[static_cast<std::size_t>(face)];
    std::vector<std::string> texts;
    std::size_t to = from;
    for (; to < pairs.size() && pairs[to].face == face; ++to) {
      const std::uint64_t key = pairs[to].entry->first;
      std::string a, b;
      appendUtf8(a, static_cast<char32_t>(key >> 32));
      appendUtf8(b, static_cast<char32_t>(key & 0xFFFFFFFFu));
      texts.push_back(a + b);
      texts.push_back(a);
      texts.push_back(b);
    }
    std::vector<std::string_view> batch(texts.begin(), texts.end());
    std::vector<std::pair<int, int>> sides(batch.size(), {0, 0});  // (first char, second char)
    std::vector<std::vector<std::pair<int, PangoGlyphInfo>>> shaped(batch.size());
    shapeBatch(_context->gobj(), f.font, f.sups, batch, [&](std::size_t i, const auto& glyphs) {
      const int split = static_cast<int>(texts[i - i % 3 + 1].size());
      for (const auto& [byte, g] : glyphs) {
        (byte < split ? sides[i].first : sides[i].second) += g.geometry.width;
      }
      shaped[i] = glyphs;
    });
    for (std::size_t i = from; i < to; ++i) {
      const std::size_t k = (i - from) * 3;
      pairs[i].entry->second = {sides[k].first - sides[k + 1].first, sides[k].second - sides[k + 2].first};
      const auto& both = shaped[k];
      const auto& a = shaped[k + 1];
      const auto& b = shaped[k + 2];
      PairGlyphs& g = f.pairGlyphs[pairs[i].entry->first];
      g = PairGlyphs{};
      if (both.size() != 2 || a.size() != 1 || b.size() != 1 ||
          both[1].first != static_cast<int>(texts[k + 1].size())) {
        continue;
      }
      const PangoGlyphInfo* alone[2] = {&a[0].second, &b[0].second};
      g.ok = true;
      for (int side = 0; side < 2; ++side) {
        const PangoGlyphInfo& with = both[static_cast<std::size_t>(side)].second;
        g.ok = g.ok && with.glyph == alone[side]->glyph;
        g.glyph[side] = with.glyph;
        g.width[side] = with.geometry.width - alone[side]->geometry.width;
        g.x[side] = with.geometry.x_offset - alone[side]->geometry.x_offset;
        g.y[side] = with.geometry.y_offset - alone[side]->geometry.y_offset;
      }
    }
    from = to;
  }
  pairs.clear();
}

bool RichMeasure::collect(const Paragraph& p, std::vector<Piece>& pieces, std::vector<Missing>& missing,
                          std::vector<MissingPair>& pairs) {
  const std::size_t n = p.chars.size();
  const std::u16string_view text(p.text);
  pieces.clear();
  bool known = true;
  // The width of `word` in `face`, or queues it (once) and gives 0.
  auto widthOf = [&](int face, std::u16string_view word) -> long {
    Face& f = *_faces[static_cast<std::size_t>(face)];
    auto it = f.widths.find(word);
    if (it == f.widths.end()) {
      it = f.widths.emplace(std::u16string(word), kPending).first;
      missing.push_back(Missing{face, &*it});
    }
    if (it->second == kPending) {
      known = false;
      return 0;
    }
    return it->second;
  };
  for (std::size_t a = 0, b = 1; b <= n; ++b) {
    if (!p.breaks[b]) continue;
    Piece piece{a, b};
    for (std::size_t i = a; i < b;) {
      const int face = p.chars[i].face;
      std::size_t j = i + 1;
      while (j < b && p.chars[j].face == face) ++j;
      if (face < 0) {
        for (std::size_t c = i; c < j; ++c) piece.width += p.chars[c].iconWidth;
      } else {
        piece.width += widthOf(face, text.substr(i, j - i));
      }
      i = j;
    }
    if (!pieces.empty()) piece.kernPrev = pieces.back().kernNextPrev;
    if (b < n && p.chars[b - 1].face >= 0 && p.chars[b - 1].face == p.chars[b].face) {
      const int face = p.chars[b].face;
      Face& f = *_faces[static_cast<std::size_t>(face)];
      const std::uint64_t key = pairKey(text[b - 1], text[b]);
      auto it = f.pairs.find(key);
      if (it == f.pairs.end()) {
        it = f.pairs.emplace(key, std::pair<int, int>{kPending, kPending}).first;
        pairs.push_back(MissingPair{face, &*it});
      }
      if (it->second.first == kPending) {
        known = false;
      } else {
        piece.kernNext = it->second.first;
        piece.kernNextPrev = it->second.second;
      }
    }
    if (p.breaks[b] == 2 && p.chars[b - 1].face >= 0) {
      piece.dropped = widthOf(p.chars[b - 1].face, u" ") + piece.kernNext;
    }
    pieces.push_back(piece);
    a = b;
  }
  return known;
}

std::size_t RichMeasure::fontSets() const {
  std::vector<std::pair<double, const FontFamilies*>> sets;
  for (const auto& sf : _styleFonts) {
    const bool seen = std::any_of(sets.begin(), sets.end(), [&](const auto& s) {
      return s.first == sf->scale && *s.second == sf->families;
    });
    if (!seen) sets.emplace_back(sf->scale, &sf->families);
  }
  return sets.size();
}

std::size_t RichMeasure::cachedWords() const {
  std::size_t n = 0;
  for (const auto& f : _faces) n += f->widths.size();
  return n;
}

void RichMeasure::trim() {
  ++_clock;
  if (!_grew) return;
  _grew = false;
  // The font sets with the call that used each last, most recent first.
  struct Set {
    double scale;
    const FontFamilies* families;
    std::uint64_t used;
  };
  std::vector<Set> sets;
  for (const auto& sf : _styleFonts) {
    auto it = std::find_if(sets.begin(), sets.end(), [&](const Set& s) {
      return s.scale == sf->scale && *s.families == sf->families;
    });
    if (it == sets.end()) {
      sets.push_back(Set{sf->scale, &sf->families, sf->used});
    } else {
      it->used = std::max(it->used, sf->used);
    }
  }
  if (sets.size() <= kKeptFontSets) return;
  _scratch->lastValid = false;  // its faces and styles are renumbered
  std::stable_sort(sets.begin(), sets.end(), [](const Set& a, const Set& b) { return a.used > b.used; });
  sets.resize(kKeptFontSets);
  auto kept = [&](const StyleFont& sf) {
    return std::any_of(sets.begin(), sets.end(),
                       [&](const Set& s) { return s.scale == sf.scale && *s.families == sf.families; });
  };

  // New indexes of the style fonts and faces that stay (-1: dropped). A face stays while a
  // style font that stays picks it for some character.
  std::vector<int> fontTo(_styleFonts.size(), -1), faceTo(_faces.size(), -1);
  std::vector<bool> faceKept(_faces.size(), false);
  int nextFont = 0;
  for (std::size_t i = 0; i < _styleFonts.size(); ++i) {
    const StyleFont& sf = *_styleFonts[i];
    if (!kept(sf)) continue;
    fontTo[i] = nextFont++;
    for (const short f : sf.latin) {
      if (f >= 2) faceKept[static_cast<std::size_t>(f - 2)] = true;
    }
    for (const auto& [c, f] : sf.other) {
      if (f >= 0) faceKept[static_cast<std::size_t>(f)] = true;
    }
  }
  int nextFace = 0;
  for (std::size_t i = 0; i < _faces.size(); ++i) {
    if (faceKept[i]) faceTo[i] = nextFace++;
  }

  std::vector<std::unique_ptr<StyleFont>> fonts;
  for (std::size_t i = 0; i < _styleFonts.size(); ++i) {
    std::unique_ptr<StyleFont>& sf = _styleFonts[i];
    if (fontTo[i] < 0) {
      g_object_unref(sf->fontset);
      continue;
    }
    for (short& f : sf->latin) {
      if (f >= 2) f = static_cast<short>(faceTo[static_cast<std::size_t>(f - 2)] + 2);
    }
    for (auto& [c, f] : sf->other) {
      if (f >= 0) f = faceTo[static_cast<std::size_t>(f)];
    }
    fonts.push_back(std::move(sf));
  }
  _styleFonts = std::move(fonts);
  std::vector<std::unique_ptr<Face>> faces;
  for (std::size_t i = 0; i < _faces.size(); ++i) {
    if (faceTo[i] < 0) {
      g_object_unref(_faces[i]->font);
    } else {
      faces.push_back(std::move(_faces[i]));
    }
  }
  _faces = std::move(faces);

  std::vector<int> vstyleTo(_vstyles.size(), -1);
  std::vector<VStyle> vstyles;
  for (std::size_t i = 0; i < _vstyles.size(); ++i) {
    VStyle v = _vstyles[i];
    const int font = fontTo[static_cast<std::size_t>(v.styleFont)];
    const int face = v.face >= 0 ? faceTo[static_cast<std::size_t>(v.face)] : -1;
    if (font < 0 || (v.face >= 0 && face < 0)) continue;
    v.styleFont = font;
    v.face = face;
    vstyleTo[i] = static_cast<int>(vstyles.size());
    vstyles.push_back(std::move(v));
  }
  _vstyles = std::move(vstyles);
  std::map<std::vector<int>, std::pair<int, int>> heights;
  for (const auto& [key, h] : _lineHeights) {
    std::vector<int> to;
    to.reserve(key.size());
    for (const int v : key) {
      if (vstyleTo[static_cast<std::size_t>(v)] < 0) break;
      to.push_back(vstyleTo[static_cast<std::size_t>(v)]);
    }
    if (to.size() == key.size()) heights.emplace(std::move(to), h);
  }
  _lineHeights = std::move(heights);
  std::vector<IconWidth> icons;
  for (IconWidth w : _iconWidths) {
    w.styleFont = fontTo[static_cast<std::size_t>(w.styleFont)];
    if (w.styleFont >= 0) icons.push_back(w);
  }
  _iconWidths = std::move(icons);
}

void RichMeasure::prepare(const std::vector<const RichText*>& texts, double textScale) {
  const double scale = std::isfinite(textScale) && textScale > 0 ? textScale : 1.0;
  trim();
  Scratch& k = *_scratch;
  k.lastValid = false;
  k.missing.clear();
  k.pairs.clear();
  for (const RichText* text : texts) {
    if (text && analyse(*text, scale, k.paragraph)) collect(k.paragraph, k.pieces, k.missing, k.pairs);
  }
  shapeMissing(k.missing, k.pairs);
}

std::optional<RichMeasure::Size> RichMeasure::measure(const RichText& text, double width,
                                                      double textScale, int maxLines,
                                                      std::vector<int>* lineStarts) {
  const double scale = std::isfinite(textScale) && textScale > 0 ? textScale : 1.0;
  if (lineStarts) lineStarts->clear();
  // A line feed ends a paragraph: Pango lays each one out on lines of its own, so their heights
  // and line counts add up. An empty paragraph (two feeds in a row, or one at the end) is left
  // to the layout.
  const bool feeds = std::any_of(text.runs.begin(), text.runs.end(),
                                 [](const RichRun& r) { return r.text.find(u'\n') != std::u16string::npos; });
  if (!feeds) {
    std::optional<Size> one = measureParagraph(text, width, scale, maxLines, lineStarts, 0);
    if (!one && lineStarts) lineStarts->clear();
    return one;
  }
  std::vector<RichText> paragraphs(1);
  std::vector<int> bases(1, 0);  // where each paragraph starts in `text`
  int offset = 0;
  for (const RichRun& run : text.runs) {
    for (std::size_t from = 0;;) {
      const std::size_t feed = run.text.find(u'\n', from);
      RichRun piece = run;
      piece.text = run.text.substr(from, feed == std::u16string::npos ? feed : feed - from);
      if (!piece.text.empty()) paragraphs.back().runs.push_back(std::move(piece));
      if (feed == std::u16string::npos) break;
      paragraphs.emplace_back();
      bases.push_back(offset + static_cast<int>(feed) + 1);
      from = feed + 1;
    }
    offset += static_cast<int>(run.text.size());
  }
  Size total;
  for (std::size_t i = 0; i < paragraphs.size(); ++i) {
    const std::optional<Size> one =
        paragraphs[i].runs.empty()
            ? std::nullopt
            : measureParagraph(paragraphs[i], width, scale, 0, lineStarts, bases[i]);
    if (!one) {
      if (lineStarts) lineStarts->clear();
      return std::nullopt;
    }
    total.height += one->height;
    total.lines += one->lines;
    total.naturalWidth = std::max(total.naturalWidth, one->naturalWidth);
  }
  if (maxLines > 0 && total.lines > maxLines) {
    if (lineStarts) lineStarts->clear();
    return std::nullopt;
  }
  return total;
}

std::optional<RichMeasure::Size> RichMeasure::measureParagraph(const RichText& text, double width,
                                                               double scale, int maxLines,
                                                               std::vector<int>* lineStarts,
                                                               int base) {
  trim();
  // Scratch kept across calls, so measuring a paragraph allocates nothing once warm.
  Scratch& k = *_scratch;
  Paragraph& p = k.paragraph;
  std::vector<Piece>& pieces = k.pieces;
  if (!k.lastValid || k.lastScale != scale || !(k.last == text)) {
    k.lastValid = false;
    if (!analyse(text, scale, p)) return std::nullopt;
    k.missing.clear();
    k.pairs.clear();
    // Each piece's own width, and what kerning with the next piece adds: to its last character
    // while the next one follows on the line (Pango decides on the item shaped whole), to the
    // next piece's first character unless that one starts a line (Pango shapes a line's rest
    // afresh). New words are shaped in one batch, then the pieces are collected again.
    if (!collect(p, pieces, k.missing, k.pairs)) {
      shapeMissing(k.missing, k.pairs);
      collect(p, pieces, k.missing, k.pairs);
    }
    k.last = text;
    k.lastScale = scale;
    k.lastValid = true;
  }

  // Greedy breaking: a break fits when the line up to it, less the white character it leaves
  // out, fits.
  const long limit = width > 0 ? static_cast<long>(std::floor(width * PANGO_SCALE))
                               : std::numeric_limits<long>::max();
  Size size;
  long natural = 0;
  for (std::size_t pk = 0; pk < pieces.size(); ++pk) {
    natural += pieces[pk].width + pieces[pk].kernNext + (pk > 0 ? pieces[pk].kernPrev : 0);
  }
  size.naturalWidth = natural / static_cast<double>(PANGO_SCALE);
  long line = 0;
  long height = 0;
  bool empty = true;
  std::vector<int>& styles = k.styles;
  styles.clear();
  k.linesValid = false;
  k.lineStarts.clear();
  k.lineMetrics.clear();
  int lastStyle = -1;
  auto addStyles = [&](const Piece& piece) {
    for (std::size_t i = piece.begin; i < piece.end; ++i) {
      const int v = p.chars[i].vstyle;
      if (v == lastStyle) continue;
      lastStyle = v;
      if (std::find(styles.begin(), styles.end(), v) == styles.end()) styles.push_back(v);
    }
  };
  auto closeLine = [&] {
    // In the order they come on the line: Pango raises a superscript by the metrics of the
    // font before it, which can make the line taller than its lines' pitch.
    k.lineMetrics.push_back(lineMetrics(styles));
    height += k.lineMetrics.back().first;
    styles.clear();
    lastStyle = -1;
    ++size.lines;
  };
  for (const Piece& piece : pieces) {
    const long inLine = piece.width + piece.kernNext + (empty ? 0 : piece.kernPrev);
    // Pango weighs a break without the kerning across it, less the white character's own
    // kerned advance.
    if (line + inLine - piece.kernNext - piece.dropped <= limit) {
      line += inLine;
      empty = false;
      addStyles(piece);
      continue;
    }
    if (empty) return std::nullopt;  // a word wider than the line: Pango breaks inside it
    closeLine();
    k.lineStarts.push_back(static_cast<int>(piece.begin));
    if (lineStarts) lineStarts->push_back(base + static_cast<int>(piece.begin));
    line = piece.width + piece.kernNext;
    if (piece.width - piece.dropped > limit) return std::nullopt;
    addStyles(piece);
  }
  closeLine();
  if (maxLines > 0 && size.lines > maxLines) return std::nullopt;
  size.height = height / static_cast<double>(PANGO_SCALE);
  k.linesValid = true;
  k.linesWidth = width;
  ++_counts.measured;
  return size;
}

RichMeasure::Size RichMeasure::size(const RichText& text, double width, double textScale,
                                    int maxLines) {
  if (auto s = measure(text, width, textScale, maxLines)) return *s;
  ++_counts.laidOut;
  RichLayout layout(_context);
  layout.setMaxLines(maxLines);
  layout.setText(text, textScale);
  Size s;
  s.naturalWidth = layout.width();
  layout.setWidth(width);
  s.height = layout.height();
  s.lines = layout.lineCount();
  return s;
}

}  // namespace cv

namespace cv {

const RichMeasure::PairGlyphs& RichMeasure::clusterPair(int face, char16_t a,
                                                        std::u16string_view cluster) {
  Face& f = *_faces[static_cast<std::size_t>(face)];
  std::u16string key(1, a);
  key += cluster;
  if (auto it = f.clusterPairs.find(key); it != f.clusterPairs.end()) return it->second;
  std::string first, second;
  appendUtf8(first, a);
  for (const char16_t c : cluster) appendUtf8(second, c);
  const std::string both = first + second;
  const std::vector<std::string_view> batch = {both, first, second};
  std::vector<std::vector<std::pair<int, PangoGlyphInfo>>> shaped(batch.size());
  shapeBatch(_context->gobj(), f.font, f.sups, batch,
             [&](std::size_t i, const auto& glyphs) { shaped[i] = glyphs; });
  PairGlyphs g;
  if (shaped[0].size() == 2 && shaped[1].size() == 1 && shaped[2].size() == 1 &&
      shaped[0][1].first == static_cast<int>(first.size())) {
    g.ok = true;
    for (int side = 0; side < 2; ++side) {
      const PangoGlyphInfo& with = shaped[0][static_cast<std::size_t>(side)].second;
      const PangoGlyphInfo& alone = shaped[static_cast<std::size_t>(side) + 1][0].second;
      g.ok = g.ok && with.glyph == alone.glyph;
      g.glyph[side] = with.glyph;
      g.width[side] = with.geometry.width - alone.geometry.width;
      g.x[side] = with.geometry.x_offset - alone.geometry.x_offset;
      g.y[side] = with.geometry.y_offset - alone.geometry.y_offset;
    }
  }
  return f.clusterPairs.emplace(std::move(key), g).first->second;
}

std::optional<std::vector<RichMeasure::GlyphLine>> RichMeasure::shapeLines(
    const RichText& text, double width, double textScale, const std::vector<int>& lineStarts) {
  const double scale = std::isfinite(textScale) && textScale > 0 ? textScale : 1.0;
  if (width <= 0) return std::nullopt;
  // Pango starts an item wherever the font, the raise or the line height changes, even inside
  // one font; raised runs are placed after shaping.
  const RichStyle* prev = nullptr;
  std::vector<int> cuts;  // UTF-16 offsets where a new item starts though the font stays
  int offset = 0;
  for (const RichRun& run : text.runs) {
    const int at = offset;
    offset += static_cast<int>(run.text.size());
    if (run.text.empty()) continue;
    const RichStyle& s = run.style;
    if (run.text.find(u'\n') != std::u16string::npos) return std::nullopt;
    if (prev && !(prev->families == s.families && prev->size == s.size &&
                  prev->weight == s.weight && prev->italic == s.italic &&
                  prev->superscript == s.superscript && prev->lineHeight == s.lineHeight)) {
      cuts.push_back(at);
    }
    prev = &s;
  }
  Scratch& k = *_scratch;
  // Usually the paragraph was measured at this width last.
  if (!(k.lastValid && k.linesValid && k.linesWidth == width && k.lastScale == scale &&
        k.last == text)) {
    if (!measureParagraph(text, width, scale, 0, nullptr, 0)) return std::nullopt;
  }
  // measureParagraph() left the paragraph, its pieces and its lines in the scratch.
  const std::vector<int>& starts = k.lineStarts;
  if (starts != lineStarts) return std::nullopt;
  const Paragraph& p = k.paragraph;
  const std::vector<Piece>& pieces = k.pieces;
  const std::u16string_view chars(p.text);
  const std::size_t n = p.chars.size();
  for (const int c : cuts) {
    if (p.chars[static_cast<std::size_t>(c) - 1].face == p.chars[static_cast<std::size_t>(c)].face) {
      return std::nullopt;
    }
  }
  std::vector<GlyphLine> lines;
  lines.reserve(starts.size() + 1);
  int y = 0;
  std::size_t next = 0;  // the next line start in `starts`
  GlyphItem* item = nullptr;
  int itemFace = -1;
  for (std::size_t pk = 0; pk < pieces.size(); ++pk) {
    const Piece& piece = pieces[pk];
    const bool opens = pk == 0 || (next < starts.size() &&
                                   static_cast<int>(piece.begin) == starts[next]);
    if (opens) {
      if (pk > 0) ++next;
      lines.emplace_back().start = static_cast<int>(piece.begin);
      item = nullptr;
    }
    GlyphLine& line = lines.back();
    line.end = static_cast<int>(piece.end);
    const bool closes = pk + 1 == pieces.size() ||
                        (next < starts.size() && static_cast<int>(pieces[pk + 1].begin) == starts[next]);
    if (closes) {
      if (lines.size() > k.lineMetrics.size()) return std::nullopt;
      const auto [height, baseline] = k.lineMetrics[lines.size() - 1];
      line.y = y;
      line.height = height;
      line.baseline = y + baseline;
      y += height;
      // The space before a line's break takes no room there.
      if (pk + 1 < pieces.size() && chars[piece.end - 1] == u' ') --line.end;
    }
    for (std::size_t i = piece.begin; i < piece.end;) {
      const int face = p.chars[i].face;
      if (face < 0) {
        // An icon: an item of its own, one empty glyph as wide as the room RichLayout keeps.
        item = &line.items.emplace_back();
        item->start = static_cast<int>(i);
        item->end = static_cast<int>(i) + 1;
        PangoGlyphInfo& g = item->glyphs.emplace_back();
        g.glyph = PANGO_GLYPH_EMPTY;
        g.geometry.width = p.chars[i].iconWidth;
        item->units.push_back(static_cast<int>(i));
        item->width = g.geometry.width;
        itemFace = -1;
        ++i;
        continue;
      }
      std::size_t j = i + 1;
      while (j < piece.end && p.chars[j].face == face) ++j;
      Face& f = *_faces[static_cast<std::size_t>(face)];
      const auto word = f.glyphs.find(chars.substr(i, j - i));
      if (word == f.glyphs.end() || word->second.empty()) return std::nullopt;
      const std::vector<WordGlyph>& glyphs = word->second;
      const bool joins = item && itemFace == face &&
                         !std::binary_search(cuts.begin(), cuts.end(), static_cast<int>(i));
      const PairGlyphs* pair = nullptr;
      if (joins && i == piece.begin) {
        // Shaped together with the piece before: the kerning across the break, between its
        // last character and this word's first glyph (a ligature's characters, or one).
        const std::size_t cluster =
            glyphs.size() > 1 ? static_cast<std::size_t>(glyphs[1].unit) : j - i;
        if (glyphs.front().unit != 0 || cluster == 0) return std::nullopt;
        if (cluster > 1) {
          pair = &clusterPair(face, chars[i - 1], chars.substr(i, cluster));
        } else if (const auto it = f.pairGlyphs.find(pairKey(chars[i - 1], chars[i]));
                   it != f.pairGlyphs.end()) {
          pair = &it->second;
        }
        if (!pair || !pair->ok) return std::nullopt;
        const PairGlyphs& d = *pair;
        PangoGlyphInfo& before = item->glyphs.back();
        const bool single = item->units.back() == static_cast<int>(i) - 1 &&
                            (item->units.size() == 1 ||
                             item->units[item->units.size() - 2] < static_cast<int>(i) - 1);
        if (!single || before.glyph != d.glyph[0] || glyphs.front().info.glyph != d.glyph[1]) {
          return std::nullopt;
        }
        before.geometry.width += d.width[0];
        before.geometry.x_offset += d.x[0];
        before.geometry.y_offset += d.y[0];
        item->width += d.width[0];
      }
      if (!joins) {
        item = &line.items.emplace_back();
        item->font = f.font;
        item->start = static_cast<int>(i);
        itemFace = face;
        const int vstyle = p.chars[i].vstyle;
        if (const VStyle& v = _vstyles[static_cast<std::size_t>(vstyle)];
            v.style.superscript && !f.sups) {
          const std::optional<int> rise = shiftedRise(vstyle, chars[i]);
          if (!rise) return std::nullopt;
          item->rise = *rise;
        }
      }
      const std::size_t first = item->glyphs.size();
      for (const WordGlyph& g : glyphs) {
        item->glyphs.push_back(g.info);
        item->units.push_back(static_cast<int>(i) + g.unit);
        item->width += g.info.geometry.width;
      }
      if (pair) {
        const PairGlyphs& d = *pair;
        PangoGlyphInfo& after = item->glyphs[first];
        after.geometry.width += d.width[1];
        after.geometry.x_offset += d.x[1];
        after.geometry.y_offset += d.y[1];
        item->width += d.width[1];
      }
      item->end = static_cast<int>(j);
      i = j;
    }
    if (closes) item = nullptr;
  }
  if (lines.size() != starts.size() + 1 || n == 0) return std::nullopt;
  return lines;
}

}  // namespace cv
