// Load times of the study files and of the repository's start-up load on full-size content:
// the converter's KJV, WEB and Strong's files, plus synthetic cross references, commentary and
// hymnals of full size for the content the converter does not produce.
#include "bench_status.h"
#include "data/repository.h"

#include <benchmark/benchmark.h>
#include <glib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "bench_assets.h"
#include "bench_main_loop.h"
#include "data/crossrefs_tsk.h"
#include "data/pelk_library.h"
#include "data/strongs.h"
#include "data/strongs_lexicon.h"
#include "data/study_data.h"
#include "platform/asset_bundle.h"
#include "platform/json.h"
#include "platform/memory_pressure.h"
#include "platform/worker_pool.h"
#include "models/belief.h"
#include "models/devotional.h"
#include "models/hymn.h"
#include "models/lesson.h"
#include "models/pelk_book.h"
#include "models/sabbath_school.h"
#include "support/fake_memory_pressure.h"

namespace {

namespace fs = std::filesystem;
using namespace cv;

const fs::path kGenerated = cv::bench::dataDir();
const fs::path kFixtures = fs::path(CV_SOURCE_DIR) / "tests/fixtures/content/assets/data";

// Reads the whole file in binary mode, so `text.size()` in the benchmarks is the file's byte
// count. A file that cannot be opened ends the program with status 1 in place of returning an
// empty text, which would otherwise be timed as a very fast parse.
std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "missing %s: configure with -DCV_BUILD_CONTENT=ON and build cv_content\n",
                 path.c_str());
    std::exit(1);
  }
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// The verse counts of every KJV chapter, from the converter's KJV.
const std::map<int, std::map<int, int>>& kjvShape() {
  // Parsed once, on first use. The synthetic cross references and commentary take their book,
  // chapter and verse keys from this map, so each key exists in the KJV. The map iterates in
  // ascending order, so the generators below draw their random numbers in the same order on every
  // run.
  static const auto shape = [] {
    std::map<int, std::map<int, int>> out;
    const auto doc = json::parse(readFile(kGenerated / "bible_kjv.json"));
    const Bible bible = Bible::fromJson(doc.as_object());
    for (const auto& [book, chapters] : bible.books()) {
      for (const auto& [chapter, verses] : chapters) out[book][chapter] = static_cast<int>(verses.size());
    }
    return out;
  }();
  return shape;
}

// Two to four anchors per verse, one to eight targets each (about 340 000 targets).
const std::string& syntheticCrossRefs() {
  static const std::string text = [] {
    // The fixed seed makes the text the same on every run, so timings can be compared. The raw
    // `rng() % n` matters too: the standard fixes the output of mt19937, but not that of its
    // distribution classes.
    std::mt19937 rng(7);
    json::Object top;
    const auto& shape = kjvShape();
    for (const auto& [book, chapters] : shape) {
      json::Object bookObj;
      for (const auto& [chapter, verses] : chapters) {
        json::Object chapterObj;
        for (int v = 1; v <= verses; ++v) {
          json::Array anchors;
          // On average 3 anchors with 4.5 targets each, so 13.5 packed references per verse.
          const int count = 2 + static_cast<int>(rng() % 3);
          for (int a = 0; a < count; ++a) {
            json::Array targets;
            const int n = 1 + static_cast<int>(rng() % 8);
            for (int t = 0; t < n; ++t) {
              // Targets come from fixed ranges and not from kjvShape(), so one may name a chapter
              // its book lacks, such as 31:20:5 although Obadiah has a single chapter. Only the
              // keys the targets hang from are real places.
              const int tb = 1 + static_cast<int>(rng() % 66);
              const int tc = 1 + static_cast<int>(rng() % 20);
              const int tv = 1 + static_cast<int>(rng() % 30);
              // About one target in four gets an end verse one to three past its start: tv = 10
              // gives 11, 12 or 13. The others pass 0.
              const int te = rng() % 4 == 0 ? tv + 1 + static_cast<int>(rng() % 3) : 0;
              targets.emplace_back(packCrossRef(tb, tc, tv, te));
            }
            // Anchor a gets the pair 12a and 12a + 7: 0 and 7, 12 and 19, up to 36 and 43 for a
            // fourth anchor. The pairs ascend and never overlap.
            anchors.emplace_back(json::Array{a * 12, a * 12 + 7, targets});
          }
          chapterObj[std::to_string(v)] = anchors;
        }
        bookObj[std::to_string(chapter)] = chapterObj;
      }
      top[std::to_string(book)] = bookObj;
    }
    return json::encode(top);
  }();
  return text;
}

