// The settings screen.
#include "screens/settings/settings_screen.h"

#include <cmath>

#include "l10n.h"
#include "routes/screen_registry.h"
#include "screens/settings/about_screens.h"
#include "screens/settings/settings_model.h"
#include "share.h"
#include "theme.h"
#include "widgets/cv_dialog.h"
#include "widgets/cv_navigator.h"
#include "widgets/cv_toast_host.h"
#include "widgets/reading_aids_model.h"
#include "widgets/reminders_blocked.h"
#include "widgets/text_scale_slider.h"

namespace cv {
namespace {

// Phosphor (regular) code points.
constexpr char32_t kLifebuoyGlyph = 0xE594;
constexpr char32_t kTextAaGlyph = 0xE6EE;
constexpr char32_t kTextTGlyph = 0xE48A;
constexpr char32_t kSunGlyph = 0xE472;
constexpr char32_t kBookOpenGlyph = 0xE0E6;
constexpr char32_t kBookmarksGlyph = 0xE0EC;
constexpr char32_t kHistoryGlyph = 0xE1A0;
constexpr char32_t kShareGlyph = 0xE408;
constexpr char32_t kQuestionGlyph = 0xE3E8;
constexpr char32_t kMedalGlyph = 0xE320;
constexpr char32_t kInfoGlyph = 0xE2CE;
constexpr char32_t kCodeGlyph = 0xE1BC;

struct ModeChoice {
  ThemeMode mode;
  const char* labelKey;
  const char* name;
};
// The position here is the order of the segments on screen and the index into _modes, which _sync
// pairs with this table.
constexpr std::array<ModeChoice, 3> kModes = {{{ThemeMode::light, "light", "settingsThemeLight"},
                                               {ThemeMode::dark, "dark", "settingsThemeDark"},
                                               {ThemeMode::system, "system", "settingsThemeSystem"}}};

// The reminder time picker: hours and minutes; completes with the minutes after midnight.
class TimePicker : public CvDialog {
 public:
  // `minutes` may lie outside one day; it is wrapped before it is shown. The picker only answers
  // with a time and changes no setting itself.
  explicit TimePicker(int minutes) : CvDialog(L::get("reminderTime"), static_cast<Gtk::Widget*>(nullptr)) {
    set_name("reminderTimePicker");
    _hours.set_name("reminderHours");
    _minutes.set_name("reminderMinutes");
    for (Gtk::SpinButton* spin : {&_hours, &_minutes}) {
      spin->set_numeric(true);
      // Stepping past an end goes round: 23 to 0 for hours, 59 to 0 for minutes.
      spin->set_wrap(true);
      spin->set_width_chars(2);
    }
    // The ranges must be set before the values: a spin button clamps to its range, and a new one
    // has an empty range, so an earlier value would end up as 0.
    _hours.set_range(0, 23);
    _minutes.set_range(0, 59);
    _hours.set_increments(1, 6);
    _minutes.set_increments(1, 10);
    const int at = ((minutes % 1440) + 1440) % 1440;
    _hours.set_value(at / 60);
    _minutes.set_value(at % 60);
    // Minutes show with two digits.
    _minutes.signal_output().connect(
        [this] {
          const int m = _minutes.get_value_as_int();
          _minutes.set_text(std::string(m < 10 ? "0" : "") + std::to_string(m));
          // True tells GTK that the text is already written; otherwise its own formatting would
          // replace the leading zero.
          return true;
        },
        false);
    _box.set_halign(Gtk::ALIGN_CENTER);
    _box.pack_start(_hours, Gtk::PACK_SHRINK);
    _box.pack_start(*Gtk::make_managed<Gtk::Label>(":"), Gtk::PACK_SHRINK);
    _box.pack_start(_minutes, Gtk::PACK_SHRINK);
    setBody(_box);
    addAction(L::get("cancel"), std::any());
    addButton(L::get("save"), Style::text, [this] {
      // Takes over digits that were typed but not yet committed, so that Save does not return the
      // previous value.
      _hours.update();
      _minutes.update();
      // Closes with an int, the type _pickTime asks for, between 0 and 23 * 60 + 59 = 1439.
      close(_hours.get_value_as_int() * 60 + _minutes.get_value_as_int());
    });
    _box.show_all();
  }

