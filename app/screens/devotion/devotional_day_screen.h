// The devotional screen: one day of a devotional, stepped by day, switched between devotionals,
// opened in the Bible and shared.
#pragma once

#include <gtkmm.h>

#include <optional>
#include <string>

#include "app_state.h"
#include "models/devotional.h"
#include "platform/clock.h"
#include "routes/screen_context.h"
#include "screens/devotion/devotion_page.h"

namespace cv {

// Main thread only. Records the shown day in the reading history after the devotional is
// there, after each step and after each switch; never on a rebuild.
class DevotionalDayScreen : public DevotionPage {
 public:
  // `date`: its month and day choose the reading; its year is not used.
  DevotionalDayScreen(ScreenContext& context, std::string code, CivilDate date);

  const std::string& code() const { return _code; }
  std::optional<int> index() const { return _index; }
  // The day shown, while the devotional is there and has days.
  const DevotionalDay* shownDay() const;
  bool showsLeapNote() const { return _noteShown; }
  Gtk::MenuButton* devotionalMenu() { return _menu; }

  void step(int delta);
  void switchTo(const std::string& code);
  void openInBible();
  void share();

 private:
  std::shared_ptr<const Devotional> _devotional() const;
  void _open();
  void _record();
  void _refresh();
  void _rebuild(const Devotional& devotional);
  void _buildMenu();

  ScreenContext _context;
  std::string _code;
  CivilDate _date;
  std::optional<int> _index;
  bool _noteShown = false;
  // What the column shows, so a notification that changes none of it rebuilds nothing.
  std::string _shownKey;
  Gtk::MenuButton* _menu = nullptr;
  Gtk::Menu _menuItems;
  bool _syncingMenu = false;
  AppState::Subscription _watch;
};

}  // namespace cv