// Turns 7 into "S7". The comments and the source list both build their codes here from the range 1
// to 40, so each code a comment carries is in the list; widen both ranges together.
std::string sourceCode(int i) {
  std::string code = std::to_string(i);
  code.insert(code.begin(), 'S');
  return code;
}

// Advances the caller's generator, so successive texts differ while the whole sequence stays
// reproducible. Zero words give an empty string.
std::string prose(std::mt19937& rng, std::size_t words) {
  static const char* kWords[] = {"the", "Lord", "spirit", "faith", "grace", "and", "of", "law",
                                 "covenant", "mercy", "in", "light", "people", "kingdom", "truth"};
  std::string out;
  for (std::size_t i = 0; i < words; ++i) {
    // No separator before the first word, a line break before words 40, 80 and so on, and a space
    // elsewhere. A text of 120 words therefore has three lines, and a hymn verse of 28 words has
    // one.
    if (i) out += (i % 40 == 0) ? "\n" : " ";
    out += kWords[rng() % std::size(kWords)];
  }
  return out;
}

// Eight comments per chapter (most on verse ranges) and two on each book as a whole.
const StudyRaw& syntheticCommentary() {
  static const StudyRaw raw = [] {
    std::mt19937 rng(11);
    json::Object top;
    for (const auto& [book, chapters] : kjvShape()) {
      json::Object bookObj;
      json::Array whole;
      for (int i = 0; i < 2; ++i) {
        whole.emplace_back(json::Object{{"t", "On the book"}, {"x", prose(rng, 120)}, {"src", "S1"}});
      }
      // Key "0" holds the comments on the book as a whole; it cannot collide with a chapter's key,
      // since chapters count from 1.
      bookObj["0"] = whole;
      for (const auto& [chapter, verses] : chapters) {
        json::Array list;
        for (int i = 0; i < 8; ++i) {
          json::Object c{{"t", "Comment"}, {"x", prose(rng, 60)}, {"src", sourceCode(1 + static_cast<int>(rng() % 40))}};
          // The first of the eight comments gets no "v", so each chapter also has one comment that
          // is tied to no verse.
          if (i > 0) {
            const int a = 1 + static_cast<int>(rng() % static_cast<unsigned>(verses));
            // The end is capped at the chapter's last verse. With 6 verses, a start of 5 and a
            // draw of 3, min(6, 8) gives "5-6"; a draw of 0, or a start on the last verse, gives a
            // single number such as "5". The chapter must have at least one verse, since its count
            // is the divisor in the draw above.
            const int b = std::min(verses, a + static_cast<int>(rng() % 4));
            c["v"] = a == b ? std::to_string(a) : std::to_string(a) + "-" + std::to_string(b);
          }
          list.emplace_back(std::move(c));
        }
        bookObj[std::to_string(chapter)] = list;
      }
      top[std::to_string(book)] = bookObj;
    }
    json::Array sources;
    for (int i = 1; i <= 40; ++i) {
      sources.emplace_back(json::Object{{"c", sourceCode(i)}, {"t", "Source " + std::to_string(i)}});
    }
    return StudyRaw{json::encode(top), json::encode(sources)};
  }();
  return raw;
}

json::Array syntheticHymns(std::mt19937& rng, int count, bool english) {
  json::Array hymns;
  // Numbers run downwards, so the file starts with hymn `count` and ends with hymn 1; a reader
  // that needs ascending order has to sort.
  for (int n = count; n >= 1; --n) {
    json::Array verses;
    for (int v = 0; v < 4; ++v) verses.emplace_back(prose(rng, 28));
    json::Object h{{"number", n}, {"title", "Hymn " + std::to_string(n)}, {"verses", verses},
                   {"chorus", prose(rng, 20)}};
    if (english) {
      h["enTitle"] = "English " + std::to_string(n);
      // The English verses reuse the text already made. They add 112 words to a hymn's 132 without
      // drawing from the generator, so the flag does not change the other texts.
      h["enVerses"] = verses;
    }
    hymns.emplace_back(std::move(h));
  }
  return hymns;
}

