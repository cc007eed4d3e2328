// Makes every GLib, GObject, GTK, GDK (or other) critical and warning a failure of the UI test
// that logged it, apart from library noise named one by one in ui_log_guard.cc.
#pragma once

#include <string>

namespace cv::test {

// Installs the log writer and the test listener. Call once, before anything logs and before
// RUN_ALL_TESTS. A message logged on the main thread during a test fails it at once; one logged
// on another thread fails the test running when it arrived, at its end. After the tests ran,
// logFailuresOutsideTests() counts those logged while no test ran.
void installLogGuard();
int logFailuresOutsideTests();

// Counts what `domain` logs on the main thread at any level, debug included, with `text` in the
// message, while it lives. Main thread only.
class LogCount {
 public:
  LogCount(std::string domain, std::string text);
  ~LogCount();
  LogCount(const LogCount&) = delete;
  LogCount& operator=(const LogCount&) = delete;
  int count() const { return _count; }
  void hear(const char* domain, const char* message);

 private:
  std::string _domain, _text;
  int _count = 0;
};

}  // namespace cv::test
