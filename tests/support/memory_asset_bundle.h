// An in-memory asset bundle for tests.
#pragma once

#include <initializer_list>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/asset_bundle.h"

namespace cv {

// In-memory bundle for tests: a path -> text map that counts reads and records evictions.
// The manifest is the sorted list of stored paths unless set explicitly.
class MemoryAssetBundle final : public AssetBundle {
 public:
  MemoryAssetBundle() = default;
  explicit MemoryAssetBundle(std::initializer_list<std::pair<std::string, std::string>> files);

  void put(std::string path, std::string text);
  void remove(std::string_view path);
  // Fixes the manifest; none makes it unreadable.
  void setManifest(std::optional<std::vector<std::string>> paths);

  // Reads of one path (including failed ones), and of all paths.
  int loadCount(std::string_view path) const;
  int totalLoads() const;
  int manifestReads() const;
  std::vector<std::string> evicted() const;

  std::optional<std::string> loadString(std::string_view path) override;
  void evict(std::string_view path) override;
  std::optional<std::vector<std::string>> manifest() override;

 private:
  mutable std::mutex _mutex;
  std::map<std::string, std::string, std::less<>> _files;
  std::map<std::string, int, std::less<>> _loads;
  std::vector<std::string> _evicted;
  bool _manifestFixed = false;
  std::optional<std::vector<std::string>> _manifest;
  int _totalLoads = 0;
  int _manifestReads = 0;
};

}  // namespace cv
