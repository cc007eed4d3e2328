// The settings portal's color-scheme over GIO's D-Bus client.
#include "platform/color_scheme.h"

#include <gio/gio.h>
#include <glib/gstdio.h>
#include <sys/stat.h>

#include <cstring>
#include <optional>
#include <string>


namespace cv {
namespace {

// Tracks the desktop's light or dark preference over D-Bus without blocking. Once a connection is
// there, _connected subscribes to changes and then asks for the current value. Replies and signals
// both go through portalNumber and colorSchemeOfPortalValue into _set, which notifies listeners
// only when the preference differs. The callbacks hold a plain pointer to the object, so
// destruction cancels pending calls and unsubscribes, and a callback that sees a cancelled error
// must not touch that pointer.
constexpr const char* kPortalName = "org.freedesktop.portal.Desktop";
constexpr const char* kPortalPath = "/org/freedesktop/portal/desktop";
constexpr const char* kSettings = "org.freedesktop.portal.Settings";
constexpr const char* kNamespace = "org.freedesktop.appearance";
constexpr const char* kKey = "color-scheme";

// The number inside `value`, through any variants around it (Read wraps the value once more).
std::optional<std::uint32_t> portalNumber(GVariant* value) {
  // Takes a reference of its own, so the loop can release v at each step while the caller keeps
  // value. For a variant holding a variant holding uint32 1, two passes reach the number 1.
  GVariant* v = g_variant_ref(value);
  while (g_variant_is_of_type(v, G_VARIANT_TYPE_VARIANT)) {
    GVariant* inner = g_variant_get_variant(v);
    g_variant_unref(v);
    v = inner;
  }
  std::optional<std::uint32_t> out;
  // Another type leaves the result empty, which the callers turn into noPreference.
  if (g_variant_is_of_type(v, G_VARIANT_TYPE_UINT32)) out = g_variant_get_uint32(v);
  g_variant_unref(v);
  return out;
}

bool cancelled(const GError* error) { return g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED); }

// The session bus's address is known without starting anything: the environment names it, or
// the user's runtime folder has its socket. (GIO would otherwise launch a bus of its own.)
bool sessionBusNamed() {
  const char* address = g_getenv("DBUS_SESSION_BUS_ADDRESS");
  if (address != nullptr && *address != '\0') return true;
  // For a runtime folder of /run/user/1000 this looks for /run/user/1000/bus.
  const std::string socket = std::string(g_get_user_runtime_dir()) + "/bus";
  GStatBuf st;
  return g_stat(socket.c_str(), &st) == 0 && S_ISSOCK(st.st_mode);
}

}  // namespace

DesktopColorScheme colorSchemeOfPortalValue(std::uint32_t value) {
  switch (value) {
    case 1: return DesktopColorScheme::preferDark;
    case 2: return DesktopColorScheme::preferLight;
    default: return DesktopColorScheme::noPreference;
  }
}

ColorSchemeSource::~ColorSchemeSource() = default;

PortalColorScheme::PortalColorScheme() {
  if (!sessionBusNamed()) {
    // Nothing will be answered later, so the object is settled at once. _cancellable and
    // _connection stay null, which the destructor allows for.
    _settled = true;
    return;
  }
  _cancellable = g_cancellable_new();
  g_bus_get(G_BUS_TYPE_SESSION, static_cast<GCancellable*>(_cancellable),
            +[](GObject*, GAsyncResult* result, gpointer self) {
              GError* error = nullptr;
              // The finish call hands over a reference. _connected takes its own, so this one is
              // released after it.
              GDBusConnection* bus = g_bus_get_finish(result, &error);
              if (bus == nullptr) {
                // Cancelled: the object is gone.
                if (!cancelled(error)) {
                  g_debug("no session bus for the settings portal: %s", error->message);
                  static_cast<PortalColorScheme*>(self)->_settled = true;
                }
                g_error_free(error);
                return;
              }
              static_cast<PortalColorScheme*>(self)->_connected(bus);
              g_object_unref(bus);
            },
            this);
}

PortalColorScheme::PortalColorScheme(void* connection) {
  _cancellable = g_cancellable_new();
  if (connection == nullptr) {
    // Without a connection no read is started, so there is no answer to wait for.
    _settled = true;
    return;
  }
  _connected(connection);
}

