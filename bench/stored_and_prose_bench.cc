// Costs the app keeps small without the tests asserting them: scanning lesson prose for Bible
// references (cold, remembered, over-long), decoding a stored plan list full of skipped
// repeats, and answering a plan id that names a far-off year.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "data/plans.h"
#include "data/prefs_codec.h"
#include "data/reference_scan.h"
#include "models/bible.h"
#include "platform/json.h"
#include "platform/text.h"

namespace {

using namespace cv;

const std::vector<BibleBook>& books() {
  static const std::vector<BibleBook> list = [] {
    const auto path = std::filesystem::path(CV_FIXTURES_DIR) / "content/assets/data/bible_books.json";
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    const json::Value parsed = json::parse(ss.str());
    std::vector<BibleBook> out;
    for (const auto& v : parsed.as_array()) out.push_back(BibleBook::fromJson(v.as_object()));
    return out;
  }();
  return list;
}

// Dense lesson prose: a reference with a tail about every 60 units, up to the 8000 limit.
std::u16string paragraph(int salt) {
  const char16_t* refs[] = {u"John 3:16-18, 20", u"Ps. 23:1-4; 6:2", u"1 John 1:9 and 12",
                            u"Gen. 1:1", u"Samuel 3", u"Is 53"};
  std::u16string p;
  for (int i = 0; p.size() < 7900; ++i) {
    p += u"The lesson (" + text::u16(std::to_string(salt * 1000 + i)) + u") reads ";
    p += refs[i % 6];
    p += u" with care. ";
  }
  return p;
}

// A paragraph never seen before, each time (a frame lays out a few of these at most).
void BM_ProseScanCold(benchmark::State& state) {
  scanProseRefs(books(), u"Warm up: John 3:16");  // builds the patterns and the index once
  int salt = 0;
  std::size_t found = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const std::u16string p = paragraph(++salt);
    state.ResumeTiming();
    found += scanProseRefs(books(), p)->size();
  }
  state.counters["refs/paragraph"] = double(found) / double(state.iterations());
}
BENCHMARK(BM_ProseScanCold)->Unit(benchmark::kMillisecond);

// The same 32 paragraphs again: each answer comes from the memo.
void BM_ProseScanRemembered(benchmark::State& state) {
  std::vector<std::u16string> ps;
  for (int salt = 0; salt < 32; ++salt) ps.push_back(paragraph(salt));
  for (const auto& p : ps) scanProseRefs(books(), p);
  for (auto _ : state) {
    for (const auto& p : ps) benchmark::DoNotOptimize(scanProseRefs(books(), p));
  }
}
BENCHMARK(BM_ProseScanRemembered)->Unit(benchmark::kMicrosecond);

// A 50 000-unit text is refused before any matching.
void BM_ProseScanOverLong(benchmark::State& state) {
  std::u16string text;
  while (text.size() <= 50000) text += u"See John 3:16. ";
  for (auto _ : state) benchmark::DoNotOptimize(scanProseRefs(books(), text));
}
BENCHMARK(BM_ProseScanOverLong)->Unit(benchmark::kMicrosecond);

// Thousands of skipped entries (empty or repeated ids) that each carry long day runs.
void BM_DecodePlansWithSkippedRepeats(benchmark::State& state) {
  const std::string runs = "[[1,4001],[4002,8002],[8003,12003],[12004,16004],[16005,20005]]";
  std::string text = "[";
  for (int i = 0; i < 3000; ++i) {
    text += R"({"id":"a","d":)" + runs + R"(},{"id":"","d":)" + runs + R"(},{"id":"x)" +
            std::to_string(i) + R"(","s":0.5,"d":)" + runs + "},";
  }
  text += "1]";
  for (auto _ : state) benchmark::DoNotOptimize(decodePlanProgress(text));
  state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(text.size()));
}
BENCHMARK(BM_DecodePlansWithSkippedRepeats)->Unit(benchmark::kMillisecond);

// Plan ids naming no cycle, some with huge years: answered from the year, not by walking cycles.
void BM_PlanIdsNamingNoCycle(benchmark::State& state) {
  const char* ids[] = {"bhp-2024", "bhp-2017", "bhp-x", "bhp-99999999999999999999999",
                       "bhp-9223372036854775807", "bhp--9223372036854775808", "bhp-2147483647",
                       "bhp-4999999"};
  for (auto _ : state) {
    for (const char* id : ids) benchmark::DoNotOptimize(bhpPlanForId(id, books()));
  }
}
BENCHMARK(BM_PlanIdsNamingNoCycle)->Unit(benchmark::kMicrosecond);

}  // namespace