// A data folder with the full-size content and a manifest, written once.
const std::string& contentRoot() {
  static const std::string root = [] {
    const fs::path dir = fs::temp_directory_path() / "cv_repository_bench";
    // The folder has a fixed name, so it is emptied first; otherwise a file left by an earlier run
    // could stay beside the new ones.
    fs::remove_all(dir);
    fs::create_directories(dir / "assets/data");
    json::Array manifest;
    // Writes one file and lists it in the manifest. The stream is a temporary, closed when its
    // statement ends, so the file is complete before the next step. A name put twice keeps the
    // later text, and its path is then listed twice.
    auto put = [&](const std::string& name, const std::string& text) {
      std::ofstream(dir / "assets/data" / name, std::ios::binary) << text;
      manifest.emplace_back("assets/data/" + name);
    };
    // The order of the three sources matters because the later text wins: small fixtures first,
    // then the converter's files over them, then the synthetic texts over both. Putting the
    // fixtures last would shrink the content being measured.
    for (const auto& entry : fs::directory_iterator(kFixtures)) {
      put(entry.path().filename().string(), readFile(entry.path()));
    }
    for (const auto& entry : fs::directory_iterator(kGenerated)) {
      put(entry.path().filename().string(), readFile(entry.path()));
    }
    put("crossrefs_tsk.json", syntheticCrossRefs());
    put("pelk_commentary.json", syntheticCommentary().commentaryText);
    put("pelk_commentary_sources.json", syntheticCommentary().sourcesText);
    // One generator runs through all four hymnals in turn, so changing the 700 here, or the order
    // of the languages, also changes the texts made after it.
    std::mt19937 rng(3);
    put("hymnal_new.json", json::encode(syntheticHymns(rng, 700, false)));
    json::Object cis{{"languages", json::Array{}}, {"hymns", json::Object{}}};
    for (const char* lang : {"shona", "ndebele", "tonga"}) {
      // The count must equal the number of hymns generated below, and the key must be the one
      // their list is stored under.
      cis["languages"].as_array().emplace_back(
          json::Object{{"key", lang}, {"language", lang}, {"title", lang}, {"count", 400}});
      cis["hymns"].as_object()[lang] = syntheticHymns(rng, 400, true);
    }
    put("cis_hymnal.json", json::encode(cis));
    // Written last, once each put() has added its path.
    std::ofstream(dir / "assets/AssetManifest.json") << json::encode(manifest);
    return dir.string();
  }();
  return root;
}

// Runs the main loop until `f` completes; a load that never completes ends the program with
// what it waited for, in place of waiting forever.
template <class T>
void pump(const Future<T>& f) {
  // Must run on the thread that drives the default main context, because results are handed back
  // there. Only readiness is tested, not whether the load succeeded; a caller that cares checks
  // the content afterwards.
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::milliseconds(cv::bench::kGiveUpMs);
  while (!f.isReady()) {
    if (std::chrono::steady_clock::now() > giveUp) {
      std::fprintf(stderr, "gave up waiting for a load to complete\n");
      std::exit(1);
    }
    // The iteration does not block, so the deadline is still checked when no event arrives. With
    // nothing to dispatch, a 50 µs sleep keeps this thread from taking a core the workers could
    // use, at the price of noticing completion up to about that much later.
    if (!g_main_context_iteration(nullptr, FALSE)) g_usleep(50);
  }
  // Let the listeners queued so far run, too.
  while (g_main_context_iteration(nullptr, FALSE)) {
  }
}

// ---- the study files' parsers, on the calling thread ----

void BM_BuildStrongsParts(benchmark::State& state) {
  const std::string text = readFile(kGenerated / "strongs_kjv.json");
  // Times both steps from text to finished index. The file is read before the loop and so is not
  // counted, but the result is a temporary destroyed in each iteration, so freeing it is. The
  // parser benchmarks below work the same way.
  for (auto _ : state) benchmark::DoNotOptimize(StrongsIndex::fromParts(buildStrongsParts(text)));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_BuildStrongsParts)->Unit(benchmark::kMillisecond);

