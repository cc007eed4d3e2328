// Full screen of a GTK window.
#pragma once

#include <gtkmm.h>

#include "platform/immersive_mode.h"
#include "platform/scoped_connection.h"

namespace cv {

// Follows the window's reported state, so a full screen left by the desktop (or the user's own
// key) reads as such. The window outlives it.
class ImmersiveModeGtk final : public ImmersiveMode {
 public:
  explicit ImmersiveModeGtk(Gtk::Window& window);
  ~ImmersiveModeGtk() override;

  bool isFullscreen() const override { return _fullscreen; }
  void setFullscreen(bool fullscreen) override;

 private:
  Gtk::Window& _window;
  bool _fullscreen = false;
  ScopedConnection _state;
};

}  // namespace cv
