// The doctrine course: the list of lessons by quarter, and one lesson's page.
#pragma once

#include <gtkmm.h>

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app_state.h"
#include "routes/screen_context.h"
#include "screens/devotion/devotion_page.h"
#include "screens/devotion/lessons_model.h"
#include "widgets/cv_activatable_row.h"
#include "widgets/cv_icon.h"
#include "widgets/cv_icon_button.h"
#include "widgets/cv_list_page.h"
#include "widgets/note_action.h"

namespace cv {

// One card per quarter, only the first quarter's open at first. Main thread only.
class LessonsScreen : public DevotionListPage {
 public:
  explicit LessonsScreen(ScreenContext& context);

  // The quarters whose cards are open.
  const std::set<int>& expanded() const { return _expanded; }
  Gtk::Expander* quarterCard(int quarter) const;
  CvActivatableRow* lessonRow(int number) const;

 private:
  std::unique_ptr<Gtk::Widget> _buildQuarter(int index);
  void _refreshMarks();

  ScreenContext _context;
  std::vector<LessonQuarter> _quarters;
  std::set<int> _expanded{1};
  AppState::Subscription _watch;
};

// One lesson in the chosen language: its blocks highlight on a click. Main thread only.
class LessonDetailScreen : public DevotionPage {
 public:
  LessonDetailScreen(ScreenContext& context, int number);

  int number() const { return _number; }
  const std::string& lang() const { return _lang; }
  bool found() const { return _found; }
  // The lesson shown (the edit included), while there is one.
  const std::optional<LessonShown>& shownLesson() const { return _shown; }
  void chooseLang(const std::string& lang);
  void moveBy(int delta);
  void share();
  void edit();
  // The row of block `index`, when that block is a paragraph.
  CvActivatableRow* paragraph(int index) const;
  CvIconButton& favouriteButton() { return _favourite; }
  NoteAction* noteAction() { return _noteAction; }

 private:
  class Paragraph;
  void _refresh();
  void _rebuild();

  ScreenContext _context;
  int _number;
  std::string _lang;
  bool _found = false;
  std::optional<LessonShown> _shown;
  std::string _shownKey;
  CvIconButton _favourite;
  NoteAction* _noteAction = nullptr;  // managed, in the app bar
  std::map<int, Paragraph*> _paragraphs;
  AppState::Subscription _watch;
};

}  // namespace cv
