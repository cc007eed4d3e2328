// ContentRepository: construction, reading assets, the start-up load that gathers every part,
// and the eviction of large caches on memory pressure. The parts by content kind are in
// repository_bibles.cc, repository_study.cc and repository_reading.cc.
#include "data/repository.h"

#include <utility>

#include "data/bible_search.h"
#include "platform/asset_bundle.h"
#include "platform/memory_pressure.h"

namespace cv {

ContentRepository::ContentRepository(AssetBundle& assets, MemoryPressure& memory,
                                     WorkerPool& workers)
    : _assets(assets), _memory(memory), _workers(workers), _cisHymnal(CisHymnal::empty()),
      _studyData(std::make_unique<StudyData>(assets, memory, workers)),
      _folds(std::make_unique<BibleFoldCache>(workers)) {}

ContentRepository::~ContentRepository() = default;

// ---- asset reading ----

std::shared_ptr<const AssetText> ContentRepository::_readText(std::string_view path) {
  auto text = _assets.loadText(path);
  if (text) _assets.evict(path);
  return text;
}

std::optional<std::set<std::string>> ContentRepository::_bundledAssets() {
  auto paths = _assets.manifest();
  if (!paths || paths->empty()) return std::nullopt;
  return std::set<std::string>(paths->begin(), paths->end());
}

void ContentRepository::_observe() {
  if (_observing) return;
  _memory.signalLowMemory().connect(sigc::mem_fun(*this, &ContentRepository::didHaveMemoryPressure));
  _observing = true;
}

// ---- start-up ----

Future<void> ContentRepository::load(std::string_view preferredKey, std::string_view devotionalCode) {
  // The primary Bible, the hymnal and the overlays are parsed on workers meanwhile.
  auto bibles = _initBibles(std::string(preferredKey));
  auto hymnal = _loadCisHymnal();
  auto overlays = _loadOverlays();

  _readIndexes(devotionalCode);

  // Wait for the work that ran meanwhile.
  Promise<void> done;
  auto remaining = std::make_shared<int>(3);
  auto keep = whileAlive(*this, [this](const Future<std::shared_ptr<const CisHymnal>>& f) {
    _cisHymnal = f.hasValue() ? *f.peek() : CisHymnal::empty();
  });
  hymnal.onComplete([keep, done, remaining](const Future<std::shared_ptr<const CisHymnal>>& f) mutable {
    keep(f);
    if (--*remaining == 0) done.setValue();
  });
  bibles.onComplete([done, remaining](const Future<void>&) mutable {
    if (--*remaining == 0) done.setValue();
  });
  overlays.onComplete([done, remaining](const Future<void>&) mutable {
    if (--*remaining == 0) done.setValue();
  });
  return done.future();
}

// ---- eviction ----

void ContentRepository::evictLargeCaches() {
  evictStrongs();
  evictStrongsLexicon();
  evictCrossRefs();
  evictBibles();
  _studyData->evict();
}

}  // namespace cv
