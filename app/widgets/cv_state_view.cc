// The state view.
#include "widgets/cv_state_view.h"

#include "l10n.h"

namespace cv {

// Shows a spinner and a label in a centred column, as one of three states. The show methods all go
// through _show(), which records the kind and sets the visibility, text and error class. Since
// _show() starts the spinner only on a mapped view, on_map() starts it for a loading state set
// earlier, and on_unmap() stops it.
CvStateView::CvStateView() : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 16) {
  set_name("stateView");
  set_halign(Gtk::ALIGN_CENTER);
  set_valign(Gtk::ALIGN_CENTER);
  set_margin_top(32);
  set_margin_bottom(32);
  set_margin_start(24);
  set_margin_end(24);
  _spinner.set_name("stateSpinner");
  _spinner.set_size_request(32, 32);
  // Keeps a show_all() on a parent from revealing a child that _show() has hidden; the label needs
  // the same.
  _spinner.set_no_show_all(true);
  pack_start(_spinner, Gtk::PACK_SHRINK);
  _label.set_name("stateText");
  _label.get_style_context()->add_class("cv-muted");
  _label.set_justify(Gtk::JUSTIFY_CENTER);
  _label.set_line_wrap(true);
  _label.set_no_show_all(true);
  pack_start(_label, Gtk::PACK_SHRINK);
  showLoading();
}

void CvStateView::showLoading(const std::string& text) { _show(Kind::loading, text); }

void CvStateView::showLoading() { _show(Kind::loading, L::get("loading")); }

void CvStateView::showEmpty(const std::string& text) { _show(Kind::empty, text); }

void CvStateView::showError(const std::string& text) { _show(Kind::error, text); }

void CvStateView::_show(Kind kind, const std::string& text) {
  _kind = kind;
  const bool loading = kind == Kind::loading;
  _spinner.set_visible(loading);
  if (loading && get_mapped()) {
    _spinner.start();
  } else {
    _spinner.stop();
  }
  if (_label.get_text() != text) _label.set_text(text);
  _label.set_visible(!text.empty());
  auto style = _label.get_style_context();
  if (kind == Kind::error) {
    style->add_class("cv-error");
  } else {
    // The view is reused between states, so the class left by an earlier error has to come off.
    style->remove_class("cv-error");
  }
}

void CvStateView::on_map() {
  Gtk::Box::on_map();
  if (_kind == Kind::loading) _spinner.start();
}

void CvStateView::on_unmap() {
  _spinner.stop();
  Gtk::Box::on_unmap();
}

}  // namespace cv
