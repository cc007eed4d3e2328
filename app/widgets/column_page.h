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

class ColumnPage : public Gtk::Box {
 public:
  // `maxWidth`: the column's width cap in logical pixels (the usual 720, or narrower).
  ColumnPage(const std::string& name, const std::string& title, double maxWidth = 720);

  CvAppBar& appBar() { return _bar; }
  Gtk::ScrolledWindow& scroller() { return _scroller; }
  Gtk::Box& column() { return _column; }

  // Each adds a managed widget at the end of the column and returns it.
  // The heading in upper case, small, bold, letter-spaced, in the primary colour.
  Gtk::Label& addHeading(const std::string& text);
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
// subtitle and optional trailing widgets. Named `name`; its parts `name`+"Title"/"Subtitle".
class ColumnRow : public CvActivatableRow {
 public:
  ColumnRow(const std::string& name, char32_t glyph, const std::string& title, const std::string& subtitle = {},
            CvIconFont font = CvIconFont::phosphorRegular);

  Gtk::Label& title() { return _title; }
  Gtk::Label& subtitle() { return _subtitle; }
  // Widgets at the row's end (a switch, a button, a mark). The box joins the row when first
  // asked for: most rows have none, and every shown widget is restyled on each text-size step.
  Gtk::Box& trailing();
  // Replaces the subtitle label by `widget` (a selectable address).
  void setSubtitleWidget(Gtk::Widget& widget);

 private:
  Gtk::Box _box{Gtk::ORIENTATION_HORIZONTAL, 16};
  CvIcon _icon;
  Gtk::Box _texts{Gtk::ORIENTATION_VERTICAL, 2};
  // Measured on the layouts they draw: a text-size step lays every row out again.
  CvWrapLabel _title;
  CvWrapLabel _subtitle;
  Gtk::Box _trailing{Gtk::ORIENTATION_HORIZONTAL, 8};
};

// `text` in upper case, as section headings show it.
std::string cvUpperCase(const std::string& text);

}  // namespace cv