void BM_ParseStrongsLexicon(benchmark::State& state) {
  const std::string text = readFile(kGenerated / "strongs_lexicon.json");
  for (auto _ : state) benchmark::DoNotOptimize(parseStrongsLexicon(text));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_ParseStrongsLexicon)->Unit(benchmark::kMillisecond);

void BM_BuildCrossRefsParts(benchmark::State& state) {
  // The first call generates the text, which takes long itself; holding the reference before the
  // loop keeps that out of the timing.
  const std::string& text = syntheticCrossRefs();
  for (auto _ : state) benchmark::DoNotOptimize(CrossRefsTsk::fromParts(buildCrossRefsTskParts(text)));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_BuildCrossRefsParts)->Unit(benchmark::kMillisecond);

void BM_ParseStudyData(benchmark::State& state) {
  const StudyRaw& raw = syntheticCommentary();
  for (auto _ : state) benchmark::DoNotOptimize(parseStudyData(raw));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(raw.commentaryText.size() + raw.sourcesText.size()));
}
BENCHMARK(BM_ParseStudyData)->Unit(benchmark::kMillisecond);

void BM_ParseBible(benchmark::State& state) {
  const std::string text = readFile(kGenerated / (state.range(0) == 0 ? "bible_kjv.json" : "bible_web.json"));
  for (auto _ : state) benchmark::DoNotOptimize(Bible::fromJson(json::parse(text).as_object()));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
  state.SetLabel(state.range(0) == 0 ? "kjv" : "web");
}
BENCHMARK(BM_ParseBible)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// ---- through the repository: file read, worker parse, main-loop hand-back ----

// load("kjv", "") on the converter's Bibles and Strong's with full-size synthetic stand-ins for
// the cross references, commentary and hymnals: start until the returned future completes. "main_ms" is how long the call
// itself held the main thread (the eager indexes are decoded there).
void BM_RepositoryLoad(benchmark::State& state) {
  FileAssetBundle bundle(contentRoot());
  FakeMemoryPressure memory;
  double mainMs = 0;
  for (auto _ : state) {
    // A new repository for each iteration, so it holds nothing from the one before. Its
    // construction and destruction fall within the reported time, but not within main_ms, whose
    // clock starts after the constructor.
    ContentRepository repo(bundle, memory, WorkerPool::shared());
    const auto t0 = std::chrono::steady_clock::now();
    const Future<void> done = repo.load("kjv", "");
    mainMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    pump(done);
    // A load that completes without its content would show a misleadingly short time, so the run
    // is marked as an error.
    if (repo.bible("kjv")->isEmpty() || !repo.hasCisHymnal()) state.SkipWithError("content missing");
  }
  state.counters["main_ms"] = benchmark::Counter(mainMs / static_cast<double>(state.iterations()));
}
// Wall time, because the parsing runs on worker threads while this thread mostly sleeps in pump();
// its CPU time would leave out most of the load.
BENCHMARK(BM_RepositoryLoad)->Unit(benchmark::kMillisecond)->UseRealTime();

// One lazy load end to end, on a repository whose start-up load is done.
void BM_RepositoryLazyLoad(benchmark::State& state) {
  FileAssetBundle bundle(contentRoot());
  FakeMemoryPressure memory;
  ContentRepository repo(bundle, memory, WorkerPool::shared());
  // Pumped before the loop, so the start-up load is not part of the lazy load's time.
  pump(repo.load("kjv", ""));
  const int which = static_cast<int>(state.range(0));
  // The order must match the switch below, and DenseRange(0, 4) must cover it: 4 falls to the
  // default case, "web". A new load needs a name, a case and a wider range.
  static const char* kNames[] = {"strongs", "lexicon", "crossrefs", "commentary", "web"};
  for (auto _ : state) {
    // Drops what the last iteration loaded; with that still held, the next request would have
    // nothing left to load. The eviction itself is inside the timed loop.
    repo.evictLargeCaches();
    switch (which) {
      case 0: pump(repo.strongs()); break;
      case 1: pump(repo.strongsLexicon()); break;
      case 2: pump(repo.crossRefs()); break;
      case 3: pump(repo.studyData().ensureLoaded()); break;
      default: pump(repo.ensureBible("web")); break;
    }
  }
  state.SetLabel(kNames[which]);
}
BENCHMARK(BM_RepositoryLazyLoad)->DenseRange(0, 4)->Unit(benchmark::kMillisecond)->UseRealTime();

