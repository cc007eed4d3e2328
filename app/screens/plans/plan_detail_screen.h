// One reading plan day by day: the header card with its status, main button and today's line,
// the overflow menu (reset, leave), and a row per day with its check box, catch-up menu and
// reading chips.
#pragma once

#include <gtkmm.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app_state.h"
#include "models/plan.h"
#include "routes/screen_context.h"
#include "screens/plans/plan_detail_model.h"
#include "screens/plans/plan_views.h"
#include "widgets/cv_drawn_text.h"
#include "widgets/cv_icon_button.h"
#include "widgets/cv_list_page.h"
#include "widgets/cv_row_box.h"
#include "widgets/cv_text_block.h"

namespace cv {

class PlanDayRowWidget;

// Main thread only. Reads the plan's progress afresh on every notification; the header is
// rebuilt when what it shows changes and the built day rows are updated in place.
class PlanDetailScreen : public CvListPage {
 public:
  PlanDetailScreen(ScreenContext& context, PlanDef plan);
  ~PlanDetailScreen() override;

  const PlanDef& plan() const { return _plan; }
  const PlanDetailHeader& header() const { return _header; }
  int firstDay() const { return _first; }
  // The main button (start or resume) and today's button, or null when not shown.
  Gtk::Button* mainButton() const { return _mainButton; }
  Gtk::Button* todayButton() const { return _todayButton; }
  Gtk::Widget& headerCard() { return *_card; }
  // The card's texts (title, facts, date range, and while enrolled the status, bar and line).
  CvTextBlock& summary() const { return *_summary; }
  // The overflow menu's entries, shown while enrolled. The menu is built when first opened or
  // asked for.
  CvIconButton& menuButton() { return _menuButton; }
  Gtk::Button& resetItem();
  Gtk::Button& leaveItem();
  // Day `day`'s row while it is built, else null.
  PlanDayRowWidget* dayRow(int day) const;

  // Opens `run` of day `day`; once its reader closes on a day still undone, offers to mark it.
  void openAndOffer(int day, const ChapterRun& run);
  void confirmLeave();

 private:
  PlanDetailState _detailState() const;
  void _refresh();
  void _rebuildHeader();
  void _updateHeader(const PlanDetailHeader& header);
  std::unique_ptr<Gtk::Widget> _buildRow(int index);
  struct OverflowMenu;
  OverflowMenu& _overflow();

  ScreenContext _context;
  PlanDef _plan;
  PlanBookNames _names;
  PlanDetailHeader _header;
  bool _headerBuilt = false;
  int _first = 1;
  int _count = 0;
  // The list header (the list owns it): the card, whose rows are rebuilt in place.
  Gtk::Box* _card = nullptr;
  CvRowBox* _cardRows = nullptr;
  PlanIconButton* _mainButton = nullptr;
  PlanIconButton* _todayButton = nullptr;
  // The card's parts a tick changes, set in place while the card keeps its shape.
  CvTextBlock* _summary = nullptr;
  CvTextBlock* _todayDone = nullptr;
  CvTextBlock* _todayText = nullptr;  // when the plan has not started
  CvIconButton _menuButton;
  bool _canLeave = false;
  // Declared after the button it points to, so it goes first.
  std::unique_ptr<OverflowMenu> _menu;
  AppState::Subscription _sub;
};

// One day of a plan: the check box, the label, the catch-up menu button and the reading chips.
// It is updated in place from the day's row view. A long plan builds a screenful of these for
// its first frame, so the parts are drawn on the row and hit-tested there, one widget a day: a
// click, Enter or Space on a part does what its button would, Tab and the arrow keys move the
// focus among the parts, and the menu button has its tooltip. The parts are reached through the
// row's API (main thread only).
class PlanDayRowWidget : public Gtk::EventBox {
 public:
  using OpenRun = std::function<void(int day, const ChapterRun& run)>;
  PlanDayRowWidget(AppState& state, std::string planId, const PlanDayRow& row, OpenRun open);
  ~PlanDayRowWidget() override;

