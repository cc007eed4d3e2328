// A page's top bar: optional back arrow, a title at the start, and action widgets at the end.
#pragma once

#include <gtkmm.h>

#include <string>

#include "widgets/cv_icon_button.h"

namespace cv {

class CvAppBar : public Gtk::Box {
 public:
  // Material "arrow_back".
  static constexpr char32_t kBackGlyph = 0xE5C4;
  // The back arrow's and the action icons' size, in pixels.
  static constexpr double kIconSize = 20;

  enum class Back { automatic, shown, hidden };

  // `automatic` shows the arrow when the page is above the first page of its navigator.
  explicit CvAppBar(const std::string& title = {}, Back back = Back::automatic);

  void setTitle(const std::string& title);
  std::string title() const { return _title.get_text(); }
  // Replaces the title label by any widget (a chip, a search field); nullptr restores the label.
  void setTitleWidget(Gtk::Widget* widget);
  // Adds a managed widget to the end of the bar, after the actions added before it.
  void addAction(Gtk::Widget& action);
  // A convenience action: an icon button with a tooltip; returns it.
  CvIconButton& addIconAction(char32_t glyph, const std::string& tooltip, std::function<void()> onClick);
  void setBack(Back back);
  bool backShown() const { return _back.get_visible(); }

  // The back arrow was pressed. Without a handler connected the bar pops its navigator.
  sigc::signal<void()>& signal_back() { return _backSignal; }
  Gtk::Button& backButton() { return _back; }
  Gtk::Label& titleLabel() { return _title; }

 protected:
  void on_hierarchy_changed(Gtk::Widget* previous) override;
  void on_map() override;

 private:
  void updateBack();
  void onBack();
  void _placeTitle();

  Back _backMode;
  CvIconButton _back;
  Gtk::Label _title;
  Gtk::Widget* _titleWidget = nullptr;
  int _titleWidgetStart = 0;  // the title widget's own start margin
  Gtk::Box _actions{Gtk::ORIENTATION_HORIZONTAL};
  sigc::signal<void()> _backSignal;
};

}  // namespace cv
