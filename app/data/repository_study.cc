// ContentRepository's study indexes: Strong's numbers, the lexicon and the cross references,
// each one shared lazy load parsed on a worker, and their eviction.
#include "data/repository.h"

#include <exception>
#include <utility>

#include <glib.h>

#include "data/repository_detail.h"
#include "platform/asset_bundle.h"

namespace cv {

using detail::dataPath;

Future<ContentRepository::StrongsPtr> ContentRepository::strongs() {
  _observe();
  return _strongs.get();
}

Future<ContentRepository::StrongsPtr> ContentRepository::_loadStrongs() {
  Future<std::shared_ptr<StrongsParts>> parsed;
  auto text = _readText(dataPath("strongs_kjv.json"));
  if (text && !text->empty()) {
    parsed = runOnWorker(_workers, [text] {
      return std::make_shared<StrongsParts>(buildStrongsParts(text->view()));
    });
  } else {
    parsed = Future<std::shared_ptr<StrongsParts>>::ready(nullptr);
  }
  Promise<StrongsPtr> out;
  parsed.onComplete([out, workers = &_workers](const Future<std::shared_ptr<StrongsParts>>& f) mutable {
    StrongsPtr index = StrongsIndex::empty();
    if (f.hasValue() && *f.peek() && !(*f.peek())->codes.empty()) {
      try {
        index = std::make_shared<const StrongsIndex>(StrongsIndex::fromParts(std::move(**f.peek())));
      } catch (const std::exception& e) {
        g_debug("Strong's index rejected: %s", e.what());
        index = StrongsIndex::empty();
      }
    }
    // The parts were freed here, on the main thread: an empty task lets the pool, once it runs
    // out of work, hand their pages back too.
    workers->submit(MainTask([] {}));
    out.setValue(std::move(index));
  });
  return out.future();
}

Future<ContentRepository::LexiconPtr> ContentRepository::strongsLexicon() {
  _observe();
  return _lexicon.get();
}

Future<ContentRepository::LexiconPtr> ContentRepository::_loadStrongsLexicon() {
  Future<LexiconPtr> parsed;
  auto text = _readText(dataPath("strongs_lexicon.json"));
  if (text && !text->empty()) {
    parsed = runOnWorker(_workers, [text] { return parseStrongsLexicon(text->view()); });
  } else {
    parsed = Future<LexiconPtr>::ready(StrongsLexicon::empty());
  }
  Promise<LexiconPtr> out;
  parsed.onComplete([out](const Future<LexiconPtr>& f) mutable {
    LexiconPtr lexicon = f.hasValue() && *f.peek() ? *f.peek() : StrongsLexicon::empty();
    out.setValue(std::move(lexicon));
  });
  return out.future();
}

Future<ContentRepository::CrossRefsPtr> ContentRepository::crossRefs() {
  _observe();
  return _crossRefs.get();
}

Future<ContentRepository::CrossRefsPtr> ContentRepository::_loadCrossRefs() {
  Future<std::shared_ptr<CrossRefsParts>> parsed;
  auto text = _readText(dataPath("crossrefs_tsk.json"));
  if (text && !text->empty()) {
    parsed = runOnWorker(_workers, [text] {
      return std::make_shared<CrossRefsParts>(buildCrossRefsTskParts(text->view()));
    });
  } else {
    parsed = Future<std::shared_ptr<CrossRefsParts>>::ready(nullptr);
  }
  Promise<CrossRefsPtr> out;
  parsed.onComplete([out, workers = &_workers](const Future<std::shared_ptr<CrossRefsParts>>& f) mutable {
    CrossRefsPtr index = CrossRefsTsk::empty();
    if (f.hasValue() && *f.peek() && !(*f.peek())->anchors.empty()) {
      try {
        index = std::make_shared<const CrossRefsTsk>(CrossRefsTsk::fromParts(std::move(**f.peek())));
      } catch (const std::exception& e) {
        g_debug("cross-reference index rejected: %s", e.what());
        index = CrossRefsTsk::empty();
      }
    }
    // The parts were freed here, on the main thread: an empty task lets the pool, once it runs
    // out of work, hand their pages back too.
    workers->submit(MainTask([] {}));
    out.setValue(std::move(index));
  });
  return out.future();
}

// ---- eviction ----

void ContentRepository::evictStrongs() { _strongs.evict(); }

void ContentRepository::evictStrongsLexicon() { _lexicon.evict(); }

void ContentRepository::evictCrossRefs() { _crossRefs.evict(); }

}  // namespace cv
