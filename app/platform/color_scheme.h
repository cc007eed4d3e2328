// The desktop's light or dark preference as the settings portal publishes it.
#pragma once

#include <sigc++/sigc++.h>

#include <cstdint>

namespace cv {

// The values of the portal's org.freedesktop.appearance color-scheme key.
enum class DesktopColorScheme { noPreference, preferDark, preferLight };

// The portal's value of color-scheme as a preference: 1 dark, 2 light, anything else none.
DesktopColorScheme colorSchemeOfPortalValue(std::uint32_t value);

// Main thread only: scheme() is read and signalChanged() emits there.
class ColorSchemeSource {
 public:
  virtual ~ColorSchemeSource();
  // noPreference until the desktop has said otherwise, and where it says nothing.
  virtual DesktopColorScheme scheme() const = 0;
  // Emitted after scheme() changed.
  sigc::signal<void()>& signalChanged() { return _changed; }

 protected:
  void emitChanged() { _changed.emit(); }

 private:
  sigc::signal<void()> _changed;
};

// The desktop's settings portal (org.freedesktop.portal.Settings on the session bus): reads
// color-scheme once, without blocking, and follows its SettingChanged signal. With no portal,
// no session bus or an unreadable value it stays at noPreference. It never starts a bus of its
// own. Create and destroy it on the main thread; its replies arrive through the main loop.
class PortalColorScheme final : public ColorSchemeSource {
 public:
  // The session bus, when the environment names one or the user's runtime folder has one.
  PortalColorScheme();
  // Over `connection` (a GDBusConnection*, referenced while this lives); null: no portal.
  explicit PortalColorScheme(void* connection);
  ~PortalColorScheme() override;
  PortalColorScheme(const PortalColorScheme&) = delete;
  PortalColorScheme& operator=(const PortalColorScheme&) = delete;

  DesktopColorScheme scheme() const override { return _scheme; }
  // Whether the first read has been answered (with a value or an error), or there is no bus.
  bool settled() const { return _settled; }

 private:
  void _connected(void* connection);
  void _read(bool readOne);
  void _set(DesktopColorScheme scheme);

  DesktopColorScheme _scheme = DesktopColorScheme::noPreference;
  bool _settled = false;
  void* _cancellable = nullptr;  // GCancellable*
  void* _connection = nullptr;   // GDBusConnection*
  unsigned _subscription = 0;
};

}  // namespace cv
