// The text block widget.
#include "widgets/cv_text_block.h"

#include <algorithm>

namespace cv {

// Wraps a CvDrawnText as a GTK widget, passing it the setters, size requests and painting. The
// drawn text reports what each setter or restyle changed, and _apply() turns that into a resize, a
// redraw or nothing. The accessible object takes its name and description from the same texts.
CvTextBlock::CvTextBlock(std::vector<CvTextPart> parts, std::optional<CvTextLead> lead)
    : _text(std::move(parts), std::move(lead)) {
  // The block paints in its parent's window; GTK's default realize handler requires this flag to
  // be off for a widget that creates no window.
  set_has_window(false);
}

std::string CvTextBlock::text(const std::string& key) const {
  const CvTextPart* part = _text.part(key);
  return part != nullptr ? part->text : std::string();
}

// Gives 0 both for an unknown key and for a part that has no bar.
double CvTextBlock::bar(const std::string& key) const {
  const CvTextPart* part = _text.part(key);
  return part != nullptr ? part->bar.value_or(0) : 0;
}

// A resize also repaints, so only the other changes need queue_draw(). get_accessible() is called
// for its side effect: it runs get_accessible_vfunc() again, which writes the new texts. Without
// the _named test, the first text change would create an accessible object nobody had asked for.
void CvTextBlock::_apply(CvDrawnText::Change change, bool texts) {
  if (change == CvDrawnText::Change::none) return;
  if (change == CvDrawnText::Change::shape) {
    queue_resize();
    // The name follows the texts once an assistive tool has asked for it.
    if (_named && texts) get_accessible();
  } else {
    queue_draw();
  }
}

void CvTextBlock::setParts(std::vector<CvTextPart> parts) {
  _apply(_text.setParts(std::move(parts)));
}
void CvTextBlock::setText(const std::string& key, const std::string& text) {
  _apply(_text.setText(key, text));
}
void CvTextBlock::setLook(const std::string& key, const CvTextLook& look) {
  _apply(_text.setLook(key, look));
}
void CvTextBlock::setBar(const std::string& key, double fraction) {
  _apply(_text.setBar(key, fraction));
}
void CvTextBlock::setLead(std::optional<CvTextLead> lead) {
  _apply(_text.setLead(std::move(lead)));
}

void CvTextBlock::setLineInk(TextBlockLayout::LineInk ink) {
  _text.setLineInk(std::move(ink));
  // Ink does not enter the size requests, so a redraw is enough.
  queue_draw();
}

void CvTextBlock::setFillsWidth(bool fills) {
  if (fills == _fills) return;
  _fills = fills;
  queue_resize();
}

Gtk::SizeRequestMode CvTextBlock::get_request_mode_vfunc() const {
  return Gtk::SIZE_REQUEST_HEIGHT_FOR_WIDTH;
}

void CvTextBlock::get_preferred_width_vfunc(int& minimum, int& natural) const {
  minimum = _text.minimumWidth(*this);
  // The max keeps the natural width from falling below the minimum, which GTK requires.
  natural = _fills ? minimum : std::max(minimum, _text.naturalWidth(*this));
}

void CvTextBlock::get_preferred_height_for_width_vfunc(int width, int& minimum,
                                                       int& natural) const {
  minimum = natural = _text.heightAt(*this, width);
}

// With no width given, answers for the natural width: with a minimum of 40 and a natural width of
// 200 that is the height at 200, or at 40 once setFillsWidth(true) makes the two equal.
void CvTextBlock::get_preferred_height_vfunc(int& minimum, int& natural) const {
  int min = 0, nat = 0;
  get_preferred_width_vfunc(min, nat);
  get_preferred_height_for_width_vfunc(nat, minimum, natural);
}

// The width does not depend on the height, so the height is ignored.
void CvTextBlock::get_preferred_width_for_height_vfunc(int, int& minimum, int& natural) const {
  get_preferred_width_vfunc(minimum, natural);
}

bool CvTextBlock::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
  _text.paint(*this, cr, get_allocated_width(), get_allocated_height());
  return false;
}

void CvTextBlock::on_style_updated() {
  Gtk::Widget::on_style_updated();
  _apply(_text.restyle(*this), false);
}

void CvTextBlock::on_screen_changed(const Glib::RefPtr<Gdk::Screen>& previous) {
  Gtk::Widget::on_screen_changed(previous);
  _apply(_text.restyle(*this), false);
}

Glib::RefPtr<Atk::Object> CvTextBlock::get_accessible_vfunc() {
  // Named when an assistive tool first asks, and renamed from then on.
  Glib::RefPtr<Atk::Object> accessible = Gtk::Widget::get_accessible_vfunc();
  if (accessible) {
    _named = true;
    accessible->set_role(Atk::ROLE_LABEL);
    const auto [name, description] = _text.accessibleText();
    accessible->set_name(name);
    accessible->set_description(description);
  }
  return accessible;
}

}  // namespace cv
