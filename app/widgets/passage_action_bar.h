// The bottom bar of a prose screen while words are selected: the shared word action bar filled
// from the passage selection, its actions going through AppState under the passage's item key.
#pragma once

#include <gtkmm.h>

#include <memory>
#include <optional>
#include <string>

#include "app_state.h"
#include "platform/scoped_connection.h"
#include "widgets/cv_layout.h"
#include "widgets/passage_action_bar_model.h"
#include "widgets/passage_selection.h"
#include "widgets/word_action_bar.h"

namespace cv {

class PassageScope;

// Main thread only. Empty (no height) outside a scope, without a selection or without ranges.
// Its box is the target of the selection's bar key, so the bottom edge zone ends at its top.
class PassageActionBar : public Gtk::Box, public LaidOutBox {
 public:
  PassageActionBar();
  ~PassageActionBar() override;

  std::optional<CvRect> globalBox() const override;

  // Whether the bar shows its actions now, and the values it was built from.
  bool showing() const { return _values.has_value(); }
  const std::optional<PassageBarValues>& values() const { return _values; }
  // Whether the colour's swatch shows as selected.
  bool colorSelected(const std::string& color);
  bool canRemove() const { return _values && _values->canRemove; }

  // The bar's actions, as its buttons and swatches call them.
  void chooseColor(const std::string& color);
  void cycleStyle();
  void remove();
  void copy();
  void share();
  void note();
  void close();

  // The bar's widgets are made when a selection first shows them (or when asked for here).
  WordActionBar& wordBar() { return _word(); }
  Gtk::Label& titleLabel() { return _word().titleLabel(); }
  Gtk::Label& quoteLabel() { return _word().quoteLabel(); }
  Gtk::Button& styleButton() { return _word().styleSwatch(); }

 protected:
  void on_hierarchy_changed(Gtk::Widget* previous) override;

 private:
  void _attachScope();
  void _rebuild();
  WordActionBarInputs _inputs();
  WordActionBar& _word();

  PassageScope* _scope = nullptr;
  std::optional<PassageBarValues> _values;
  PassageNotifier::Listener _selectionListener;
  AppState::Subscription _stateListener;
  ScopedConnection _themeChanged;
  std::shared_ptr<LayoutKey> _key;

  CvContentWidth _width{640, true};
  std::unique_ptr<WordActionBar> _bar;
};

}  // namespace cv
