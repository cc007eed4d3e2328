// The statements of belief: the list with its search field, and one statement's page.
#pragma once

#include <gtkmm.h>

#include <string>
#include <vector>

#include "app_state.h"
#include "models/belief.h"
#include "routes/screen_context.h"
#include "screens/devotion/devotion_page.h"
#include "widgets/cv_icon_button.h"
#include "widgets/cv_list_page.h"
#include "widgets/note_action.h"

namespace cv {

// Main thread only.
class BeliefsScreen : public DevotionListPage {
 public:
  explicit BeliefsScreen(ScreenContext& context);

  void setQuery(const std::string& query);
  // The numbers of the statements shown, in order.
  std::vector<int> shownNumbers() const;

 private:
  std::unique_ptr<Gtk::Widget> _buildRow(int index);
  void _apply();

  ScreenContext _context;
  std::u16string _query;
  std::vector<const Belief*> _shown;
};

// One statement in the chosen language. Main thread only.
class BeliefDetailScreen : public DevotionPage {
 public:
  BeliefDetailScreen(ScreenContext& context, Belief belief);

  const std::string& lang() const { return _lang; }
  int number() const { return _belief.number(); }
  // The statement shown: in `lang()` when that list has the number.
  const Belief& shown() const;
  void chooseLang(const std::string& lang);
  // Replaces the page by the neighbour `delta` away, when there is one.
  void moveBy(int delta);
  void share();
  CvIconButton& favouriteButton() { return _favourite; }
  NoteAction* noteAction() { return _noteAction; }

 private:
  void _refresh();
  void _rebuild();

  ScreenContext _context;
  Belief _belief;
  std::string _lang;
  std::string _shownKey;
  CvIconButton _favourite;
  NoteAction* _noteAction = nullptr;  // managed, in the app bar
  AppState::Subscription _watch;
};

}  // namespace cv
