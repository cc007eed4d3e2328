// Rich runs to Pango attributes, cached line geometry, hit-testing and hand-painted
// backgrounds, icons and decorations.
#include "text/rich_layout.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <tuple>

#include "platform/text.h"
#include "text/reading_fonts_model.h"
#include "text/rich_measure.h"

namespace cv {
namespace {

constexpr double kPango = PANGO_SCALE;

guint16 channel(std::uint8_t c) { return static_cast<guint16>(c * 257); }

void insert(PangoAttrList* list, PangoAttribute* attr, int startByte, int endByte) {
  attr->start_index = static_cast<guint>(startByte);
  attr->end_index = static_cast<guint>(endByte);
  pango_attr_list_insert(list, attr);
}

// One attribute kind over consecutive runs: grows while the runs agree, goes into the list
// when they stop agreeing. A null attribute stands for "not set".
class AttrRun {
 public:
  explicit AttrRun(PangoAttrList* list) : _list(list) {}
  ~AttrRun() {
    if (_attr) pango_attribute_destroy(_attr);
  }
  AttrRun(const AttrRun&) = delete;
  AttrRun& operator=(const AttrRun&) = delete;

  template <typename Make>
  void extend(bool same, int startByte, int endByte, Make make) {
    if (same && _open && _end == startByte) {
      _end = endByte;
      return;
    }
    flush();
    _attr = make();
    _open = true;
    _start = startByte;
    _end = endByte;
  }
  void flush() {
    if (_attr) insert(_list, _attr, _start, _end);
    _attr = nullptr;
    _open = false;
  }

