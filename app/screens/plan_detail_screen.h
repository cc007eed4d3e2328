// One reading plan day by day: the header card with its status, main button and today's line,
// the overflow menu (reset, leave), and a row per day with its check box, catch-up menu and
// reading chips.
#pragma once

#include <gtkmm.h>

#include <memory>
#include <optional>
#include <string>

#include "app_state.h"
#include "models/plan.h"
#include "routes/screen_context.h"
#include "screens/plan_detail_model.h"
#include "widgets/cv_icon_button.h"
#include "widgets/cv_list_page.h"
#include "widgets/cv_row_box.h"

namespace cv {

class PlanDayRowWidget;

// Main thread only. Reads the plan's progress afresh on every notification; the header is
// rebuilt when what it shows changes and the built day rows are updated in place.
class PlanDetailScreen : public CvListPage {
 public:
  PlanDetailScreen(ScreenContext& context, PlanDef plan);

  const PlanDef& plan() const { return _plan; }
  const PlanDetailHeader& header() const { return _header; }
  int firstDay() const { return _first; }
  // The main button (start or resume) and today's button, or null when not shown.
  Gtk::Button* mainButton() const { return _mainButton; }
  Gtk::Button* todayButton() const { return _todayButton; }
  Gtk::Widget& headerCard() { return *_card; }
  // The overflow menu's entries, shown while enrolled.
  CvIconButton& menuButton() { return _menuButton; }
  Gtk::Button& resetItem() { return _resetItem; }
  Gtk::Button& leaveItem() { return _leaveItem; }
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
  Gtk::Button* _mainButton = nullptr;
  Gtk::Button* _todayButton = nullptr;
  // The card's parts a tick changes, set in place while the card keeps its shape.
  Gtk::Label* _status = nullptr;
  Gtk::ProgressBar* _progress = nullptr;
  Gtk::Label* _line = nullptr;
  Gtk::Label* _mainCaption = nullptr;
  Gtk::Label* _todayCaption = nullptr;
  CvIconButton _menuButton;
  Gtk::Popover _menu;
  Gtk::Box _menuBox{Gtk::ORIENTATION_VERTICAL};
  Gtk::Button _resetItem;
  Gtk::Button _leaveItem;
  AppState::Subscription _sub;
};

namespace detail {
class PlanDayBody;
class CaptionButton;
}

// One day of a plan: the check box, the label, the catch-up menu and the reading chips. It is
// updated in place from the day's row view. A long plan builds a screenful of these for its first
// frame, so the row draws its label and lays its parts out itself, and a chip draws its caption.
class PlanDayRowWidget : public Gtk::EventBox {
 public:
  using OpenRun = std::function<void(int day, const ChapterRun& run)>;
  PlanDayRowWidget(AppState& state, std::string planId, const PlanDayRow& row, OpenRun open);

  void update(const PlanDayRow& row);
  const PlanDayRow& row() const { return _row; }
  Gtk::CheckButton& check() { return _check; }
  Gtk::Button& menuButton();
  // The catch-up entry ("Mark all up to here"); its menu is made on first use.
  Gtk::Button& catchUpItem();
  // The chips, in order.
  std::vector<Gtk::Button*> chips() const { return _chips; }
  // Opens the catch-up menu when the row is enrolled.
  void popupMenu();

 protected:
  bool on_button_press_event(GdkEventButton* event) override;
  bool on_key_press_event(GdkEventKey* event) override;
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;
  Glib::RefPtr<Atk::Object> get_accessible_vfunc() override;

 private:
  AppState& _app;
  std::string _planId;
  PlanDayRow _row;
  bool _shown = false;
  bool _named = false;  // the accessible exists and carries the label
  OpenRun _open;
  Gtk::CheckButton _check;
  // Drawn, with no label inside, and held by the body.
  detail::CaptionButton* _menuButton;
  // The row's only child: it holds the check box, the menu button and the chips, and draws the label.
  detail::PlanDayBody* _body = nullptr;
  // Made when first opened: most rows never open theirs.
  std::unique_ptr<Gtk::Popover> _menu;
  Gtk::Button* _catchUp = nullptr;
  std::vector<Gtk::Button*> _chips;
  sigc::connection _toggled;
};

}  // namespace cv
