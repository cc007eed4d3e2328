// The stand-in page of a screen not built yet.
#include "screens/placeholder_screen.h"

#include "l10n.h"

namespace cv {

PlaceholderScreen::PlaceholderScreen(std::string titleKey, const std::string& name)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL), _titleKey(std::move(titleKey)), _bar(L::get(_titleKey)) {
  set_name(name);
  get_style_context()->add_class("cv-page");
  _body.set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  pack_start(_bar, Gtk::PACK_SHRINK);
  pack_start(_body, Gtk::PACK_EXPAND_WIDGET);
  show_all();
}

}  // namespace cv