PortalColorScheme::~PortalColorScheme() {
  if (_cancellable != nullptr) {
    // Cancelling does not wait for the callbacks: they still run later from the main loop, with a
    // cancelled error that tells them the object is gone.
    g_cancellable_cancel(static_cast<GCancellable*>(_cancellable));
    g_object_unref(_cancellable);
  }
  if (_connection != nullptr) {
    if (_subscription != 0) g_dbus_connection_signal_unsubscribe(static_cast<GDBusConnection*>(_connection), _subscription);
    g_object_unref(_connection);
  }
}

void PortalColorScheme::_connected(void* connection) {
  _connection = g_object_ref(connection);
  // The last string matches the signal's first argument, so only changes in this namespace are
  // delivered. Subscribing comes before the first read so that a change made between the two is
  // not missed.
  _subscription = g_dbus_connection_signal_subscribe(
      static_cast<GDBusConnection*>(_connection), kPortalName, kSettings, "SettingChanged", kPortalPath, kNamespace,
      G_DBUS_SIGNAL_FLAGS_NONE,
      +[](GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant* parameters,
          gpointer self) {
        // g_variant_get needs a value that matches its format string, so a signal of another shape
        // is dropped first.
        if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(ssv)"))) return;
        const gchar* ns = nullptr;
        const gchar* key = nullptr;
        GVariant* value = nullptr;
        // The two strings point into parameters and are not freed, while value is a new reference
        // that is released below.
        g_variant_get(parameters, "(&s&sv)", &ns, &key, &value);
        // Other keys of the namespace arrive through the same subscription and are passed over.
        if (std::strcmp(ns, kNamespace) == 0 && std::strcmp(key, kKey) == 0) {
          auto* me = static_cast<PortalColorScheme*>(self);
          const std::optional<std::uint32_t> n = portalNumber(value);
          me->_set(n ? colorSchemeOfPortalValue(*n) : DesktopColorScheme::noPreference);
        }
        g_variant_unref(value);
      },
      this, nullptr);
  _read(/*readOne=*/true);
}

// ReadOne gives the value itself; portals older than it have only Read, whose value is wrapped
// in one more variant.
void PortalColorScheme::_read(bool readOne) {
  // Lives on the heap because the reply arrives after this method has returned. The callback frees
  // it.
  struct Call {
    PortalColorScheme* self;
    bool readOne;
  };
  g_dbus_connection_call(
      static_cast<GDBusConnection*>(_connection), kPortalName, kPortalPath, kSettings, readOne ? "ReadOne" : "Read",
      g_variant_new("(ss)", kNamespace, kKey), G_VARIANT_TYPE("(v)"), G_DBUS_CALL_FLAGS_NONE, -1,
      static_cast<GCancellable*>(_cancellable),
      +[](GObject* source, GAsyncResult* result, gpointer data) {
        // Copied and freed first, so none of the returns below has to release it. A second attempt
        // allocates its own.
        const Call call = *static_cast<Call*>(data);
        delete static_cast<Call*>(data);
        GError* error = nullptr;
        GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
        if (reply == nullptr) {
          if (!cancelled(error)) {
            // Only a ReadOne call falls back, so there is at most one retry. _settled stays false
            // until the Read call is answered.
            if (call.readOne && g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_METHOD)) {
              call.self->_read(false);
            } else {
              g_debug("the settings portal gave no color-scheme: %s", error->message);
              call.self->_settled = true;
            }
          }
          g_error_free(error);
          return;
        }
        // The reply type was fixed as (v) in the call, so child 0 exists and is a variant. Its
        // number 2, for example, becomes preferLight.
        GVariant* value = g_variant_get_child_value(reply, 0);
        const std::optional<std::uint32_t> n = portalNumber(value);
        g_variant_unref(value);
        g_variant_unref(reply);
        // Set before _set, so a listener called from there already sees settled() as true.
        call.self->_settled = true;
        call.self->_set(n ? colorSchemeOfPortalValue(*n) : DesktopColorScheme::noPreference);
      },
      new Call{this, readOne});
}

void PortalColorScheme::_set(DesktopColorScheme scheme) {
  // A first read that gives noPreference equals the initial value and emits nothing.
  if (scheme == _scheme) return;
  // Stored before emitting, because listeners read the new value back through scheme().
  _scheme = scheme;
  emitChanged();
}

}  // namespace cv
