// The split-view body of a verse: the primary paragraph beside (or above) the second
// version's text, with its label.
#pragma once

#include <gtkmm.h>

#include "widgets/cv_rich_text.h"
#include "screens/bible/parallel_verse_model.h"

namespace cv {

// Main thread only. Takes the primary paragraph as a child; restyle with update().
class ParallelVerse : public Gtk::Box {
 public:
  ParallelVerse(Gtk::Widget& primary, const ParallelVerseInputs& inputs, const Theme& theme,
                double textScale);

  void update(const ParallelVerseInputs& inputs, const Theme& theme, double textScale);
  bool stacked() const { return _stacked; }
  CvRichText& secondText() { return _text; }
  CvRichText& label() { return _label; }

 private:
  void place(bool stacked);

  Gtk::Widget& _primary;
  Gtk::Box _column{Gtk::ORIENTATION_VERTICAL, 2};
  Gtk::DrawingArea _rule;
  CvRichText _label;
  CvRichText _text;
  Gtk::Box _ruled{Gtk::ORIENTATION_HORIZONTAL, 0};
  bool _stacked = false;
  bool _placed = false;
  Rgb _ruleColor;
};

}  // namespace cv
