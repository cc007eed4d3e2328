// The stand-in page of a screen not built yet.
#include "screens/placeholder_screen.h"

#include "app_state.h"
#include "data/repository.h"
#include "platform/text.h"
#include "screens/screen_registry.h"

namespace cv {

PlaceholderScreen::PlaceholderScreen(ScreenContext& context, const PlaceholderView& view)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL), _bar(view.title) {
  set_name(view.name);
  get_style_context()->add_class("cv-page");
  _body.set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  pack_start(_bar, Gtk::PACK_SHRINK);
  pack_start(_body, Gtk::PACK_EXPAND_WIDGET);
  if (view.name == "BibleScreen") {
    // Until the book list lands, the Bible tab opens the reader at the first chapter.
    const BibleBook* first = context.state.repo().bibleBook(1);
    auto* open = Gtk::make_managed<Gtk::Button>((first ? text::toU8(first->nameEn()) : std::string("Genesis")) + " 1");
    open->set_name("openGenesis");
    open->set_halign(Gtk::ALIGN_CENTER);
    open->set_valign(Gtk::ALIGN_START);
    open->set_margin_top(24);
    open->signal_clicked().connect([context]() mutable {
      openScreen("BibleReaderScreen", context, {{"book", "1"}, {"chapter", "1"}});
    });
    _body.add(*open);
  }
  show_all();
}

}  // namespace cv
