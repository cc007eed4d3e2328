// Bible search on the converted KJV and WEB: building the folded copies, the first page and the
// last frame of a search as the main loop receives them (with and without folded copies), the
// longest main-loop step meanwhile, and an uncapped count of every matching verse (beside the
// SWORD command-line search when it is installed).
#include <benchmark/benchmark.h>

#include <glib.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "bench_assets.h"
#include "bench_main_loop.h"
#include "data/bible_search.h"
#include "models/bible.h"
#include "platform/json.h"
#include "platform/text.h"
#include "platform/worker_pool.h"
#include "screens/bible/bible_search_model.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

using cv::bench::dataDir;
using cv::bench::readAsset;

// CPU time of the calling (main) thread, in milliseconds.
double cpuMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

struct Content {
  std::shared_ptr<const cv::Bible> kjv, web;
  std::shared_ptr<const cv::FoldedBible> kjvFolded, webFolded;
  std::vector<cv::BibleBook> books;
  bool ok = false;
};

const Content& content() {
  static const Content c = [] {
    Content out;
    const std::string kjv = readAsset("bible_kjv.json"), web = readAsset("bible_web.json"),
                      books = readAsset("bible_books.json");
    if (kjv.empty() || web.empty() || books.empty()) return out;
    out.kjv =
        std::make_shared<const cv::Bible>(cv::Bible::fromJson(cv::json::parse(kjv).as_object()));
    out.web =
        std::make_shared<const cv::Bible>(cv::Bible::fromJson(cv::json::parse(web).as_object()));
    const cv::json::Value list = cv::json::parse(books);
    for (const auto& v : list.as_array()) {
      out.books.push_back(cv::BibleBook::fromJson(v.as_object()));
    }
    out.kjvFolded = std::make_shared<const cv::FoldedBible>(cv::FoldedBible::build(*out.kjv));
    out.webFolded = std::make_shared<const cv::FoldedBible>(cv::FoldedBible::build(*out.web));
    out.ok = true;
    return out;
  }();
  return c;
}

void BM_FoldedCopyBuild(benchmark::State& state) {
  const Content& c = content();
  if (!c.ok) return state.SkipWithError("converted Bibles not found");
  const cv::Bible& bible = state.range(0) == 0 ? *c.kjv : *c.web;
  std::size_t bytes = 0, units = 0;
  for (auto _ : state) {
    cv::FoldedBible f = cv::FoldedBible::build(bible);
    bytes = f.bytes();
    units = f.units();
    benchmark::DoNotOptimize(f);
  }
  state.counters["bytes"] = static_cast<double>(bytes);
  state.counters["utf16_bytes"] = static_cast<double>(units * 2);
  state.SetLabel(state.range(0) == 0 ? "kjv" : "web");
}
BENCHMARK(BM_FoldedCopyBuild)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

const char16_t* const kQueries[] = {u"lord",   u"the",       u"in the beginning",
                                    u"judaea", u"maranatha", u"qwxzv"};

