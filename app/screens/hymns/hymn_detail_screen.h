// The hymn page: number, title, language toggle, verse and chorus blocks the user highlights,
// the note; favourite, note, share, edit and presentation; the number jump and the neighbours.
#pragma once

#include <gtkmm.h>

#include <optional>
#include <string>
#include <vector>

#include "app_state.h"
#include "platform/future.h"
#include "platform/immersive_mode.h"
#include "platform/timer.h"
#include "routes/screen_args.h"
#include "routes/screen_context.h"
#include "screens/hymns/hymn_detail_model.h"
#include "screens/hymns/hymnal_model.h"
#include "widgets/cv_activatable_row.h"
#include "widgets/cv_app_bar.h"
#include "widgets/cv_dialog.h"
#include "widgets/cv_icon_button.h"
#include "widgets/cv_overlay_layer.h"
#include "widgets/cv_row_box.h"
#include "widgets/cv_wrap_label.h"

namespace cv {

class SwipeNavigator;

// One verse or chorus block: a click, Enter or Space toggles its highlight.
class HymnBlockView : public CvActivatableRow {
 public:
  explicit HymnBlockView(const HymnBlock& block);
  const HymnBlock& block() const { return _block; }
  void setHighlighted(bool highlighted);
  // The block's text in the reading font at the text scale.
  void setFont(const std::optional<std::string>& families, double scale);

 protected:
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;

 private:
  HymnBlock _block;
  Gtk::Label _label;
  CvWrapLabel _text;
};

// The number jump's dialog: one field that keeps digits only (typed or pasted); Go or Enter
// closes it with the number, Cancel (or an empty or overlong field) with nothing.
class HymnNumberDialog : public CvDialog {
 public:
  HymnNumberDialog();
  Gtk::Entry& field() { return _field; }
  Gtk::Label& caption() { return _caption; }
  Gtk::Button& goButton() { return *_go; }
  Gtk::Button& cancelButton() { return *_cancel; }

 private:
  void _submit();

  Gtk::Box _body{Gtk::ORIENTATION_VERTICAL, 6};
  Gtk::Label _caption;
  Gtk::Entry _field;
  Gtk::Button* _go = nullptr;
  Gtk::Button* _cancel = nullptr;
  bool _filtering = false;
  Timer _focusSoon;
};

// Shows the number dialog over the window of `context`; the number, or nullopt.
Future<std::optional<int>> showHymnNumberDialog(ScreenContext& context);

// Main thread only. Follows the state: a notify updates the title, the toggle, the favourite
// and the blocks' highlights in place (blocks are rebuilt only when the shown text changes),
// keeping the scroll.
class HymnDetailScreen : public Gtk::Box {
 public:
  // `siblings`: the whole hymnal the page was opened from, in number order (may be empty).
  HymnDetailScreen(ScreenContext& context, Hymn hymn, std::string hymnalId, HymnList siblings);
  ~HymnDetailScreen() override;

  const Hymn& hymn() const { return _hymn; }
  const std::string& hymnalId() const { return _hymnalId; }
  const std::string& itemKey() const { return _itemKey; }
  const HymnShownText& shown() const { return _shown; }
  const std::vector<HymnBlockView*>& blocks() const { return _blockViews; }
  Gtk::Label& numberLabel() { return _number; }
  Gtk::Label& titleLabel() { return _title; }
  Gtk::Box& languageToggle() { return _langToggle; }
  Gtk::ToggleButton& languageSegment(const std::string& lang) { return lang == "en" ? _segEn : _segSn; }
  Gtk::Widget& editMark() { return _editMark; }
  CvIconButton& favouriteButton() { return *_fav; }
  Gtk::Button& dialButton() { return _dial; }
  Gtk::ScrolledWindow& scroller() { return _scroll; }
  SwipeNavigator& swiper() { return *_swipe; }
  // Full screen for the presentations it starts (the window's own when null); it outlives them.
  void setImmersiveMode(ImmersiveMode* immersive) { _immersive = immersive; }

  // The actions of the app bar and its menu.
  void share();
  void present();
  void openEditor();
  void openNote();
  void numberSearch();
  // Puts the page of `hymn` (same hymnal and siblings) in this page's place.
  void openHymn(const Hymn& hymn);

 protected:

 private:
  // The registry's arguments for hymn `number` of this page's hymnal.
  ScreenArgs _argsFor(int number) const;
  void _refresh();
  void _rebuildBlocks();
  void _updateFavourite();
  void _applyFonts();
  void _updateSwipe();

  ScreenContext _context;
  Hymn _hymn;
  std::string _hymnalId;
  HymnList _siblings;
  std::string _itemKey;
  HymnShownText _shown;
  bool _hasShown = false;
  std::string _typeface;

  CvAppBar _bar;
  CvIconButton* _fav = nullptr;
  Gtk::MenuButton _menu;
  Gtk::Popover _menuPopover;
  Gtk::Box _menuBox{Gtk::ORIENTATION_VERTICAL};
  Gtk::Overlay _overlay;
  Gtk::ScrolledWindow _scroll;
  Gtk::Box _column{Gtk::ORIENTATION_VERTICAL, 12};
  Gtk::Label _number;
  Gtk::Label _title;
  Gtk::Box _langToggle{Gtk::ORIENTATION_HORIZONTAL, 0};
  Gtk::ToggleButton _segSn;
  Gtk::ToggleButton _segEn;
  bool _settingSegments = false;
  Gtk::Box _pad{Gtk::ORIENTATION_VERTICAL};
  Gtk::Box _hint{Gtk::ORIENTATION_HORIZONTAL, 6};
  Gtk::Box _editMark{Gtk::ORIENTATION_HORIZONTAL, 6};
  CvRowBox _noteHolder{Gtk::ORIENTATION_VERTICAL};
  std::string _noteTitle;
  CvRowBox _blocks{Gtk::ORIENTATION_VERTICAL, 12};
  std::vector<HymnBlockView*> _blockViews;
  Gtk::Button _dial;
  CvOverlayLayer _dialLayer{_dial};
  SwipeNavigator* _swipe = nullptr;
  ImmersiveMode* _immersive = nullptr;
  AppState::Subscription _sub;
};

}  // namespace cv
