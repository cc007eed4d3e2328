// The text-size slider.
#include "widgets/text_scale_slider.h"

#include "app_state.h"
#include "widgets/reading_aids_model.h"

namespace cv {

// Sets up a caller's slider and passes its changes to the app state, snapped to a step and only
// when the stored scale differs.
void cvSetUpTextScaleSlider(Gtk::Scale& scale, Gtk::PositionType valuePos, AppState& state, const bool& syncing) {
  scale.set_range(kTextScaleMin, kTextScaleMax);
  scale.set_increments(0.1, 0.1);
  scale.set_round_digits(1);
  scale.set_digits(1);
  scale.set_draw_value(true);
  scale.set_value_pos(valuePos);
  for (int step = 0; step <= 10; ++step) scale.add_mark(kTextScaleMin + step / 10.0, Gtk::POS_BOTTOM, "");
  scale.signal_format_value().connect([](double v) { return Glib::ustring(textScaleLabel(textScaleStep(v))); }, false);
  scale.signal_value_changed().connect([&scale, &state, &syncing] {
    // The flag is captured by reference, so each change sees its current value, not the one at
    // setup.
    if (syncing) return;
    const double v = textScaleStep(scale.get_value());
    if (v != state.textScale()) state.setTextScale(v);
  });
}

}  // namespace cv
