// Stand-in Strong's sheet: names the verse it was opened for until the real sheet is built.
#include "widgets/strongs_sheet.h"

#include <gtkmm.h>

#include <string>

#include "screens/screen_context.h"
#include "widgets/cv_bottom_sheet.h"
#include "widgets/cv_navigator.h"

namespace cv {

Future<void> showStrongsSheet(ScreenContext& context, int book, int chapter, std::optional<int> codeIndex,
                              int verse) {
  auto* label = Gtk::make_managed<Gtk::Label>("Strong's " + std::to_string(book) + " " + std::to_string(chapter) +
                                              ":" + std::to_string(verse) +
                                              (codeIndex ? " #" + std::to_string(*codeIndex) : std::string()));
  label->set_margin_top(24);
  label->set_margin_bottom(24);
  auto* sheet = Gtk::make_managed<CvBottomSheet>(*label);
  sheet->set_name("StrongsSheet");
  return context.outermostNavigator().present(*sheet).then([](const std::any&) {});
}

}  // namespace cv
