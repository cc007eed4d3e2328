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
// context's bundle. The page is named "LicenseTextScreen"; its text "licenseText".
Gtk::Widget& buildLicenseTextScreen(ScreenContext& context, const std::string& title, const std::string& assetPath);

// Pushes the open-source licence page: the app's name and version, the legalese, and a row per
// linked library (and the icon font's MIT entry, listed once) that opens its notice.
void showOpenSourceLicenses(ScreenContext& context);
// Builds that page without pushing it (named "OpenSourceLicensesScreen").
Gtk::Widget& buildOpenSourceLicenses(ScreenContext& context);

}  // namespace cv