 private:
  Gtk::Box _box{Gtk::ORIENTATION_HORIZONTAL, 8};
  Gtk::SpinButton _hours;
  Gtk::SpinButton _minutes;
};

}  // namespace

// _row is built from _spec, as `spec` has been moved from by then. Members are initialised in the
// order of their declaration, so _spec must stay declared before _row.
SettingsScreen::ReminderRow::ReminderRow(SettingsScreen& screen, Spec spec)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
      _screen(screen),
      _spec(std::move(spec)),
      _row(_spec.key, _spec.glyph, _spec.title, _spec.subtitle) {
  _time.set_name(_spec.key + "Time");
  _time.get_style_context()->add_class("cv-text-button");
  _time.get_style_context()->add_class("cv-primary");
  _time.signal_clicked().connect(sigc::mem_fun(*this, &ReminderRow::_pickTime));
  _switch.set_name(_spec.key + "Switch");
  _switch.set_valign(Gtk::ALIGN_CENTER);
  // Connected before GtkSwitch's default handler, which would otherwise apply the new state before
  // _onStateSet could hold it back.
  _switch.signal_state_set().connect(sigc::mem_fun(*this, &ReminderRow::_onStateSet), false);
  _row.trailing().pack_start(_time, Gtk::PACK_SHRINK);
  _row.trailing().pack_start(_switch, Gtk::PACK_SHRINK);
  // Flips the switch instead of calling setOn, so a click on the row and one on the switch take
  // the same path through _onStateSet.
  _row.signal_activated().connect([this] { _switch.set_active(!_switch.get_active()); });
  pack_start(_row, Gtk::PACK_SHRINK);
  sync();
}

// Copies the setting into the widgets. set_active emits state-set, so _syncing is raised to keep
// this from being taken for a request by the user.
void SettingsScreen::ReminderRow::sync() {
  _syncing = true;
  const bool on = _spec.on();
  _switch.set_active(on);
  // Needed beside set_active: after an accepted request the knob is already in place, so
  // set_active changes nothing, and only this call brings the held-back state after it.
  _switch.set_state(on);
  _time.set_label(reminderTimeLabel(_spec.minutes()));
  _time.set_sensitive(on);
  _syncing = false;
}

// The switch shows what AppState answers, never the wanted state on its own.
bool SettingsScreen::ReminderRow::_onStateSet(bool wanted) {
  // False lets GtkSwitch apply the value that sync is showing.
  if (_syncing) return false;
  _spec.setOn(wanted).onComplete(*this, [this](const Future<bool>& done) {
    // Runs whatever the outcome: it confirms an accepted change and moves the knob back after a
    // refused one.
    sync();
    // A failed future and an answer of false are treated alike.
    if (!done.hasValue() || !done.value()) showRemindersBlocked(_screen._context);
  });
  // True stops the default handler, so the state stays as it was until the answer arrives and sync
  // sets it.
  return true;
}

// The picker starts at the stored time. The button's label is not written here; it changes when
// sync next reads the setting.
void SettingsScreen::ReminderRow::_pickTime() {
  auto* picker = Gtk::make_managed<TimePicker>(_spec.minutes());
  _screen._context.outermostNavigator().presentFor<int>(*picker).onComplete(
      *this, [this](const Future<std::optional<int>>& picked) {
        // Two separate tests: the future must have completed with a value, and that value must
        // hold a time. Otherwise the old time stays.
        if (picked.hasValue() && picked.value()) _spec.setMinutes(*picked.value());
      });
}

// Sections are appended in the order of these calls, which is their order on the page. _sync uses
// the theme buttons without a null test, so it and the listener come after the building.
SettingsScreen::SettingsScreen(ScreenContext& context)
    : ColumnPage("SettingsScreen", L::get("settings")), _context(context) {
  auto* support = Gtk::make_managed<Gtk::Button>();
  support->set_name("settingsSupport");
  support->get_style_context()->add_class("cv-text-button");
  support->set_margin_end(4);
  auto* inner = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 6);
  inner->pack_start(*Gtk::make_managed<CvIcon>(kLifebuoyGlyph, CvIconFont::phosphorRegular, 18), Gtk::PACK_SHRINK);
  inner->pack_start(*Gtk::make_managed<Gtk::Label>(L::get("support")), Gtk::PACK_SHRINK);
  support->add(*inner);
  support->signal_clicked().connect([this] { openScreen("SupportScreen", _context); });
  appBar().addAction(*support);

