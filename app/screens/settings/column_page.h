// A read-only page of one scrolling column under an app bar (settings, help, about, licences),
// and the rows, headings and dividers such pages are made of.
#pragma once

#include <gtkmm.h>

#include <string>

#include "widgets/cv_activatable_row.h"
#include "widgets/cv_app_bar.h"
#include "widgets/cv_icon.h"
#include "widgets/cv_wrap_label.h"

namespace cv {

class CvSectionHeading;

class ColumnPage : public Gtk::Box {
 public:
  // `maxWidth`: the column's width cap in logical pixels (the usual 720, or narrower).
  ColumnPage(const std::string& name, const std::string& title, double maxWidth = 720);

  CvAppBar& appBar() { return _bar; }
  Gtk::ScrolledWindow& scroller() { return _scroller; }
  Gtk::Box& column() { return _column; }

  // Each adds a managed widget at the end of the column and returns it.
  // The heading in upper case, small, bold, letter-spaced, in the primary colour.
  CvSectionHeading& addHeading(const std::string& text);
  // A divider and a heading under it, as addDivider() then addHeading() lay them out.
  CvSectionHeading& addDividedHeading(const std::string& text);
  Gtk::Separator& addDivider(int thickness = 1);
  // A wrapped paragraph; `extraClass` styles it (empty: body text).
  Gtk::Label& addParagraph(const std::string& text, const std::string& extraClass = {});
  Gtk::Widget& append(Gtk::Widget& widget);

 protected:
  void on_map() override;

 private:
  CvAppBar _bar;
  Gtk::ScrolledWindow _scroller;
  Gtk::Box _column{Gtk::ORIENTATION_VERTICAL};
  Gtk::Box _end{Gtk::ORIENTATION_VERTICAL};
};

// The leading icon, title and subtitle of a column row, drawn on one widget (one style node,
// where a box of labels would be five restyled on every text-size step). The title and subtitle
// take the looks of "cv-row-title" and "cv-row-subtitle", the icon that of "cv-primary"; both
// texts wrap at the width given. Measured on the layouts it draws.
class CvRowText : public Gtk::Widget {
 public:
  CvRowText(char32_t glyph, CvIconFont font, const std::string& title, const std::string& subtitle);

  const std::string& title() const { return _title; }
  const std::string& subtitle() const { return _subtitle; }
  // Drops the icon and the subtitle: the row shows them in widgets of its own.
  void titleOnly();

 protected:
  Gtk::SizeRequestMode get_request_mode_vfunc() const override;
  void get_preferred_width_vfunc(int& minimum, int& natural) const override;
  void get_preferred_height_for_width_vfunc(int width, int& minimum, int& natural) const override;
  void get_preferred_height_vfunc(int& minimum, int& natural) const override;
  void get_preferred_width_for_height_vfunc(int height, int& minimum, int& natural) const override;
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;
  void on_style_updated() override;
  void on_screen_changed(const Glib::RefPtr<Gdk::Screen>& previous) override;

 private:
  struct Look {
    Gdk::RGBA title, subtitle, icon;
  };
  struct Geometry {
    int iconWidth = 0, iconHeight = 0;
    int naturalText = 0, minimumText = 0;
    // Each text's width on one line; the texts' height so.
    int titleWidth = 0, subtitleWidth = 0, lineHeight = 0;
  };
  // The looks of the title, subtitle and icon under the current style.
  void _lookUp(const Glib::RefPtr<Gtk::StyleContext>& context, Pango::FontDescription& titleFont,
               Pango::FontDescription& subtitleFont) const;
  // Brings the layouts up to the current style; cheap when nothing changed.
  void _prepare() const;
  Gtk::Border _padding() const;
  // The text column's width in an allocation `width` wide.
  int _textWidth(int width) const;
  // Lays both texts out `width` wide; the column's height then.
  int _textHeight(int width) const;

  char32_t _glyph;
  CvIconFont _font;
  std::string _title;
  std::string _subtitle;
  mutable Glib::RefPtr<Pango::Layout> _icon, _titleLayout, _subtitleLayout;
  mutable Look _look;
  mutable Geometry _geometry;
  mutable bool _stale = true;
};

// A section heading drawn on one widget, in the looks of "cv-section-label", wrapping at the width
// given; optionally under a divider line of the theme's divider colour (one style node where a
// separator and a label would be two, each restyled on every text-size step).
class CvSectionHeading : public Gtk::Widget {
 public:
  // `text` as given; it shows in upper case.
  explicit CvSectionHeading(const std::string& text, bool dividerAbove = false);

  // The text as shown.
  const std::string& text() const { return _text; }
  bool dividerAbove() const { return _divider; }

 protected:
  Gtk::SizeRequestMode get_request_mode_vfunc() const override;
  void get_preferred_width_vfunc(int& minimum, int& natural) const override;
  void get_preferred_height_for_width_vfunc(int width, int& minimum, int& natural) const override;
  void get_preferred_height_vfunc(int& minimum, int& natural) const override;
  void get_preferred_width_for_height_vfunc(int height, int& minimum, int& natural) const override;
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;
  void on_style_updated() override;
  void on_screen_changed(const Glib::RefPtr<Gdk::Screen>& previous) override;

 private:
  void _prepare() const;
  // The space above the text: the divider line and the gaps around it.
  int _above() const;
  int _textHeight(int width) const;

  std::string _text;
  bool _divider;
  mutable Glib::RefPtr<Pango::Layout> _layout;
  mutable Gdk::RGBA _color, _dividerColor;
  mutable int _natural = 0, _minimum = 0, _lineHeight = 0;
  mutable bool _stale = true;
};

// A list row that acts when clicked or on Enter/Space: a leading icon, a title, an optional
// subtitle and optional trailing widgets. Named `name`; its accessible name is its title.
class ColumnRow : public CvActivatableRow {
 public:
  ColumnRow(const std::string& name, char32_t glyph, const std::string& title, const std::string& subtitle = {},
            CvIconFont font = CvIconFont::phosphorRegular);

  const std::string& title() const { return _text.title(); }
  const std::string& subtitle() const { return _text.subtitle(); }
  // Widgets at the row's end (a switch, a button, a mark). The box joins the row when first
  // asked for: most rows have none, and every shown widget is restyled on each text-size step.
  Gtk::Box& trailing();
  // Shows `widget` (a selectable address) under the title in place of the subtitle.
  void setSubtitleWidget(Gtk::Widget& widget);

 private:
  // Moves the text into a box, for widgets beside or under it.
  void _boxed();

  char32_t _glyph;
  CvIconFont _font;
  CvRowText _text;
  Gtk::Box _box{Gtk::ORIENTATION_HORIZONTAL, 16};
  Gtk::Box _trailing{Gtk::ORIENTATION_HORIZONTAL, 8};
};

// `text` in upper case, as section headings show it.
std::string cvUpperCase(const std::string& text);

}  // namespace cv
