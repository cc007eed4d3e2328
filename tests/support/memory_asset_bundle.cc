// The in-memory asset bundle of the tests.
#include "support/memory_asset_bundle.h"

namespace cv {

// Serves texts from a map and records what was asked of it, so tests can check caching and
// loading. After construction, one mutex guards the files, counters and manifest, and results are
// returned as copies, so a caller keeps valid data when another thread changes the bundle.
MemoryAssetBundle::MemoryAssetBundle(
    std::initializer_list<std::pair<std::string, std::string>> files) {
  for (const auto& [path, text] : files) _files.insert_or_assign(path, text);
}

void MemoryAssetBundle::put(std::string path, std::string text) {
  std::lock_guard lock(_mutex);
  _files.insert_or_assign(std::move(path), std::move(text));
}

void MemoryAssetBundle::remove(std::string_view path) {
  std::lock_guard lock(_mutex);
  // Removing a path that isn't stored does nothing, and its load count stays.
  if (auto it = _files.find(path); it != _files.end()) _files.erase(it);
}

void MemoryAssetBundle::setManifest(std::optional<std::vector<std::string>> paths) {
  std::lock_guard lock(_mutex);
  // The flag tells a manifest deliberately set to nullopt from one never set, which lists the
  // stored paths. Once set, later put and remove calls no longer change the manifest.
  _manifestFixed = true;
  _manifest = std::move(paths);
}

int MemoryAssetBundle::loadCount(std::string_view path) const {
  std::lock_guard lock(_mutex);
  auto it = _loads.find(path);
  return it == _loads.end() ? 0 : it->second;
}

int MemoryAssetBundle::totalLoads() const {
  std::lock_guard lock(_mutex);
  return _totalLoads;
}

int MemoryAssetBundle::manifestReads() const {
  std::lock_guard lock(_mutex);
  return _manifestReads;
}

std::vector<std::string> MemoryAssetBundle::evicted() const {
  std::lock_guard lock(_mutex);
  return _evicted;
}

std::optional<std::string> MemoryAssetBundle::loadString(std::string_view path) {
  std::lock_guard lock(_mutex);
  // Counting comes before the path check and the lookup, so neither early return can skip it.
  ++_totalLoads;
  auto counted = _loads.find(path);
  if (counted == _loads.end()) counted = _loads.emplace(std::string(path), 0).first;
  ++counted->second;
  if (!isSafeAssetPath(path)) return std::nullopt;
  auto it = _files.find(path);
  if (it == _files.end()) return std::nullopt;
  return it->second;
}

void MemoryAssetBundle::evict(std::string_view path) {
  std::lock_guard lock(_mutex);
  // Only notes the request: the text stays stored and can be loaded again, and repeated evictions
  // are each listed.
  _evicted.emplace_back(path);
}

std::optional<std::vector<std::string>> MemoryAssetBundle::manifest() {
  std::lock_guard lock(_mutex);
  ++_manifestReads;
  if (_manifestFixed) return _manifest;
  std::vector<std::string> paths;
  paths.reserve(_files.size());
  for (const auto& [path, text] : _files) paths.push_back(path);
  return paths;  // std::map keeps them sorted
}

}  // namespace cv
