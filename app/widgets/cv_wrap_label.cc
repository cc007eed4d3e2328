#include "widgets/cv_wrap_label.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <unordered_map>

#include <pango/pangocairo.h>

namespace cv {

namespace {

// GtkLabel asks for its height with a baseline, a question gtkmm does not pass on; this class
// answers it from the height for the width, with no baseline (paragraphs are not aligned on one).
void forwardBaselineQueries(void* klass, void*) {
  auto* widgetClass = GTK_WIDGET_CLASS(klass);
  widgetClass->get_preferred_height_and_baseline_for_width = [](GtkWidget* widget, int width, int* minimum,
                                                                 int* natural, int* minimumBaseline,
                                                                 int* naturalBaseline) {
    GtkWidgetClass* own = GTK_WIDGET_GET_CLASS(widget);
    if (width < 0) {
      own->get_preferred_height(widget, minimum, natural);
    } else {
      own->get_preferred_height_for_width(widget, width, minimum, natural);
    }
    if (minimumBaseline != nullptr) *minimumBaseline = -1;
    if (naturalBaseline != nullptr) *naturalBaseline = -1;
  };
}

bool noSides(const Gtk::Border& b) { return b.get_left() == 0 && b.get_right() == 0 && b.get_top() == 0 && b.get_bottom() == 0; }

}  // namespace

CvWrapLabel::CvWrapLabel(const Glib::ustring& text)
    : Glib::ObjectBase("CvWrapLabel"), Glib::ExtraClassInit(forwardBaselineQueries), Gtk::Label(text) {}

bool CvWrapLabel::_long() const {
  const char* plain = gtk_label_get_text(const_cast<GtkLabel*>(gobj()));
  return plain != nullptr && g_utf8_strlen(plain, -1) > kLongChars;
}

bool CvWrapLabel::_measuredOnLayout() const {
  const bool cut = get_ellipsize() != Pango::ELLIPSIZE_NONE;
  if (!get_line_wrap() || (cut && !_ellipsizedOnLayout) || get_angle() != 0.0 ||
      get_width_chars() >= 0 || get_max_width_chars() >= 0) {
    return false;
  }
  int xpad = 0, ypad = 0;
  get_padding(xpad, ypad);
  if (xpad != 0 || ypad != 0) return false;
  // The label's own box must be empty: GtkLabel lays its text out inside padding and border, and
  // the height measured here must be the height it draws.
  const auto style = get_style_context();
  const Gtk::StateFlags state = style->get_state();
  return noSides(style->get_padding(state)) && noSides(style->get_border(state));
}

CvWrapLabel::Extents CvWrapLabel::_cssExtents() const {
  const auto style = get_style_context();
  const Gtk::Border margin = style->get_margin(style->get_state());
  return {margin.get_left() + margin.get_right(), margin.get_top() + margin.get_bottom()};
}

const CvWrapLabel::Metrics& CvWrapLabel::_fontMetrics() const {
  // Asking Pango for a font's metrics lays a sample text out: asked once per font, not for every
  // label of it on every restyle (a text-size step restyles them all at once).
  if (_metrics.charWidth == 0) {
    PangoContext* context = pango_layout_get_context(const_cast<CvWrapLabel*>(this)->get_layout()->gobj());
    const PangoFontDescription* font = pango_context_get_font_description(context);
    PangoLanguage* language = pango_context_get_language(context);
    PangoFontMap* map = pango_context_get_font_map(context);
    gchar* name = pango_font_description_to_string(font);
    // The font map's serial changes when fonts are added; its address tells one map from another.
    const std::string key = std::string(name) + '\n' + pango_language_to_string(language) + '\n' +
                            std::to_string(pango_cairo_context_get_resolution(context)) + '\n' +
                            std::to_string(reinterpret_cast<std::uintptr_t>(map)) + '\n' +
                            std::to_string(pango_font_map_get_serial(map));
    g_free(name);
    static std::unordered_map<std::string, Metrics> known;
    if (const auto it = known.find(key); it != known.end()) {
      _metrics = it->second;
    } else {
      PangoFontMetrics* metrics = pango_context_get_metrics(context, font, language);
      _metrics.charWidth = std::max(1, PANGO_PIXELS_CEIL(pango_font_metrics_get_approximate_char_width(metrics)));
      _metrics.line =
          PANGO_PIXELS_CEIL(pango_font_metrics_get_ascent(metrics) + pango_font_metrics_get_descent(metrics));
      pango_font_metrics_unref(metrics);
      if (known.size() >= 256) known.clear();  // a few looks are in use at a time
      known.emplace(key, _metrics);
    }
  }
  return _metrics;
}

void CvWrapLabel::on_style_updated() {
  _metrics = {};
  Gtk::Label::on_style_updated();
}

int CvWrapLabel::_heightAt(int width) const {
  const Extents sides = _cssExtents();
  const int content = std::max(1, width - sides.horizontal);
  PangoLayout* layout = const_cast<CvWrapLabel*>(this)->get_layout()->gobj();
  if (pango_layout_get_width(layout) != content * PANGO_SCALE) pango_layout_set_width(layout, content * PANGO_SCALE);
  int w = 0, h = 0;
  pango_layout_get_pixel_size(layout, &w, &h);
  return h + sides.vertical;
}

Gtk::SizeRequestMode CvWrapLabel::get_request_mode_vfunc() const {
  return _measuredOnLayout() ? Gtk::SIZE_REQUEST_HEIGHT_FOR_WIDTH : Gtk::Label::get_request_mode_vfunc();
}

void CvWrapLabel::get_preferred_width_vfunc(int& minimum, int& natural) const {
  if (!_measuredOnLayout()) return Gtk::Label::get_preferred_width_vfunc(minimum, natural);
  const char* plain = gtk_label_get_text(const_cast<GtkLabel*>(gobj()));
  const int charWidth = _fontMetrics().charWidth;
  const int sides = _cssExtents().horizontal;
  if (_widthFromMetrics || _long()) {
    natural = static_cast<int>(g_utf8_strlen(plain, -1)) * charWidth;
  } else {
    // The text on one line, laid out on a copy so the label's own layout keeps its width.
    PangoLayout* line = pango_layout_copy(const_cast<CvWrapLabel*>(this)->get_layout()->gobj());
    pango_layout_set_width(line, -1);
    int height = 0;
    pango_layout_get_pixel_size(line, &natural, &height);
    g_object_unref(line);
  }
  // The narrowest the text goes: its longest word (two characters' room where words may break),
  // as a plain label's layout at width 0 would find, without that layout of one word or one
  // character a line.
  long narrowest = 2;
  if (get_line_wrap_mode() == Pango::WRAP_WORD) {
    long run = 0;
    for (const char* p = plain; *p != '\0'; p = g_utf8_next_char(p)) {
      run = g_unichar_isspace(g_utf8_get_char(p)) ? 0 : run + 1;
      narrowest = std::max(narrowest, run);
    }
    narrowest = std::min(narrowest, 24L);
  }
  minimum = std::min(natural, static_cast<int>(narrowest) * charWidth) + sides;
  natural += sides;
}

void CvWrapLabel::get_preferred_width_for_height_vfunc(int height, int& minimum, int& natural) const {
  if (!_measuredOnLayout()) return Gtk::Label::get_preferred_width_for_height_vfunc(height, minimum, natural);
  get_preferred_width_vfunc(minimum, natural);
}

void CvWrapLabel::get_preferred_height_vfunc(int& minimum, int& natural) const {
  if (!_measuredOnLayout()) return Gtk::Label::get_preferred_height_vfunc(minimum, natural);
  // Asked without a width (a scrolled window asks its content so, and then uses only the height
  // for its width), a plain label lays its text out at its narrowest, the costliest layout
  // there is. This answers for its natural width instead, one line, from the font's metrics.
  minimum = natural = _fontMetrics().line + _cssExtents().vertical;
}

void CvWrapLabel::get_preferred_height_for_width_vfunc(int width, int& minimum, int& natural) const {
  if (!_measuredOnLayout()) return Gtk::Label::get_preferred_height_for_width_vfunc(width, minimum, natural);
  minimum = natural = _heightAt(width);
}

bool CvWrapLabel::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
  // A height asked for another width since the allocation leaves the layout at that width.
  if (_measuredOnLayout()) _heightAt(get_allocated_width());
  return Gtk::Label::on_draw(cr);
}

}  // namespace cv
