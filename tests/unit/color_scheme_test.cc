// The settings portal's colour scheme over a private session bus: a stand-in portal on the
// bus answers ReadOne or only Read, sends SettingChanged, or is absent.
#include "platform/color_scheme.h"

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "support/pump_until.h"

namespace cv {
namespace {

using namespace std::chrono_literals;

constexpr const char* kPortalXml = R"(<node>
  <interface name="org.freedesktop.portal.Settings">
    <method name="ReadOne"><arg type="s" direction="in"/><arg type="s" direction="in"/><arg type="v" direction="out"/></method>
    <method name="Read"><arg type="s" direction="in"/><arg type="s" direction="in"/><arg type="v" direction="out"/></method>
    <signal name="SettingChanged"><arg type="s"/><arg type="s"/><arg type="v"/></signal>
  </interface>
</node>)";
// A portal of the first version: no ReadOne.
constexpr const char* kOldPortalXml = R"(<node>
  <interface name="org.freedesktop.portal.Settings">
    <method name="Read"><arg type="s" direction="in"/><arg type="s" direction="in"/><arg type="v" direction="out"/></method>
    <signal name="SettingChanged"><arg type="s"/><arg type="s"/><arg type="v"/></signal>
  </interface>
</node>)";

GDBusConnection* connectTo(const char* address) {
  GError* error = nullptr;
  GDBusConnection* c = g_dbus_connection_new_for_address_sync(
      address,
      static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                        G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, nullptr, &error);
  if (c == nullptr) {
    ADD_FAILURE() << error->message;
    g_error_free(error);
  }
  return c;
}

// A private session bus for one test, with the app's connection and, when asked, a stand-in
// portal on a second connection.
class PortalBus : public ::testing::Test {
 protected:
  void SetUp() override {
    gchar* daemon = g_find_program_in_path("dbus-daemon");
    if (daemon == nullptr) GTEST_SKIP() << "no dbus-daemon to run a private bus";
    g_free(daemon);
    _bus = g_test_dbus_new(G_TEST_DBUS_NONE);
    g_test_dbus_up(_bus);
    app = connectTo(g_test_dbus_get_bus_address(_bus));
  }
  void TearDown() override {
    if (_registration != 0) g_dbus_connection_unregister_object(_portal, _registration);
    if (_portal != nullptr) g_object_unref(_portal);
    if (app != nullptr) g_object_unref(app);
    if (_bus != nullptr) {
      g_test_dbus_down(_bus);
      g_object_unref(_bus);
    }
  }

  // Puts a portal on the bus that answers with `value` (a uint32 unless given another variant).
  void startPortal(const char* xml = kPortalXml) {
    _portal = connectTo(g_test_dbus_get_bus_address(_bus));
    GError* error = nullptr;
    GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(xml, &error);
    ASSERT_NE(node, nullptr) << error->message;
    static const GDBusInterfaceVTable vtable = {
        +[](GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method, GVariant* params,
            GDBusMethodInvocation* invocation, gpointer self) {
          auto* me = static_cast<PortalBus*>(self);
          const gchar* ns = nullptr;
          const gchar* key = nullptr;
          g_variant_get(params, "(&s&s)", &ns, &key);
          me->methods += std::string(method) + " ";
          if (std::string(ns) != "org.freedesktop.appearance" || std::string(key) != "color-scheme" ||
              me->value == nullptr) {
            g_dbus_method_invocation_return_dbus_error(invocation, "org.freedesktop.portal.Error.NotFound",
                                                       "Requested setting not found");
            return;
          }
          GVariant* v = g_variant_new_variant(me->value);
          // Read wraps the value in one more variant.
          if (std::string(method) == "Read") v = g_variant_new_variant(v);
          g_dbus_method_invocation_return_value(invocation, g_variant_new_tuple(&v, 1));
        },
        nullptr, nullptr, {}};
    _registration = g_dbus_connection_register_object(_portal, "/org/freedesktop/portal/desktop",
                                                      node->interfaces[0], &vtable, this, nullptr, &error);
    g_dbus_node_info_unref(node);
    ASSERT_NE(_registration, 0u) << error->message;
    GVariant* reply = g_dbus_connection_call_sync(
        _portal, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
        g_variant_new("(su)", "org.freedesktop.portal.Desktop", 0u), G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE,
        -1, nullptr, &error);
    ASSERT_NE(reply, nullptr) << error->message;
    g_variant_unref(reply);
  }

  void emitChanged(const char* ns, const char* key, GVariant* v) {
    g_dbus_connection_emit_signal(_portal, nullptr, "/org/freedesktop/portal/desktop",
                                  "org.freedesktop.portal.Settings", "SettingChanged",
                                  g_variant_new("(ssv)", ns, key, v), nullptr);
    g_dbus_connection_flush_sync(_portal, nullptr, nullptr);
  }

  GDBusConnection* app = nullptr;
  GVariant* value = nullptr;  // floating until the first answer sinks it into a reply
  std::string methods;        // the methods the portal was called with, in order

 private:
  GTestDBus* _bus = nullptr;
  GDBusConnection* _portal = nullptr;
  guint _registration = 0;
};

