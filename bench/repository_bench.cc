// Load times of the study files and of the repository's start-up load on full-size content:
// the converter's KJV, WEB and Strong's files, plus synthetic cross references, commentary and
// hymnals of full size for the content the converter does not produce.
#include "data/repository.h"

#include <benchmark/benchmark.h>
#include <glib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "data/crossrefs_tsk.h"
#include "data/strongs.h"
#include "data/strongs_lexicon.h"
#include "data/study_data.h"
#include "platform/asset_bundle.h"
#include "platform/json.h"
#include "platform/memory_pressure.h"
#include "platform/worker_pool.h"
#include "support/fake_memory_pressure.h"

namespace {

namespace fs = std::filesystem;
using namespace cv;

const fs::path kGenerated = fs::path(CV_BINARY_DIR) / "generated_assets/data";
const fs::path kFixtures = fs::path(CV_SOURCE_DIR) / "tests/fixtures/content/assets/data";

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
    std::mt19937 rng(7);
    json::Object top;
    const auto& shape = kjvShape();
    for (const auto& [book, chapters] : shape) {
      json::Object bookObj;
      for (const auto& [chapter, verses] : chapters) {
        json::Object chapterObj;
        for (int v = 1; v <= verses; ++v) {
          json::Array anchors;
          const int count = 2 + static_cast<int>(rng() % 3);
          for (int a = 0; a < count; ++a) {
            json::Array targets;
            const int n = 1 + static_cast<int>(rng() % 8);
            for (int t = 0; t < n; ++t) {
              const int tb = 1 + static_cast<int>(rng() % 66);
              const int tc = 1 + static_cast<int>(rng() % 20);
              const int tv = 1 + static_cast<int>(rng() % 30);
              const int te = rng() % 4 == 0 ? tv + 1 + static_cast<int>(rng() % 3) : 0;
              targets.emplace_back(packCrossRef(tb, tc, tv, te));
            }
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

std::string sourceCode(int i) {
  std::string code = std::to_string(i);
  code.insert(code.begin(), 'S');
  return code;
}

std::string prose(std::mt19937& rng, std::size_t words) {
  static const char* kWords[] = {"the", "Lord", "spirit", "faith", "grace", "and", "of", "law",
                                 "covenant", "mercy", "in", "light", "people", "kingdom", "truth"};
  std::string out;
  for (std::size_t i = 0; i < words; ++i) {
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
      bookObj["0"] = whole;
      for (const auto& [chapter, verses] : chapters) {
        json::Array list;
        for (int i = 0; i < 8; ++i) {
          json::Object c{{"t", "Comment"}, {"x", prose(rng, 60)}, {"src", sourceCode(1 + static_cast<int>(rng() % 40))}};
          if (i > 0) {
            const int a = 1 + static_cast<int>(rng() % static_cast<unsigned>(verses));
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
  for (int n = count; n >= 1; --n) {
    json::Array verses;
    for (int v = 0; v < 4; ++v) verses.emplace_back(prose(rng, 28));
    json::Object h{{"number", n}, {"title", "Hymn " + std::to_string(n)}, {"verses", verses},
                   {"chorus", prose(rng, 20)}};
    if (english) {
      h["enTitle"] = "English " + std::to_string(n);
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
    fs::remove_all(dir);
    fs::create_directories(dir / "assets/data");
    json::Array manifest;
    auto put = [&](const std::string& name, const std::string& text) {
      std::ofstream(dir / "assets/data" / name, std::ios::binary) << text;
      manifest.emplace_back("assets/data/" + name);
    };
    for (const auto& entry : fs::directory_iterator(kFixtures)) {
      put(entry.path().filename().string(), readFile(entry.path()));
    }
    for (const auto& entry : fs::directory_iterator(kGenerated)) {
      put(entry.path().filename().string(), readFile(entry.path()));
    }
    put("crossrefs_tsk.json", syntheticCrossRefs());
    put("pelk_commentary.json", syntheticCommentary().commentaryText);
    put("pelk_commentary_sources.json", syntheticCommentary().sourcesText);
    std::mt19937 rng(3);
    put("hymnal_new.json", json::encode(syntheticHymns(rng, 700, false)));
    json::Object cis{{"languages", json::Array{}}, {"hymns", json::Object{}}};
    for (const char* lang : {"shona", "ndebele", "tonga"}) {
      cis["languages"].as_array().emplace_back(
          json::Object{{"key", lang}, {"language", lang}, {"title", lang}, {"count", 400}});
      cis["hymns"].as_object()[lang] = syntheticHymns(rng, 400, true);
    }
    put("cis_hymnal.json", json::encode(cis));
    std::ofstream(dir / "assets/AssetManifest.json") << json::encode(manifest);
    return dir.string();
  }();
  return root;
}

template <class T>
void pump(const Future<T>& f) {
  while (!f.isReady()) {
    if (!g_main_context_iteration(nullptr, FALSE)) g_usleep(50);
  }
  // Let the listeners queued so far run, too.
  while (g_main_context_iteration(nullptr, FALSE)) {
  }
}

// ---- the study files' parsers, on the calling thread ----

void BM_BuildStrongsParts(benchmark::State& state) {
  const std::string text = readFile(kGenerated / "strongs_kjv.json");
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

// load("kjv", ""): start until the returned future completes. "main_ms" is how long the call
// itself held the main thread (the eager indexes are decoded there).
void BM_RepositoryLoad(benchmark::State& state) {
  FileAssetBundle bundle(contentRoot());
  FakeMemoryPressure memory;
  double mainMs = 0;
  for (auto _ : state) {
    ContentRepository repo(bundle, memory, WorkerPool::shared());
    const auto t0 = std::chrono::steady_clock::now();
    const Future<void> done = repo.load("kjv", "");
    mainMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    pump(done);
    if (repo.bible("kjv")->isEmpty() || !repo.hasCisHymnal()) state.SkipWithError("content missing");
  }
  state.counters["main_ms"] = benchmark::Counter(mainMs / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_RepositoryLoad)->Unit(benchmark::kMillisecond)->UseRealTime();

// One lazy load end to end, on a repository whose start-up load is done.
void BM_RepositoryLazyLoad(benchmark::State& state) {
  FileAssetBundle bundle(contentRoot());
  FakeMemoryPressure memory;
  ContentRepository repo(bundle, memory, WorkerPool::shared());
  pump(repo.load("kjv", ""));
  const int which = static_cast<int>(state.range(0));
  static const char* kNames[] = {"strongs", "lexicon", "crossrefs", "commentary", "web"};
  for (auto _ : state) {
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

}  // namespace
