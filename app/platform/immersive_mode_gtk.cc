// Full screen of a GTK window.
#include "platform/immersive_mode_gtk.h"

namespace cv {

ImmersiveModeGtk::ImmersiveModeGtk(Gtk::Window& window) : _window(window) {
  // A window not yet realized has no Gdk window; _fullscreen then stays false until a state event
  // reports otherwise.
  if (Glib::RefPtr<Gdk::Window> w = _window.get_window()) {
    _fullscreen = (w->get_state() & Gdk::WINDOW_STATE_FULLSCREEN) != 0;
  }
  _state = _window.signal_window_state_event().connect([this](GdkEventWindowState* event) {
    if ((event->changed_mask & GDK_WINDOW_STATE_FULLSCREEN) != 0) {
      _fullscreen = (event->new_window_state & GDK_WINDOW_STATE_FULLSCREEN) != 0;
    }
    // False lets the event's other handlers run too.
    return false;
  });
}

ImmersiveModeGtk::~ImmersiveModeGtk() { _state.disconnect(); }

void ImmersiveModeGtk::setFullscreen(bool fullscreen) {
  if (fullscreen == _fullscreen) return;
  // Set before the desktop answers, so isFullscreen reflects the request at once and a repeated
  // call does nothing; a later state event can still overwrite it.
  _fullscreen = fullscreen;
  if (fullscreen) {
    _window.fullscreen();
  } else {
    _window.unfullscreen();
  }
}

}  // namespace cv