TEST_F(PortalBus, ReadsTheSchemeAndFollowsItsChangesOnly) {
  startPortal();
  value = g_variant_ref_sink(g_variant_new_uint32(1));
  PortalColorScheme scheme(app);
  int changes = 0;
  scheme.signalChanged().connect([&] { ++changes; });
  ASSERT_TRUE(test::pumpUntil([&] { return scheme.settled(); }, 20s));
  EXPECT_EQ(scheme.scheme(), DesktopColorScheme::preferDark);
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(methods, "ReadOne ");

  // Another key or namespace changes nothing; the scheme's own key is followed at once.
  emitChanged("org.freedesktop.appearance", "accent-color", g_variant_new("(ddd)", 1.0, 0.0, 0.0));
  emitChanged("org.gnome.desktop.interface", "color-scheme", g_variant_new_uint32(2));
  emitChanged("org.freedesktop.appearance", "color-scheme", g_variant_new_uint32(2));
  ASSERT_TRUE(test::pumpUntil([&] { return scheme.scheme() == DesktopColorScheme::preferLight; }, 20s));
  EXPECT_EQ(changes, 2);
  emitChanged("org.freedesktop.appearance", "color-scheme", g_variant_new_uint32(0));
  ASSERT_TRUE(test::pumpUntil([&] { return scheme.scheme() == DesktopColorScheme::noPreference; }, 20s));
  // A value of the wrong type counts as no preference; an unknown number too.
  emitChanged("org.freedesktop.appearance", "color-scheme", g_variant_new_uint32(1));
  ASSERT_TRUE(test::pumpUntil([&] { return scheme.scheme() == DesktopColorScheme::preferDark; }, 20s));
  emitChanged("org.freedesktop.appearance", "color-scheme", g_variant_new_string("dark"));
  ASSERT_TRUE(test::pumpUntil([&] { return scheme.scheme() == DesktopColorScheme::noPreference; }, 20s));
  EXPECT_EQ(changes, 5);
  g_variant_unref(value);
}

TEST_F(PortalBus, AnOlderPortalIsReadThroughRead) {
  startPortal(kOldPortalXml);
  value = g_variant_ref_sink(g_variant_new_uint32(2));
  PortalColorScheme scheme(app);
  ASSERT_TRUE(test::pumpUntil([&] { return scheme.settled(); }, 20s));
  EXPECT_EQ(scheme.scheme(), DesktopColorScheme::preferLight);
  EXPECT_EQ(methods, "Read ") << "ReadOne is unknown to it: the call fails before the portal sees it";
  g_variant_unref(value);
}

TEST_F(PortalBus, NoPortalOrNoKeyLeavesNoPreference) {
  {
    PortalColorScheme scheme(app);  // nobody owns the portal's name
    ASSERT_TRUE(test::pumpUntil([&] { return scheme.settled(); }, 20s));
    EXPECT_EQ(scheme.scheme(), DesktopColorScheme::noPreference);
  }
  startPortal();  // a portal without the key
  PortalColorScheme scheme(app);
  ASSERT_TRUE(test::pumpUntil([&] { return scheme.settled(); }, 20s));
  EXPECT_EQ(scheme.scheme(), DesktopColorScheme::noPreference);
  EXPECT_EQ(methods, "ReadOne ");
}

TEST_F(PortalBus, DestroyedBeforeTheReplyTouchesNothing) {
  startPortal();
  value = g_variant_ref_sink(g_variant_new_uint32(1));
  for (int i = 0; i < 5; ++i) {
    auto scheme = std::make_unique<PortalColorScheme>(app);
    scheme.reset();
  }
  // The replies arrive for objects that are gone (the address sanitizer watches this).
  ASSERT_TRUE(test::pumpUntil([&] { return methods == "ReadOne ReadOne ReadOne ReadOne ReadOne "; }, 20s));
  emitChanged("org.freedesktop.appearance", "color-scheme", g_variant_new_uint32(2));
  test::pumpFor(50ms);
  g_variant_unref(value);
}

TEST(PortalColorScheme, WithNoSessionBusNamedItStartsNoneAndSettlesAtOnce) {
  const std::optional<std::string> address = [] () -> std::optional<std::string> {
    const char* a = g_getenv("DBUS_SESSION_BUS_ADDRESS");
    return a != nullptr ? std::optional<std::string>(a) : std::nullopt;
  }();
  g_unsetenv("DBUS_SESSION_BUS_ADDRESS");
  // The runtime folder is read once per process: whatever it is, its bus socket decides.
  const std::string socket = std::string(g_get_user_runtime_dir()) + "/bus";
  const bool hasSocket = g_file_test(socket.c_str(), G_FILE_TEST_EXISTS);
  {
    PortalColorScheme scheme;
    if (!hasSocket) {
      EXPECT_TRUE(scheme.settled());
      EXPECT_EQ(scheme.scheme(), DesktopColorScheme::noPreference);
    }
  }
  if (address) g_setenv("DBUS_SESSION_BUS_ADDRESS", address->c_str(), TRUE);
}

}  // namespace
}  // namespace cv
