// The text-size slider of the settings screen and the display sheet.
#pragma once

#include <gtkmm.h>

namespace cv {

class AppState;

// Sets `scale` up as the text-size slider: 0.8 to 1.8 in steps of 0.1 with a mark at each, its
// value shown as "120%" at `valuePos`. Every step, also while dragging, that differs from the
// stored scale calls AppState::setTextScale, except while `syncing` is true (the owner setting
// the slider). `state` and `syncing` must outlive the slider.
void cvSetUpTextScaleSlider(Gtk::Scale& scale, Gtk::PositionType valuePos, AppState& state, const bool& syncing);

}  // namespace cv
