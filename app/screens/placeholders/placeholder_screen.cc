// The stand-in page of a screen not built yet.
#include "screens/placeholders/placeholder_screen.h"

namespace cv {

PlaceholderScreen::PlaceholderScreen(ScreenContext&, const PlaceholderView& view)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL), _bar(view.title) {
  set_name(view.name);
  get_style_context()->add_class("cv-page");
  _body.set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  pack_start(_bar, Gtk::PACK_SHRINK);
  pack_start(_body, Gtk::PACK_EXPAND_WIDGET);
  show_all();
}

}  // namespace cv
