// The verse image card of a verse selection, opened from the reader's Image action.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "data/verse_spans.h"
#include "platform/future.h"
#include "screens/bible/reader_share_texts.h"

namespace cv {

struct ScreenContext;

// Opens the image sheet from the bottom over the whole window for `verses` under `reference`,
// with the italic ranges by verse number, the verse link, the version's abbreviation (possibly
// empty) and its name. The sheet previews the card and saves it as a PNG into the user's
// downloads folder; it completes when the sheet closes. Main thread only.
Future<void> shareVerseImage(ScreenContext& context, const std::map<int, std::vector<TextRange>>& italics,
                             const std::string& link, const std::u16string& reference,
                             const std::vector<CardVerse>& verses, const std::string& abbrev,
                             const std::string& versionName);

}  // namespace cv
