// The verse image sheet.
#include "widgets/verse_image_sheet.h"

#include <gtkmm.h>

#include "platform/text.h"
#include "routes/screen_context.h"
#include "widgets/cv_bottom_sheet.h"
#include "widgets/cv_navigator.h"

namespace cv {

// Stacks the passage reference over the version name and presents them in a bottom sheet on the
// outermost navigator. The returned future follows the one from present and drops its result, so a
// caller learns that the sheet is done but gets no value.
Future<void> shareVerseImage(ScreenContext& context, const std::map<int, std::vector<TextRange>>& /*italics*/,
                             const std::string& /*link*/, const std::u16string& reference,
                             const std::vector<CardVerse>& /*verses*/, const std::string& abbrev,
                             const std::string& versionName) {
  auto* box = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 4);
  box->set_name("verseImageSheet");
  box->set_margin_start(20);
  box->set_margin_end(20);
  box->set_margin_bottom(24);
  auto* title = Gtk::make_managed<Gtk::Label>(text::toU8(reference));
  title->set_name("verseImageSheetReference");
  title->get_style_context()->add_class("cv-title-medium");
  title->set_xalign(0);
  // A long reference is cut with an ellipsis rather than widening the sheet.
  title->set_ellipsize(Pango::ELLIPSIZE_END);
  box->pack_start(*title, Gtk::PACK_SHRINK);
  // An empty abbreviation leaves the name alone, without a dangling separator.
  auto* version = Gtk::make_managed<Gtk::Label>(abbrev.empty() ? versionName : versionName + " · " + abbrev);
  version->set_name("verseImageSheetVersion");
  version->get_style_context()->add_class("cv-muted");
  version->set_xalign(0);
  version->set_ellipsize(Pango::ELLIPSIZE_END);
  box->pack_start(*version, Gtk::PACK_SHRINK);
  // GTK 3 widgets start hidden, so the box and its labels must be shown.
  box->show_all();
  auto* sheet = Gtk::make_managed<CvBottomSheet>(*box);
  return context.outermostNavigator().present(*sheet).then([](const std::any&) {});
}

}  // namespace cv
