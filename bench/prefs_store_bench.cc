// Preference store throughput: committed writes per second of a 100 KB value.
#include <benchmark/benchmark.h>
#include <glib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "bench_main_loop.h"
#include "platform/prefs_store.h"

namespace {

struct TempStore {
  TempStore() {
    gchar* d = g_dir_make_tmp("cv-prefs-bench-XXXXXX", nullptr);
    dir = d;
    g_free(d);
  }
  ~TempStore() { std::filesystem::remove_all(dir); }
  std::string path() const { return dir + "/prefs.sqlite3"; }
  std::string dir;
};

// False when the write failed or never completed.
bool pumpUntilDone(const cv::Future<bool>& f) {
  if (!cv::bench::pumpUntil([&] { return f.isReady(); })) return false;
  return f.value();
}

// Each write waits for its acknowledgement before the next is issued (one commit each).
void BM_AcknowledgedWrite100KB(benchmark::State& state) {
  TempStore tmp;
  cv::PrefsStore store(tmp.path());
  const std::string value(100 * 1024, 'h');
  for (auto _ : state) {
    if (!pumpUntilDone(store.write("highlights", value))) state.SkipWithError("the write failed or never completed");
  }
  state.SetItemsProcessed(state.iterations());
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(value.size()));
}
BENCHMARK(BM_AcknowledgedWrite100KB)->Unit(benchmark::kMillisecond)->UseRealTime();

// Writes issued back to back, as mutators do; the writer may commit several together.
void BM_BackToBackWrites100KB(benchmark::State& state) {
  TempStore tmp;
  cv::PrefsStore store(tmp.path());
  const std::string value(100 * 1024, 'h');
  const int burst = static_cast<int>(state.range(0));
  const std::vector<std::string> keys = {"highlights", "notesRich", "folders", "readingProgress"};
  for (auto _ : state) {
    cv::Future<bool> last;
    for (int i = 0; i < burst; ++i) last = store.write(keys[i % 4], value);
    if (!pumpUntilDone(last)) state.SkipWithError("the write failed or never completed");
  }
  state.SetItemsProcessed(state.iterations() * burst);
  state.SetBytesProcessed(state.iterations() * burst * static_cast<std::int64_t>(value.size()));
}
BENCHMARK(BM_BackToBackWrites100KB)->Arg(16)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