  _buildTheme();
  _buildTextSize();
  addDividedHeading(L::get("bible"));
  auto& red = *Gtk::make_managed<ColumnRow>("redLetter", kTextTGlyph, L::get("redLetter"), L::get("redLetterSub"));
  _redLetter.set_name("redLetterSwitch");
  _redLetter.set_valign(Gtk::ALIGN_CENTER);
  _redLetter.signal_state_set().connect(
      [this](bool on) {
        // Changes made by _sync come through here as well and must not be written back to the
        // state.
        if (_syncing) return false;
        _context.state.setRedLetter(on);
        // Shows what the state holds after the call, not the wanted value; returning true then
        // keeps the default handler from setting it again.
        _redLetter.set_state(_context.state.redLetter());
        return true;
      },
      false);
  red.trailing().pack_start(_redLetter, Gtk::PACK_SHRINK);
  red.signal_activated().connect([this] { _redLetter.set_active(!_redLetter.get_active()); });
  append(red);
  _buildReminders();
  _buildLinks();

  _sync();
  // From here on, changes made elsewhere also reach the widgets, through the same _sync.
  _watch = _context.state.listen([this] { _sync(); });
  show_all();
}

void SettingsScreen::_buildTheme() {
  addHeading(L::get("theme"));
  auto* modes = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL);
  modes->set_name("settingsTheme");
  modes->set_halign(Gtk::ALIGN_START);
  modes->get_style_context()->add_class("linked");
  for (std::size_t i = 0; i < kModes.size(); ++i) {
    auto* button = Gtk::make_managed<Gtk::ToggleButton>(L::get(kModes[i].labelKey));
    button->set_name(kModes[i].name);
    auto style = button->get_style_context();
    style->add_class("cv-segment");
    if (i == 0) style->add_class("cv-first");
    if (i + 1 == kModes.size()) style->add_class("cv-last");
    const ThemeMode mode = kModes[i].mode;
    // The toggle buttons are not a group: each only sets its mode, and _sync then switches the
    // other two off. Those switches fire this handler again, which _syncing stops.
    button->signal_toggled().connect([this, mode] {
      if (_syncing) return;
      _context.state.setThemeMode(mode);
      _sync();  // a click on the chosen segment leaves it chosen
    });
    _modes[i] = button;
    modes->pack_start(*button, Gtk::PACK_SHRINK);
  }
  append(*modes);
}

void SettingsScreen::_buildTextSize() {
  addHeading(L::get("textSize"));
  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  row->pack_start(*Gtk::make_managed<CvIcon>(kTextAaGlyph, CvIconFont::phosphorRegular, 16), Gtk::PACK_SHRINK);
  _scale.set_name("settingsTextScale");
  // Every step, also while dragging, sets the scale.
  cvSetUpTextScaleSlider(_scale, Gtk::POS_RIGHT, _context.state, _syncing);
  row->pack_start(_scale, Gtk::PACK_EXPAND_WIDGET);
  row->pack_start(*Gtk::make_managed<CvIcon>(kTextAaGlyph, CvIconFont::phosphorRegular, 26), Gtk::PACK_SHRINK);
  append(*row);
}