  void update(const PlanDayRow& row);
  const PlanDayRow& row() const { return _row; }
  // A click on the check box: ticks or clears the day while enrolled; nothing otherwise.
  void toggle();
  bool checkEnabled() const { return _row.enrolled; }
  // The menu button is shown while enrolled.
  bool menuShown() const { return _row.enrolled; }
  int chipCount() const { return static_cast<int>(_row.chips.size()); }
  // A click on chip `i`: opens its reading.
  void openChip(int i);
  // Where the parts are drawn, in the row's coordinates, once it has been allocated.
  Gdk::Rectangle checkArea() const { return _checkArea; }
  Gdk::Rectangle menuArea() const { return _menuArea; }
  Gdk::Rectangle chipArea(int i) const;
  // The name a part gives assistive tools while it has the focus.
  std::string chipName(int i) const;
  // The catch-up entry ("Mark all up to here"); its menu is made on first use.
  Gtk::Button& catchUpItem();
  // Opens the catch-up menu when the row is enrolled.
  void popupMenu();

 protected:
  Gtk::SizeRequestMode get_request_mode_vfunc() const override;
  void get_preferred_width_vfunc(int& minimum, int& natural) const override;
  void get_preferred_height_for_width_vfunc(int width, int& minimum, int& natural) const override;
  void get_preferred_height_vfunc(int& minimum, int& natural) const override;
  void on_size_allocate(Gtk::Allocation& allocation) override;
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;
  void on_style_updated() override;
  void on_screen_changed(const Glib::RefPtr<Gdk::Screen>& previous) override;
  bool on_button_press_event(GdkEventButton* event) override;
  bool on_button_release_event(GdkEventButton* event) override;
  bool on_motion_notify_event(GdkEventMotion* event) override;
  bool on_leave_notify_event(GdkEventCrossing* event) override;
  bool on_key_press_event(GdkEventKey* event) override;
  bool on_focus(Gtk::DirectionType direction) override;
  bool on_focus_out_event(GdkEventFocus* event) override;
  Glib::RefPtr<Atk::Object> get_accessible_vfunc() override;

 private:
  // The parts, in focus order: the check box, the chips, the menu button. -1 is none.
  int _menuPart() const { return chipCount() + 1; }
  bool _partEnabled(int part) const;
  int _partAt(double x, double y) const;
  Gdk::Rectangle _partArea(int part) const;
  void _activate(int part);
  void _setFocusPart(int part);
  bool _queryTooltip(int x, int y, bool keyboard, const Glib::RefPtr<Gtk::Tooltip>& tooltip);
  void _restyle();
  std::string _partName(int part) const;
  // Resolves the texts in the row's style once it has it (a row not yet in the list has the
  // toolkit's default font), and measures them on one line.
  void _ensureLayouts() const;
  // Lays the parts out at `width`; returns the height they take, and records where they go
  // when `place` is set.
  int _layoutFor(int width, bool place) const;

  AppState& _app;
  std::string _planId;
  PlanDayRow _row;
  bool _named = false;  // the accessible exists and carries the label
  OpenRun _open;
  int _hover = -1;
  int _pressed = -1;
  int _focus = 0;
  // Made when first opened: most rows never open theirs.
  std::unique_ptr<Gtk::Popover> _menu;
  Gtk::Button* _catchUp = nullptr;
  mutable bool _prepared = false;  // the texts' looks are resolved
  mutable bool _measured = false;  // the sizes below are the texts' now
  mutable CvDrawnText _label;
  mutable std::vector<std::unique_ptr<CvDrawnText>> _chipText;
  mutable CvDrawnText _dots;
  mutable int _labelW = 0, _labelH = 0;  // unwrapped
  mutable std::vector<std::pair<int, int>> _chipSizes;
  mutable std::pair<int, int> _dotsSize;
  mutable Gdk::Rectangle _checkArea, _menuArea;
  mutable std::vector<Gdk::Rectangle> _chipAreas;
  mutable int _labelX = 0, _labelY = 0, _labelWidth = -1;
};

}  // namespace cv
