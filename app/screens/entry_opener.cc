// Opening entry routes through the screen registry.
#include "screens/entry_opener.h"

#include "routes/screen_registry.h"

namespace cv {

void openEntryRoute(ScreenContext& context, const ScreenRoute& route) {
  if (openScreen(route.screen, context, route.args) != nullptr) return;
  openScreen("PlaceholderScreen", context, {{"screen", route.screen}});
}

}  // namespace cv
