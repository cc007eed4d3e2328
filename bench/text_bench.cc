// Throughput of the UTF-8 <-> UTF-16 conversions and the byte-index map on a 4 MB mixed text.
#include "platform/text.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

// About 4 MB of mostly English scripture prose with accented Shona/Ndebele-style words,
// Greek and Hebrew lemmas, Cyrillic, typographic punctuation and the odd emoji.
const std::string& mixedText() {
  // Built on the first call and kept for the whole run, so every benchmark here works on the same
  // text. Each one fetches it before its timed loop, which keeps the building out of the
  // measurements.
  static const std::string text = [] {
    // The "Fear not" piece is split into two literals because a \x escape takes in every hex digit
    // after it, and F, e and a are hex digits.
    const std::string pieces[] = {
        "In the beginning God created the heaven and the earth. ",
        "And the earth was without form, and void; and darkness was upon the face of the deep. ",
        "Pakutanga Mwari wakasika d\xC3\xA9ngu nenyika \xE2\x80\x94 ",
        "\xE1\xBC\x90\xCE\xBD \xE1\xBC\x80\xCF\x81\xCF\x87\xE1\xBF\x87 \xE1\xBC\xA6\xCE\xBD \xE1\xBD\x81 \xCE\xBB\xCF\x8C\xCE\xB3\xCE\xBF\xCF\x82 ",
        "\xD7\x91\xD6\xBC\xD6\xB0\xD7\xA8\xD6\xB5\xD7\x90\xD7\xA9\xD7\x81\xD6\xB4\xD7\x99\xD7\xAA ",
        "\xD0\x92 \xD0\xBD\xD0\xB0\xD1\x87\xD0\xB0\xD0\xBB\xD0\xB5 \xD0\xB1\xD1\x8B\xD0\xBB\xD0\xBE \xD0\xA1\xD0\xBB\xD0\xBE\xD0\xB2\xD0\xBE. ",
        "\xE2\x80\x9C" "Fear not\xE2\x80\x9D, said the angel \xF0\x9F\x99\x8F\xE2\x9C\x9D\xEF\xB8\x8F. ",
        "Caf\xC3\xA9 na\xC3\xAFve e\xCC\x81glise \xE2\x80\x93 ",
    };
    std::string t;
    t.reserve(4u << 20);
    // Only whole pieces are appended, so no UTF-8 sequence is cut at the end; the last round may
    // carry the size a little past 4 MiB.
    for (std::size_t i = 0; t.size() < (4u << 20); ++i) {
      t += pieces[0];
      t += pieces[1];
      // Cycles through pieces 2 to 7: i = 5 takes pieces[7] and i = 6 is back at pieces[2]. The 6
      // must follow the array's length.
      t += pieces[2 + i % 6];
    }
    return t;
  }();
  return text;
}

void BM_Utf8ToUtf16(benchmark::State& state) {
  const std::string& text = mixedText();
  for (auto _ : state) benchmark::DoNotOptimize(cv::text::toU16(text));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_Utf8ToUtf16)->Unit(benchmark::kMillisecond);

void BM_Utf16ToUtf8(benchmark::State& state) {
  // Converted ahead of the loop, so only the way back to UTF-8 is timed.
  const std::u16string text = cv::text::toU16(mixedText());
  for (auto _ : state) benchmark::DoNotOptimize(cv::text::toU8(text));
  // Counts the UTF-8 size, not the UTF-16 input's bytes, so the rate compares directly with
  // BM_Utf8ToUtf16.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * int64_t(mixedText().size()));
}
BENCHMARK(BM_Utf16ToUtf8)->Unit(benchmark::kMillisecond);

void BM_Utf8OffsetMap(benchmark::State& state) {
  const std::u16string text = cv::text::toU16(mixedText());
  for (auto _ : state) benchmark::DoNotOptimize(cv::text::utf8OffsetsOf(text));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * int64_t(mixedText().size()));
}
BENCHMARK(BM_Utf8OffsetMap)->Unit(benchmark::kMillisecond);

void BM_Lower(benchmark::State& state) {
  const std::u16string text = cv::text::toU16(mixedText());
  for (auto _ : state) benchmark::DoNotOptimize(cv::text::toLower(text));
  // Also a rate per UTF-8 byte, though the lowering runs on UTF-16 units.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * int64_t(mixedText().size()));
}
BENCHMARK(BM_Lower)->Unit(benchmark::kMillisecond);

}  // namespace
