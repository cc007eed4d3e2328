// UTF-8 <-> UTF-16 conversion, byte-index maps, surrogate-safe cuts, case and trim helpers.
#include "platform/text.h"

#include <glib.h>

#include <algorithm>
#include <cstring>

namespace cv::text {

namespace {

// Stands for malformed input in both directions: a broken UTF-8 sequence in toU16 and a lone
// surrogate in scalarAt. The trim for UTF-8 also returns it for bytes it does not decode, which
// works because it is not white space.
constexpr char32_t kReplacement = 0xFFFD;

// Splits a code point above U+FFFF into a pair: U+1F600 less 0x10000 is 0xF600, whose top bits
// 0x3D give D83D and whose low ten bits 0x200 give DE00.
void appendU16(std::u16string& out, char32_t cp) {
  if (cp < 0x10000) {
    out.push_back(static_cast<char16_t>(cp));
  } else {
    cp -= 0x10000;
    out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
    out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
  }
}

// Expects a code point that is not a surrogate, which scalarAt ensures for toU8. U+20AC takes the
// three-byte branch and becomes E2 82 AC.
void appendU8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

// The limits must stay equal to those in appendU8: utf8OffsetsOf adds these lengths up without
// encoding, and its offsets have to fit the bytes that toU8 writes.
int u8Length(char32_t cp) {
  if (cp < 0x80) return 1;
  if (cp < 0x800) return 2;
  if (cp < 0x10000) return 3;
  return 4;
}

// Code point at i with lone surrogates replaced by U+FFFD, for encoding to UTF-8.
char32_t scalarAt(std::u16string_view s, std::size_t i, std::size_t* units) {
  // Reads s[i] unchecked, so i must be below s.size(), and units must not be null.
  char16_t c = s[i];
  if (isHighSurrogate(c) && i + 1 < s.size() && isLowSurrogate(s[i + 1])) {
    *units = 2;
    return 0x10000 + ((char32_t(c) - 0xD800) << 10) + (char32_t(s[i + 1]) - 0xDC00);
  }
  *units = 1;
  if (isHighSurrogate(c) || isLowSurrogate(c)) return kReplacement;
  return c;
}

// Maps a code point by a GLib case function; keeps it when the result would change the
// number of UTF-16 units.
template <typename F>
std::u16string mapCase(std::u16string_view text, F f) {
  std::u16string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    char16_t c = text[i];
    if (c < 0x80) {
      // ASCII skips the GLib call. Only the address of g_unichar_tolower selects lowering; any
      // other f gets the upper-case branch here.
      if (f == &g_unichar_tolower)
        out.push_back(c >= 'A' && c <= 'Z' ? static_cast<char16_t>(c + 32) : c);
      else
        out.push_back(c >= 'a' && c <= 'z' ? static_cast<char16_t>(c - 32) : c);
      ++i;
      continue;
    }
    std::size_t n = 1;
    char32_t cp = codePointAt(text, i, &n);
    // codePointAt gives a lone surrogate back as a single unit. It is copied as it is, not
    // replaced as in toU8, so malformed text survives a case change.
    if (n == 1 && (isHighSurrogate(c) || isLowSurrogate(c))) {
      out.push_back(c);
    } else {
      char32_t m = f(cp);
      // Crossing U+10000 would turn one unit into two or the reverse. Keeping the original there
      // makes the output exactly as long as the input, so an offset into one is good for the
      // other.
      if ((m < 0x10000) != (cp < 0x10000)) m = cp;
      appendU16(out, m);
    }
    i += n;
  }
  return out;
}

}  // namespace