// ---- the real bundle: every converted file ----

// The bundle's data folder when it holds the whole converted content, else empty.
const std::string& bundleRoot() {
  static const std::string root = [] {
    const fs::path dir = cv::bench::bundleDataDir();
    // Three files stand for the whole converted content; the others are not checked here. The
    // answer is worked out on first use, which also lets the initialisers that run before main ask
    // for it.
    const bool full = fs::exists(dir / "assets/data/crossrefs_tsk.json") &&
                      fs::exists(dir / "assets/data/pelk_commentary.json") &&
                      fs::exists(dir / "assets/data/bible_asv.json");
    return full ? dir.string() : std::string();
  }();
  return root;
}

// Builds each element of a top-level array as a T and discards it at once, so the time covers
// reading the objects but not collecting them in a container.
template <class T>
std::size_t readObjects(const json::Value& v) {
  std::size_t n = 0;
  for (const json::Value& item : v.as_array()) {
    benchmark::DoNotOptimize(T::fromJson(item.as_object()));
    ++n;
  }
  return n;
}

// One converted file and the app's own reader for it.
struct ContentFile {
  std::string name;
  std::function<void(const std::string& text)> parse;
};

std::vector<ContentFile> contentFiles() {
  std::vector<ContentFile> files;
  const fs::path data = fs::path(bundleRoot()) / "assets/data";
  // A file the bundle lacks is left out, so it gets no benchmark in place of a failing one.
  auto add = [&](const std::string& name, std::function<void(const std::string&)> parse) {
    if (fs::exists(data / name)) files.push_back({name, std::move(parse)});
  };
  add("pelk_commentary.json", [data](const std::string& text) {
    // Read once, during the first parse, and kept for the later ones. The folder is captured by
    // value because the local `data` is gone by the time the benchmark runs.
    static const std::string sources = readFile(data / "pelk_commentary_sources.json");
    benchmark::DoNotOptimize(parseStudyData(StudyRaw{text, sources}));
  });
  add("crossrefs_tsk.json",
      [](const std::string& text) { benchmark::DoNotOptimize(CrossRefsTsk::fromParts(buildCrossRefsTskParts(text))); });
  add("bible_asv.json",
      [](const std::string& text) { benchmark::DoNotOptimize(Bible::fromJson(json::parse(text).as_object())); });
  add("hymnal_new.json", [](const std::string& text) { readObjects<Hymn>(json::parse(text)); });
  add("cis_hymnal.json",
      [](const std::string& text) { benchmark::DoNotOptimize(CisHymnal::fromJson(json::parse(text).as_object())); });
  add("pelk_index.json", [](const std::string& text) { readObjects<PelkBookRef>(json::parse(text)); });
  add("guides_index.json", [](const std::string& text) { readObjects<PelkBookRef>(json::parse(text)); });
  add("ss_index.json", [](const std::string& text) { readObjects<SsQuarterRef>(json::parse(text)); });
  add("doctrines_en.json", [](const std::string& text) { readObjects<Lesson>(json::parse(text)); });
  add("beliefs.json", [](const std::string& text) { readObjects<Belief>(json::parse(text)); });
  add("devotional_index.json", [](const std::string& text) {
    // The document needs a name of its own: `list` points into it and must stay valid through the
    // loop.
    const json::Value v = json::parse(text);
    if (const json::Array* list = json::getArray(v.as_object(), "devotionals")) {
      for (const json::Value& item : *list) benchmark::DoNotOptimize(DevotionalRef::fromJson(item.as_object()));
    }
  });
  // The files the indexes name: library books, quarters, devotionals.
  std::vector<fs::path> named;
  for (const auto& entry : fs::directory_iterator(data)) named.push_back(entry.path());
  // A directory is listed in no particular order; sorting gives the benchmarks the same order in
  // every run.
  std::sort(named.begin(), named.end());
  for (const fs::path& path : named) {
    const std::string name = path.filename().string();
    // rfind with position 0 tests for a prefix. "ss_index.json" and "devotional_index.json" share
    // a prefix with the files they list but have another layout; they were added above with their
    // own readers, so the branches below exclude them.
    if (name.rfind("book_", 0) == 0) {
      add(name, [](const std::string& text) { benchmark::DoNotOptimize(parsePelkBookBytes(text)); });
    } else if (name.rfind("ss_", 0) == 0 && name != "ss_index.json") {
      add(name, [](const std::string& text) { benchmark::DoNotOptimize(SsQuarter::fromJson(json::parse(text).as_object())); });
    } else if (name.rfind("devotional_", 0) == 0 && name != "devotional_index.json") {
      add(name, [](const std::string& text) { benchmark::DoNotOptimize(Devotional::fromJson(json::parse(text).as_object())); });
    }
  }
  return files;
}

