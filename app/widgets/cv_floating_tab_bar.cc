// The floating tab bar.
#include "widgets/cv_floating_tab_bar.h"

namespace cv {

// Builds one button per item, with the icon above the label, in a homogeneous box that the base
// class caps at kMaxWidth and centres. A click only emits the item's index through _activated; the
// look changes when setSelected is called, which restyles the old and new entries through
// updateItem. _buttons and _icons are filled in the order of _items, so one index addresses all
// three.
CvFloatingTabBar::CvFloatingTabBar(std::vector<CvTabItem> items)
    : CvContentWidth(kMaxWidth, false), _items(std::move(items)) {
  set_name("tabBar");
  _box.get_style_context()->add_class("cv-tabbar");
  _box.set_homogeneous(true);
  _box.set_margin_start(kInset);
  _box.set_margin_end(kInset);
  _box.set_margin_top(0);
  _box.set_margin_bottom(kInset);
  for (std::size_t i = 0; i < _items.size(); ++i) {
    auto* button = Gtk::make_managed<Gtk::Button>();
    button->get_style_context()->add_class("cv-tab-item");
    button->set_relief(Gtk::RELIEF_NONE);
    button->set_name(_items[i].name.empty() ? "tab" + std::to_string(i) : _items[i].name);
    button->set_tooltip_text(_items[i].label);
    auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 4);
    auto* indicator = Gtk::make_managed<Gtk::Box>();
    indicator->get_style_context()->add_class("cv-tab-indicator");
    indicator->set_halign(Gtk::ALIGN_CENTER);
    auto* icon = Gtk::make_managed<CvIcon>(_items[i].glyph, CvIconFont::phosphorRegular, 21);
    icon->get_style_context()->add_class("cv-tab-icon");
    icon->set_hexpand(true);
    indicator->pack_start(*icon, Gtk::PACK_EXPAND_WIDGET);
    auto* label = Gtk::make_managed<Gtk::Label>(_items[i].label);
    label->get_style_context()->add_class("cv-tab-label");
    label->set_ellipsize(Pango::ELLIPSIZE_END);
    column->pack_start(*indicator, Gtk::PACK_SHRINK);
    column->pack_start(*label, Gtk::PACK_SHRINK);
    button->add(*column);
    const int index = static_cast<int>(i);
    // The index is copied into the handler because the loop variable is gone when a click arrives.
    button->signal_clicked().connect([this, index] { _activated.emit(index); });
    _box.pack_start(*button, Gtk::PACK_EXPAND_WIDGET);
    _buttons.push_back(button);
    _icons.push_back(icon);
  }
  add(_box);
  _box.show_all();
  set_valign(Gtk::ALIGN_END);
}

void CvFloatingTabBar::setSelected(int index) {
  if (index == _selected) return;
  const int old = _selected;
  // Stored before the updates because updateItem compares with it: from 0 to 2, entry 0 loses the
  // class and entry 2 gains it. An index out of range, such as -1, just clears the old entry.
  _selected = index;
  if (old >= 0 && old < itemCount()) updateItem(old);
  if (index >= 0 && index < itemCount()) updateItem(index);
}

void CvFloatingTabBar::updateItem(int index) {
  const auto i = static_cast<std::size_t>(index);
  const bool on = index == _selected;
  auto ctx = _buttons[i]->get_style_context();
  if (on) {
    ctx->add_class("cv-selected");
  } else {
    ctx->remove_class("cv-selected");
  }
  _icons[i]->setFont(on && _items[i].fillWhenSelected ? CvIconFont::phosphorFill : CvIconFont::phosphorRegular);
}

// Recomputed from kInset on each call, so insets do not add up: 34 gives 50, and a later 0 gives
// 16 again.
void CvFloatingTabBar::setSystemBottomInset(int inset) { _box.set_margin_bottom(kInset + std::max(0, inset)); }

}  // namespace cv
