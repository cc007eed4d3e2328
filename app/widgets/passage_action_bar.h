// The bottom bar of a prose screen while words are selected: the passage title and quote,
// colour, style and remove swatches, copy, share and note buttons, and close.
#pragma once

#include <gtkmm.h>

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "app_state.h"
#include "widgets/cv_icon_button.h"
#include "widgets/passage_action_bar_model.h"
#include "widgets/passage_selection.h"

namespace cv {

class PassageScope;

// Main thread only. Empty (no height) outside a scope, without a selection or without ranges.
// Its box is the target of the selection's bar key, so the bottom edge zone ends at its top.
class PassageActionBar : public Gtk::Box, public LaidOutBox {
 public:
  PassageActionBar();
  ~PassageActionBar() override;

  std::optional<PassageRect> globalBox() const override;

  // Whether the bar shows its actions now, and the values it was built from.
  bool showing() const { return _values.has_value(); }
  const std::optional<PassageBarValues>& values() const { return _values; }
  bool colorSelected(const std::string& color) const;
  bool canRemove() const { return _values && _values->canRemove; }

  void chooseColor(const std::string& color);
  void cycleStyle();
  void remove();
  void copy();
  void share();
  void note();
  void close();

  Gtk::Label& titleLabel() { return _title; }
  Gtk::Label& quoteLabel() { return _quote; }
  Gtk::Button& styleButton() { return _style; }

 protected:
  void on_hierarchy_changed(Gtk::Widget* previous) override;

 private:
  class Swatch;
  void _attachScope();
  void _rebuild();

  PassageScope* _scope = nullptr;
  std::optional<PassageBarValues> _values;
  PassageNotifier::Listener _selectionListener;
  AppState::Subscription _stateListener;
  std::shared_ptr<LayoutKey> _key;

  Gtk::Box _content{Gtk::ORIENTATION_VERTICAL, 6};
  Gtk::Box _header{Gtk::ORIENTATION_HORIZONTAL, 8};
  Gtk::Box _headerText{Gtk::ORIENTATION_VERTICAL, 2};
  Gtk::Label _title;
  Gtk::Label _quote;
  CvIconButton _close;
  Gtk::Box _row{Gtk::ORIENTATION_HORIZONTAL, 4};
  std::map<std::string, std::unique_ptr<Swatch>> _swatches;
  Gtk::Button _style;
  CvIcon _styleIcon;
  Gtk::Button _remove;
  CvIcon _removeIcon;
  CvIconButton _copy;
  CvIconButton _share;
  CvIconButton _note;
};

}  // namespace cv
