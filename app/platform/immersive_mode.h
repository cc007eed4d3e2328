// Full screen for a page that wants the whole display (the hymn slides): the window's frame and
// the desktop's bars hidden while it is on.
#pragma once

namespace cv {

// Main thread only.
class ImmersiveMode {
 public:
  virtual ~ImmersiveMode() = default;
  // Whether the window is full screen now (as last asked for, or as the desktop reported).
  virtual bool isFullscreen() const = 0;
  virtual void setFullscreen(bool fullscreen) = 0;

 protected:
  ImmersiveMode() = default;
  ImmersiveMode(const ImmersiveMode&) = default;
  ImmersiveMode& operator=(const ImmersiveMode&) = default;
};

}  // namespace cv
