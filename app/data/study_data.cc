// The commentary store: the parser run on a worker, the generation-guarded load and the queries.
#include "data/study_data.h"

#include <algorithm>
#include <climits>
#include <exception>
#include <utility>

#include <glib.h>

#include "platform/asset_bundle.h"
#include "platform/json.h"
#include "platform/memory_pressure.h"
#include "platform/text.h"
#include "platform/worker_pool.h"

namespace cv {

namespace {

std::optional<int> intKeyOf(const json::Object::value_type& kv) {
  const auto n = json::parseIntKey(std::string_view(kv.key().data(), kv.key().size()));
  // The bounds are tested on the parsed number before it is narrowed to int.
  if (!n || *n < INT_MIN || *n > INT_MAX) return std::nullopt;
  return static_cast<int>(*n);
}

std::string readAndEvict(AssetBundle& assets, std::string_view path) {
  auto text = assets.loadString(path);
  if (!text) return {};
  // The text is needed for a single parse, so the bundle is told to evict it once it has been
  // read. A failed read returns "" above and evicts nothing.
  assets.evict(path);
  return std::move(*text);
}

const std::vector<PelkComment>& noComments() {
  // Static storage lets _list return a reference even when there is nothing to refer to.
  static const std::vector<PelkComment> none;
  return none;
}

}  // namespace

const std::shared_ptr<const StudyParts>& StudyParts::empty() {
  static const std::shared_ptr<const StudyParts> instance = std::make_shared<const StudyParts>();
  return instance;
}

std::shared_ptr<const StudyParts> parseStudyData(const StudyRaw& raw) {
  auto parts = std::make_shared<StudyParts>();
  // The two texts are parsed independently, so a commentary that cannot be read still leaves the
  // source titles usable, and the other way round.
  if (!raw.commentaryText.empty()) {
    const auto doc = json::tryParse(raw.commentaryText);
    if (const json::Object* top = doc ? json::asObject(*doc) : nullptr) {
      for (const auto& bookKv : *top) {
        const auto book = intKeyOf(bookKv);
        const json::Object* bookObj = json::asObject(bookKv.value());
        if (!book || !bookObj) continue;
        // Chapters are gathered locally first, so a book without one usable comment leaves no key
        // in the parts.
        std::map<int, std::vector<PelkComment>> chapters;
        std::map<int, std::set<int>> verseSets;
        for (const auto& chapterKv : *bookObj) {
          const auto chapter = intKeyOf(chapterKv);
          const json::Array* list = json::asArray(chapterKv.value());
          if (!chapter || !list) continue;
          std::vector<PelkComment> comments;
          std::set<int> verses;
          for (const json::Value& item : *list) {
            const json::Object* o = json::asObject(item);
            if (!o) continue;
            try {
              // If fromJson throws, nothing has been pushed yet, and the list stays as it was.
              // After success, comments.back() below is this very comment.
              comments.push_back(PelkComment::fromJson(*o));
            } catch (const std::exception& e) {
              g_debug("commentary entry skipped: %s", e.what());
              continue;  // one malformed comment does not cost the rest
            }
            // Chapter 0 holds whole-book comments, so its comments are kept but mark no verses.
            if (*chapter < 1) continue;
            const auto& seg = comments.back().segments();
            // Segments are a flat list of start and end pairs, both inclusive: {3, 5, 9, 9} marks
            // verses 3, 4, 5 and 9. The i + 1 bound leaves out an unpaired last number.
            for (std::size_t i = 0; i + 1 < seg.size(); i += 2) {
              // Both ends are clamped before the loop, so its length is bounded whatever the label
              // says: 250 to 2000000000 marks 250..255, and 0 to 2 marks 1 and 2.
              const int last = std::min(seg[i + 1], kMaxCommentedVerse);
              for (int v = std::max(seg[i], 1); v <= last; ++v) verses.insert(v);
            }
          }
          if (comments.empty()) continue;
          // A repeated chapter key (only possible through a lenient key such as " 2") adds on.
          auto& into = chapters[*chapter];
          for (auto& c : comments) into.push_back(std::move(c));
          if (!verses.empty()) verseSets[*chapter].merge(verses);
        }
        if (chapters.empty()) continue;
        // Book keys can repeat in the same lenient way as chapter keys, so the lists are appended
        // to what is there and the verse sets merged, not assigned.
        auto& bookInto = parts->comments[*book];
        for (auto& [ch, list] : chapters) {
          auto& dst = bookInto[ch];
          for (auto& c : list) dst.push_back(std::move(c));
        }
        if (!verseSets.empty()) {
          auto& versesInto = parts->verses[*book];
          for (auto& [ch, set] : verseSets) versesInto[ch].merge(set);
        }
      }
    }
  }
  if (!raw.sourcesText.empty()) {
    const auto doc = json::tryParse(raw.sourcesText);
    if (const json::Array* list = doc ? json::asArray(*doc) : nullptr) {
      for (const json::Value& item : *list) {
        const json::Object* o = json::asObject(item);
        if (!o) continue;
        const auto* c = o->if_contains("c");
        const auto* t = o->if_contains("t");
        // A source needs both its code and its title; with either missing the item is skipped.
        if (!c || !t) continue;
        const auto code = json::asStr8(*c);
        auto title = json::asStr(*t);
        if (!code || !title) continue;
        // A code listed twice keeps the title that comes last.
        parts->sources.insert_or_assign(std::string(*code), std::move(*title));
      }
    }
  }
  return parts;
}

StudyData::StudyData(AssetBundle& assets, MemoryPressure& memory, WorkerPool& workers)
    : _assets(assets), _memory(memory), _workers(workers) {}

StudyData::~StudyData() = default;

void StudyData::_observe() {
  // One connection is enough for the object's life; without the flag every ensureLoaded call would
  // add another, and one signal would evict several times.
  if (_observing) return;
  // Because StudyData is sigc::trackable, mem_fun's connection ends with the object and the signal
  // never calls into a destroyed store.
  _memory.signalLowMemory().connect(sigc::mem_fun(*this, &StudyData::didHaveMemoryPressure));
  _observing = true;
}

Future<void> StudyData::ensureLoaded() {
  _observe();
  if (_load.isLoaded()) return Future<void>::ready();
  const auto load = _load.get();
  // Callers that get the same load share one handle. After evict has cleared _given, the next load
  // differs from it and gets a fresh promise.
  if (load != _given) {
    _given = load;
    Promise<void> done;
    _givenDone = done.future();
    // The result is ignored on purpose: done says only that the load has ended, and callers then
    // read parts().
    load.onComplete([done](const Future<std::shared_ptr<const StudyParts>>&) mutable { done.setValue(); });
  }
  return _givenDone;
}

// Never fails: a worker that threw gives the empty parts.
Future<std::shared_ptr<const StudyParts>> StudyData::_parse() {
  // Both files are read here, on the calling thread, and the worker receives only text it owns. It
  // therefore never touches the asset bundle.
  StudyRaw raw{readAndEvict(_assets, kCommentaryAsset), readAndEvict(_assets, kCommentarySourcesAsset)};
  auto parsed = runOnWorker(_workers, [raw = std::move(raw)] { return parseStudyData(raw); });
  Promise<std::shared_ptr<const StudyParts>> out;
  parsed.onComplete([out](const Future<std::shared_ptr<const StudyParts>>& f) mutable {
    if (f.hasError()) g_debug("commentary could not be parsed; it loads as empty");
    // A null result is replaced as well as a failed one, since parts() dereferences the loaded
    // pointer without a test. hasValue must be checked before peek is dereferenced.
    out.setValue(f.hasValue() && *f.peek() ? *f.peek() : StudyParts::empty());
  });
  return out.future();
}

void StudyData::evict() {
  // References given out by bookComments or commentedVerses point into the parts dropped here, so
  // do not hold them across an eviction. Until the next load ends, the queries answer from the
  // empty parts.
  ++_generation;
  _load.reset();
  _given = {};
  _givenDone = {};
}

const std::vector<PelkComment>& StudyData::_list(int book, int chapter) const {
  const auto b = parts().comments.find(book);
  if (b == parts().comments.end()) return noComments();
  const auto c = b->second.find(chapter);
  return c == b->second.end() ? noComments() : c->second;
}

bool StudyData::hasCommentary(int book, int chapter) const {
  // Whole-book comments count for every chapter, so a book with a chapter-0 list gives true even
  // for a chapter without comments of its own.
  return !_list(book, chapter).empty() || !_list(book, 0).empty();
}

int StudyData::commentaryCount(int book, int chapter) const {
  return static_cast<int>(_list(book, chapter).size());
}

const std::vector<PelkComment>& StudyData::bookComments(int book) const { return _list(book, 0); }

int StudyData::chapterSheetCount(int book, int chapter) const {
  // Three comments on the chapter and two on the book give 5. Pass a chapter of 1 or more, because
  // chapter 0 is the whole-book list itself and would be counted twice.
  return commentaryCount(book, chapter) + static_cast<int>(bookComments(book).size());
}

const std::set<int>& StudyData::commentedVerses(int book, int chapter) const {
  static const std::set<int> none;
  const auto b = parts().verses.find(book);
  if (b == parts().verses.end()) return none;
  const auto c = b->second.find(chapter);
  return c == b->second.end() ? none : c->second;
}

std::vector<PelkComment> StudyData::commentsForRange(int book, int chapter, int a, int b) const {
  std::vector<PelkComment> out;
  for (const auto& c : _list(book, chapter)) {
    // The matches are copied, so the returned list stays usable after an eviction.
    if (c.intersects(a, b)) out.push_back(c);
  }
  return out;
}

std::vector<PelkComment> StudyData::chapterComments(int book, int chapter) const {
  std::vector<PelkComment> out;
  for (const auto& c : _list(book, chapter)) {
    // This test and the one in verseScopedComments are exact opposites, so each comment of the
    // chapter appears in one of the two lists and none in both.
    if (c.segments().empty()) out.push_back(c);
  }
  return out;
}

std::vector<PelkComment> StudyData::verseScopedComments(int book, int chapter) const {
  std::vector<PelkComment> out;
  for (const auto& c : _list(book, chapter)) {
    if (!c.segments().empty()) out.push_back(c);
  }
  return out;
}

std::u16string StudyData::sourceTitleFor(std::string_view code) const {
  // The map's std::less<> comparator lets find take the string_view without building a string.
  const auto it = parts().sources.find(code);
  return it == parts().sources.end() ? text::toU16(code) : it->second;
}

}  // namespace cv
