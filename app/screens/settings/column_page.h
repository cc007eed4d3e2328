// A read-only page of one scrolling column under an app bar (settings, help, about, licences),
// and the rows, headings and dividers such pages are made of.
#pragma once

#include <gtkmm.h>

#include <string>

#include "widgets/cv_activatable_row.h"
#include "widgets/cv_app_bar.h"
#include "widgets/cv_icon.h"
#include "widgets/cv_text_block.h"
#include "widgets/cv_wrap_label.h"

namespace cv {

class ColumnPage : public Gtk::Box {
 public:
  // `maxWidth`: the column's width cap in logical pixels (the usual 720, or narrower).
  ColumnPage(const std::string& name, const std::string& title, double maxWidth = 720);

  CvAppBar& appBar() { return _bar; }
  Gtk::ScrolledWindow& scroller() { return _scroller; }
  Gtk::Box& column() { return _column; }

  // Each adds a managed widget at the end of the column and returns it.
  // The heading in upper case, small, bold, letter-spaced, in the primary colour.
  CvTextBlock& addHeading(const std::string& text);
  // A divider and a heading under it, as addDivider() then addHeading() lay them out.
  CvTextBlock& addDividedHeading(const std::string& text);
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

// A list row that acts when clicked or on Enter/Space: a leading icon, a title, an optional
// subtitle and optional trailing widgets. Named `name`; its accessible name is its title.
class ColumnRow : public CvActivatableRow {
 public:
  ColumnRow(const std::string& name, char32_t glyph, const std::string& title, const std::string& subtitle = {},
            CvIconFont font = CvIconFont::phosphorRegular);

  std::string title() const;
  // Empty once a widget shows in its place.
  std::string subtitle() const;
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
  CvTextBlock _text;
  Gtk::Box _box{Gtk::ORIENTATION_HORIZONTAL, 16};
  Gtk::Box _trailing{Gtk::ORIENTATION_HORIZONTAL, 8};
};

// `text` in upper case, as section headings show it.
std::string cvUpperCase(const std::string& text);

// A managed section heading: `text` in upper case, in the looks addHeading gives it, under a
// divider line with its gaps when `dividerAbove`. Its text is under the key "heading".
CvTextBlock& columnHeading(const std::string& text, bool dividerAbove = false);

}  // namespace cv
