// Parse time of the large Bible assets (KJV text, Strong's index, lexicon) and the peak memory
// of a process that loads all three. Run on the converted content of a CV_BUILD_CONTENT build.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <unordered_map>
#include <vector>

#include "models/bible.h"
#include "platform/json.h"

namespace {

namespace fs = std::filesystem;

fs::path dataDir() {
  const fs::path generated = fs::path(CV_BINARY_DIR) / "generated_assets" / "data";
  if (fs::exists(generated)) return generated;
  return fs::path(CV_BUNDLE_DIR) / "data" / "assets" / "data";
}

std::string readAsset(const char* name) {
  std::ifstream in(dataDir() / name, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

cv::Bible loadBible(const std::string& text) {
  return cv::Bible::fromJson(cv::json::parse(text).as_object());
}

// The Strong's index in packed form: codes in first-met order, per verse key the
// (start, end, code index) triples.
struct StrongsParts {
  std::vector<std::string> codes;
  std::map<std::int32_t, std::vector<std::int32_t>> byVerse;
};

StrongsParts loadStrongs(const std::string& text) {
  StrongsParts parts;
  std::unordered_map<std::string, std::int32_t> index;
  const cv::json::Value doc = cv::json::parse(text);
  for (const auto& [b, book] : doc.as_object())
    for (const auto& [c, chapter] : book.as_object())
      for (const auto& [v, verse] : chapter.as_object()) {
        const auto key = static_cast<std::int32_t>((*cv::json::parseIntKey(b) << 16) |
                                                   ((*cv::json::parseIntKey(c) & 0xFF) << 8) |
                                                   (*cv::json::parseIntKey(v) & 0xFF));
        auto& triples = parts.byVerse[key];
        for (const auto& entry : verse.as_array()) {
          const auto& a = entry.as_array();
          const std::string code(*cv::json::asStr8(a[2]));
          auto [it, added] = index.emplace(code, static_cast<std::int32_t>(parts.codes.size()));
          if (added) parts.codes.push_back(code);
          triples.push_back(static_cast<std::int32_t>(*cv::json::asInt(a[0])));
          triples.push_back(static_cast<std::int32_t>(*cv::json::asInt(a[1])));
          triples.push_back(it->second);
        }
      }
  return parts;
}

struct LexiconEntry {
  std::u16string w, t, p, s, d, k;
};

std::unordered_map<std::string, LexiconEntry> loadLexicon(const std::string& text) {
  std::unordered_map<std::string, LexiconEntry> entries;
  const cv::json::Value doc = cv::json::parse(text);
  for (const auto& [key, value] : doc.as_object()) {
    const auto* o = cv::json::asObject(value);
    if (!o) continue;
    auto field = [&](const char* name) { return cv::json::getString(*o, name).value_or(u""); };
    entries.emplace(std::string(key), LexiconEntry{field("w"), field("t"), field("p"),
                                                   field("s"), field("d"), field("k")});
  }
  return entries;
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

void BM_StrongsLexicon(benchmark::State& state) {
  const std::string text = readAsset("strongs_lexicon.json");
  if (text.empty()) return state.SkipWithError("strongs_lexicon.json not found");
  for (auto _ : state) benchmark::DoNotOptimize(loadLexicon(text));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_StrongsLexicon)->Unit(benchmark::kMillisecond);

long vmHwmKiB() {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
  return -1;
}

void loadAll() {
  const cv::Bible bible = loadBible(readAsset("bible_kjv.json"));
  const StrongsParts strongs = loadStrongs(readAsset("strongs_kjv.json"));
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
