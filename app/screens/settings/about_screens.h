// The about screen, the content licences screen, a shipped licence text and the open-source
// licence page of the libraries the build links.
#pragma once

#include <gtkmm.h>

#include <string>

#include "routes/screen_context.h"
#include "screens/settings/column_page.h"

namespace cv {

class AboutScreen : public ColumnPage {
 public:
  explicit AboutScreen(ScreenContext& context);

 private:
  void _review();
  ScreenContext _context;
};

// Where every body of bundled content comes from and under which terms, capped at 640 wide.
class LicensesScreen : public ColumnPage {
 public:
  static constexpr double kMaxWidth = 640;
  explicit LicensesScreen(ScreenContext& context);
  // The number of credit sections shown.
  int sectionCount() const { return _sections; }

 private:
  void _open(const std::string& address);
  ScreenContext _context;
  int _sections = 0;
};

// A page of one shipped licence text (read-only, monospace, selectable), read through the
// context's bundle on a worker, a spinner meanwhile. The page is named "LicenseTextScreen"; its
// text "licenseText".
class LicenseTextScreen : public ColumnPage {
 public:
  LicenseTextScreen(ScreenContext& context, const std::string& title, const std::string& assetPath);

 private:
  Gtk::Spinner _spinner;
  Gtk::TextView _text;
  Gtk::Label _failure;
};

// The open-source licence page: the app's name and version, the legalese, and a row per linked
// library (and the icon font's MIT entry, listed once) that opens its notice. Named
// "OpenSourceLicensesScreen".
class OpenSourceLicensesScreen : public ColumnPage {
 public:
  explicit OpenSourceLicensesScreen(ScreenContext& context);

 private:
  ScreenContext _context;
};

// Pushes the open-source licence page.
void showOpenSourceLicenses(ScreenContext& context);

}  // namespace cv
