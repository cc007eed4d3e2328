// The process's own memory figures, read from /proc/self/status, for the memory benchmarks.
#pragma once

#include <cstdlib>
#include <fstream>
#include <string>

namespace cv::bench {

// A field of /proc/self/status in KiB ("VmRSS", "VmHWM"), or -1 when it is not there.
inline long statusKiB(const char* field) {
  std::ifstream in("/proc/self/status");
  std::string line;
  const std::string prefix = std::string(field) + ":";
  while (std::getline(in, line)) {
    if (line.rfind(prefix, 0) == 0) return std::atol(line.c_str() + prefix.size());
  }
  return -1;
}

}  // namespace cv::bench
