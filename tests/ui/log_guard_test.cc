// The UI test main's log guard: a critical or warning fails the test that logged it.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>

namespace cv {
namespace {

TEST(LogGuard, CriticalsAndWarningsFailTheTestThatLoggedThem) {
  EXPECT_NONFATAL_FAILURE(g_critical("a critical of ours"), "a critical of ours");
  EXPECT_NONFATAL_FAILURE(g_warning("a warning of ours"), "a warning of ours");
  // A misuse GTK itself reports.
  EXPECT_NONFATAL_FAILURE(gtk_widget_show(nullptr), "GTK_IS_WIDGET");
  // Messages below a warning are no fault.
  g_message("a message of ours");
  g_debug("a debug line of ours");
}

}  // namespace
}  // namespace cv
