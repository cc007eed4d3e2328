// The two pickers that make a plan of any book: a Bible book read over a chosen number of
// days, or a library book read as its book plan.
#pragma once

#include <gtkmm.h>

#include <vector>

#include "app_state.h"
#include "routes/screen_context.h"
#include "screens/plans/plans_model.h"
#include "widgets/cv_list_page.h"

namespace cv {

// Every Bible book of the list; a tap asks for a day count, and a started plan's detail screen
// takes the picker's place.
class BibleBookPlanPicker : public CvListPage {
 public:
  explicit BibleBookPlanPicker(ScreenContext& context);
  const std::vector<BibleBookPickRow>& rows() const { return _rows; }
  // Asks for the day count of `book`'s plan (the dialog), then starts it.
  void choose(const BibleBook& book);
  // Starts a plan of `book` over `days` days: on success the detail screen replaces the
  // picker; a full plan list shows the message.
  void start(const BibleBook& book, int days);

 private:
  std::unique_ptr<Gtk::Widget> _build(int index);

  ScreenContext _context;
  std::vector<BibleBookPickRow> _rows;
};

// The book plan of every library book that gives one, by title; a tap opens its detail screen.
class PelkBookPlanPicker : public CvListPage {
 public:
  explicit PelkBookPlanPicker(ScreenContext& context);
  const std::vector<PlanDef>& plans() const { return _plans; }

 private:
  std::unique_ptr<Gtk::Widget> _build(int index);

  ScreenContext _context;
  std::vector<PlanDef> _plans;
  std::vector<bool> _enrolled;
  AppState::Subscription _sub;
};

}  // namespace cv
