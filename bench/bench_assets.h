// Where the benchmarks find the converted content, and a whole-file read of one asset.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace cv::bench {

// The bundle's data folder (its assets below it). CV_BENCH_BUNDLE_DATA names another build's
// "<build>/bundle/data" instead, so a benchmark build need not convert the content itself.
inline std::filesystem::path bundleDataDir() {
  if (const char* other = std::getenv("CV_BENCH_BUNDLE_DATA"); other && *other) return other;
  return std::filesystem::path(CV_BUNDLE_DIR) / "data";
}

// The build's converted data folder, or the bundle's copy of it.
inline std::filesystem::path dataDir() {
  namespace fs = std::filesystem;
  if (const char* other = std::getenv("CV_BENCH_BUNDLE_DATA"); other && *other) {
    return fs::path(other) / "assets" / "data";
  }
  const fs::path generated = fs::path(CV_BINARY_DIR) / "generated_assets" / "data";
  if (fs::exists(generated)) return generated;
  return fs::path(CV_BUNDLE_DIR) / "data" / "assets" / "data";
}

// The asset's bytes; empty when it cannot be read.
inline std::string readAsset(const char* name) {
  std::ifstream in(dataDir() / name, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

}  // namespace cv::bench