void SettingsScreen::_buildReminders() {
  AppState& state = _context.state;
  // With no scheduler the whole section is left out, which is why _sync tests both row pointers
  // before using them.
  if (state.scheduler() == nullptr) return;
  _remindersBox.set_name("settingsReminders");
  append(_remindersBox);
  // Built directly rather than by addDividedHeading, which would put it in the column; it belongs
  // inside _remindersBox with its rows.
  CvTextBlock& heading = columnHeading(L::get("reminders"), true);
  heading.set_margin_top(8);
  heading.set_margin_bottom(8);
  _remindersBox.pack_start(heading, Gtk::PACK_SHRINK);
  // The callbacks refer to the AppState itself, not to this function's local name for it, so they
  // stay valid after the return. `on` also requires the permission: if that is withdrawn, the
  // switch shows off although the stored setting is still on.
  _devotion = Gtk::make_managed<ReminderRow>(
      *this, ReminderRow::Spec{
                 .key = "reminderDevotion",
                 .glyph = kSunGlyph,
                 .title = L::get("dailyDevotion"),
                 .subtitle = L::get("reminderDevotionSub"),
                 .on = [&state] { return state.reminderPermission() && state.reminderDevotion(); },
                 .minutes = [&state] { return state.reminderDevotionAt(); },
                 .setOn = [&state](bool on) { return state.setDevotionReminder(on); },
                 .setMinutes = [&state](int minutes) { state.setDevotionReminderTime(minutes); },
             });
  _remindersBox.pack_start(*_devotion, Gtk::PACK_SHRINK);
  _programme = Gtk::make_managed<ReminderRow>(
      *this, ReminderRow::Spec{
                 .key = "reminderProgramme",
                 .glyph = kBookOpenGlyph,
                 .title = "VadAdoru27",
                 .subtitle = L::get("reminderProgrammeSub"),
                 .on = [&state] { return state.reminderPermission() && state.reminderProgramme(); },
                 .minutes = [&state] { return state.reminderProgrammeAt(); },
                 .setOn = [&state](bool on) { return state.setProgrammeReminder(on); },
                 .setMinutes = [&state](int minutes) { state.setProgrammeReminderTime(minutes); },
             });
  // The constructor's closing show_all would reveal the row even after the programme has ended;
  // this makes it pass over the row and leaves visibility to _sync.
  _programme->set_no_show_all(true);
  _remindersBox.pack_start(*_programme, Gtk::PACK_SHRINK);
}

ColumnRow& SettingsScreen::_linkRow(const std::string& name, char32_t glyph, const std::string& title,
                                    const std::string& subtitle, std::function<void()> onActivate) {
  auto* row = Gtk::make_managed<ColumnRow>(name, glyph, title, subtitle);
  row->signal_activated().connect(std::move(onActivate));
  append(*row);
  return *row;
}

void SettingsScreen::_buildLinks() {
  // The returned handler keeps only the pointer to the screen's name, so `push` must be given
  // string literals or other text that outlives the row.
  const auto push = [this](const char* screen) { return [this, screen] { openScreen(screen, _context); }; };
  addDividedHeading(L::get("saved"));
  _linkRow("settingsSaved", kBookmarksGlyph, L::get("saved"), savedRowSubtitle(), push("SavedScreen"));
  _linkRow("settingsHistory", kHistoryGlyph, L::get("readingHistory"), L::get("continueReading"),
           push("ReadingHistoryScreen"));
  addDividedHeading(L::get("about"));
  _linkRow("settingsShareApp", kShareGlyph, L::get("shareApp"), {},
           [this] { shareText(_context.clipboard, &_context.toasts, shareAppText()); });
  _linkRow("settingsHelp", kQuestionGlyph, L::get("helpFeedback"), {}, push("HelpFeedbackScreen"));
  _linkRow("settingsLicenses", kMedalGlyph, L::get("contentLicenses"), L::get("contentLicensesSub"),
           push("LicensesScreen"));
  _linkRow("settingsAbout", kInfoGlyph, L::get("about"), versionText(), push("AboutScreen"));
  _linkRow("settingsOpenSource", kCodeGlyph, L::get("appName") + " · " + versionText(), L::get("viewFullLicense"),
           [this] { showOpenSourceLicenses(_context); });
}

// The one place where the page takes on the state, whether at the start, after a notification or
// after a click on a theme segment. _syncing stays raised throughout, so the handlers ignore the
// changes made here.
void SettingsScreen::_sync() {
  _syncing = true;
  AppState& state = _context.state;
  for (std::size_t i = 0; i < kModes.size(); ++i) _modes[i]->set_active(kModes[i].mode == state.themeMode());
  // Compares steps, so a slider whose step already matches the state is left where it is instead
  // of being moved.
  if (textScaleStep(_scale.get_value()) != state.textScale()) _scale.set_value(state.textScale());
  _redLetter.set_active(state.redLetter());
  _redLetter.set_state(state.redLetter());
  // The reminder rows have a _syncing flag of their own; the screen's flag does not guard their
  // switches.
  if (_devotion != nullptr) _devotion->sync();
  if (_programme != nullptr) {
    _programme->sync();
    // Worked out anew on each call, since the answer depends on today: the row disappears once the
    // programme's last day has passed.
    const bool shown = programmeRemindable(state);
    _programme->set_visible(shown);
    if (shown) _programme->show_all();
  }
  // Every path must reach this line; a return added above it would leave the theme and red-letter
  // controls ignoring clicks.
  _syncing = false;
}

}  // namespace cv