// The parse time of each converted file, on the calling thread, with the app's readers.
const bool kContentFilesRegistered = [] {
  // This initialiser runs before kChildRun, which stands further down. Without the test, a child
  // would list and register all these files first, and that work would count towards its ready
  // time, which starts at the parent's launch.
  if (std::getenv("CV_REPOSITORY_BENCH_CHILD")) return false;
  for (ContentFile& file : contentFiles()) {
    const fs::path path = fs::path(bundleRoot()) / "assets/data" / file.name;
    // Gives names such as "BM_ParseFile/bible_asv.json". The path and the parser are copied into
    // the lambda because the list of files is gone after this loop. The text is read only when the
    // benchmark runs, so one that is filtered out costs no reading.
    benchmark::RegisterBenchmark(("BM_ParseFile/" + file.name).c_str(),
                                 [path, parse = file.parse](benchmark::State& state) {
                                   const std::string text = readFile(path);
                                   for (auto _ : state) parse(text);
                                   state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                                                           static_cast<int64_t>(text.size()));
                                 })
        ->Unit(benchmark::kMillisecond);
  }
  return true;
}();

// load("kjv", "") on the real bundle; "main_ms" is the call's own hold on the main thread.
void BM_RepositoryLoadBundle(benchmark::State& state) {
  if (bundleRoot().empty()) return state.SkipWithError("no converted bundle (CV_BENCH_BUNDLE_DATA)");
  FileAssetBundle bundle(bundleRoot());
  FakeMemoryPressure memory;
  double mainMs = 0;
  for (auto _ : state) {
    ContentRepository repo(bundle, memory, WorkerPool::shared());
    // Started after the constructor and read as soon as load() returns, so main_ms leaves out the
    // wait in pump().
    const auto t0 = std::chrono::steady_clock::now();
    const Future<void> done = repo.load("kjv", "");
    mainMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    pump(done);
    if (repo.bible("kjv")->isEmpty()) state.SkipWithError("content missing");
  }
  state.counters["main_ms"] = benchmark::Counter(mainMs / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_RepositoryLoadBundle)->Unit(benchmark::kMillisecond)->UseRealTime();

using cv::bench::statusKiB;

// Only differences between two readings mean anything. Whole nanoseconds pass through the
// environment as decimal text without loss.
std::int64_t monotonicNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// A copy of this program started with CV_REPOSITORY_BENCH_CHILD set runs one start-up in a fresh
// process before main and exits, printing "<ready ms> <main-thread ms> <VmRSS KiB> <VmHWM KiB>":
//   "idle"  prints its memory only;
//   "ready" times the start-up load from the parent's launch (CV_REPOSITORY_BENCH_T0, the
//           monotonic clock, shared by every process) to the ready future;
//   "all"   then loads the KJV, WEB and ASV, Strong's, the lexicon, the cross references and
//           the commentary, all eagerly, and reports the memory with all of them resident.
const bool kChildRun = [] {
  // Unset in an ordinary run, where the initialiser returns and main goes on to the benchmarks.
  const char* mode = std::getenv("CV_REPOSITORY_BENCH_CHILD");
  if (!mode) return false;
  const std::string m = mode;
  double readyMs = -1, mainMs = -1;
  if (m != "idle" && !bundleRoot().empty()) {
    const char* t0Text = std::getenv("CV_REPOSITORY_BENCH_T0");
    // Without the parent's reading the clock starts here, and the ready time then leaves out the
    // launch of the process.
    const std::int64_t t0 = t0Text ? std::stoll(t0Text) : monotonicNs();
    // Static so that the repository and its content outlive this block: the memory is read after
    // it, and ordinary locals would already have been destroyed by then.
    static FileAssetBundle bundle(bundleRoot());
    static FakeMemoryPressure memory;
    static ContentRepository repo(bundle, memory, WorkerPool::shared());
    const std::int64_t call = monotonicNs();
    const Future<void> done = repo.load("kjv", "");
    mainMs = static_cast<double>(monotonicNs() - call) / 1e6;
    pump(done);
    // With a launch at 5 000 000 000 ns and completion at 5 250 000 000 ns this gives 250 ms. It
    // is taken before the extra loads of "all", which therefore do not lengthen it.
    readyMs = static_cast<double>(monotonicNs() - t0) / 1e6;
    if (m == "all") {
      pump(repo.ensureBibles({"kjv", "web", "asv"}));
      pump(repo.strongs());
      pump(repo.strongsLexicon());
      pump(repo.crossRefs());
      pump(repo.studyData().ensureLoaded());
    }
  }
  // The order and number of these fields must match the fscanf in runChild(). The two times stay
  // at -1 when no load was run.
  std::printf("%.2f %.2f %ld %ld\n", readyMs, mainMs, statusKiB("VmRSS"), statusKiB("VmHWM"));
  // Output to a pipe is buffered and _exit does not flush it, so without this the parent would
  // read nothing. _exit also skips the destructors of static objects, so the child ends without
  // tearing down what it loaded.
  std::fflush(stdout);
  _exit(0);
}();

struct ChildFigures {
  double readyMs = -1, mainMs = -1;
  long rssKiB = -1, hwmKiB = -1;
};

ChildFigures runChild(const char* mode) {
  // Resolved here, because within the command /proc/self/exe would name the shell. In the command,
  // exec lets the program replace the shell in place of running beneath it.
  const std::string self = fs::read_symlink("/proc/self/exe").string();
  const std::string cmd = std::string("CV_REPOSITORY_BENCH_CHILD=") + mode +
                          " CV_REPOSITORY_BENCH_T0=" + std::to_string(monotonicNs()) + " exec '" + self + "'";
  ChildFigures f;
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return f;
  // Anything short of four fields, as from a child that died early, resets them all to -1, so no
  // half-read result is used. pclose then waits for the child, so children started in turn do not
  // overlap.
  if (std::fscanf(p, "%lf %lf %ld %ld", &f.readyMs, &f.mainMs, &f.rssKiB, &f.hwmKiB) != 4) f = {};
  pclose(p);
  return f;
}

// Launch to ready on the real bundle, in a fresh process each time (goal: 300 ms).
void BM_ReadyAfterLaunch(benchmark::State& state) {
  if (bundleRoot().empty()) return state.SkipWithError("no converted bundle (CV_BENCH_BUNDLE_DATA)");
  double ready = 0, main = 0;
  for (auto _ : state) {
    const ChildFigures f = runChild("ready");
    ready += f.readyMs;
    main += f.mainMs;
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["ready_ms"] = ready / n;
  state.counters["main_ms"] = main / n;
}
// A fixed five launches, in place of a count the library picks. The work happens in another
// process, so this process's CPU time would say little about it.
BENCHMARK(BM_ReadyAfterLaunch)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

// Resident memory with the Bibles, Strong's, lexicon, cross references and commentary loaded
// (goal: 190 MB), beside an idle copy of the same program.
void BM_ResidentMemoryAllLoaded(benchmark::State& state) {
  if (bundleRoot().empty()) return state.SkipWithError("no converted bundle (CV_BENCH_BUNDLE_DATA)");
  ChildFigures idle, all;
  for (auto _ : state) {
    idle = runChild("idle");
    all = runChild("all");
  }
  // The kernel reports KiB, so this is MiB, while the goal is in MB: 190 MB is about 181 MiB.
  // VmHWM is the peak, so it also includes memory needed only while parsing.
  state.counters["VmRSS_MiB"] = static_cast<double>(all.rssKiB) / 1024.0;
  state.counters["VmHWM_MiB"] = static_cast<double>(all.hwmKiB) / 1024.0;
  state.counters["idle_MiB"] = static_cast<double>(idle.rssKiB) / 1024.0;
}
BENCHMARK(BM_ResidentMemoryAllLoaded)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace
