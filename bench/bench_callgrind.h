// Marks the stretch of a benchmark that callgrind counts, for instruction counts that do not
// depend on the machine's load: run the program under
//   valgrind --tool=callgrind --collect-atstart=no <bench> --benchmark_filter=<re>
// Outside valgrind, or where valgrind's header is not installed, each call does nothing.
#pragma once

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#define CV_BENCH_HAS_CALLGRIND 1
#endif

namespace cv::bench {

// Counts from the constructor to the destructor.
struct CallgrindSpan {
  CallgrindSpan() { toggle(); }
  ~CallgrindSpan() { toggle(); }
  CallgrindSpan(const CallgrindSpan&) = delete;
  CallgrindSpan& operator=(const CallgrindSpan&) = delete;

 private:
  static void toggle() {
#ifdef CV_BENCH_HAS_CALLGRIND
    CALLGRIND_TOGGLE_COLLECT;
#endif
  }
};

// Writes what was counted so far to its own file, named by `what`, and starts counting afresh.
inline void callgrindDump(const char* what) {
#ifdef CV_BENCH_HAS_CALLGRIND
  CALLGRIND_DUMP_STATS_AT(what);
#else
  (void)what;
#endif
}

}  // namespace cv::bench
