// Web links that stand for a Bible passage: written into shares, read from incoming links.
// Form: https://<web host>/bible/<EnglishBookNameWithoutSpaces>.<chapter>[.<verse>[-<end>]]
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "models/bible.h"

namespace cv {

// Where an incoming link points. It carries no end verse.
struct VerseLinkTarget {
  BibleBook book;
  int chapter = 1;           // 1 .. book.chapters()
  std::optional<int> verse;  // >= 1 when set
};

// The link of a chapter, verse or range on the configured web host. An end verse is written
// only with a verse and when above it.
std::string verseLink(const BibleBook& book, int chapter, std::optional<int> verse = std::nullopt,
                      std::optional<int> endVerse = std::nullopt);
// The link of a selection: the chapter for none, the range for contiguous verses, otherwise
// the first verse alone.
std::string verseLinkForSelection(const BibleBook& book, int chapter, std::span<const int> verses);
// The book part of a link: the English name without spaces ("1John", "SongofSolomon").
std::string verseLinkBook(const BibleBook& book);
// The share text, a line break and the link.
std::string withVerseLink(std::string_view shareText, std::string_view link);
std::u16string withVerseLink(std::u16string_view shareText, std::u16string_view link);

// The passage an incoming link (as received, UTF-8) points at, or nullopt. Accepts http and
// https, the web host in any letter case with or without one leading "www.", exactly the
// segments "bible" and <book>.<chapter>[.<verse>[-<end>]] (empty segments ignored, one to three
// digits per number). The chapter is moved into the book and the verse raised to 1; the end
// verse is ignored.
std::optional<VerseLinkTarget> parseVerseLink(std::string_view link,
                                              std::span<const BibleBook> books);

}  // namespace cv
