// The book list's work for one keystroke on the converted book table: the filter over all
// three name languages and the reference parse, for a few typical queries.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench_assets.h"
#include "models/bible.h"
#include "platform/json.h"
#include "platform/text.h"
#include "screens/bible/bible_screen_model.h"

namespace {

const std::vector<cv::BibleBook>& books() {
  static const std::vector<cv::BibleBook> list = [] {
    std::vector<cv::BibleBook> out;
    const std::string text = cv::bench::readAsset("bible_books.json");
    if (text.empty()) return out;
    const cv::json::Value parsed = cv::json::parse(text);
    for (const auto& v : parsed.as_array()) out.push_back(cv::BibleBook::fromJson(v.as_object()));
    return out;
  }();
  return list;
}

void BM_BookListKeystroke(benchmark::State& state) {
  static const char* const kQueries[] = {"", "j", "jo", "john", "John 3:16", "amahubo", "1", "xyz"};
  const std::u16string query = cv::text::toU16(kQueries[state.range(0)]);
  const auto& list = books();
  if (list.size() != 66) return state.SkipWithError("bible_books.json not found");
  for (auto _ : state) {
    cv::BibleScreenView view = cv::bibleScreenView(list, 4, query);
    benchmark::DoNotOptimize(view);
  }
  state.SetLabel(kQueries[state.range(0)]);
}
BENCHMARK(BM_BookListKeystroke)->DenseRange(0, 7)->Unit(benchmark::kMicrosecond);

}  // namespace
