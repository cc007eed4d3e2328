// File reads and writes of the content converters.
#include "content_io.h"

#include <glib.h>

#include <charconv>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace cv::tools {

namespace json = boost::json;
namespace fs = std::filesystem;

// Covers the file traffic of the converters. Input is read whole as bytes, and verse texts are
// parsed from a JSON asset into numbered maps. Output goes through a temporary file that takes the
// target's name only once it is written. A separate pass turns stray bytes into valid UTF-8.
// Nothing is shared between calls, and a file that cannot be opened ends in an exception.
std::string readWholeFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void writeJsonFile(const fs::path& dir, const std::string& name, const json::value& value) {
  fs::create_directories(dir);
  const fs::path target = dir / name;
  const fs::path tmp = dir / (name + ".tmp");
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out << json::serialize(value) << '\n';
    if (!out) throw std::runtime_error("cannot write " + tmp.string());
  }
  // The inner block has closed the stream by now, so its buffer is flushed before the file takes
  // its final name.
  fs::rename(tmp, target);
}

std::string repairUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  const char* p = bytes.data();
  const char* end = p + bytes.size();
  while (p < end) {
    const char* bad = nullptr;
    if (g_utf8_validate_len(p, static_cast<gsize>(end - p), &bad)) {
      out.append(p, end);
      break;
    }
    out.append(p, bad);
    const auto byte = static_cast<unsigned char>(*bad);
    // A byte such as 0xE9 becomes the pair 0xC3 0xA9, which is é.
    out += static_cast<char>(0xC0 | (byte >> 6));
    out += static_cast<char>(0x80 | (byte & 0x3F));
    p = bad + 1;
  }
  return out;
}

VerseTexts readBibleAsset(const fs::path& path) {
  const json::value doc = json::parse(readWholeFile(path));
  VerseTexts out;
  auto number = [](std::string_view s) {
    int n = 0;
    std::from_chars(s.data(), s.data() + s.size(), n);
    return n;
  };
  for (const auto& [b, chapters] : doc.as_object())
    for (const auto& [c, verses] : chapters.as_object()) {
      // Keys become ints, so "10" sorts after "2" in the maps.
      auto& list = out[number(b)][number(c)];
      for (const auto& v : verses.as_array()) list.emplace_back(v.as_string());
    }
  return out;
}

}  // namespace cv::tools
