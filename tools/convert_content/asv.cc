// The source nests osis.osisText.div[book].chapter[].verse[] with "-osisID" "Gen.1.1" and
// "text"; books come in canonical order.
#include "asv.h"

#include <stdexcept>

#include "osis_pieces.h"

namespace cv::tools {
namespace {

namespace json = boost::json;

// A lone object where the source had one element stands for a one-element list.
const json::array asList(const json::value& v) {
  if (v.is_array()) return v.as_array();
  return json::array{v};
}

// Only the bracket characters go; the words between them stay, so "[was] good" becomes "was good"
// before squeeze runs.
std::string plainVerse(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text)
    if (c != '[' && c != ']') out += c;
  return squeeze(out);
}

}  // namespace

json::object Asv::build(std::string_view source, std::string& report, AsvFigures* figures) {
  const json::value doc = json::parse(source);
  const json::array books = asList(doc.at("osis").at("osisText").at("div"));
  if (books.size() != 66) throw std::runtime_error("the ASV has " + std::to_string(books.size()) + " books, not 66");
  json::object top;
  std::size_t chapterCount = 0, verses = 0, supplied = 0;
  for (std::size_t b = 0; b < books.size(); ++b) {
    json::object bookObj;
    const json::array chapters = asList(books[b].at("chapter"));
    for (std::size_t c = 0; c < chapters.size(); ++c) {
      // Expected ids are built from position: in the book "Gen", c = 1 demands "Gen.2". A missing,
      // repeated or swapped chapter therefore throws where the run first breaks.
      const std::string chapterId = std::string(books[b].at("-osisID").as_string()) + "." + std::to_string(c + 1);
      if (chapters[c].at("-osisID").as_string() != chapterId)
        throw std::runtime_error("ASV chapter out of order at " + chapterId);
      json::array list;
      for (const json::value& v : asList(chapters[c].at("verse"))) {
        // The list grows by one per accepted verse, so its size plus one is the next verse number:
        // with two verses stored, only "Gen.1.3" passes.
        const std::string id = chapterId + "." + std::to_string(list.size() + 1);
        if (v.at("-osisID").as_string() != id) throw std::runtime_error("ASV verse out of order at " + id);
        const std::string_view raw = v.at("text").as_string();
        // Tested on the raw text because plainVerse removes the brackets; a verse with several
        // bracketed words still counts once.
        if (raw.find('[') != std::string_view::npos) ++supplied;
        std::string text = plainVerse(raw);
        if (text.empty()) throw std::runtime_error("empty ASV verse " + id);
        list.emplace_back(std::move(text));
        ++verses;
      }
      bookObj.emplace(std::to_string(c + 1), std::move(list));
      ++chapterCount;
    }
    top.emplace(std::to_string(b + 1), std::move(bookObj));
  }
  // Reached only when every check has passed, so a throw leaves report and figures as the caller
  // had them.
  report = std::to_string(verses) + " verses, " + std::to_string(supplied) + " with supplied words";
  if (figures) *figures = {books.size(), chapterCount, verses, supplied};
  return top;
}

}  // namespace cv::tools
