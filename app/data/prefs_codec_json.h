// JSON helpers of the stored-data codec, shared by its source files (and its tests): the
// lenient top-level parse and the edit-map reader and writer.
#pragma once

#include <optional>
#include <string>
#include <type_traits>
#include <utility>

#include <glib.h>

#include "data/prefs_codec.h"
#include "platform/json.h"

namespace cv {

// The parsed top-level value of a stored text, or nullopt when absent, empty or not JSON.
std::optional<json::Value> tryStoredJson(StoredText text);

// Reads an object of edit key -> edit object with T::fromJson(const json::Object&), which may
// throw or return an optional; an entry that is not an object or whose reading fails is
// skipped. Serves the hymn and lesson edits.
template <typename T>
OrderedMap<std::string, T> decodeEditMap(StoredText text) {
  OrderedMap<std::string, T> out;
  try {
    auto v = tryStoredJson(text);
    const json::Object* root = v ? json::asObject(*v) : nullptr;
    if (!root) return out;
    for (const auto& kv : *root) {
      const json::Object* o = json::asObject(kv.value());
      if (!o) continue;
      try {
        auto read = T::fromJson(*o);
        std::string key(kv.key().data(), kv.key().size());
        if constexpr (std::is_same_v<std::decay_t<decltype(read)>, std::optional<T>>) {
          if (read) out.insertOrAssign(key, std::move(*read));
        } else {
          out.insertOrAssign(key, std::move(read));
        }
      } catch (...) {
        g_debug("a damaged stored edit is skipped");
      }
    }
  } catch (...) {
    g_debug("stored edits could not be decoded");
    out.clear();
  }
  return out;
}

// Encodes a map of edit key -> edit with T::toJson().
template <typename Map>
std::string encodeEditMap(const Map& edits) {
  json::Object o;
  for (const auto& [key, edit] : edits)
    o[boost::json::string_view(key.data(), key.size())] = edit.toJson();
  return json::encode(o);
}

}  // namespace cv
