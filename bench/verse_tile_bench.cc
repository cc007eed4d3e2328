// The reader's cost for one chapter: Psalm 119 on the KJV with Strong's marking on, its runs
// composed for all 176 verses, every paragraph measured at the list's width, and the verses in a
// 900 px viewport laid out and painted. Run on the converted content of a CV_BUILD_CONTENT build.
#include <benchmark/benchmark.h>

#include <cairomm/cairomm.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>

#include "bench_assets.h"
#include "data/strongs.h"
#include "data/study_data.h"
#include "models/bible.h"
#include "platform/json.h"
#include "screens/bible/bible_reader_model.h"
#include "text/headless_fonts.h"
#include "text/rich_layout.h"
#include "text/rich_measure.h"

namespace {

namespace fs = std::filesystem;

using cv::bench::dataDir;
using cv::bench::readAsset;

std::vector<cv::TextRange> toRanges(const std::vector<cv::RedLetter::Range>& in) {
  std::vector<cv::TextRange> out;
  for (const auto& [s, e] : in) out.push_back({s, e});
  return out;
}

struct Chapter {
  std::vector<cv::VerseTileInputs> tiles;
  bool ok = false;
};

// Psalm 119's tile inputs as the reader passes them: text, italics, Strong's spans and a tap,
// and the commentary icon on the verses the bundled commentary covers (all 176).
const Chapter& psalm119() {
  static const Chapter chapter = [] {
    Chapter c;
    const std::string bibleText = readAsset("bible_kjv.json");
    const std::string strongsText = readAsset("strongs_kjv.json");
    const std::string italicsText = readAsset("italics_kjv.json");
    if (bibleText.empty() || strongsText.empty()) return c;
    const auto study = cv::parseStudyData(cv::StudyRaw{readAsset("pelk_commentary.json"), ""});
    std::set<int> commented;
    if (auto b = study->verses.find(19); b != study->verses.end()) {
      if (auto ch = b->second.find(119); ch != b->second.end()) commented = ch->second;
    }
    const cv::Bible bible = cv::Bible::fromJson(cv::json::parse(bibleText).as_object());
    const cv::StrongsIndex strongs = cv::StrongsIndex::fromParts(cv::buildStrongsParts(strongsText));
    const cv::RedLetter italics =
        italicsText.empty() ? cv::RedLetter()
                            : cv::RedLetter::fromJson(cv::json::parse(italicsText).as_object());
    const auto& verses = bible.chapter(19, 119);
    for (std::size_t i = 0; i < verses.size(); ++i) {
      const int v = static_cast<int>(i) + 1;
      cv::VerseTileInputs t;
      t.index = static_cast<int>(i);
      t.verse = v;
      t.text = verses[i];
      t.italicRanges = toRanges(italics.verse(19, 119, v));
      t.strongsSpans = std::make_shared<const cv::StrongsSpans>(strongs.spansFor(19, 119, v));
      t.onStrongsTap = [](const std::vector<int>&) {};
      t.hasComment = commented.contains(v);
      t.fontFamily = "PTSerif";
      t.fontFallback = {"Lato", "AtkinsonHyperlegible"};
      c.tiles.push_back(std::move(t));
    }
    c.ok = c.tiles.size() == 176;
    return c;
  }();
  return chapter;
}

// What the reader does on opening the chapter: compose all 176 paragraphs, measure them all
// (the list's heights), lay out with Pango and paint only the verses in the 900 px viewport.
// Second argument 1: a fresh measurer each time (the first chapter opened); 0: one kept, as the
// app keeps it across chapters.
void BM_Psalm119(benchmark::State& state) {
  static const int fonts =
      cv::registerFontFilesHeadless(std::string(CV_SOURCE_DIR) + "/assets/fonts");
  const Chapter& c = psalm119();
  if (!c.ok || fonts == 0) return state.SkipWithError("Psalm 119 or the fonts not found");
  const double width = static_cast<double>(state.range(0)) - 2 * 16 - 2 * 8;
  const bool cold = state.range(1) == 1;
  const cv::Theme theme = cv::buildTheme(cv::Brightness::light);
  auto context = cv::headlessPangoContext();
  auto surface = Cairo::ImageSurface::create(Cairo::FORMAT_ARGB32, static_cast<int>(state.range(0)), 900);
  auto cr = Cairo::Context::create(surface);
  auto kept = std::make_unique<cv::RichMeasure>(context);
  int painted = 0, laidOut = 0;
  for (auto _ : state) {
    if (cold) kept = std::make_unique<cv::RichMeasure>(context);
    cv::RichMeasure& measure = *kept;
    std::vector<cv::RichText> paragraphs;
    paragraphs.reserve(c.tiles.size());
    for (const cv::VerseTileInputs& t : c.tiles) {
      cv::VerseTags tags;
      tags.retag(t);
      paragraphs.push_back(cv::verseParagraph(t, tags, theme));
    }
    // The chapter's new words shaped in one batch per font, as the reader does on opening it.
    std::vector<const cv::RichText*> all;
    for (const cv::RichText& paragraph : paragraphs) all.push_back(&paragraph);
    measure.prepare(all);
    std::vector<std::unique_ptr<cv::RichLayout>> layouts;
    double y = 0;
    painted = 0;
    for (const cv::RichText& paragraph : paragraphs) {
      const double h = std::ceil(measure.size(paragraph, width).height) + 16;
      if (y < 900) {
        auto layout = std::make_unique<cv::RichLayout>(context);
        layout->setText(paragraph);
        layout->setWidth(width);
        layout->paint(cr, 24, y + 8);
        layouts.push_back(std::move(layout));
        ++painted;
      }
      y += h;
    }
    laidOut = measure.counts().laidOut;
    benchmark::DoNotOptimize(y);
  }
  state.counters["painted"] = painted;
  state.counters["laid_out"] = laidOut;
}
BENCHMARK(BM_Psalm119)
    ->ArgsProduct({{560, 1200}, {1, 0}})
    ->ArgNames({"width", "cold"})
    ->Unit(benchmark::kMillisecond);

// The measuring step alone: all 176 composed paragraphs measured by a kept measurer.
void BM_Psalm119MeasureOnly(benchmark::State& state) {
  static const int fonts =
      cv::registerFontFilesHeadless(std::string(CV_SOURCE_DIR) + "/assets/fonts");
  const Chapter& c = psalm119();
  if (!c.ok || fonts == 0) return state.SkipWithError("Psalm 119 or the fonts not found");
  const double width = static_cast<double>(state.range(0)) - 2 * 16 - 2 * 8;
  const cv::Theme theme = cv::buildTheme(cv::Brightness::light);
  std::vector<cv::RichText> paragraphs;
  for (const cv::VerseTileInputs& t : c.tiles) {
    cv::VerseTags tags;
    tags.retag(t);
    paragraphs.push_back(cv::verseParagraph(t, tags, theme));
  }
  cv::RichMeasure measure(cv::headlessPangoContext());
  for (auto _ : state) {
    double y = 0;
    for (const cv::RichText& paragraph : paragraphs) y += measure.size(paragraph, width).height;
    benchmark::DoNotOptimize(y);
  }
}
BENCHMARK(BM_Psalm119MeasureOnly)->Arg(560)->Arg(1200)->Unit(benchmark::kMillisecond);

// For reference, the way before measuring: every paragraph laid out by Pango at `width`.
void BM_Psalm119AllPango(benchmark::State& state) {
  static const int fonts =
      cv::registerFontFilesHeadless(std::string(CV_SOURCE_DIR) + "/assets/fonts");
  const Chapter& c = psalm119();
  if (!c.ok || fonts == 0) return state.SkipWithError("Psalm 119 or the fonts not found");
  const double width = static_cast<double>(state.range(0)) - 2 * 16 - 2 * 8;
  const cv::Theme theme = cv::buildTheme(cv::Brightness::light);
  auto context = cv::headlessPangoContext();
  auto surface = Cairo::ImageSurface::create(Cairo::FORMAT_ARGB32, static_cast<int>(state.range(0)), 900);
  auto cr = Cairo::Context::create(surface);
  std::size_t runs = 0;
  for (auto _ : state) {
    std::vector<std::unique_ptr<cv::RichLayout>> layouts;
    layouts.reserve(c.tiles.size());
    double y = 0;
    for (const cv::VerseTileInputs& t : c.tiles) {
      cv::VerseTags tags;
      tags.retag(t);
      cv::RichText paragraph = cv::verseParagraph(t, tags, theme);
      runs += paragraph.runs.size();
      auto layout = std::make_unique<cv::RichLayout>(context);
      layout->setText(std::move(paragraph));
      layout->setWidth(width);
      const double h = layout->height() + 16;
      if (y < 900) layout->paint(cr, 24, y + 8);
      y += h;
      layouts.push_back(std::move(layout));
    }
    benchmark::DoNotOptimize(y);
  }
  state.counters["runs/verse"] =
      benchmark::Counter(static_cast<double>(runs) / static_cast<double>(state.iterations() * 176));
}
BENCHMARK(BM_Psalm119AllPango)->Arg(560)->Arg(1200)->Unit(benchmark::kMillisecond);

// What the lazy list does on opening the chapter: compose and lay out only the verses that
// meet the 900 px viewport (plus half a page below), and paint them.
void BM_Psalm119Viewport(benchmark::State& state) {
  static const int fonts =
      cv::registerFontFilesHeadless(std::string(CV_SOURCE_DIR) + "/assets/fonts");
  const Chapter& c = psalm119();
  if (!c.ok || fonts == 0) return state.SkipWithError("Psalm 119 or the fonts not found");
  const double width = static_cast<double>(state.range(0)) - 2 * 16 - 2 * 8;
  const cv::Theme theme = cv::buildTheme(cv::Brightness::light);
  auto context = cv::headlessPangoContext();
  auto surface = Cairo::ImageSurface::create(Cairo::FORMAT_ARGB32, static_cast<int>(state.range(0)), 900);
  auto cr = Cairo::Context::create(surface);
  int built = 0;
  for (auto _ : state) {
    std::vector<std::unique_ptr<cv::RichLayout>> layouts;
    double y = 0;
    built = 0;
    for (const cv::VerseTileInputs& t : c.tiles) {
      if (y > 900 * 1.5) break;
      cv::VerseTags tags;
      tags.retag(t);
      auto layout = std::make_unique<cv::RichLayout>(context);
      layout->setText(cv::verseParagraph(t, tags, theme));
      layout->setWidth(width);
      const double h = layout->height() + 16;
      if (y < 900) layout->paint(cr, 24, y + 8);
      y += h;
      ++built;
      layouts.push_back(std::move(layout));
    }
    benchmark::DoNotOptimize(y);
  }
  state.counters["verses"] = built;
}
BENCHMARK(BM_Psalm119Viewport)->Arg(560)->Arg(1200)->Unit(benchmark::kMillisecond);

// The composing step alone (runs for all 176 verses, no Pango).
void BM_Psalm119Compose(benchmark::State& state) {
  const Chapter& c = psalm119();
  if (!c.ok) return state.SkipWithError("Psalm 119 not found");
  const cv::Theme theme = cv::buildTheme(cv::Brightness::light);
  for (auto _ : state) {
    for (const cv::VerseTileInputs& t : c.tiles) {
      cv::VerseTags tags;
      tags.retag(t);
      benchmark::DoNotOptimize(cv::verseParagraph(t, tags, theme));
    }
  }
}
BENCHMARK(BM_Psalm119Compose)->Unit(benchmark::kMillisecond);

}  // namespace