// Args: query index, versions (0 KJV, 1 KJV+WEB), folded copies (0/1), until (0 first page,
// 1 last frame). Measures from the call to the frame's arrival on the main loop. Each frame is
// handled as the search screen does: kept, then its new hits grouped by verse onto the groups
// so far ("delivery_ms": the longest such handling). "longest_main_step_ms" is the longest
// main-loop dispatch meanwhile, whatever it ran; "mean_main_step_ms" the mean of the
// dispatches that did something. Both in the main thread's CPU time, beside the wall time
// ("_wall"), which a busy machine stretches with time the thread was not running; "p99_" the
// 99th percentile of each.
void BM_SearchStream(benchmark::State& state) {
  const Content& c = content();
  if (!c.ok) return state.SkipWithError("converted Bibles not found");
  const std::u16string query = kQueries[state.range(0)];
  const bool both = state.range(1) == 1, folded = state.range(2) == 1, toEnd = state.range(3) == 1;
  cv::BibleSearchVersions versions = {{"kjv", c.kjv}};
  if (both) versions.emplace_back("web", c.web);
  cv::WorkerPool pool(1);  // one thread: a flush task runs after the scan before it
  cv::BibleFoldCache cache(pool);
  if (folded) {
    for (const auto& [key, bible] : versions) {
      auto f = cache.ensure(bible);
      if (!cv::bench::pumpUntil([&] { return f.isReady(); })) {
        return state.SkipWithError("gave up waiting for the folded text");
      }
    }
  }
  cv::BibleSearchOptions options{&pool, folded ? &cache : nullptr};
  double longestStep = 0, longestStepWall = 0, longestDelivery = 0, longestDeliveryWall = 0, steps = 0, stepSum = 0;
  std::size_t hits = 0, groupCount = 0;
  std::vector<double> stepTimes, deliveryTimes;  // CPU ms
  for (auto _ : state) {
    bool arrived = false, ended = false;
    const auto start = Clock::now();
    Clock::time_point at;
    std::vector<cv::VerseGroup> groups;
    std::size_t consumed = 0;
    cv::BibleSearchFrame kept;
    auto sub = cv::searchBibles(versions, c.books, query, "all", options)
                   .listen(
                       [&](const cv::BibleSearchFrame& f) {
                         if (arrived) return;
                         const auto s = Clock::now();
                         const double cpu = cpuMs();
                         kept = f;
                         cv::appendVerseGroups(groups, kept.hits, consumed);
                         consumed = kept.hits.size();
                         deliveryTimes.push_back(cpuMs() - cpu);
                         longestDelivery = std::max(longestDelivery, deliveryTimes.back());
                         longestDeliveryWall = std::max(
                             longestDeliveryWall, std::chrono::duration<double, std::milli>(Clock::now() - s).count());
                         if ((!toEnd && groups.size() >= 20) || f.done) {
                           arrived = true;
                           at = Clock::now();
                           hits = f.hits.size();
                           groupCount = groups.size();
                         }
                       },
                       [&] { ended = true; });
    const auto giveUp = start + std::chrono::milliseconds(cv::bench::kGiveUpMs);
    while (!arrived) {
      if (Clock::now() > giveUp) {
        sub.cancel();
        return state.SkipWithError("gave up waiting for the search's results");
      }
      const auto s = Clock::now();
      const double cpu = cpuMs();
      if (g_main_context_iteration(nullptr, FALSE)) {
        const double ms = cpuMs() - cpu;
        longestStepWall = std::max(longestStepWall, std::chrono::duration<double, std::milli>(Clock::now() - s).count());
        longestStep = std::max(longestStep, ms);
        stepTimes.push_back(ms);
        stepSum += ms;
        ++steps;
      }
    }
    state.SetIterationTime(std::chrono::duration<double>(at - start).count());
    sub.cancel();
    // Let the cancelled scan finish before the next one.
    state.PauseTiming();
    auto flush = cv::runOnWorker(pool, [] { return 0; });
    if (!cv::bench::pumpUntil([&] { return flush.isReady(); })) {
      return state.SkipWithError("gave up waiting for the cancelled scan");
    }
    state.ResumeTiming();
  }
  state.counters["hits"] = static_cast<double>(hits);
  state.counters["groups"] = static_cast<double>(groupCount);
  state.counters["longest_main_step_ms"] = longestStep;
  state.counters["mean_main_step_ms"] = steps > 0 ? stepSum / steps : 0;
  state.counters["delivery_ms"] = longestDelivery;
  auto p99 = [](std::vector<double>& v) {
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    return v[v.size() * 99 / 100];
  };
  state.counters["p99_main_step_ms"] = p99(stepTimes);
  state.counters["p99_delivery_ms"] = p99(deliveryTimes);
  state.counters["longest_main_step_wall_ms"] = longestStepWall;
  state.counters["delivery_wall_ms"] = longestDeliveryWall;
  state.SetLabel(cv::text::u8(query) + (both ? " kjv+web" : " kjv") +
                 (folded ? " folded" : " plain") + (toEnd ? " last" : " first page"));
}

void searchArgs(benchmark::internal::Benchmark* b) {
  for (int q = 0; q < 6; ++q) {
    for (int both = 0; both < 2; ++both) {
      for (int folded = 0; folded < 2; ++folded) b->Args({q, both, folded, 0});
    }
  }
  for (int q = 0; q < 2; ++q) {
    for (int both = 0; both < 2; ++both) {
      for (int folded = 0; folded < 2; ++folded) b->Args({q, both, folded, 1});
    }
  }
}
BENCHMARK(BM_SearchStream)->Apply(searchArgs)->UseManualTime()->Unit(benchmark::kMillisecond);