 private:
  PangoAttrList* _list;
  PangoAttribute* _attr = nullptr;
  bool _open = false;
  int _start = 0;
  int _end = 0;
};

void setSource(const Cairo::RefPtr<Cairo::Context>& cr, const Rgba& c) {
  cr->set_source_rgba(c.rgb.r / 255.0, c.rgb.g / 255.0, c.rgb.b / 255.0, c.alpha);
}

// A dotted line as an image of a row of dots: round dots `t` across, one every 2t, as a dash
// of length 0 with round caps strokes them. Stroking costs a path per dot, which made the
// dotted underlines of a marked chapter most of its paint time; a row of kDots dots painted
// unrepeated is a plain image blit, where a repeating one-dot image made the compositor work
// out every pixel's place in the cell. Null when a cell is not a whole number of device pixels
// wide (the caller strokes then). Main thread only.
struct DotRow {
  Cairo::RefPtr<Cairo::SurfacePattern> pattern;
  double height = 0;  // the row's height, user units; the dots sit on its middle
  int dots = 0;       // the dots in the image; longer lines repeat it
};
constexpr int kDots = 256;
DotRow dotRow(const Rgba& c, double t, double scale) {
  const double cellDevice = 2 * t * scale;
  if (std::abs(cellDevice - std::round(cellDevice)) > 1e-6 || cellDevice < 2 || cellDevice > 64) return {};
  using Key = std::tuple<int, int, int, long, long, long>;
  static std::map<Key, DotRow> cache;
  const Key key{c.rgb.r, c.rgb.g, c.rgb.b, std::lround(c.alpha * 1000), std::lround(t * 1000),
                std::lround(scale * 1000)};
  if (auto it = cache.find(key); it != cache.end()) return it->second;
  if (cache.size() > 64) cache.clear();
  const int cell = static_cast<int>(std::lround(cellDevice));
  const int heightDevice = static_cast<int>(std::ceil(t * scale)) + 2;
  DotRow row;
  row.height = heightDevice / scale;
  row.dots = kDots;
  auto one = Cairo::ImageSurface::create(Cairo::FORMAT_ARGB32, cell, heightDevice);
  cairo_surface_set_device_scale(one->cobj(), scale, scale);
  {
    auto dot = Cairo::Context::create(one);
    setSource(dot, c);
    dot->arc(t / 2, row.height / 2, t / 2, 0, 2 * M_PI);
    dot->fill();
  }
  // The row: the one dot repeated, so every dot has the same pixels.
  auto surface = Cairo::ImageSurface::create(Cairo::FORMAT_ARGB32, cell * kDots, heightDevice);
  cairo_surface_set_device_scale(surface->cobj(), scale, scale);
  {
    auto strip = Cairo::Context::create(surface);
    auto repeat = Cairo::SurfacePattern::create(one);
    repeat->set_extend(Cairo::EXTEND_REPEAT);
    strip->set_source(repeat);
    strip->paint();
  }
  row.pattern = Cairo::SurfacePattern::create(surface);
  cache.emplace(key, row);
  return row;
}

// The glyphs Pango picks for the ten digits in `desc`, with or without the "sups" feature.
std::vector<PangoGlyph> digitGlyphs(const Glib::RefPtr<Pango::Context>& context,
                                    const Pango::FontDescription& desc, bool sups) {
  Glib::RefPtr<Pango::Layout> probe = Pango::Layout::create(context);
  probe->set_text("0123456789");
  probe->set_font_description(desc);
  if (sups) {
    PangoAttrList* list = pango_attr_list_new();
    pango_attr_list_insert(list, pango_attr_font_features_new("sups"));
    pango_layout_set_attributes(probe->gobj(), list);
    pango_attr_list_unref(list);
  }
  std::vector<PangoGlyph> glyphs;
  PangoLayoutIter* iter = pango_layout_get_iter(probe->gobj());
  do {
    if (PangoLayoutRun* run = pango_layout_iter_get_run_readonly(iter)) {
      for (int i = 0; i < run->glyphs->num_glyphs; ++i) glyphs.push_back(run->glyphs->glyphs[i].glyph);
    }
  } while (pango_layout_iter_next_run(iter));
  pango_layout_iter_free(iter);
  return glyphs;
}

// Whether the font's "sups" feature has a superscript form for every digit. Fonts that cover
// only some (PT Serif has just 1, 2 and 3) would mix raised and plain digits in one number.
// Main thread only.
bool supsCoversDigits(const Glib::RefPtr<Pango::Context>& context,
                      const Pango::FontDescription& desc) {
  static std::map<std::string, bool> cache;
  const std::string key = desc.to_string();
  if (auto it = cache.find(key); it != cache.end()) return it->second;
  const std::vector<PangoGlyph> plain = digitGlyphs(context, desc, false);
  const std::vector<PangoGlyph> raised = digitGlyphs(context, desc, true);
  bool covers = plain.size() == 10 && raised.size() == 10;
  for (std::size_t i = 0; covers && i < 10; ++i) covers = plain[i] != raised[i];
  cache.emplace(key, covers);
  return covers;
}

// A resolved font: its description and what is looked up about it once. Keyed by what a
// run's style asks for, so laying out a paragraph formats no description strings.
struct FontKey {
  FontFamilies families;
  double size = 0;  // pixels, the text scale applied
  int weight = 400;
  bool italic = false;
  friend auto operator<=>(const FontKey&, const FontKey&) = default;
};

struct FontInfo {
  Pango::FontDescription desc;
  int supsCovers = -1;  // -1: not looked up yet
  bool metricsKnown = false;
  double underlinePos = 0, strikePos = 0, strikeThickness = 0;
};

// Main thread only. Entries stay valid until the next lookup of a new key.
FontInfo& fontInfo(const RichStyle& style, double scale) {
  static std::map<FontKey, FontInfo> cache;
  FontKey key{style.families, std::max(1.0, style.size * scale), std::clamp(style.weight, 100, 1000),
              style.italic};
  if (auto it = cache.find(key); it != cache.end()) return it->second;
  if (cache.size() >= 512) cache.clear();
  FontInfo info;
  const std::string families = joinFamilies(style.families);
  if (!families.empty()) info.desc.set_family(families);
  info.desc.set_absolute_size(key.size * kPango);
  info.desc.set_weight(static_cast<Pango::Weight>(key.weight));
  info.desc.set_style(style.italic ? Pango::STYLE_ITALIC : Pango::STYLE_NORMAL);
  return cache.emplace(std::move(key), std::move(info)).first->second;
}

bool supsCovers(const Glib::RefPtr<Pango::Context>& context, FontInfo& font) {
  if (font.supsCovers < 0) font.supsCovers = supsCoversDigits(context, font.desc) ? 1 : 0;
  return font.supsCovers == 1;
}

}  // namespace

Pango::FontDescription richFontOf(const RichStyle& style, double textScale) {
  return fontInfo(style, std::isfinite(textScale) && textScale > 0 ? textScale : 1.0).desc;
}

bool richSupsByFeature(const Glib::RefPtr<Pango::Context>& context, const RichStyle& style,
                       double textScale) {
  return supsCovers(context, fontInfo(style, std::isfinite(textScale) && textScale > 0 ? textScale : 1.0));
}

RichLayout::RichLayout(Glib::RefPtr<Pango::Context> context)
    : _context(std::move(context)), _layout(Pango::Layout::create(_context)) {
  _layout->set_wrap(Pango::WRAP_WORD_CHAR);
  _bytes = {0};
  _charStarts = {0};
  _runBytes = {0};
}

Pango::FontDescription RichLayout::fontFor(const RichStyle& style) const {
  return fontInfo(style, _scale).desc;
}

void RichLayout::setText(RichText text, double textScale) {
  _text = std::move(text);
  _scale = std::isfinite(textScale) && textScale > 0 ? textScale : 1.0;
  _u16 = _text.text();
  _charStarts.clear();
  for (std::size_t i = 0; i < _u16.size();) {
    _charStarts.push_back(static_cast<int>(i));
    std::size_t units = 1;
    text::codePointAt(_u16, i, &units);
    i += std::max<std::size_t>(units, 1);
  }
  _charStarts.push_back(static_cast<int>(_u16.size()));
  _icons.clear();
  _feeds.clear();
  _feedBytes.clear();
  _startsGiven = false;
  _glyphSource = nullptr;
  dropOwnLines();
  _bytes = text::utf8OffsetsOf(_u16);
  _utf8 = text::toU8(_u16);
  const std::string& utf8 = _utf8;
  _layout->set_text(utf8);

  PangoAttrList* list = pango_attr_list_new();
  _runBytes.assign(1, 0);
  AttrRun fontAttr(list), colour(list), alpha(list), spacing(list), raise(list), height(list);
  const RichStyle* prev = nullptr;
  int prevPitch = 0;
  FontInfo* font = nullptr;
  int offset = 0;
  for (std::size_t r = 0; r < _text.runs.size(); ++r) {
    const RichRun& run = _text.runs[r];
    const int end = offset + static_cast<int>(run.text.size());
    const int b0 = _bytes[static_cast<std::size_t>(offset)];
    const int b1 = _bytes[static_cast<std::size_t>(end)];
    _runBytes.push_back(b1);
    const int start = offset;
    offset = end;
    if (b0 == b1) continue;
    const RichStyle& s = run.style;
    // Neighbouring runs that share a property share one attribute, so Pango itemizes and
    // shapes a verse in a few items instead of one per run.
    const bool sameFont = prev && prev->families == s.families && prev->size == s.size &&
                          prev->weight == s.weight && prev->italic == s.italic;
    if (!sameFont) font = &fontInfo(s, _scale);
    const Pango::FontDescription& desc = font->desc;
    fontAttr.extend(sameFont, b0, b1, [&] { return pango_attr_font_desc_new(desc.gobj()); });
    colour.extend(prev && prev->color.rgb == s.color.rgb, b0, b1, [&] {
      return pango_attr_foreground_new(channel(s.color.rgb.r), channel(s.color.rgb.g),
                                       channel(s.color.rgb.b));
    });
    // Opaque is Pango's default: only translucent runs carry an alpha attribute, so opaque
    // text has no extra attribute boundaries to split its glyph runs at.
    alpha.extend(prev && prev->color.alpha == s.color.alpha, b0, b1, [&]() -> PangoAttribute* {
      if (s.color.alpha >= 1.0) return nullptr;
      return pango_attr_foreground_alpha_new(
          static_cast<guint16>(std::clamp(s.color.alpha, 0.0, 1.0) * 65535.0));
    });
    spacing.extend(prev && prev->letterSpacing == s.letterSpacing, b0, b1, [&]() -> PangoAttribute* {
      if (s.letterSpacing == 0) return nullptr;
      return pango_attr_letter_spacing_new(static_cast<int>(s.letterSpacing * _scale * kPango));
    });
    raise.extend(prev && prev->superscript == s.superscript && sameFont, b0, b1,
                 [&]() -> PangoAttribute* {
                   if (!s.superscript) return nullptr;
                   if (supsCovers(_context, *font)) return pango_attr_font_features_new("sups");
                   return pango_attr_baseline_shift_new(PANGO_BASELINE_SHIFT_SUPERSCRIPT);
                 });
    // Absolute, so lines are the multiple of the size apart: Pango's factor multiplies the
    // font's own line height, which already exceeds the size. Pango units; 0: the font's own.
    const int pitch =
        s.lineHeight > 0
            ? static_cast<int>(std::lround(s.lineHeight * std::max(1.0, s.size * _scale) * kPango))
            : 0;
    height.extend(prev && pitch == prevPitch, b0, b1, [&]() -> PangoAttribute* {
      return pitch > 0 ? pango_attr_line_height_new_absolute(pitch) : nullptr;
    });
    prev = &s;
    prevPitch = pitch;
    if (s.icon) {
      // Each icon character keeps its place in the text but is drawn by paint(); Pango only
      // reserves its advance plus the spacing that follows it.
      for (int o = start; o < end;) {
        const int i = _bytes[static_cast<std::size_t>(o)];
        const int next = static_cast<int>(g_utf8_next_char(utf8.data() + i) - utf8.data());
        Glib::RefPtr<Pango::Layout> glyph = Pango::Layout::create(_context);
        glyph->set_text(
            utf8.substr(static_cast<std::size_t>(i), static_cast<std::size_t>(next - i)));
        glyph->set_font_description(desc);
        int w = 0, h = 0;
        glyph->get_size(w, h);
        const int baseline = glyph->get_baseline();
        PangoRectangle ink{0, -baseline, w, h};
        PangoRectangle logical{0, -baseline,
                               w + static_cast<int>(std::lround(s.spacingAfter * kPango)), h};
        insert(list, pango_attr_shape_new(&ink, &logical), i, next);
        _icons.push_back(Icon{static_cast<int>(r), o, glyph});
        o += next - i > 3 ? 2 : 1;  // four UTF-8 bytes: a surrogate pair
      }
    }
  }
  for (AttrRun* a : {&fontAttr, &colour, &alpha, &spacing, &raise, &height}) a->flush();
  _attrs.reset(list, pango_attr_list_unref);
  pango_layout_set_attributes(_layout->gobj(), list);
  _layout->set_width(_width > 0 ? static_cast<int>(std::floor(_width * kPango)) : -1);
  _plainBytes = _bytes;
  _plainRunBytes = _runBytes;
  _linesValid = false;
  capLines();
}

void RichLayout::apply() const {
  if (_feeds.empty()) {
    _bytes = _plainBytes;
    _runBytes = _plainRunBytes;
    pango_layout_set_text(_layout->gobj(), _utf8.data(), static_cast<int>(_utf8.size()));
    pango_layout_set_attributes(_layout->gobj(), _attrs.get());
  } else {
    // The runs' text with a line feed before each line start, and every byte index from
    // there on one further; an attribute that ends at a feed's place takes the feed in.
    std::string fed;
    fed.reserve(_utf8.size() + _feeds.size());
    PangoAttrList* list = pango_attr_list_copy(_attrs.get());
    if (!list) list = pango_attr_list_new();
    _bytes = _plainBytes;
    _feedBytes.clear();
    std::size_t from = 0;
    for (std::size_t k = 0; k < _feeds.size(); ++k) {
      const auto f = static_cast<std::size_t>(_feeds[k]);
      const auto at = static_cast<std::size_t>(_plainBytes[f]);
      fed.append(_utf8, from, at - from);
      _feedBytes.push_back(static_cast<int>(fed.size()));
      fed += '\n';
      from = at;
      pango_attr_list_update(list, _feedBytes.back(), 0, 1);
      const std::size_t next =
          k + 1 < _feeds.size() ? static_cast<std::size_t>(_feeds[k + 1]) : _bytes.size();
      for (std::size_t o = f; o < next; ++o) _bytes[o] += static_cast<int>(k) + 1;
    }
    fed.append(_utf8, from, std::string::npos);
    _runBytes.assign(1, 0);
    int offset = 0;
    for (const RichRun& run : _text.runs) {
      offset += static_cast<int>(run.text.size());
      _runBytes.push_back(_bytes[static_cast<std::size_t>(offset)]);
    }
    pango_layout_set_text(_layout->gobj(), fed.data(), static_cast<int>(fed.size()));
    pango_layout_set_attributes(_layout->gobj(), list);
    pango_attr_list_unref(list);
  }
  // With its lines fed, the text wraps nowhere else: Pango lays each line out as a paragraph
  // of its own, shaped once.
  _layout->set_width(
      !_feeds.empty() || _width <= 0 ? -1 : static_cast<int>(std::floor(_width * kPango)));
  _linesValid = false;
  dropOwnLines();
}

void RichLayout::setWidth(double width) {
  if (width == _width) return;
  dropLineStarts();
  _width = width;
  _layout->set_width(width > 0 ? static_cast<int>(std::floor(width * kPango)) : -1);
  _linesValid = false;
  capLines();
}

void RichLayout::setMaxLines(int lines) {
  lines = std::max(0, lines);
  if (lines == _maxLines) return;
  dropLineStarts();
  _maxLines = lines;
  _layout->set_ellipsize(lines > 0 ? Pango::ELLIPSIZE_END : Pango::ELLIPSIZE_NONE);
  _layout->set_height(-1);
  _linesValid = false;
  capLines();
}

void RichLayout::capLines() {
  _dropsParagraphs = false;
  if (_endsShownText) {
    _endsShownText = false;
    pango_layout_set_text(_layout->gobj(), _utf8.data(), static_cast<int>(_utf8.size()));
    _layout->set_height(-1);
  }
  if (_maxLines <= 0) return;
  // A negative height is Pango's count of lines per paragraph; it ellipsizes each paragraph's
  // last. A text of several paragraphs is cut at the height its first lines take: Pango then
  // ellipsizes the line after which no other fits, unless it ends its paragraph.
  _layout->set_height(-_maxLines);
  if (_width <= 0 || _layout->get_line_count() <= _maxLines) return;
  PangoLayoutIter* iter = pango_layout_get_iter(_layout->gobj());
  for (int i = 1; i < _maxLines; ++i) pango_layout_iter_next_line(iter);
  int top = 0, bottom = 0;
  pango_layout_iter_get_line_yrange(iter, &top, &bottom);
  const PangoLayoutLine* last = pango_layout_iter_get_line_readonly(iter);
  const int shownEnd = last->start_index + last->length;
  pango_layout_iter_free(iter);
  _layout->set_height(bottom);
  _dropsParagraphs = true;
  if (_layout->is_ellipsized()) return;
  // The last line shown ends its paragraph, where Pango draws no ellipsis: it is given the text
  // up to there and one. The offsets shown keep their bytes; if the ellipsis does not fit on the
  // line, Pango ellipsizes the line itself.
  std::string shown(_utf8, 0, static_cast<std::size_t>(shownEnd));
  shown += "\u2026";
  pango_layout_set_text(_layout->gobj(), shown.data(), static_cast<int>(shown.size()));
  _endsShownText = true;
}

void RichLayout::setLineStarts(const std::vector<int>& starts, std::shared_ptr<RichMeasure> glyphs) {
  if (_width <= 0 || _maxLines > 0) return dropLineStarts();
  if (starts.empty()) {
    // One line: nothing to feed, but its glyphs can still be painted.
    dropLineStarts();
    _glyphSource = std::move(glyphs);
    return;
  }
  int prev = 0;
  for (const int s : starts) {
    if (s <= prev || s >= length() || text::isLowSurrogate(_u16[static_cast<std::size_t>(s)])) {
      return dropLineStarts();
    }
    prev = s;
  }
  if (_startsGiven && starts == _feeds) {
    if (glyphs != _glyphSource) {
      _glyphSource = std::move(glyphs);
      dropOwnLines();
    }
    return;
  }
  _feeds = starts;
  _startsGiven = true;
  _glyphSource = std::move(glyphs);
  apply();
}

void RichLayout::dropLineStarts() const {
  if (_glyphSource || _ownState != Own::untried) {
    _glyphSource = nullptr;
    dropOwnLines();
  }
  if (!_startsGiven) return;
  _feeds.clear();
  _feedBytes.clear();
  _startsGiven = false;
  apply();
}

bool RichLayout::isFedSpace(int offset) const {
  return _startsGiven && offset >= 0 && offset < length() &&
         _u16[static_cast<std::size_t>(offset)] == u' ' &&
         std::binary_search(_feeds.begin(), _feeds.end(), offset + 1);
}

Glib::RefPtr<Pango::Layout> RichLayout::pangoLayout() const {
  dropLineStarts();
  return _layout;
}

bool RichLayout::isCut() const {
  return _maxLines > 0 && (_dropsParagraphs || _layout->is_ellipsized());
}

double RichLayout::width() const {
  if (ownLines()) {
    int right = 0;
    for (const OwnLine& l : _own) right = std::max(right, l.right);
    return right / kPango;
  }
  collectLines();
  if (_startsGiven) {
    double left = _lines.front().left, right = _lines.front().right;
    for (const Line& l : _lines) {
      left = std::min(left, l.left);
      right = std::max(right, l.right);
    }
    return right - left;
  }
  int w = 0, h = 0;
  _layout->get_size(w, h);
  return w / kPango;
}

double RichLayout::height() const {
  if (ownLines()) return _own.back().y + _own.back().height;
  collectLines();
  int w = 0, h = 0;
  _layout->get_size(w, h);
  return h / kPango;
}

int RichLayout::lineCount() const {
  if (ownLines()) return static_cast<int>(_own.size());
  collectLines();
  return _layout->get_line_count();
}

void RichLayout::collectLines() const {
  if (_linesValid) return;
  _lines.clear();
  PangoLayoutIter* iter = pango_layout_get_iter(_layout->gobj());
  bool overflows = false;
  do {
    PangoLayoutLine* line = pango_layout_iter_get_line_readonly(iter);
    int y0 = 0, y1 = 0;
    pango_layout_iter_get_line_yrange(iter, &y0, &y1);
    PangoRectangle logical;
    pango_layout_iter_get_line_extents(iter, nullptr, &logical);
    Line l;
    l.startByte = line->start_index;
    l.endByte = line->start_index + line->length;
    l.y = y0 / kPango;
    l.height = (y1 - y0) / kPango;
    l.baseline = pango_layout_iter_get_baseline(iter) / kPango;
    l.left = logical.x / kPango;
    l.right = (logical.x + logical.width) / kPango;
    l.pango = line;
    PangoRectangle own;
    pango_layout_line_get_extents(line, nullptr, &own);
    l.shift = (logical.x - own.x) / kPango;
    if (_startsGiven) {
      // A line that ends at a feed after a space: wrapping there, Pango would keep the space
      // on the line at no width. Left out of the line, it has no box and takes no room.
      const auto k = std::lower_bound(_feedBytes.begin(), _feedBytes.end(), l.endByte);
      if (k != _feedBytes.end() && *k == l.endByte) {
        const int space = _feeds[static_cast<std::size_t>(k - _feedBytes.begin())] - 1;
        if (isFedSpace(space)) {
          l.endByte = _bytes[static_cast<std::size_t>(space)];
          l.trailing = l.right - l.xAt(l.endByte);
          l.right -= l.trailing;
        }
      }
      overflows = overflows || (l.right - l.left) * kPango > std::floor(_width * kPango);
    }
    _lines.push_back(l);
  } while (pango_layout_iter_next_line(iter));
  pango_layout_iter_free(iter);
  _linesValid = true;
  const bool misfit = overflows || (_startsGiven && underfilled());
  // Pango frees its lines when it lays the text out again, which it may do on its own (a font
  // map or context that changed): the pointers serve the checks above only.
  for (Line& l : _lines) l.pango = nullptr;
  if (misfit) {
    // The measurer broke a line where Pango would not: wrap the text as Pango does.
    g_debug("RichLayout: the lines given do not break as the text wraps; laid out anew");
    dropLineStarts();
    collectLines();
  }
}

bool RichLayout::underfilled() const {
  int n = 0;
  const PangoLogAttr* attrs = pango_layout_get_log_attrs_readonly(_layout->gobj(), &n);
  const int chars = static_cast<int>(_charStarts.size()) - 1;
  const double limit = std::floor(_width * kPango);
  std::size_t line = 0;
  for (const int start : _feeds) {
    // The line the feed ends, and the one it starts.
    const int byte = _bytes[static_cast<std::size_t>(start)];
    while (line + 1 < _lines.size() && _lines[line + 1].startByte < byte) ++line;
    if (line + 1 >= _lines.size()) return false;
    const Line& before = _lines[line];
    const Line& after = _lines[line + 1];
    // The next line's first piece up to its first break, less a space ending it.
    const int lineEnd =
        line + 2 < _lines.size() ? offsetOfByte(_lines[line + 2].startByte) : length();
    int c = charIndexOf(start) + 1;
    while (c < chars && _charStarts[static_cast<std::size_t>(c)] < lineEnd) {
      const int a = attrIndexOf(c);
      if (a < n && attrs[a].is_line_break) break;
      ++c;
    }
    int end = _charStarts[static_cast<std::size_t>(c)];
    double right = after.right;
    if (end < lineEnd) {
      if (_u16[static_cast<std::size_t>(end) - 1] == u' ') --end;
      right = after.xAt(byteOf(end));
    }
    // Pango keeps a piece on the line while it fits, less the white character after it.
    if ((before.right - before.left + before.trailing + right - after.left) * kPango <= limit)
      return true;
  }
  return false;
}

void RichLayout::dropOwnLines() const {
  _ownState = Own::untried;
  _own.clear();
}

bool RichLayout::ownLines() const {
  if (_ownState != Own::untried) return _ownState == Own::inUse;
  _ownState = Own::none;
  if (!_glyphSource) return false;
  const std::optional<std::vector<RichMeasure::GlyphLine>> lines =
      _glyphSource->shapeLines(_text, _width, _scale, _feeds);
  if (!lines) return false;
  // Pango cuts its shaped items where the colour or the opacity changes; every run's ends
  // must fall between glyphs, for its background and lines.
  std::vector<int> colourCuts, runEnds;
  {
    const RichStyle* prev = nullptr;
    int offset = 0;
    for (const RichRun& run : _text.runs) {
      const int at = offset;
      offset += static_cast<int>(run.text.size());
      if (run.text.empty()) continue;
      const RichStyle& s = run.style;
      if (prev && !(prev->color.rgb == s.color.rgb && prev->color.alpha == s.color.alpha)) {
        colourCuts.push_back(at);
      }
      if (at > 0) runEnds.push_back(at);
      prev = &s;
    }
  }
  std::vector<OwnLine> own;
  for (const RichMeasure::GlyphLine& gl : *lines) {
    OwnLine& line = own.emplace_back();
    line.start = gl.start;
    line.end = gl.end;
    line.y = gl.y / kPango;
    line.height = gl.height / kPango;
    line.baseline = gl.baseline / kPango;
    int x = 0;
    for (const RichMeasure::GlyphItem& item : gl.items) {
      std::size_t g0 = 0;
      for (int from = item.start; from < item.end;) {
        auto cut = std::upper_bound(colourCuts.begin(), colourCuts.end(), from);
        const int to = cut != colourCuts.end() && *cut < item.end ? *cut : item.end;
        std::size_t g1 = g0;
        while (g1 < item.units.size() && item.units[g1] < to) ++g1;
        if (g1 < item.units.size() && item.units[g1] != to) return false;  // a cut inside a glyph
        OwnRun& run = line.runs.emplace_back();
        run.start = from;
        run.end = to;
        run.run = _text.runAt(from);
        run.x = x;
        run.units.assign(item.units.begin() + static_cast<std::ptrdiff_t>(g0),
                         item.units.begin() + static_cast<std::ptrdiff_t>(g1));
        if (item.font) {
          cairo_scaled_font_t* scaled =
              pango_cairo_font_get_scaled_font(PANGO_CAIRO_FONT(item.font));
          if (!scaled || cairo_scaled_font_status(scaled) != CAIRO_STATUS_SUCCESS) return false;
          run.font.reset(cairo_scaled_font_reference(scaled), cairo_scaled_font_destroy);
        }
        // Where Pango's cairo renderer puts each glyph of a run drawn at the line's baseline.
        const double baseX = x / kPango;
        const double baseY = (gl.baseline - item.rise) / kPango;
        int position = 0;
        for (std::size_t g = g0; g < g1; ++g) {
          const PangoGlyphInfo& info = item.glyphs[g];
          if (info.glyph & PANGO_GLYPH_UNKNOWN_FLAG) return false;  // drawn as a box by Pango
          if (info.glyph != PANGO_GLYPH_EMPTY) {
            const double cx = baseX + static_cast<double>(position + info.geometry.x_offset) / kPango;
            const double cy = info.geometry.y_offset == 0
                                  ? baseY
                                  : baseY + static_cast<double>(info.geometry.y_offset) / kPango;
            run.glyphs.push_back(cairo_glyph_t{info.glyph, cx, cy});
          }
          run.widths.push_back(info.geometry.width);
          position += info.geometry.width;
        }
        x += position;
        g0 = g1;
        from = to;
      }
    }
    line.right = -1;
    for (const OwnRun& run : line.runs) {
      if (run.start <= line.end && line.end <= run.end) line.right = ownX(run, line.end);
    }
    if (line.right < 0) return false;
  }
  for (const int e : runEnds) {
    for (const OwnLine& line : own) {
      for (const OwnRun& run : line.runs) {
        if (run.start < e && e < run.end && ownX(run, e) < 0) return false;
      }
    }
  }
  _own = std::move(own);
  _ownState = Own::inUse;
  return true;
}

int RichLayout::ownX(const OwnRun& run, int offset) {
  int x = run.x;
  for (std::size_t g = 0; g < run.units.size(); ++g) {
    const int unit = run.units[g];
    if (unit == offset) return x;
    if (unit > offset) return -1;
    x += run.widths[g];
  }
  return offset == run.end ? x : -1;
}

std::vector<TextBox> RichLayout::ownRangeBoxes(int start, int end) const {
  // As Pango gives a line's x ranges: one per run the range touches.
  std::vector<TextBox> boxes;
  for (const OwnLine& line : _own) {
    const int s = std::max(start, line.start);
    const int e = std::min(end, line.end);
    if (s >= e) continue;
    for (const OwnRun& run : line.runs) {
      const int a = std::max(s, run.start);
      const int b = std::min(e, run.end);
      if (a >= b) continue;
      const double x0 = ownX(run, a) / kPango;
      const double x1 = ownX(run, b) / kPango;
      if (x1 > x0) boxes.push_back(TextBox{x0, line.y, x1 - x0, line.height});
    }
  }
  return boxes;
}

int RichLayout::byteOf(int offset) const {
  offset = std::clamp(offset, 0, length());
  return _bytes[static_cast<std::size_t>(offset)];
}

int RichLayout::offsetOfByte(int byte) const { return text::utf16OffsetFor(_bytes, byte); }

int RichLayout::attrIndexOf(int c) const {
  if (!_startsGiven) return c;
  const int offset = _charStarts[static_cast<std::size_t>(c)];
  return c +
         static_cast<int>(std::upper_bound(_feeds.begin(), _feeds.end(), offset) - _feeds.begin());
}

int RichLayout::charIndexOf(int offset) const {
  auto it = std::upper_bound(_charStarts.begin(), _charStarts.end(), offset);
  return std::max(0, static_cast<int>(it - _charStarts.begin()) - 1);
}

std::optional<int> RichLayout::charAt(double x, double y) const {
  if (_u16.empty()) return std::nullopt;
  collectLines();
  int index = 0, trailing = 0;
  const bool inside = pango_layout_xy_to_index(_layout->gobj(), static_cast<int>(x * kPango),
                                               static_cast<int>(y * kPango), &index, &trailing);
  if (!inside) return std::nullopt;
  const int offset = offsetOfByte(index);
  if (offset >= length() || isFedSpace(offset)) return std::nullopt;
  return offset;
}

int RichLayout::offsetNear(double x, double y) const {
  if (_u16.empty()) return 0;
  collectLines();
  if (y >= _lines.back().y + _lines.back().height) return length();
  int index = 0, trailing = 0;
  pango_layout_xy_to_index(_layout->gobj(), static_cast<int>(x * kPango),
                           static_cast<int>(std::max(0.0, y) * kPango), &index, &trailing);
  return std::min(offsetOfByte(index), length());
}

int RichLayout::runAt(double x, double y) const {
  const std::optional<int> offset = charAt(x, y);
  return offset ? _text.runAt(*offset) : -1;
}

bool RichLayout::isWordBoundary(int offset) const {
  if (offset <= 0 || offset >= length()) return true;
  int n = 0;
  const PangoLogAttr* attrs = pango_layout_get_log_attrs_readonly(_layout->gobj(), &n);
  const int c = charIndexOf(offset);
  if (_charStarts[static_cast<std::size_t>(c)] != offset) return false;  // inside a pair
  const int a = attrIndexOf(c);
  return a < n && attrs[a].is_word_boundary;
}

TextRange RichLayout::wordBoundaryAt(int offset) const {
  const int len = length();
  offset = std::clamp(offset, 0, len);
  if (offset >= len) return {len, len};
  int n = 0;
  const PangoLogAttr* attrs = pango_layout_get_log_attrs_readonly(_layout->gobj(), &n);
  const int chars = static_cast<int>(_charStarts.size()) - 1;
  const int c = charIndexOf(offset);
  auto boundary = [&](int i) {
    const int at = attrIndexOf(i);
    return at < n && attrs[at].is_word_boundary;
  };
  int a = c;
  while (a > 0 && !boundary(a)) --a;
  int b = c + 1;
  while (b < chars && !boundary(b)) ++b;
  return {_charStarts[static_cast<std::size_t>(a)], _charStarts[static_cast<std::size_t>(b)]};
}

std::vector<TextBox> RichLayout::byteRangeBoxes(int startByte, int endByte) const {
  std::vector<TextBox> boxes;
  if (startByte >= endByte) return boxes;
  collectLines();
  for (int li = 0; li < static_cast<int>(_lines.size()); ++li) {
    const Line& line = _lines[static_cast<std::size_t>(li)];
    const int s = std::max(startByte, line.startByte);
    const int e = std::min(endByte, line.endByte);
    if (s >= e) continue;
    PangoLayoutLine* pl = pango_layout_get_line_readonly(_layout->gobj(), li);
    int* ranges = nullptr;
    int count = 0;
    pango_layout_line_get_x_ranges(pl, s, e, &ranges, &count);
    for (int i = 0; i < count; ++i) {
      const double x0 = ranges[2 * i] / kPango;
      const double x1 = ranges[2 * i + 1] / kPango;
      if (x1 > x0) boxes.push_back(TextBox{x0, line.y, x1 - x0, line.height});
    }
    g_free(ranges);
  }
  return boxes;
}

std::vector<TextBox> RichLayout::rangeBoxes(int start, int end) const {
  if (start > end) std::swap(start, end);
  return byteRangeBoxes(byteOf(start), byteOf(end));
}

TextBox RichLayout::charBox(int offset) const {
  collectLines();
  PangoRectangle pos;
  pango_layout_index_to_pos(_layout->gobj(), byteOf(offset), &pos);
  const double x = std::min(pos.x, pos.x + pos.width) / kPango;
  const double w = offset >= length() || isFedSpace(offset) ? 0.0 : std::abs(pos.width) / kPango;
  return TextBox{x, pos.y / kPango, w, pos.height / kPango};
}

TextBox RichLayout::lineBox(int offset) const {
  collectLines();
  const int byte = byteOf(offset);
  int line = 0, x = 0;
  pango_layout_index_to_line_x(_layout->gobj(), byte, 0, &line, &x);
  line = std::clamp(line, 0, static_cast<int>(_lines.size()) - 1);
  const Line& l = _lines[static_cast<std::size_t>(line)];
  PangoRectangle logical;
  pango_layout_line_get_extents(pango_layout_get_line_readonly(_layout->gobj(), line), nullptr,
                                &logical);
  return TextBox{logical.x / kPango, l.y, logical.width / kPango - l.trailing, l.height};
}

RichLayout::Metrics RichLayout::metricsFor(const RichStyle& style) const {
  // Metrics are looked up once per font and size; main thread only.
  FontInfo& font = fontInfo(style, _scale);
  if (!font.metricsKnown) {
    PangoFontMetrics* m = pango_context_get_metrics(_context->gobj(), font.desc.gobj(), nullptr);
    font.underlinePos = pango_font_metrics_get_underline_position(m) / kPango;
    font.strikePos = pango_font_metrics_get_strikethrough_position(m) / kPango;
    font.strikeThickness = pango_font_metrics_get_strikethrough_thickness(m) / kPango;
    pango_font_metrics_unref(m);
    font.metricsKnown = true;
  }
  return Metrics{font.underlinePos, font.strikePos, font.strikeThickness};
}

void RichLayout::paint(const Cairo::RefPtr<Cairo::Context>& cr, double x, double y) const {
  const bool own = ownLines();
  if (!own) collectLines();
  cr->save();
  cr->translate(x, y);
  auto runBoxes = [&](std::size_t r) {
    if (!own) return byteRangeBoxes(_runBytes[r], _runBytes[r + 1]);
    const int start = _text.runStart(static_cast<int>(r));
    return ownRangeBoxes(start, start + static_cast<int>(_text.runs[r].text.size()));
  };

  // Backgrounds first, under the glyphs.
  for (std::size_t r = 0; r < _text.runs.size(); ++r) {
    const RichStyle& s = _text.runs[r].style;
    if (!s.background) continue;
    setSource(cr, *s.background);
    for (const TextBox& b : runBoxes(r)) {
      cr->rectangle(b.x, b.y, b.width, b.height);
    }
    cr->fill();
  }

  cr->move_to(0, 0);
  if (own) {
    for (const OwnLine& line : _own) {
      for (const OwnRun& run : line.runs) {
        if (!run.font) continue;  // an icon, painted below
        // The colour as Pango's renderer sets it from the run's attributes.
        const Rgba& c = _text.runs[static_cast<std::size_t>(run.run)].style.color;
        const guint16 alpha =
            c.alpha >= 1.0 ? 0 : static_cast<guint16>(std::clamp(c.alpha, 0.0, 1.0) * 65535.0);
        cairo_t* c2 = cr->cobj();
        cairo_set_source_rgba(c2, channel(c.rgb.r) / 65535., channel(c.rgb.g) / 65535.,
                              channel(c.rgb.b) / 65535., alpha ? alpha / 65535. : 1.);
        cairo_set_scaled_font(c2, run.font.get());
        cairo_show_glyphs(c2, run.glyphs.data(), static_cast<int>(run.glyphs.size()));
      }
    }
  } else {
    pango_cairo_show_layout(cr->cobj(), _layout->gobj());
  }

  // Icons, centred on their line.
  for (const Icon& icon : _icons) {
    const RichStyle& s = _text.runs[static_cast<std::size_t>(icon.run)].style;
    double left = 0, top = 0, height = 0;
    if (own) {
      for (const OwnLine& l : _own) {
        if (icon.offset < l.start || icon.offset >= l.end) continue;
        for (const OwnRun& run : l.runs) {
          if (icon.offset >= run.start && icon.offset < run.end)
            left = ownX(run, icon.offset) / kPango;
        }
        top = l.y;
        height = l.height;
      }
    } else {
      PangoRectangle pos;
      const int byte = byteOf(icon.offset);
      pango_layout_index_to_pos(_layout->gobj(), byte, &pos);
      int line = 0, lx = 0;
      pango_layout_index_to_line_x(_layout->gobj(), byte, 0, &line, &lx);
      line = std::clamp(line, 0, static_cast<int>(_lines.size()) - 1);
      const Line& l = _lines[static_cast<std::size_t>(line)];
      left = std::min(pos.x, pos.x + pos.width) / kPango;
      top = l.y;
      height = l.height;
    }
    int w = 0, h = 0;
    icon.glyph->get_size(w, h);
    setSource(cr, s.color);
    cr->move_to(left, top + (height - h / kPango) / 2);
    pango_cairo_show_layout(cr->cobj(), icon.glyph->gobj());
  }

  // Decorations, painted by hand so each line has its own colour, thickness and dash. Lines of
  // neighbouring runs that look the same go into one path and one stroke; cairo starts the
  // dash pattern afresh at each sub-path, so every run's line looks as if stroked alone.
  // Underlines and lines through never overlap, so each kind keeps its own batch.
  struct Batch {
    const DecorationLine* line = nullptr;
    std::vector<std::pair<double, double>> from, to;  // (x, y) ends per segment
  };
  auto flush = [&](Batch& b) {
    if (!b.line || b.from.empty()) {
      b.from.clear();
      b.to.clear();
      return;
    }
    const DecorationLine& d = *b.line;
    const double t = std::max(0.5, d.thickness);
    if (d.style == LineStyle::dotted) {
      double sx = 1, sy = 1;
      cairo_surface_get_device_scale(cairo_get_target(cr->cobj()), &sx, &sy);
      const DotRow row = dotRow(d.color, t, sx);
      if (row.pattern) {
        // Dots at from.x, from.x + 2t, ... while they do not pass to.x, the first always; a
        // line longer than the row takes it again from where it ended.
        for (std::size_t i = 0; i < b.from.size(); ++i) {
          const double len = b.to[i].first - b.from[i].first;
          double dots = std::floor(std::max(0.0, len) / (2 * t) + 1e-9) + 1;
          double left = b.from[i].first - t / 2;
          const double top = b.from[i].second - row.height / 2;
          while (dots > 0) {
            const double now = std::min<double>(dots, row.dots);
            row.pattern->set_matrix(Cairo::translation_matrix(-left, -top));
            cr->set_source(row.pattern);
            cr->rectangle(left, top, (now - 1) * 2 * t + t, row.height);
            cr->fill();
            dots -= now;
            left += now * 2 * t;
          }
        }
        b.from.clear();
        b.to.clear();
        return;
      }
    }
    setSource(cr, d.color);
    cr->set_line_width(t);
    if (d.style == LineStyle::dotted) {
      cr->set_line_cap(Cairo::LINE_CAP_ROUND);
      cr->set_dash(std::vector<double>{0.0, 2.0 * t}, 0.0);
    } else {
      cr->set_line_cap(Cairo::LINE_CAP_BUTT);
      cr->unset_dash();
    }
    for (std::size_t i = 0; i < b.from.size(); ++i) {
      cr->move_to(b.from[i].first, b.from[i].second);
      cr->line_to(b.to[i].first, b.to[i].second);
    }
    cr->stroke();
    b.from.clear();
    b.to.clear();
  };
  Batch under, through;
  auto add = [&](Batch& b, const DecorationLine& d, const Metrics& m, bool isUnder,
                 const std::vector<TextBox>& boxes) {
    if (b.line && !(*b.line == d)) flush(b);
    b.line = &d;
    const double t = std::max(0.5, d.thickness);
    for (const TextBox& box : boxes) {
      // The box's line: find its baseline.
      double baseline = box.y;
      auto find = [&](const auto& lines) {
        for (const auto& l : lines) {
          if (l.y == box.y) {
            baseline = l.baseline;
            break;
          }
        }
      };
      if (own) {
        find(_own);
      } else {
        find(_lines);
      }
      const double cy = isUnder ? baseline - m.underlinePos + t / 2
                                : baseline - m.strikePos + m.strikeThickness / 2;
      const double inset = d.style == LineStyle::dotted ? t / 2 : 0;
      b.from.emplace_back(box.x + inset, cy);
      b.to.emplace_back(box.x + box.width - inset, cy);
    }
  };
  for (std::size_t r = 0; r < _text.runs.size(); ++r) {
    const RichStyle& s = _text.runs[r].style;
    if (!s.decorated() || _runBytes[r] == _runBytes[r + 1]) continue;
    const Metrics m = metricsFor(s);
    const std::vector<TextBox> boxes = runBoxes(r);
    if (s.underline) add(under, *s.underline, m, true, boxes);
    if (s.lineThrough) add(through, *s.lineThrough, m, false, boxes);
  }
  flush(under);
  flush(through);
  cr->restore();
}

}  // namespace cv
