// Builders and splitters of item keys and note keys.
#include "data/item_keys.h"

#include <initializer_list>

namespace cv {

namespace {

// Builds colon-separated keys through one join and splits them again. Parts are not escaped, so a
// colon inside an id would add a part. A note key puts its anchor last, which is why splitNoteKey
// searches from the right while splitKeyParts walks from the left.
std::string join(std::initializer_list<std::string_view> parts) {
  std::string out;
  bool first = true;
  for (std::string_view p : parts) {
    if (!first) out += ':';
    out += p;
    first = false;
  }
  return out;
}

}  // namespace

std::string bibleKey(int book, int chapter) {
  // The to_string temporaries live until the full expression ends, and join has copied them by
  // then.
  return join({"bible", std::to_string(book), std::to_string(chapter)});
}

std::string hymnKey(std::string_view hymnalId, int number) {
  return join({"hymn", hymnalId, std::to_string(number)});
}

std::string lessonKey(int number) { return join({"lesson", std::to_string(number)}); }

std::string lessonBlockKey(int number, std::string_view lang) {
  // English shares the plain lesson key: lesson 5 gives lesson:5 for "en" but lesson:5:fr for
  // "fr".
  if (lang == "en") return lessonKey(number);
  return join({"lesson", std::to_string(number), lang});
}

std::string beliefKey(int number) { return join({"belief", std::to_string(number)}); }

std::string ssQuarterKey(std::string_view lang, std::string_view quarterId) {
  return join({"ssq", lang, quarterId});
}

std::string ssDayKey(std::string_view lang, std::string_view quarterId, int week, int day) {
  return join({"ssday", lang, quarterId, std::to_string(week), std::to_string(day)});
}

std::string ssTeachKey(std::string_view lang, std::string_view quarterId, int week) {
  // A named string keeps the characters alive for the view handed to join.
  std::string edition = std::string(lang) + "-teacher";
  return join({"ssteach", edition, quarterId, std::to_string(week)});
}

std::string devotionKey(std::string_view code, int month, int day) {
  return join({"devotion", code, std::to_string(month), std::to_string(day)});
}

std::string pelkKey(std::string_view bookCode, int chapter) {
  return join({"pelk", bookCode, std::to_string(chapter)});
}

std::string hymnEditKey(std::string_view hymnalId, int number, std::string_view lang) {
  return join({"hymnEdit", hymnalId, std::to_string(number), lang});
}

std::string lessonEditKey(int number, std::string_view lang) {
  return join({"lessonEdit", std::to_string(number), lang});
}

// The empty last part makes join end with a colon, so the prefix of code "AB" does not match keys
// of "ABC".
std::string devotionPrefix(std::string_view code) { return join({"devotion", code, ""}); }

std::string pelkPrefix(std::string_view bookCode) { return join({"pelk", bookCode, ""}); }

std::vector<std::string_view> splitKeyParts(std::string_view key) {
  std::vector<std::string_view> parts;
  std::size_t from = 0;
  while (true) {
    std::size_t colon = key.find(':', from);
    if (colon == std::string_view::npos) {
      // The tail is added even when empty, so "pelk:GC:" yields three parts.
      parts.push_back(key.substr(from));
      return parts;
    }
    parts.push_back(key.substr(from, colon - from));
    from = colon + 1;
  }
}

std::string canonicalItemKey(std::string_view key) {
  auto parts = splitKeyParts(key);
  // The first part is compared whole, so lessonEdit keys keep their language.
  if (parts.size() >= 3 && parts[0] == "lesson") return join({"lesson", parts[1]});
  return std::string(key);
}

std::string anchoredNoteKey(std::string_view itemKey, const NoteAnchor& anchor) {
  return std::string(itemKey) + ":" + anchor.encode();
}

NoteKeyParts splitNoteKey(std::string_view noteKey) {
  std::size_t colon = noteKey.rfind(':');
  // A colon at position 0 would leave an empty item key.
  if (colon == std::string_view::npos || colon == 0) return {std::string(noteKey), std::nullopt};
  auto anchor = NoteAnchor::parse(noteKey.substr(colon + 1));
  // Plain item keys contain colons too, so the tail is cut off only when NoteAnchor::parse accepts
  // it.
  if (!anchor) return {std::string(noteKey), std::nullopt};
  return {std::string(noteKey.substr(0, colon)), anchor};
}

}  // namespace cv
