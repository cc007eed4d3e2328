// Makes every GLib, GObject, GTK, GDK (or other) critical and warning a failure of the UI test
// that logged it, apart from library noise named one by one in ui_log_guard.cc.
#pragma once

namespace cv::test {

// Installs the log writer and the test listener. Call once, before anything logs and before
// RUN_ALL_TESTS. A message logged on the main thread during a test fails it at once; one logged
// on another thread fails the test running when it arrived, at its end. After the tests ran,
// logFailuresOutsideTests() counts those logged while no test ran.
void installLogGuard();
int logFailuresOutsideTests();

}  // namespace cv::test
