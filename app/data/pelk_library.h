// The on-demand loader of library book files: at most two parsed books kept (least recently
// asked-for leaves first), one load per code in flight, emptied on memory pressure.
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <sigc++/sigc++.h>

#include "models/pelk_book.h"
#include "platform/future.h"

namespace cv {

class AssetBundle;
class MemoryPressure;
class WorkerPool;

// The book in a book file's bytes, or nullptr when they are not valid UTF-8, not JSON, not an
// object, have a field of the wrong type, or hold no chapter. Never throws; worker-safe.
std::shared_ptr<const PelkBook> parsePelkBookBytes(std::string_view bytes);

// Main thread only. The asset bundle, memory-pressure source and worker pool outlive it.
class PelkLibrary : public sigc::trackable {
 public:
  // Maps a book code to the asset path of its file, or none.
  using PathFor = std::function<std::optional<std::string>(std::string_view code)>;
  static constexpr std::size_t kMaxBooks = 2;

  PelkLibrary(PathFor pathFor, AssetBundle& assets, MemoryPressure& memory, WorkerPool& workers);
  ~PelkLibrary();
  PelkLibrary(const PelkLibrary&) = delete;
  PelkLibrary& operator=(const PelkLibrary&) = delete;

  // The loaded book, or nullptr when it cannot be opened. A cached book completes at once (its
  // listeners still run later); every caller of a code whose load runs shares that load.
  // A failure is not cached: the next call reads the file again.
  Future<std::shared_ptr<const PelkBook>> book(std::string_view code);

  // Empties the cache; loads in flight go on and cache their book when they end.
  void didHaveMemoryPressure();

  // The cached codes, least recently used first.
  std::vector<std::string> cachedCodes() const;
  bool isLoading(std::string_view code) const;
  bool observing() const { return _observing; }

 private:
  Future<std::shared_ptr<const PelkBook>> _load(const std::string& code);
  void _observe();

  PathFor _pathFor;
  AssetBundle& _assets;
  MemoryPressure& _memory;
  WorkerPool& _workers;
  // Least recently used first.
  std::vector<std::pair<std::string, std::shared_ptr<const PelkBook>>> _cache;
  std::map<std::string, Future<std::shared_ptr<const PelkBook>>, std::less<>> _inFlight;
  bool _observing = false;
};

}  // namespace cv
