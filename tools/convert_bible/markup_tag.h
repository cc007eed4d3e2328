// The inside of one markup tag, split into its name and attribute text, for the converter's
// single-pass readers.
#pragma once

#include <string_view>

namespace cv::tools {

struct MarkupTag {
  std::string_view name;
  bool closing = false;
  bool selfClosing = false;
  std::string_view attrs;
};

// `inner` is the text between '<' and '>': a leading '/' marks a closing tag, a trailing '/' a
// self-closing one; the name runs to the first space, tab or line feed.
inline MarkupTag parseMarkupTag(std::string_view inner) {
  MarkupTag t;
  if (!inner.empty() && inner.front() == '/') {
    t.closing = true;
    inner.remove_prefix(1);
  }
  if (!inner.empty() && inner.back() == '/') {
    t.selfClosing = true;
    inner.remove_suffix(1);
  }
  std::size_t n = 0;
  while (n < inner.size() && inner[n] != ' ' && inner[n] != '\t' && inner[n] != '\n') ++n;
  t.name = inner.substr(0, n);
  t.attrs = inner.substr(n);
  return t;
}

}  // namespace cv::tools
