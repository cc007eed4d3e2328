// The jump-to-verse sheet.
#include "screens/bible/verse_jump_sheet.h"

#include <gtkmm.h>

#include <algorithm>
#include <string>

#include "app_state.h"
#include "data/repository.h"
#include "data/study_data.h"
#include "l10n.h"
#include "platform/text.h"
#include "routes/screen_context.h"
#include "widgets/cv_bottom_sheet.h"
#include "widgets/cv_navigator.h"
#include "screens/bible/verse_grid.h"
#include "widgets/verse_grid_model.h"
#include "widgets/verse_study_model.h"

namespace cv {
namespace {

// The sheet's column: 0.6 of the window's height, whatever its content asks.
class JumpBox final : public Gtk::Box {
 public:
  // Offers a chapter's verses in a bottom sheet and hands back the one tapped. The verse count is
  // settled first, and without one the call ends at once. Otherwise a title and a scrolling grid
  // go into a box that asks for a fixed share of the window's height. A tap closes the sheet with
  // the verse as its result, which completes the caller's future.
  JumpBox() : Gtk::Box(Gtk::ORIENTATION_VERTICAL) {}

 protected:
  void get_preferred_height_vfunc(int& minimum, int& natural) const override {
    Gtk::Box::get_preferred_height_vfunc(minimum, natural);
    fit(minimum, natural);
  }
  void get_preferred_height_for_width_vfunc(int width, int& minimum, int& natural) const override {
    Gtk::Box::get_preferred_height_for_width_vfunc(width, minimum, natural);
    fit(minimum, natural);
  }

 private:
  void fit(int& minimum, int& natural) const {
    const Gtk::Widget* top = get_toplevel();
    // Outside a window get_toplevel returns the topmost parent, or the widget itself, whose height
    // means nothing here; the content's own size then stands.
    if (top == nullptr || !top->get_is_toplevel()) return;
    const int h = static_cast<int>(0.6 * top->get_allocated_height());
    // A floor, not a cap: in a window 900 high the box asks for 540, or more if its content needs
    // it.
    minimum = std::max(minimum, h);
    natural = std::max(natural, h);
  }
};

}  // namespace

Future<std::optional<int>> showVerseJumpSheet(ScreenContext& context, int book, int chapter,
                                              std::optional<int> selected) {
  AppState& app = context.state;
  const int count = bibleVerseCount(app, book, chapter);
  if (count <= 0) return Future<std::optional<int>>::ready(std::nullopt);

  const auto version = app.repo().versionFor(app.bibleLang());
  std::string name;
  if (const BibleBook* b = app.repo().bibleBook(book)) name = text::toU8(bookNameIn(*b, version ? version->language() : "en"));

  CvNavigator& navigator = context.outermostNavigator();
  auto* box = Gtk::make_managed<JumpBox>();
  box->set_name("verseJumpSheet");
  auto* title = Gtk::make_managed<Gtk::Label>(name + " " + std::to_string(chapter) + " · " + L::get("jumpToVerse"));
  title->get_style_context()->add_class("cv-title-medium");
  title->set_xalign(0);
  title->set_ellipsize(Pango::ELLIPSIZE_END);
  title->set_margin_start(20);
  title->set_margin_end(20);
  title->set_margin_bottom(8);
  box->pack_start(*title, Gtk::PACK_SHRINK);

  auto* scroll = Gtk::make_managed<Gtk::ScrolledWindow>();
  scroll->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  scroll->set_vexpand(true);
  // Made before the grid, whose tap callback captures it. That callback closes with an int, the
  // type presentFor expects below.
  auto* sheet = Gtk::make_managed<CvBottomSheet>(*box, /*scrollable=*/false);
  auto* grid = Gtk::make_managed<VerseGrid>(
      count, [sheet](int verse) { sheet->close(verse); }, selected, CvInsets{16, 16, 16, 16},
      app.repo().studyData().commentedVerses(book, chapter));
  scroll->add(*grid);
  box->pack_start(*scroll, Gtk::PACK_EXPAND_WIDGET);
  box->show_all();
  // Lifts the sheet's own height limit, so that the box alone decides.
  sheet->setMaxHeightFraction(1);
  return navigator.presentFor<int>(*sheet);
}

}  // namespace cv
