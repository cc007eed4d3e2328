// A page that stands in for a screen not built yet: its title bar over an empty page.
#pragma once

#include <gtkmm.h>

#include "screens/placeholders/placeholder_model.h"
#include "routes/screen_context.h"
#include "widgets/cv_app_bar.h"

namespace cv {

class PlaceholderScreen : public Gtk::Box {
 public:
  // The page is named after the screen it stands in for (`view.name`).
  PlaceholderScreen(ScreenContext& context, const PlaceholderView& view);

  CvAppBar& appBar() { return _bar; }

 private:
  CvAppBar _bar;
  Gtk::ScrolledWindow _body;
};

}  // namespace cv
