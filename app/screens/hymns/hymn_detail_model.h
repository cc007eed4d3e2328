// What the hymn page shows: the text in its language (the user's edit winning), the verse and
// chorus blocks with their highlights, the share text, the neighbours and the number jump.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "models/hymn.h"

namespace cv {

class AppState;

// The text the page shows and where it comes from.
struct HymnShownText {
  std::string lang;  // "en" or "sn"
  HymnText text;     // the user's edit in that language, else the built-in text
  bool edited = false;
};
HymnShownText hymnShownText(const AppState& state, std::string_view hymnalId, const Hymn& hymn);

// One tappable block: a verse, or a chorus after each verse (one highlight for them all).
struct HymnBlock {
  bool chorus = false;
  int number = 0;       // verse number from 1; 0 for the chorus
  int index = 0;        // highlight index: the verse index from 0, -1 for the chorus
  std::u16string text;
  std::string label;    // "VERSE 2", "CHORUS"
  bool highlighted = false;
};
std::vector<HymnBlock> hymnBlocks(const AppState& state, const std::string& itemKey, const HymnText& text);

// How many of `blocks`, from the first, can stand in a page `height` logical pixels tall at
// text scale `scale`. Each block is taken at its own lines only (no wrapping) and the page's
// head at its least, so the count is never below the blocks a first frame shows: the page
// lays out only those before its first frame and the rest after it.
std::size_t hymnBlocksInView(const std::vector<HymnBlock>& blocks, double scale, int height);

// "12. Title", a blank line, then each verse as "i." on its own line above its text, the
// chorus once after verse 1 under "[Chorus]"; trimmed at both ends.
std::u16string hymnShareText(int number, const HymnText& text);

// The hymn `delta` places from the first sibling numbered `number`; null when there is none,
// no sibling has that number, or the place falls outside the list.
const Hymn* hymnSibling(const std::vector<Hymn>& siblings, int number, int delta);
// The first sibling numbered `number`, or null.
const Hymn* hymnByNumber(const std::vector<Hymn>& siblings, int number);

// The number dialog's field: the typed or pasted text with every non-digit dropped.
std::string hymnNumberDigits(std::string_view typed);
// The field's text as a hymn number; nullopt when empty or too long to be one.
std::optional<int> parseHymnNumber(std::string_view digits);
// The short message for a number no sibling has: "No results · #999".
std::string hymnNumberMissing(int number);

}  // namespace cv
