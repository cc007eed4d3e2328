// libFuzzer target: every stored-data decoder over one input; a broken promise aborts.
#include "fuzz/prefs_codec_checks.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  cv::fuzz::checkDecoders(text, [](const char* what) {
    std::fprintf(stderr, "stored-data decoder check failed: %s\n", what);
    std::abort();
  });
  return 0;
}