// The scan alone, on the calling thread, to its last frame: per unit or over the folded copies.
// Args: query index, versions (0 KJV, 1 KJV+WEB), folded copies (0/1).
void BM_ScanOnly(benchmark::State& state) {
  const Content& c = content();
  if (!c.ok) return state.SkipWithError("converted Bibles not found");
  const std::u16string query = kQueries[state.range(0)];
  const bool both = state.range(1) == 1, folded = state.range(2) == 1;
  cv::BibleSearchVersions versions = {{"kjv", c.kjv}};
  std::vector<std::shared_ptr<const cv::FoldedBible>> copies;
  if (folded) copies.push_back(c.kjvFolded);
  if (both) {
    versions.emplace_back("web", c.web);
    if (folded) copies.push_back(c.webFolded);
  }
  const auto books = std::make_shared<const std::vector<cv::BibleBook>>(c.books);
  const cv::BibleSearchTerms terms = cv::bibleSearchTerms(query);
  std::size_t hits = 0;
  for (auto _ : state) {
    cv::detail::scanBibles(versions, books, terms, copies, [&](cv::BibleSearchFrame f) {
      hits = f.hits.size();
      return true;
    });
  }
  state.counters["hits"] = static_cast<double>(hits);
  state.SetLabel(cv::text::u8(query) + (both ? " kjv+web" : " kjv") +
                 (folded ? " folded" : " plain"));
}
BENCHMARK(BM_ScanOnly)
    ->ArgsProduct({{0, 1, 2, 3, 4, 5}, {0, 1}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

// Every verse of the KJV's folded copy holding all the terms.
std::size_t countFoldedMatches(const Content& c, const cv::BibleSearchTerms& terms) {
  std::size_t count = 0;
  const std::string_view text = c.kjvFolded->narrowText();
  const auto& starts = c.kjvFolded->starts();
  for (std::size_t i = 0; i + 1 < starts.size(); ++i) {
    const std::string_view verse = text.substr(starts[i], starts[i + 1] - starts[i] - 1);
    bool all = true;
    for (const cv::BibleSearchTerm& t : terms) {
      bool any = false;
      for (const std::u16string& f : t) {
        if (std::any_of(f.begin(), f.end(), [](char16_t u) { return u >= 0x100; })) continue;
        std::string narrow;
        for (char16_t u : f) narrow.push_back(static_cast<char>(u));
        if (verse.find(narrow) != std::string_view::npos) any = true;
      }
      if (!any) {
        all = false;
        break;
      }
    }
    if (all) ++count;
  }
  return count;
}

// Every matching verse of the KJV, with no cap: per unit (the matching rule as written) and
// over the folded copy.
void BM_CountAllMatches(benchmark::State& state) {
  const Content& c = content();
  if (!c.ok) return state.SkipWithError("converted Bibles not found");
  const std::u16string query = kQueries[state.range(0)];
  const bool folded = state.range(1) == 1;
  const cv::BibleSearchTerms terms = cv::bibleSearchTerms(query);
  std::size_t count = 0;
  for (auto _ : state) {
    count = 0;
    if (!folded) {
      for (const auto& [book, chapters] : c.kjv->books()) {
        for (const auto& [ch, verses] : chapters) {
          for (const std::u16string& v : verses) {
            if (!v.empty() && cv::bibleSearchSpans(v, terms)) ++count;
          }
        }
      }
    } else {
      count = countFoldedMatches(c, terms);
    }
    benchmark::DoNotOptimize(count);
  }
  state.counters["verses"] = static_cast<double>(count);
  state.SetLabel(cv::text::u8(query) + (folded ? " folded" : " per unit"));
}
BENCHMARK(BM_CountAllMatches)
    ->ArgsProduct({{0, 1, 2, 3, 4, 5}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

// The same uncapped count by the SWORD command-line search over the same KJV module, when it is
// installed, beside ours over the folded copy: its wall time per query and the ratio. It is
// started from an argument list, never through a shell.
void BM_CountBesideSwordSearch(benchmark::State& state) {
  const Content& c = content();
  if (!c.ok) return state.SkipWithError("converted Bibles not found");
  gchar* tool = g_find_program_in_path("diatheke");
  if (!tool) return state.SkipWithError("diatheke is not installed");
  const std::u16string query = kQueries[state.range(0)];
  const std::string word = cv::text::u8(query);
  const bool several = word.find(' ') != std::string::npos;
  std::vector<std::string> args{tool, "-b", "engKJV2006eb", "-s", several ? "multiword" : "phrase", "-k", word};
  g_free(tool);
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  double toolMs = 0, toolCount = -1;
  int runs = 0;
  for (auto _ : state) {
    const auto start = Clock::now();
    gchar* out = nullptr;
    gint status = 0;
    const gboolean ran = g_spawn_sync(nullptr, argv.data(), nullptr, G_SPAWN_STDERR_TO_DEV_NULL, nullptr,
                                      nullptr, &out, nullptr, &status, nullptr);
    toolMs += std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    ++runs;
    // Its last line ends "-- <n> matches total (<module>)".
    if (out) {
      const std::string text(out);
      const auto at = text.rfind(" matches total");
      const auto from = at == std::string::npos ? std::string::npos : text.rfind("-- ", at);
      if (from != std::string::npos) toolCount = std::atof(text.substr(from + 3, at - from - 3).c_str());
    }
    g_free(out);
    if (!ran) return state.SkipWithError("diatheke could not be started");
  }
  const cv::BibleSearchTerms terms = cv::bibleSearchTerms(query);
  const auto start = Clock::now();
  const std::size_t count = countFoldedMatches(c, terms);
  const double oursMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  state.counters["tool_ms"] = runs ? toolMs / runs : 0;
  state.counters["ours_ms"] = oursMs;
  state.counters["ratio"] = oursMs > 0 && runs ? (toolMs / runs) / oursMs : 0;
  state.counters["verses"] = static_cast<double>(count);
  state.counters["tool_verses"] = toolCount;
  state.SetLabel(word);
}
BENCHMARK(BM_CountBesideSwordSearch)->DenseRange(0, 5)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
