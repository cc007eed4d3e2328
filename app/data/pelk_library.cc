// The book loader: LRU cache of two books, shared in-flight loads, worker-side parsing.
#include "data/pelk_library.h"

#include <exception>

#include <glib.h>

#include "platform/asset_bundle.h"
#include "platform/json.h"
#include "platform/memory_pressure.h"
#include "platform/worker_pool.h"

namespace cv {

using BookPtr = std::shared_ptr<const PelkBook>;

// Turns raw file bytes into an immutable shared book, checking the encoding before the JSON and
// the JSON before the fields. PelkLibrary::_load runs it on a worker, so it touches no library
// state, and each kind of rejection comes back as the same nullptr.
BookPtr parsePelkBookBytes(std::string_view bytes) {
  try {
    if (!g_utf8_validate(bytes.data(), static_cast<gssize>(bytes.size()), nullptr)) return nullptr;
    const auto doc = json::tryParse(bytes);
    if (!doc) return nullptr;
    const json::Object* o = json::asObject(*doc);
    if (!o) return nullptr;
    auto book = std::make_shared<const PelkBook>(PelkBook::fromJson(*o));
    if (book->chapters().empty()) return nullptr;
    return book;
  } catch (const std::exception& e) {
    g_debug("book file rejected: %s", e.what());
    return nullptr;
  }
}

PelkLibrary::PelkLibrary(PathFor pathFor, AssetBundle& assets, MemoryPressure& memory,
                         WorkerPool& workers)
    : _pathFor(std::move(pathFor)), _assets(assets), _memory(memory), _workers(workers) {}

PelkLibrary::~PelkLibrary() = default;

void PelkLibrary::_observe() {
  // A second connection would run the handler twice for one signal.
  if (_observing) return;
  _memory.signalLowMemory().connect(sigc::mem_fun(*this, &PelkLibrary::didHaveMemoryPressure));
  _observing = true;
}

Future<BookPtr> PelkLibrary::book(std::string_view code) {
  _observe();
  for (auto it = _cache.begin(); it != _cache.end(); ++it) {
    if (it->first != code) continue;
    // Moving the entry to the back marks it as most recently used; the loop returns at once
    // because erase invalidates its iterator.
    auto entry = std::move(*it);
    _cache.erase(it);
    _cache.push_back(std::move(entry));
    return Future<BookPtr>::ready(_cache.back().second);
  }
  // The cache is searched first, and a finished load leaves _inFlight as it enters the cache, so
  // no code is cached twice.
  if (const auto it = _inFlight.find(code); it != _inFlight.end()) return it->second;
  std::string key(code);
  auto load = _load(key);
  _inFlight.emplace(std::move(key), load);
  return load;
}

Future<BookPtr> PelkLibrary::_load(const std::string& code) {
  Future<BookPtr> parsed;
  std::optional<std::string> path;
  try {
    if (_pathFor) path = _pathFor(code);
  } catch (const std::exception& e) {
    g_debug("no path for book %s: %s", code.c_str(), e.what());
    path.reset();
  }
  if (path && !path->empty() && isSafeAssetPath(*path)) {
    // Only mapped here: the parse checks the UTF-8 of the whole file (one is 12 MB) on the worker.
    auto text = _assets.mapText(*path);
    if (text) {
      // The worker's lambda captures its own copy of text, so it does not look the file up in the
      // bundle again.
      _assets.evict(*path);
      parsed = runOnWorker(_workers, [text] { return parsePelkBookBytes(text->view()); });
    }
  }
  // No path, a rejected path and a failed mapping all take the same listener route as a parsed
  // book.
  if (!parsed.valid()) parsed = Future<BookPtr>::ready(nullptr);

  // The bookkeeping runs in a listener, so it always comes after book() has entered the load.
  Promise<BookPtr> out;
  auto settle = whileAlive(*this, [this, code](const BookPtr& result) {
    // Removed on failure as well, so the next request starts a new load.
    _inFlight.erase(code);
    if (result) {
      _cache.emplace_back(code, result);
      while (_cache.size() > kMaxBooks) _cache.erase(_cache.begin());
    }
  });
  parsed.onComplete([settle, out, code](const Future<BookPtr>& f) mutable {
    BookPtr result = f.hasValue() ? *f.peek() : nullptr;
    if (!result) g_debug("book %s could not be opened", code.c_str());
    // Settling first means a caller woken by the promise finds the cache and isLoading already up
    // to date.
    settle(result);
    out.setValue(std::move(result));
  });
  return out.future();
}

// Callers that hold a book keep it alive through their own shared pointer.
void PelkLibrary::didHaveMemoryPressure() { _cache.clear(); }

std::vector<std::string> PelkLibrary::cachedCodes() const {
  std::vector<std::string> out;
  for (const auto& [code, bookPtr] : _cache) out.push_back(code);
  return out;
}

bool PelkLibrary::isLoading(std::string_view code) const { return _inFlight.contains(code); }

}  // namespace cv
