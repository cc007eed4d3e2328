// A wrapping label for paragraphs of prose, measured on the one layout it draws.
#pragma once

#include <glibmm/extraclassinit.h>
#include <gtkmm.h>

namespace cv {

// A Gtk::Label (its CSS node, attributes, alignment and drawing) that answers GTK's height
// questions from the label's own Pango layout, laid out at the width asked, so the height at the
// allocated width leaves that layout ready for drawing. A plain wrapping label lays its text out
// three or four times more (on a copy for each height, again at its narrowest when asked for a
// height without a width, as a scrolled window asks its content) and shaping dominates a page of
// prose. Once the text is long its minimum and natural widths are estimated from the font's
// metrics too: a long paragraph is wider than any window unwrapped, so only the height at the
// real width counts. Asked for a height without a width, it answers one line (its natural width).
// Labels that do not wrap, ellipsize, rotate, set a width in characters or pad their box measure
// as a plain label does; like one, it wraps only once set_line_wrap(true). Main thread only.
class CvWrapLabel : public Glib::ExtraClassInit, public Gtk::Label {
 public:
  explicit CvWrapLabel(const Glib::ustring& text = {});

  // Texts of more characters than this are measured on the one layout.
  static constexpr int kLongChars = 300;
  // Estimates the widths from the font's metrics at any length, as for a long text: for a label
  // that always fills the width it is given, so no layout is shaped on one line for its width.
  void setWidthFromMetrics(bool on) { _widthFromMetrics = on; }

  // A wrapping label cut to its lines with an ellipsis is measured on its layout too (at the
  // width asked, with its line limit), not by GtkLabel, which lays the text out again at its
  // narrowest, one character a line, for every width question.
  void measureEllipsizedOnLayout() { _ellipsizedOnLayout = true; }

 protected:
  Gtk::SizeRequestMode get_request_mode_vfunc() const override;
  void get_preferred_width_vfunc(int& minimum, int& natural) const override;
  void get_preferred_width_for_height_vfunc(int height, int& minimum, int& natural) const override;
  void get_preferred_height_vfunc(int& minimum, int& natural) const override;
  void get_preferred_height_for_width_vfunc(int width, int& minimum, int& natural) const override;
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;
  void on_style_updated() override;

 private:
  struct Extents {
    int horizontal = 0;
    int vertical = 0;
  };
  bool _long() const;
  bool _measuredOnLayout() const;
  Extents _cssExtents() const;
  // The font's approximate character width and line height, pixels; kept until the style changes.
  struct Metrics {
    int charWidth = 0;
    int line = 0;
  };
  const Metrics& _fontMetrics() const;
  // Lays the label's layout out for an allocation `width` wide; its height then.
  int _heightAt(int width) const;

  bool _widthFromMetrics = false;
  bool _ellipsizedOnLayout = false;
  mutable Metrics _metrics;
};

}  // namespace cv
