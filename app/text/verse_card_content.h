// What the verse image card holds before it is painted: its size, its verses (at most ten, within
// a text budget) and a verse's plain and italic runs.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "data/verse_spans.h"

namespace cv {

inline constexpr int kCardWidth = 360;          // logical pixels
inline constexpr double kCardPixelRatio = 3.0;  // the PNG is 1080 pixels wide
inline constexpr int kCardMaxVerses = 10;
inline constexpr int kCardBudget = 700;  // UTF-16 units of verse text

// A verse of the image card: its number and its text (the omitted text for an empty verse).
struct CardVerse {
  int verse = 0;
  std::u16string text;
  friend bool operator==(const CardVerse&, const CardVerse&) = default;
};

namespace detail {

// The verses a card shows: in order, at most 10, stopping before a verse once the taken texts
// hold 700 units or more; the first is always taken. `cut` when verses were left out.
struct FittedVerses {
  std::vector<CardVerse> verses;
  bool cut = false;
};
FittedVerses fitted(std::span<const CardVerse> verses);

// One run of a verse's text on the card (UTF-16).
struct BodyPart {
  std::u16string text;
  bool italic = false;
  friend bool operator==(const BodyPart&, const BodyPart&) = default;
};
// An empty text is one "—"; otherwise the text cut at the merged italic ranges (UTF-16 offsets).
std::vector<BodyPart> body(std::u16string_view text, std::span<const TextRange> italics);

}  // namespace detail
}  // namespace cv
