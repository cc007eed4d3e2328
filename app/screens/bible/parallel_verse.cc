// The split-view verse: two columns of equal width, or the second one below with a rule.
#include "screens/bible/parallel_verse.h"

namespace cv {

// Places the caller's primary paragraph and a second text in one box, side by side or stacked.
// update() renews the label and text, then place() moves the widgets, but only when the
// arrangement changes. The primary widget is kept as a plain reference, so it must stay alive as
// long as this box uses it.
ParallelVerse::ParallelVerse(Gtk::Widget& primary, const ParallelVerseInputs& inputs,
                             const Theme& theme, double textScale)
    : Gtk::Box(Gtk::ORIENTATION_HORIZONTAL, 0), _primary(primary) {
  set_name("parallelVerse");
  _column.pack_start(_label, Gtk::PACK_SHRINK);
  _column.pack_start(_text, Gtk::PACK_SHRINK);
  _rule.set_size_request(2, -1);
  _rule.signal_draw().connect([this](const Cairo::RefPtr<Cairo::Context>& cr) {
    // Colour channels run from 0 to 255 and Cairo wants 0 to 1: 51 becomes 0.2.
    cr->set_source_rgb(_ruleColor.r / 255.0, _ruleColor.g / 255.0, _ruleColor.b / 255.0);
    cr->paint();
    return true;
  });
  _column.set_valign(Gtk::ALIGN_START);
  update(inputs, theme, textScale);
  show_all_children();
}

void ParallelVerse::update(const ParallelVerseInputs& inputs, const Theme& theme,
                           double textScale) {
  _ruleColor = theme.colors.outlineVariant;
  const RichText label = parallelLabel(inputs, theme);
  _label.set_visible(!label.runs.empty());
  _label.setText(label, textScale);
  _text.setText(parallelText(inputs, theme), textScale);
  place(inputs.stacked);
  // The draw handler reads _ruleColor only when it runs, so a new colour needs a redraw asked for.
  _rule.queue_draw();
}

void ParallelVerse::place(bool stacked) {
  if (_placed && stacked == _stacked) return;
  if (_placed) {
    // A GTK widget has one parent at a time, so the widgets must leave their boxes before being
    // packed again; _column sits directly in this box or in _ruled, depending on the last
    // arrangement.
    for (Gtk::Widget* w : get_children()) remove(*w);
    for (Gtk::Widget* w : _ruled.get_children()) _ruled.remove(*w);
  }
  _placed = true;
  _stacked = stacked;
  if (stacked) {
    set_orientation(Gtk::ORIENTATION_VERTICAL);
    set_homogeneous(false);
    set_spacing(6);
    pack_start(_primary, Gtk::PACK_SHRINK);
    _ruled.set_spacing(10);
    _ruled.pack_start(_rule, Gtk::PACK_SHRINK);
    _ruled.pack_start(_column, Gtk::PACK_EXPAND_WIDGET);
    pack_start(_ruled, Gtk::PACK_SHRINK);
    _ruled.show_all();
  } else {
    set_orientation(Gtk::ORIENTATION_HORIZONTAL);
    set_homogeneous(true);
    set_spacing(12);
    _primary.set_valign(Gtk::ALIGN_START);
    pack_start(_primary, Gtk::PACK_EXPAND_WIDGET);
    pack_start(_column, Gtk::PACK_EXPAND_WIDGET);
  }
  _primary.show();
  _column.show();
}

}  // namespace cv
