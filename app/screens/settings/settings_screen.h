// The app-wide settings: theme, text size, red letters, the reminders where a scheduler exists,
// and the ways to saved items, reading history, help, licences and about.
#pragma once

#include <gtkmm.h>

#include <array>
#include <functional>

#include "app_state.h"
#include "routes/screen_context.h"
#include "screens/settings/column_page.h"

namespace cv {

class SettingsScreen : public ColumnPage {
 public:
  explicit SettingsScreen(ScreenContext& context);

  // One row of the reminders section.
  class ReminderRow : public Gtk::Box {
   public:
    struct Spec {
      std::string key;  // the row's name; its time button and switch add "Time" and "Switch"
      char32_t glyph;
      std::string title;
      std::string subtitle;
      std::function<bool()> on;
      std::function<int()> minutes;
      std::function<Future<bool>(bool)> setOn;
      std::function<void(int)> setMinutes;
    };
    ReminderRow(SettingsScreen& screen, Spec spec);
    void sync();
    Gtk::Switch& toggle() { return _switch; }
    Gtk::Button& timeButton() { return _time; }

   private:
    bool _onStateSet(bool wanted);
    void _pickTime();

    SettingsScreen& _screen;
    Spec _spec;
    ColumnRow _row;
    Gtk::Button _time;
    Gtk::Switch _switch;
    bool _syncing = false;
  };

  Gtk::Scale& textScale() { return _scale; }
  Gtk::Switch& redLetterSwitch() { return _redLetter; }
  // Null without a scheduler; the programme row also while the programme has ended.
  ReminderRow* devotionRow() { return _devotion; }
  ReminderRow* programmeRow() { return _programme; }

 private:
  void _buildTheme();
  void _buildTextSize();
  void _buildReminders();
  void _buildLinks();
  ColumnRow& _linkRow(const std::string& name, char32_t glyph, const std::string& title, const std::string& subtitle,
                      std::function<void()> onActivate);
  void _sync();

  ScreenContext _context;
  std::array<Gtk::ToggleButton*, 3> _modes{};
  Gtk::Scale _scale{Gtk::ORIENTATION_HORIZONTAL};
  Gtk::Switch _redLetter;
  ReminderRow* _devotion = nullptr;
  ReminderRow* _programme = nullptr;
  Gtk::Box _remindersBox{Gtk::ORIENTATION_VERTICAL};
  bool _syncing = false;
  AppState::Subscription _watch;
};

}  // namespace cv
