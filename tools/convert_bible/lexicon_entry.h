// One entry of the Strong's dictionaries, read from a dictionary module's TEI markup.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace cv::tools {

// The six lexicon fields, UTF-8, whitespace normalised.
struct LexiconEntry {
  std::string w;  // the Hebrew or Greek word
  std::string t;  // transliteration
  std::string p;  // pronunciation
  std::string s;  // short definition: the sense text
  std::string d;  // long definition: the derivation, and remarks such as "Compare G5368."
  std::string k;  // the KJV renderings

  // Parses one entry. Nothing for entries the dictionary marks as unused or that carry no text.
  // Cross references inside the text read "H430" / "G25" (no leading zeros).
  static std::optional<LexiconEntry> fromTei(std::string_view tei);
};

}  // namespace cv::tools
