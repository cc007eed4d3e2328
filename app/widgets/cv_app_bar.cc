// Top bars.
#include "widgets/cv_app_bar.h"

#include "l10n.h"
#include "widgets/cv_navigator.h"

namespace cv {

CvAppBar::CvAppBar(const std::string& title, Back back)
    : Gtk::Box(Gtk::ORIENTATION_HORIZONTAL), _backMode(back), _back(kBackGlyph, "Back", CvIconFont::material, kIconSize) {
  get_style_context()->add_class("cv-appbar");
  set_name("appBar");
  set_size_request(-1, 56);
  _back.set_margin_start(4);
  _back.signal_clicked().connect(sigc::mem_fun(*this, &CvAppBar::onBack));
  _back.set_no_show_all(true);
  pack_start(_back, Gtk::PACK_SHRINK);

  _title.get_style_context()->add_class("cv-appbar-title");
  _title.set_text(title);
  _title.set_xalign(0);
  _title.set_ellipsize(Pango::ELLIPSIZE_END);
  _title.set_single_line_mode(true);
  _title.set_hexpand(true);
  pack_start(_title, Gtk::PACK_EXPAND_WIDGET);

  _actions.set_spacing(0);
  _actions.set_margin_end(4);
  pack_end(_actions, Gtk::PACK_SHRINK);
  show_all();
  updateBack();
}

void CvAppBar::setTitle(const std::string& title) { _title.set_text(title); }

void CvAppBar::setTitleWidget(Gtk::Widget* widget) {
  if (_titleWidget) {
    _titleWidget->set_margin_start(_titleWidgetStart);
    remove(*_titleWidget);
    _titleWidget = nullptr;
  }
  // A replaced label stays hidden through a show_all() of the bar: shown, the empty label
  // would take half the title area's spare width and push the widget off the start.
  _title.set_no_show_all(widget != nullptr);
  if (widget) {
    _title.hide();
    _titleWidget = widget;
    _titleWidgetStart = widget->get_margin_start();
    pack_start(*widget, Gtk::PACK_EXPAND_WIDGET);
    reorder_child(*widget, 2);  // after the back arrow and the label, before the actions
    widget->show();
    _placeTitle();
  } else {
    _title.show();
  }
}

void CvAppBar::addAction(Gtk::Widget& action) {
  // As tall as the action itself, in the bar's middle: a text button's hover is its own height.
  action.set_valign(Gtk::ALIGN_CENTER);
  _actions.pack_start(action, Gtk::PACK_SHRINK);
  action.show();
}

CvIconButton& CvAppBar::addIconAction(char32_t glyph, const std::string& tooltip, std::function<void()> onClick) {
  auto* button = Gtk::make_managed<CvIconButton>(glyph, tooltip, CvIconFont::material, kIconSize);
  if (onClick) button->signal_clicked().connect(std::move(onClick));
  addAction(*button);
  return *button;
}

void CvAppBar::setBack(Back back) {
  _backMode = back;
  updateBack();
}

void CvAppBar::on_hierarchy_changed(Gtk::Widget* previous) {
  Gtk::Box::on_hierarchy_changed(previous);
  updateBack();
}

void CvAppBar::on_map() {
  updateBack();
  Gtk::Box::on_map();
}

void CvAppBar::updateBack() {
  bool show = _backMode == Back::shown;
  if (_backMode == Back::automatic) {
    const CvNavigator* nav = CvNavigator::of(*this);
    show = nav != nullptr && nav->pageIndexOf(*this) > 0;
  }
  _back.set_visible(show);
  _placeTitle();
}

// The title starts right after the back arrow, or 4 px in from the bar's start without it.
void CvAppBar::_placeTitle() {
  const int inset = _back.get_visible() ? 0 : 4;
  _title.set_margin_start(inset);
  if (_titleWidget) _titleWidget->set_margin_start(_titleWidgetStart + inset);
}

void CvAppBar::onBack() {
  if (!_backSignal.empty()) {
    _backSignal.emit();
    return;
  }
  if (CvNavigator* nav = CvNavigator::of(*this)) nav->requestPop();
}

}  // namespace cv
