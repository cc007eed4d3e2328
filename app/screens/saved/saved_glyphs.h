// The icon glyphs (Material Icons code points) of saved items, their folders and the history.
#pragma once

#include "screens/item_resolver.h"

namespace cv::saved_glyphs {

inline constexpr char32_t kFolder = 0xE2C7;
inline constexpr char32_t kFolderOpen = 0xE2C8;  // outline form of an unfiled item's button
inline constexpr char32_t kFolderOff = 0xEB83;
inline constexpr char32_t kNewFolder = 0xE2CC;
inline constexpr char32_t kFolderDelete = 0xEB34;
inline constexpr char32_t kFolderCopy = 0xEBBD;
inline constexpr char32_t kRename = 0xE9A2;
inline constexpr char32_t kCheck = 0xE5CA;
inline constexpr char32_t kHistory = 0xE889;
inline constexpr char32_t kSweep = 0xE16C;
inline constexpr char32_t kClose = 0xE5CD;
inline constexpr char32_t kApps = 0xE5C3;
inline constexpr char32_t kBookmark = 0xE866;
inline constexpr char32_t kBookmarks = 0xE98B;
inline constexpr char32_t kStickyNote = 0xF1FC;
inline constexpr char32_t kHighlighter = 0xE25F;

// The glyph of an entry's section.
constexpr char32_t forIcon(SavedIcon icon) {
  switch (icon) {
    case SavedIcon::musicNote:
      return 0xE405;
    case SavedIcon::openBook:
      return 0xEA19;
    case SavedIcon::sparkle:
      return 0xE65F;
    case SavedIcon::library:
      return 0xE54B;
    case SavedIcon::sunOutline:
      return 0xE430;
    case SavedIcon::openBookOutline:
      return 0xE0E0;
    case SavedIcon::book:
      break;
  }
  return 0xE865;
}

}  // namespace cv::saved_glyphs
