// The navigator forms of the screen context.
#include "routes/screen_context.h"

#include "widgets/cv_navigator.h"

namespace cv {

// Finds the navigator at the root of the context's own, or keeps that one when there is no root,
// and rebinds a context to another navigator with its other services carried over.
CvNavigator& ScreenContext::outermostNavigator() const {
  CvNavigator* root = CvNavigator::rootOf(navigator);
  return root != nullptr ? *root : navigator;
}

ScreenContext ScreenContext::on(CvNavigator& other) const {
  return ScreenContext{
      .state = state,
      .navigator = other,
      .theme = theme,
      .toasts = toasts,
      .clipboard = clipboard,
      .launcher = launcher,
      .clock = clock,
      .frames = frames,
      .timers = timers,
      .bundle = bundle,
      .userDirs = userDirs,
  };
}

}  // namespace cv
