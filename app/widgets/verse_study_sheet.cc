// Stand-in verse study sheet: names the verses and tab it was opened for until the real sheet
// is built.
#include "widgets/verse_study_sheet.h"

#include <gtkmm.h>

#include <string>

#include "screens/screen_context.h"
#include "widgets/cv_bottom_sheet.h"
#include "widgets/cv_navigator.h"

namespace cv {

Future<void> showVerseStudySheet(ScreenContext& context, int book, int chapter, StudyTab tab, int verse,
                                 bool chapterScope, std::optional<int> rangeEnd) {
  static const char* const kTabs[] = {"crossRefs", "commentary", "compare"};
  std::string text = "Study " + std::to_string(book) + " " + std::to_string(chapter);
  if (!chapterScope) {
    text += ":" + std::to_string(verse);
    if (rangeEnd) text += "-" + std::to_string(*rangeEnd);
  }
  text += std::string(" ") + kTabs[static_cast<int>(tab)];
  auto* label = Gtk::make_managed<Gtk::Label>(text);
  label->set_margin_top(24);
  label->set_margin_bottom(24);
  auto* sheet = Gtk::make_managed<CvBottomSheet>(*label);
  sheet->set_name("VerseStudySheet");
  return context.outermostNavigator().present(*sheet).then([](const std::any&) {});
}

}  // namespace cv
