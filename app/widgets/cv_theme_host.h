// Applies the app theme to the screen as GTK CSS and restyles when the mode, the text scale or
// the desktop's dark preference changes.
#pragma once

#include <gtkmm.h>

#include <optional>

#include "platform/color_scheme.h"
#include "platform/scoped_connection.h"
#include "theme.h"

namespace cv {

// One per screen, made by the app root, which attaches it to itself so the widgets below find
// it. Main thread only.
class CvThemeHost : public sigc::trackable {
 public:
  explicit CvThemeHost(Glib::RefPtr<Gdk::Screen> screen = Gdk::Screen::get_default());
  ~CvThemeHost();
  CvThemeHost(const CvThemeHost&) = delete;
  CvThemeHost& operator=(const CvThemeHost&) = delete;

  // Makes this the host of `root` and every widget below it (popovers count as below the
  // widget they point at). One root at a time; the host must outlive the root's use of it, or
  // detach first.
  void attachTo(Gtk::Widget& root);
  void detach();
  // The host attached nearest above `context` (itself included), or nullptr.
  static CvThemeHost* of(const Gtk::Widget& context);

  void setMode(ThemeMode mode);
  ThemeMode mode() const { return _mode; }
  // The user's text scale; the composed scale combines it with the desktop's.
  void setUserTextScale(double scale);
  double userTextScale() const { return _userScale; }
  // composeTextScaler(desktop scale, user scale): what font sizes and reading widths use.
  double textScale() const;
  // The desktop's text scaling (Xft DPI / 96), 1 when unset; read again when the DPI changes.
  double systemTextScale() const { return _systemScale; }

  // The desktop asks for a dark look: GtkSettings' prefer-dark flag, a theme name ending in
  // "-dark", or the followed colour scheme source (the settings portal) preferring dark.
  // Tests can pin the answer with overrideDesktopDark.
  bool desktopPrefersDark() const;
  void overrideDesktopDark(std::optional<bool> dark);
  // Follows `source` too, live (not owned; null: none). It must outlive this host or be
  // replaced first.
  void followColorScheme(ColorSchemeSource* source);

  const Theme& theme() const { return _theme; }
  Brightness brightness() const { return _theme.brightness; }
  const CvTokens& tokens() const { return tokensOf(_theme); }
  // The CSS text now loaded.
  const std::string& css() const { return _css; }
  // Tells the style sheets' loads apart, over all hosts: a look worked out under one count holds
  // until the count changes. 0 before any load.
  unsigned generation() const { return _generation; }
  // Emitted after the CSS was reloaded because brightness or text scale changed.
  sigc::signal<void()>& signal_changed() { return _changed; }

 private:
  void restyle(bool force);
  static void _onRootDisposed(gpointer self, GObject* root);

  Glib::RefPtr<Gdk::Screen> _screen;
  // The theme's sheet in two (see splitThemeCss): a text-scale step reloads only the sizes.
  Glib::RefPtr<Gtk::CssProvider> _provider;
  Glib::RefPtr<Gtk::CssProvider> _sizes;
  ThemeMode _mode = ThemeMode::system;
  double _userScale = 1.0;
  double _systemScale = 1.0;
  unsigned _generation = 0;
  std::optional<bool> _darkOverride;
  ColorSchemeSource* _colorScheme = nullptr;
  ScopedConnection _colorSchemeWatch;
  Theme _theme;
  double _appliedScale = 0;
  std::string _css;
  ThemeCssSheets _loaded;
  sigc::signal<void()> _changed;
  std::vector<ScopedConnection> _settingsWatch;
  Gtk::Widget* _root = nullptr;  // cleared when the root is disposed
};

// The theme in effect for `context` (its host's, or the light theme without one).
const Theme& cvThemeOf(const Gtk::Widget& context);
// CvTokens.of(context): the tokens of the theme in effect.
const CvTokens& cvTokensOf(const Gtk::Widget& context);
// The composed text scale in effect (1 without a host).
double cvTextScaleOf(const Gtk::Widget& context);
// The font of `widget`'s style as it stands. Asked in the widget's own state: a font asked in
// any other state (the style context's default is the plain state, while every widget carries
// its text direction) makes GTK work the widget's style out twice more, and its children's.
Pango::FontDescription cvFontOf(const Gtk::Widget& widget);
// Colour as a Gdk::RGBA.
Gdk::RGBA cvRgba(const Rgb& color, double alpha = 1.0);

}  // namespace cv
