// The credits of what convert_bible writes: the KJV (with its book list and daily verses), the
// WEB, the red letters, the Strong's numbers and the Strong's dictionaries, from each module's
// configuration, its Debian package's copyright file and the figures measured while converting.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "credit_file.h"
#include "osis_renderer.h"

namespace cv::tools {

// book -> chapter -> rendered verses (verse n at n - 1)
using RenderedBooks = std::map<int, std::map<int, std::vector<RenderedVerse>>>;

struct TextFigures {
  long long books = 0, chapters = 0, verses = 0;
  long long italicSpans = 0, italicVerses = 0;
  long long redSpans = 0, redVerses = 0, redDropped = 0;
  WordCoverage words;
  long long tagsDropped = 0;
  int johnThreeRedThrough = 0;  // the last verse of John 3 with red text, 0 when none
};
TextFigures measureText(const RenderedBooks& books);

struct LexiconFigures {
  long long entries = 0;  // written
  long long skipped = 0;  // numbered entries the module marks unused or leaves empty
  int first = 0, last = 0;
};

struct BibleCreditInput {
  ModuleFacts kjv, web, hebrew, greek;
  TextFigures kjvText, webText;
  LexiconFigures hebrewEntries, greekEntries;
  long long dailyVerses = 0;
};

// (stem, credit) in the order of the screen's index.
std::vector<std::pair<std::string, CreditFile>> bibleCredits(const BibleCreditInput& in);

}  // namespace cv::tools