std::u16string toU16(std::string_view utf8) {
  // Never more UTF-16 units than UTF-8 bytes: write into a buffer of that size, then shrink.
  std::u16string out(utf8.size(), u'\0');
  char16_t* o = out.data();
  const auto* p = reinterpret_cast<const unsigned char*>(utf8.data());
  const std::size_t n = utf8.size();
  std::size_t i = 0;
  auto put = [&o](char32_t cp) {
    if (cp < 0x10000) {
      *o++ = static_cast<char16_t>(cp);
    } else {
      cp -= 0x10000;
      *o++ = static_cast<char16_t>(0xD800 + (cp >> 10));
      *o++ = static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
    }
  };
  while (i < n) {
    unsigned char b = p[i];
    if (b < 0x80) {
      // Fast path over a run of ASCII, eight bytes at a time.
      while (i + 8 <= n) {
        std::uint64_t w;
        std::memcpy(&w, p + i, 8);
        // A high bit in any of the eight bytes means a non-ASCII byte among them; the bytewise
        // loop below then takes the ASCII ones before it. The mask is the same for every byte, so
        // the machine's byte order does not matter.
        if (w & 0x8080808080808080ull) break;
        for (int k = 0; k < 8; ++k) o[k] = p[i + k];
        o += 8;
        i += 8;
      }
      while (i < n && p[i] < 0x80) *o++ = p[i++];
      continue;
    }
    int need;
    char32_t cp;
    unsigned char lo = 0x80, hi = 0xBF;  // bounds of the second byte
    // C0 and C1 could only start overlong forms, so they fall to the last branch with stray
    // continuation bytes and F5 to FF, each giving one U+FFFD.
    if (b >= 0xC2 && b <= 0xDF) {
      need = 1;
      cp = b & 0x1F;
    } else if (b >= 0xE0 && b <= 0xEF) {
      need = 2;
      cp = b & 0x0F;
      if (b == 0xE0) lo = 0xA0;  // no overlongs
      if (b == 0xED) hi = 0x9F;  // no surrogates
    } else if (b >= 0xF0 && b <= 0xF4) {
      need = 3;
      cp = b & 0x07;
      if (b == 0xF0) lo = 0x90;
      if (b == 0xF4) hi = 0x8F;  // nothing above U+10FFFF
    } else {
      *o++ = char16_t(kReplacement);
      ++i;
      continue;
    }
    // Consume the longest valid prefix; a broken sequence becomes one U+FFFD.
    std::size_t j = i + 1;
    bool ok = true;
    for (int k = 0; k < need; ++k, ++j) {
      unsigned char lower = k == 0 ? lo : 0x80;
      unsigned char upper = k == 0 ? hi : 0xBF;
      if (j >= n || p[j] < lower || p[j] > upper) {
        ok = false;
        break;
      }
      // Each continuation byte adds six bits: for E2 82 AC, cp goes from 0x2 to 0x82 to 0x20AC.
      cp = (cp << 6) | (p[j] & 0x3F);
    }
    put(ok ? cp : kReplacement);
    // On failure j is at the byte that did not fit, which is read again as a possible lead byte:
    // E2 82 41 gives U+FFFD and then "A". Since j starts at i + 1, the loop always advances.
    i = j;
  }
  out.resize(static_cast<std::size_t>(o - out.data()));
  return out;
}

std::string toU8(std::u16string_view utf16) {
  std::string out;
  // Only a starting guess; a unit can need three bytes, and the string grows if so.
  out.reserve(utf16.size() + utf16.size() / 2);
  for (std::size_t i = 0; i < utf16.size();) {
    char16_t c = utf16[i];
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
      ++i;
      continue;
    }
    std::size_t units = 1;
    appendU8(out, scalarAt(utf16, i, &units));
    i += units;
  }
  return out;
}

// Gives one entry per UTF-16 unit plus a last one holding the total byte length. For "a", U+00E9,
// U+1F600 the map is 0, 1, 3, 3, 7. A lone surrogate counts three bytes, as U+FFFD does in toU8.
std::vector<int> utf8OffsetsOf(std::u16string_view utf16) {
  std::vector<int> map;
  map.reserve(utf16.size() + 1);
  int byte = 0;
  for (std::size_t i = 0; i < utf16.size();) {
    std::size_t units = 1;
    char32_t cp = scalarAt(utf16, i, &units);
    for (std::size_t k = 0; k < units; ++k) map.push_back(byte);
    byte += u8Length(cp);
    i += units;
  }
  map.push_back(byte);
  return map;
}

int utf16OffsetFor(const std::vector<int>& utf8Offsets, int byteOffset) {
  if (utf8Offsets.empty() || byteOffset <= 0) return 0;
  // Needs the ascending order that utf8OffsetsOf produces. The entry before the first greater one
  // is the character holding the byte: with 0, 1, 3, 3, 7, byte 5 finds index 3, and the loop
  // below moves it to 2. A byte offset past the end gives the text's length.
  auto it = std::upper_bound(utf8Offsets.begin(), utf8Offsets.end(), byteOffset);
  auto idx = static_cast<int>(it - utf8Offsets.begin()) - 1;
  // Both units of a surrogate pair share a byte offset: report the pair's start.
  while (idx > 0 && utf8Offsets[idx - 1] == utf8Offsets[idx]) --idx;
  return idx;
}

std::size_t safeCut(std::u16string_view text, std::size_t pos) {
  if (pos >= text.size()) return text.size();
  // Moves back, never forward, so cutTo stays within its limit but may return one unit less: a
  // lone pair cut to 1 gives an empty view.
  if (pos > 0 && isLowSurrogate(text[pos]) && isHighSurrogate(text[pos - 1])) return pos - 1;
  return pos;
}

std::u16string_view cutTo(std::u16string_view text, std::size_t maxUnits) {
  return text.substr(0, safeCut(text, maxUnits));
}

// At or past the end it returns 0 with a length of 0, so a loop that steps by units must check the
// end itself. Lone surrogates come back unchanged, and units may be null.
char32_t codePointAt(std::u16string_view text, std::size_t i, std::size_t* units) {
  std::size_t n = 0;
  char32_t cp = 0;
  if (i < text.size()) {
    char16_t c = text[i];
    if (isHighSurrogate(c) && i + 1 < text.size() && isLowSurrogate(text[i + 1])) {
      n = 2;
      cp = 0x10000 + ((char32_t(c) - 0xD800) << 10) + (char32_t(text[i + 1]) - 0xDC00);
    } else {
      n = 1;
      cp = c;
    }
  }
  if (units) *units = n;
  return cp;
}

