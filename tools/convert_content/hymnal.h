// Reads a songbook in the LaTeX songs package's format (.sbd) into the app's hymnals: the songs
// whose credit line says public domain, numbered from 1 in the book's order, with chords,
// macros and accents turned into plain text.
#pragma once

#include <boost/json.hpp>

#include <string>
#include <string_view>
#include <vector>

namespace cv::tools {

struct Song {
  std::string title;
  std::vector<std::string> verses;  // lines joined by line feeds
  std::string chorus;               // the first chorus; "" when there is none
  bool publicDomain = false;
};

class Hymnal {
 public:
  static std::vector<Song> parse(std::string_view sbd);
  // Plain text of one line of song markup.
  static std::string plainLine(std::string_view line);
  // hymnal_new.json and cis_hymnal.json (English only) from the public-domain songs.
  static void build(std::string_view sbd, boost::json::array& hymnal, boost::json::object& cis,
                    std::string& report);
};

}  // namespace cv::tools
