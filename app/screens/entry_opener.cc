// Opening entry routes through the screen registry.
#include "screens/entry_opener.h"

#include "routes/screen_registry.h"
#include "screens/placeholders/placeholder_screen.h"
#include "widgets/cv_navigator.h"

namespace cv {

void openEntryRoute(ScreenContext& context, const ScreenRoute& route) {
  if (openScreen(route.screen, context, route.args) != nullptr) return;
  auto& page = *Gtk::make_managed<PlaceholderScreen>(context, PlaceholderView{route.screen, route.screen});
  context.navigator.push(page);
}

}  // namespace cv
