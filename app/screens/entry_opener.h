// Opens the screen a saved or history entry names, on the navigator of the list that shows it.
#pragma once

#include <functional>

#include "routes/screen_context.h"
#include "screens/item_resolver.h"

namespace cv {

// How a list opens an entry's route; tests pass one that records the routes instead.
using EntryOpener = std::function<void(ScreenContext&, const ScreenRoute&)>;

// Pushes the route's screen on `context.navigator`; a screen the registry does not hold yet
// opens as a stand-in page titled with its name.
void openEntryRoute(ScreenContext& context, const ScreenRoute& route);

}  // namespace cv
