// The floating tab bar: a rounded box of entries (icon glyph above a label), inset from the
// window's edges and capped at 720 wide including its insets, centred.
#pragma once

#include <gtkmm.h>

#include <string>
#include <vector>

#include "widgets/cv_icon.h"
#include "widgets/cv_layout.h"

namespace cv {

struct CvTabItem {
  CvTabItem(std::string label_, char32_t glyph_, bool fillWhenSelected_ = true, std::string name_ = {})
      : label(std::move(label_)), glyph(glyph_), fillWhenSelected(fillWhenSelected_), name(std::move(name_)) {}
  std::string label;
  char32_t glyph = 0;
  // Selected entries draw the glyph in the fill weight; false keeps the regular weight.
  bool fillWhenSelected = true;
  std::string name;  // widget name for tests ("" gives "tab<index>")
};

class CvFloatingTabBar : public CvContentWidth {
 public:
  static constexpr int kInset = 16;
  static constexpr int kMaxWidth = 720;

  explicit CvFloatingTabBar(std::vector<CvTabItem> items);

  // The entry drawn as selected; -1 for none.
  void setSelected(int index);
  int selected() const { return _selected; }
  int itemCount() const { return static_cast<int>(_buttons.size()); }
  Gtk::Button& button(int index) { return *_buttons.at(static_cast<std::size_t>(index)); }
  // Space the system's bars cover at the bottom, added to the bottom inset.
  void setSystemBottomInset(int inset);
  // The rounded box itself (its width is the window's less the insets, at most 688).
  Gtk::Widget& box() { return _box; }

  // An entry was chosen (clicked), with its index. The bar does not change its selection itself.
  sigc::signal<void(int)>& signal_activated() { return _activated; }

 private:
  void updateItem(int index);

  std::vector<CvTabItem> _items;
  Gtk::Box _box{Gtk::ORIENTATION_HORIZONTAL};
  std::vector<Gtk::Button*> _buttons;
  std::vector<CvIcon*> _icons;
  int _selected = -1;
  sigc::signal<void(int)> _activated;
};

}  // namespace cv