std::u16string toLower(std::u16string_view text) { return mapCase(text, &g_unichar_tolower); }
std::u16string toUpper(std::u16string_view text) { return mapCase(text, &g_unichar_toupper); }

// Sees one unit at a time, so characters stored as surrogate pairs keep their case here, while
// toLower does map them.
char16_t toLowerUnit(char16_t c) {
  if (c < 0x80) return c >= 'A' && c <= 'Z' ? static_cast<char16_t>(c + 32) : c;
  if (isHighSurrogate(c) || isLowSurrogate(c)) return c;
  gunichar m = g_unichar_tolower(c);
  return m < 0x10000 ? static_cast<char16_t>(m) : c;
}

// The set that JavaScript's trim removes. All of it lies below U+10000, so the UTF-16 trim can
// test single units without joining pairs.
bool isWhiteSpace(char32_t c) {
  switch (c) {
    case 0x09: case 0x0A: case 0x0B: case 0x0C: case 0x0D: case 0x20:
    case 0xA0: case 0x1680: case 0x2028: case 0x2029: case 0x202F:
    case 0x205F: case 0x3000: case 0xFEFF:
      return true;
    default:
      return c >= 0x2000 && c <= 0x200A;
  }
}

std::u16string_view trim(std::u16string_view text) {
  std::size_t b = 0, e = text.size();
  while (b < e && isWhiteSpace(text[b])) ++b;
  while (e > b && isWhiteSpace(text[e - 1])) --e;
  return text.substr(b, e - b);
}

// The pieces are views into text and keep any "\r". A final newline adds no empty piece: "a\n"
// gives one line, "a\n\nb" gives three, and an empty text gives none.
std::vector<std::string_view> splitLines(std::string_view text) {
  std::vector<std::string_view> out;
  while (!text.empty()) {
    const std::size_t nl = text.find('\n');
    out.push_back(text.substr(0, nl));
    if (nl == std::string_view::npos) break;
    text.remove_prefix(nl + 1);
  }
  return out;
}

std::string_view trim(std::string_view utf8) {
  // Decodes one code point at a position (valid sequences only; others are not white space).
  auto at = [&](std::size_t i, std::size_t* len) -> char32_t {
    auto b = static_cast<unsigned char>(utf8[i]);
    auto cont = [&](std::size_t k) {
      return i + k < utf8.size() && (static_cast<unsigned char>(utf8[i + k]) & 0xC0) == 0x80;
    };
    auto cb = [&](std::size_t k) { return char32_t(static_cast<unsigned char>(utf8[i + k]) & 0x3F); };
    // Three bytes are the longest form decoded, since no white space needs four; a four-byte lead
    // ends the trimming like any other text.
    if (b < 0x80) { *len = 1; return b; }
    if ((b & 0xE0) == 0xC0 && cont(1)) { *len = 2; return (char32_t(b & 0x1F) << 6) | cb(1); }
    if ((b & 0xF0) == 0xE0 && cont(1) && cont(2)) {
      *len = 3;
      return (char32_t(b & 0x0F) << 12) | (cb(1) << 6) | cb(2);
    }
    *len = 1;
    return kReplacement;
  };
  std::size_t b = 0, e = utf8.size();
  while (b < e) {
    std::size_t len = 1;
    char32_t c = at(b, &len);
    if (b + len > e || !isWhiteSpace(c)) break;
    b += len;
  }
  while (e > b) {
    // Step back to the start of the last character.
    std::size_t s = e - 1;
    while (s > b && (static_cast<unsigned char>(utf8[s]) & 0xC0) == 0x80 && e - s < 4) --s;
    std::size_t len = 1;
    char32_t c = at(s, &len);
    // The decoded character must end exactly at e. With a space followed by a stray 0x80, the step
    // back lands on the space, whose length 1 falls short of e, so both bytes stay.
    if (s + len != e || !isWhiteSpace(c)) break;
    e = s;
  }
  return utf8.substr(b, e - b);
}

// Stops at the end of the text when codePoints exceeds what it holds. A lone surrogate counts as
// one code point.
std::size_t utf16OffsetOfCodePoint(std::u16string_view text, std::size_t codePoints) {
  std::size_t i = 0;
  for (; i < text.size() && codePoints > 0; --codePoints) {
    i += (isHighSurrogate(text[i]) && i + 1 < text.size() && isLowSurrogate(text[i + 1])) ? 2 : 1;
  }
  return i;
}

std::size_t codePointOffsetOf(std::u16string_view text, std::size_t utf16Offset) {
  const std::size_t end = std::min(utf16Offset, text.size());
  std::size_t n = 0;
  for (std::size_t i = 0; i < end; ++n) {
    // The pair test looks at the whole text, not just up to end, so an offset inside a pair counts
    // the full pair: for U+1F600 alone, offset 1 gives 1, which utf16OffsetOfCodePoint turns into
    // 2.
    i += (isHighSurrogate(text[i]) && i + 1 < text.size() && isLowSurrogate(text[i + 1])) ? 2 : 1;
  }
  return n;
}

}  // namespace cv::text
