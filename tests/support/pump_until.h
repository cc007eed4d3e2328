// Test helper: runs the default GLib main context until a condition holds or time runs out.
#pragma once

#include <chrono>
#include <functional>
#include <memory>

#include "platform/future.h"

namespace cv::test {

// Iterates the default main context until `done()` is true; false if `timeout` passed first.
bool pumpUntil(const std::function<bool()>& done,
               std::chrono::milliseconds timeout = std::chrono::seconds(60));

// Runs the loop for `duration`, and at least until nothing is pending (to show that something
// does NOT happen).
void pumpFor(std::chrono::milliseconds duration);

// Runs the loop until `future` completes and its listeners queued so far have run.
template <class T>
bool waitFor(const Future<T>& future, std::chrono::milliseconds timeout = std::chrono::seconds(60)) {
  auto seen = std::make_shared<bool>(false);
  future.onComplete([seen](const Future<T>&) { *seen = true; });
  return pumpUntil([seen] { return *seen; }, timeout);
}

}  // namespace cv::test
