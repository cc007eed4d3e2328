// The Hymns tab's first page: a card per hymnal, opening its hymn list.
#pragma once

#include <gtkmm.h>

#include <vector>

#include "routes/screen_context.h"
#include "widgets/cv_activatable_row.h"
#include "widgets/cv_app_bar.h"

namespace cv {

// Main thread only. The multilingual card shows only when that hymnal has a language; an
// empty hymnal's card takes no clicks, Enter or Space (nor the focus).
class HymnalsHubScreen : public Gtk::Box {
 public:
  explicit HymnalsHubScreen(ScreenContext& context);

  // The cards, top to bottom.
  const std::vector<CvActivatableRow*>& cards() const { return _cards; }

 protected:

 private:
  ScreenContext _context;
  CvAppBar _bar;
  Gtk::ScrolledWindow _scroll;
  Gtk::Box _pad{Gtk::ORIENTATION_VERTICAL};
  Gtk::Box _column{Gtk::ORIENTATION_VERTICAL, 12};
  std::vector<CvActivatableRow*> _cards;
};

}  // namespace cv
