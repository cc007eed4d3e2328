// Rich text values: joined text, run lookup by offset and printing for test messages.
#include "text/rich_text_model.h"

#include <mutex>
#include <set>

#include "platform/text.h"

namespace cv {
namespace {

// Keeps one permanent copy of each distinct font list behind a pointer, so that families compare
// by address, and answers questions about a text by walking its runs and adding up their UTF-16
// lengths. Nothing is cached: each question walks the runs again, so a run may be changed without
// telling the text. The stream operators nest, a run printing its style and a style its colours
// and lines.
const std::vector<std::string>* interned(const std::vector<std::string>& names) {
  // The empty list has to stay null: empty() tests the pointer, and a stored empty list would
  // compare unequal to a default-made FontFamilies.
  if (names.empty()) return nullptr;
  static std::mutex mutex;
  static std::set<std::vector<std::string>> lists;  // nodes never move nor go away
  std::lock_guard lock(mutex);
  return &*lists.insert(names).first;
}

}  // namespace

FontFamilies::FontFamilies(const std::vector<std::string>& names) : _names(interned(names)) {}

FontFamilies::FontFamilies(std::initializer_list<std::string> names)
    : _names(interned(std::vector<std::string>(names))) {}

const std::vector<std::string>& FontFamilies::names() const {
  static const std::vector<std::string> none;
  return _names ? *_names : none;
}

std::u16string RichText::text() const {
  std::u16string out;
  for (const RichRun& run : runs) out += run.text;
  return out;
}

int RichText::length() const {
  int n = 0;
  for (const RichRun& run : runs) n += static_cast<int>(run.text.size());
  return n;
}

int RichText::runAt(int offset) const {
  if (offset < 0) return -1;
  int start = 0;
  for (std::size_t i = 0; i < runs.size(); ++i) {
    const int end = start + static_cast<int>(runs[i].text.size());
    // Strictly less, so empty runs are passed over: with lengths 3, 0 and 2, offset 3 gives run 2,
    // and offset 5 falls through to -1.
    if (offset < end) return static_cast<int>(i);
    start = end;
  }
  return -1;
}

int RichText::runStart(int index) const {
  int start = 0;
  // An index past the last run gives the whole length, and a negative one gives 0.
  for (int i = 0; i < index && i < static_cast<int>(runs.size()); ++i) {
    start += static_cast<int>(runs[static_cast<std::size_t>(i)].text.size());
  }
  return start;
}

std::ostream& operator<<(std::ostream& os, const FontFamilies& v) {
  os << "[";
  for (std::size_t i = 0; i < v.size(); ++i) os << (i ? ", " : "") << v[i];
  return os << "]";
}

std::ostream& operator<<(std::ostream& os, const Rgba& v) {
  return os << v.rgb.hex() << "@" << v.alpha;
}

std::ostream& operator<<(std::ostream& os, const DecorationLine& v) {
  return os << "{" << v.color << " " << v.thickness
            << (v.style == LineStyle::dotted ? " dotted}" : " solid}");
}

std::ostream& operator<<(std::ostream& os, const RichStyle& v) {
  os << "{size " << v.size << " w" << v.weight << (v.italic ? " italic" : "") << " " << v.color;
  if (v.background) os << " bg " << *v.background;
  if (v.underline) os << " under " << *v.underline;
  if (v.lineThrough) os << " through " << *v.lineThrough;
  if (v.superscript) os << " sups";
  if (v.icon) os << " icon+" << v.spacingAfter;
  return os << "}";
}

std::ostream& operator<<(std::ostream& os, const RichRun& v) {
  return os << "\"" << text::toU8(v.text) << "\" " << v.style << (v.onTap ? " tap" : "")
            << (v.cursor == RichCursor::hand ? " hand" : "");
}

}  // namespace cv
