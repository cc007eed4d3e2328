// UTF-16 content text: conversions to and from UTF-8, byte-index maps for Pango,
// surrogate-safe cuts and Unicode-aware case helpers. The only place that converts encodings.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace cv::text {

// UTF-8 -> UTF-16. Malformed input never throws: each bad sequence becomes U+FFFD.
std::u16string toU16(std::string_view utf8);
// UTF-16 -> UTF-8. A lone surrogate becomes U+FFFD.
std::string toU8(std::u16string_view utf16);

// For every UTF-16 offset 0..size() the matching UTF-8 byte offset of toU8(text)
// (size() + 1 entries; an offset inside a surrogate pair maps to the pair's start).
std::vector<int> utf8OffsetsOf(std::u16string_view utf16);
// Inverse lookup over the same map: the UTF-16 offset of a UTF-8 byte offset
// (a byte inside a multi-byte sequence maps to that character's start).
int utf16OffsetFor(const std::vector<int>& utf8Offsets, int byteOffset);

inline bool isHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
inline bool isLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// Clamps pos to [0, size] and moves it one unit left when it would split a surrogate pair.
std::size_t safeCut(std::u16string_view text, std::size_t pos);
// The first at most maxUnits units of text, never ending inside a surrogate pair.
std::u16string_view cutTo(std::u16string_view text, std::size_t maxUnits);

// Code point at offset i (a pair decodes whole; a lone surrogate is returned as is),
// and the number of units it takes.
char32_t codePointAt(std::u16string_view text, std::size_t i, std::size_t* units = nullptr);

// Offsets in code points (as GTK's text iterators count characters) and in UTF-16 units.
// A code-point offset past the end gives size(); a UTF-16 offset inside a pair counts the pair.
std::size_t utf16OffsetOfCodePoint(std::u16string_view text, std::size_t codePoints);
std::size_t codePointOffsetOf(std::u16string_view text, std::size_t utf16Offset);

// Unicode-aware simple lower and upper casing, one code point to one code point,
// so offsets stay valid.
std::u16string toLower(std::u16string_view text);
std::u16string toUpper(std::u16string_view text);
char16_t toLowerUnit(char16_t c);  // BMP only; surrogates unchanged

// Trims Unicode white space (as JavaScript's String.prototype.trim does) from both ends.
std::u16string_view trim(std::u16string_view text);
std::string_view trim(std::string_view utf8);
bool isWhiteSpace(char32_t c);
// The lines of a text, without their "\n"; a last line without one counts, a final "\n" adds
// no empty line. Views into `text`.
std::vector<std::string_view> splitLines(std::string_view text);

// Convenience for literals and tests.
inline std::u16string u16(std::string_view utf8) { return toU16(utf8); }
inline std::string u8(std::u16string_view utf16) { return toU8(utf16); }

}  // namespace cv::text
