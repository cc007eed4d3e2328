// Parse time of the large Bible assets (KJV text, Strong's index, lexicon) with the app's own
// readers, and the peak memory of a process that loads all three. Run on the converted content
// of a CV_BUILD_CONTENT build.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "bench_status.h"
#include "bench_assets.h"
#include "data/strongs.h"
#include "data/strongs_lexicon.h"
#include "models/bible.h"
#include "platform/json.h"

namespace {

namespace fs = std::filesystem;

using cv::bench::dataDir;
using cv::bench::readAsset;

cv::Bible loadBible(const std::string& text) {
  return cv::Bible::fromJson(cv::json::parse(text).as_object());
}

// As the repository loads it: the packed parts on a worker, the index from them on the main
// thread.
cv::StrongsIndex loadStrongs(const std::string& text) {
  return cv::StrongsIndex::fromParts(cv::buildStrongsParts(text));
}

std::shared_ptr<const cv::StrongsLexicon> loadLexicon(const std::string& text) {
  return cv::parseStrongsLexicon(text);
}

void BM_BibleKjv(benchmark::State& state) {
  const std::string text = readAsset("bible_kjv.json");
  if (text.empty()) return state.SkipWithError("bible_kjv.json not found");
  for (auto _ : state) benchmark::DoNotOptimize(loadBible(text));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_BibleKjv)->Unit(benchmark::kMillisecond);

void BM_StrongsIndex(benchmark::State& state) {
  const std::string text = readAsset("strongs_kjv.json");
  if (text.empty()) return state.SkipWithError("strongs_kjv.json not found");
  for (auto _ : state) benchmark::DoNotOptimize(loadStrongs(text));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_StrongsIndex)->Unit(benchmark::kMillisecond);

// The main thread's share of the Strong's load: the index built from parts read beforehand.
void BM_StrongsIndexFromParts(benchmark::State& state) {
  const std::string text = readAsset("strongs_kjv.json");
  if (text.empty()) return state.SkipWithError("strongs_kjv.json not found");
  const cv::StrongsParts parts = cv::buildStrongsParts(text);
  for (auto _ : state) {
    state.PauseTiming();
    cv::StrongsParts copy = parts;
    state.ResumeTiming();
    benchmark::DoNotOptimize(cv::StrongsIndex::fromParts(std::move(copy)));
  }
}
BENCHMARK(BM_StrongsIndexFromParts)->Unit(benchmark::kMillisecond);

void BM_StrongsLexicon(benchmark::State& state) {
  const std::string text = readAsset("strongs_lexicon.json");
  if (text.empty()) return state.SkipWithError("strongs_lexicon.json not found");
  for (auto _ : state) benchmark::DoNotOptimize(loadLexicon(text));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_StrongsLexicon)->Unit(benchmark::kMillisecond);

long vmHwmKiB() { return cv::bench::statusKiB("VmHWM"); }

void loadAll() {
  const cv::Bible bible = loadBible(readAsset("bible_kjv.json"));
  const cv::StrongsIndex strongs = loadStrongs(readAsset("strongs_kjv.json"));
  const auto lexicon = loadLexicon(readAsset("strongs_lexicon.json"));
  benchmark::DoNotOptimize(&bible);
  benchmark::DoNotOptimize(&strongs);
  benchmark::DoNotOptimize(&lexicon);
}

// A copy of this program started with CV_CONTENT_BENCH_CHILD set does its loading before main
// runs, prints its peak resident memory in KiB and exits: a fresh process, untouched by the
// benchmarks' own allocations.
const bool kChildRun = [] {
  const char* mode = std::getenv("CV_CONTENT_BENCH_CHILD");
  if (!mode) return false;
  if (std::string(mode) == "load") loadAll();
  std::printf("%ld\n", vmHwmKiB());
  std::fflush(stdout);
  _exit(0);
}();

long childPeakKiB(const char* mode) {
  const std::string self = fs::read_symlink("/proc/self/exe").string();
  const std::string cmd = std::string("CV_CONTENT_BENCH_CHILD=") + mode + " '" + self + "'";
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return -1;
  long kib = -1;
  if (std::fscanf(p, "%ld", &kib) != 1) kib = -1;
  pclose(p);
  return kib;
}

// The three files loaded into one process, as the reader with Strong's marks open needs them.
void BM_PeakMemoryLoadingAll(benchmark::State& state) {
  long baseline = 0, loaded = 0;
  for (auto _ : state) {
    baseline = childPeakKiB("idle");
    loaded = childPeakKiB("load");
  }
  state.counters["VmHWM_MiB"] = static_cast<double>(loaded) / 1024.0;
  state.counters["idle_MiB"] = static_cast<double>(baseline) / 1024.0;
}
BENCHMARK(BM_PeakMemoryLoadingAll)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
