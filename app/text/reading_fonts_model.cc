// The reading typeface table and the family lists built from it.
#include "text/reading_fonts_model.h"

#include "platform/fonts.h"

namespace cv {
namespace {

const std::vector<ReadingTypeface>& table() {
  // Built on the first call and kept until exit, so the pointers from byId() and byFamily() and
  // the span from readingTypefaces() stay valid.
  static const std::vector<ReadingTypeface> typefaces = {
      {"system", "system", std::nullopt, {}},
      {"serif", "typefaceSerif", fonts::kSerif, {fonts::kSans, fonts::kReadable}},
      {"sans", "typefaceSans", fonts::kSans, {fonts::kSerif, fonts::kReadable}},
      {"readable", "typefaceReadable", fonts::kReadable, {fonts::kSans, fonts::kSerif}},
  };
  return typefaces;
}

const ReadingTypeface* byId(std::string_view id) {
  for (const ReadingTypeface& t : table()) {
    if (t.id == id) return &t;
  }
  return nullptr;
}

// The "system" row has no family, so it can never match; the test on t.family also guards the
// dereference.
const ReadingTypeface* byFamily(const std::optional<std::string>& family) {
  if (!family) return nullptr;
  for (const ReadingTypeface& t : table()) {
    if (t.family && *t.family == *family) return &t;
  }
  return nullptr;
}

// Accepts the null of a failed lookup, so callers need no check of their own.
std::vector<std::string> fallbacksOf(const ReadingTypeface* t) {
  if (t == nullptr) return {};
  return {t->fallbacks.begin(), t->fallbacks.end()};
}

}  // namespace

std::span<const ReadingTypeface> readingTypefaces() { return table(); }

std::optional<std::string> readingFontFamily(std::string_view typefaceId) {
  const ReadingTypeface* t = byId(typefaceId);
  if (t == nullptr || !t->family) return std::nullopt;
  return std::string(*t->family);
}

std::vector<std::string> readingFontFallback(std::string_view typefaceId) {
  return fallbacksOf(byId(typefaceId));
}

std::vector<std::string> fontFallbackForFamily(const std::optional<std::string>& family) {
  return fallbacksOf(byFamily(family));
}

// The serif family gives serif, sans, readable. A family outside the table gives a list of just
// itself.
std::vector<std::string> familyListFor(const std::optional<std::string>& family) {
  if (!family) return {};
  std::vector<std::string> out{*family};
  // The loop keeps the returned temporary list alive, so its strings can be moved out.
  for (std::string& f : fontFallbackForFamily(family)) out.push_back(std::move(f));
  return out;
}

// Goes from id to family, then finds the fallbacks again by family name. Two rows sharing a family
// would both get the first row's fallbacks.
std::vector<std::string> readingFamilyList(std::string_view typefaceId) {
  return familyListFor(readingFontFamily(typefaceId));
}

std::string joinFamilies(const std::vector<std::string>& families) {
  std::string out;
  for (const std::string& f : families) {
    // Tests the output, not the index, so empty names at the front add no comma. Names are joined
    // as they are, without quoting.
    if (!out.empty()) out += ',';
    out += f;
  }
  return out;
}

}  // namespace cv
