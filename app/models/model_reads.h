// Small typed reads shared by the content model readers: 32-bit integers, string lists and
// UTF-8 identifiers on top of the strict/lenient reads of platform/json.h.
#pragma once

#include <climits>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/json.h"
#include "platform/text.h"

namespace cv::models_detail {

// An integer value that must fit in int; throws JsonError naming the key otherwise.
inline int narrowInt(std::int64_t v, std::string_view key) {
  if (v < INT_MIN || v > INT_MAX) {
    throw cv::json::JsonError("integer out of range: " + std::string(key));
  }
  return static_cast<int>(v);
}

inline int reqInt32(const cv::json::Object& o, std::string_view key) {
  return narrowInt(cv::json::reqInt(o, key), key);
}

inline int optInt32(const cv::json::Object& o, std::string_view key, int fallback) {
  const auto v = cv::json::optInt(o, key);
  return v ? narrowInt(*v, key) : fallback;
}

inline std::u16string optStr(const cv::json::Object& o, std::string_view key,
                             std::u16string fallback = {}) {
  auto v = cv::json::optString(o, key);
  return v ? std::move(*v) : std::move(fallback);
}

inline std::string optStr8(const cv::json::Object& o, std::string_view key,
                           std::string fallback = {}) {
  auto v = cv::json::optString8(o, key);
  return v ? std::move(*v) : std::move(fallback);
}

// Every element must be a string (strict).
inline std::vector<std::u16string> stringList(const cv::json::Array& a) {
  std::vector<std::u16string> out;
  out.reserve(a.size());
  for (std::size_t i = 0; i < a.size(); ++i) out.push_back(cv::json::stringAt(a, i));
  return out;
}

// Optional array whose elements must all be strings; empty when absent.
inline std::vector<std::u16string> optStringList(const cv::json::Object& o, std::string_view key) {
  const cv::json::Array* a = cv::json::optArray(o, key);
  return a ? stringList(*a) : std::vector<std::u16string>{};
}

// Every element must be an object (strict); throws naming the list key otherwise.
inline const cv::json::Object& objectAt(const cv::json::Array& a, std::size_t i,
                                        std::string_view key) {
  const cv::json::Object* obj = cv::json::asObject(a[i]);
  if (!obj) throw cv::json::JsonError("expected an object in " + std::string(key));
  return *obj;
}

// A lenient numeric object key that fits in int.
inline std::optional<int> intKey(std::string_view key) {
  const auto v = cv::json::parseIntKey(key);
  if (!v || *v < INT_MIN || *v > INT_MAX) return std::nullopt;
  return static_cast<int>(*v);
}

inline cv::json::Value u16Value(std::u16string_view s) {
  return cv::json::Value(cv::text::toU8(s));
}

}  // namespace cv::models_detail
