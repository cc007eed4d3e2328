// Driving the main loop from a benchmark that runs app widgets: until a condition holds, or for
// a while. Every wait here ends: a benchmark that waits for what never comes reports it.
#pragma once

#include <benchmark/benchmark.h>
#include <glib.h>
#include <time.h>

#include <chrono>
#include <string>

#if __has_include(<valgrind/valgrind.h>)
#include <valgrind/valgrind.h>
#else
#define RUNNING_ON_VALGRIND 0
#endif

namespace cv::bench {

// How long a wait goes on before it gives up: far beyond any time a benchmark reports, so it
// only ends a wait for what never comes. Under valgrind, which runs the app some fifty times
// slower, twenty times as long.
inline const int kGiveUpMs = [] { return RUNNING_ON_VALGRIND ? 600000 : 30000; }();

// Iterates the default main context until `done()` holds; false after `timeoutMs`. A short
// timer wakes the loop now and then, so a wait for what never comes ends at the timeout.
template <class F>
bool pumpUntil(F done, int timeoutMs = kGiveUpMs) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  const guint wake = g_timeout_add(50, [](gpointer) -> gboolean { return G_SOURCE_CONTINUE; }, nullptr);
  bool met = true;
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) {
      met = false;
      break;
    }
    g_main_context_iteration(nullptr, TRUE);
  }
  g_source_remove(wake);
  return met;
}

// `met`, the outcome of a wait; when it gave up, `state`'s benchmark ends with an error naming
// what it waited for. In the timing loop, break out of the loop on false.
inline bool waited(benchmark::State& state, bool met, const std::string& what) {
  if (!met) state.SkipWithError(("gave up waiting for " + what).c_str());
  return met;
}

// CPU time of the calling (UI) thread, in milliseconds: tells the app's work from waiting for
// the frame clock or the X server.
inline double threadCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// Runs whatever is pending for `ms` milliseconds.
inline void pumpFor(int ms) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (std::chrono::steady_clock::now() < end) {
    while (g_main_context_pending(nullptr)) g_main_context_iteration(nullptr, FALSE);
    g_usleep(2000);
  }
}

}  // namespace cv::bench
