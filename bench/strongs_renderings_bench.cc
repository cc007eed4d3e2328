// The Strong's sheet's renderings list on the UI thread, on the real KJV and its Strong's index:
// the code used in the most verses, so the walk over its verses is the longest the sheet makes.
#include <benchmark/benchmark.h>

#include <string>

#include "bench_assets.h"
#include "data/strongs.h"
#include "models/bible.h"
#include "platform/json.h"
#include "screens/bible/strongs_sheet_model.h"

namespace {

using cv::bench::readAsset;

struct Data {
  cv::Bible bible;
  cv::StrongsIndex strongs;
  int code = -1;  // the code index with the most verses
  bool ok = false;
};

const Data& data() {
  static const Data d = [] {
    Data out;
    const std::string bibleText = readAsset("bible_kjv.json");
    const std::string strongsText = readAsset("strongs_kjv.json");
    if (bibleText.empty() || strongsText.empty()) return out;
    out.bible = cv::Bible::fromJson(cv::json::parse(bibleText).as_object());
    out.strongs = cv::StrongsIndex::fromParts(cv::buildStrongsParts(strongsText));
    int most = 0;
    for (int i = 0; i < out.strongs.codeCount(); ++i) {
      if (const int n = out.strongs.occurrences(i); n > most) {
        most = n;
        out.code = i;
      }
    }
    out.ok = out.code >= 0;
    return out;
  }();
  return d;
}

void BM_StrongsRenderingsCommonestCode(benchmark::State& state) {
  const Data& d = data();
  if (!d.ok) return state.SkipWithError("the KJV or its Strong's index not found");
  std::size_t words = 0;
  for (auto _ : state) {
    const auto renderings = cv::strongsRenderings(d.strongs, d.bible, d.code);
    words = renderings.size();
    benchmark::DoNotOptimize(renderings.data());
  }
  state.SetLabel(d.strongs.codeAt(d.code));
  state.counters["verses"] = d.strongs.occurrences(d.code);
  state.counters["renderings"] = static_cast<double>(words);
}
BENCHMARK(BM_StrongsRenderingsCommonestCode)->Unit(benchmark::kMillisecond);

}  // namespace
