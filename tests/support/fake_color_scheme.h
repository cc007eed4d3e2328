// A desktop colour scheme the test sets, in place of the settings portal.
#pragma once

#include "platform/color_scheme.h"

namespace cv {

class FakeColorScheme final : public ColorSchemeSource {
 public:
  DesktopColorScheme scheme() const override { return _scheme; }
  // As the portal's SettingChanged: emits only when the scheme changes.
  void set(DesktopColorScheme scheme) {
    if (scheme == _scheme) return;
    _scheme = scheme;
    emitChanged();
  }

 private:
  DesktopColorScheme _scheme = DesktopColorScheme::noPreference;
};

}  // namespace cv
