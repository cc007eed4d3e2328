// The credits of what convert_content writes, one per conversion step, from its sources'
// metadata (npm package files, module configurations, Debian copyright files, picture
// metadata) and the figures the step measured.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "asv.h"
#include "credit_file.h"
#include "crossrefs.h"

namespace cv::tools {

// An npm package as its package.json and licence file describe it.
struct NpmFacts {
  std::string name, version, license;  // license: the package.json's "license"
  std::string licenseKind;             // "MIT License" when the licence file holds that text
  std::string copyrightLine;           // the licence file's first "Copyright ..." line
};
NpmFacts npmFacts(std::string_view packageJson, std::string_view licenseText);
// "the npm package N V (package licence L; its licence file: the MIT License, Copyright ...)"
std::string npmProvenance(const NpmFacts& p);

CreditFile asvCredit(const NpmFacts& package, const AsvFigures& f);

// The songbook's own notice: its first "Copyright" comment line, and whether it grants the
// GPL version 2 or later.
struct SongbookFacts {
  std::string copyrightLine;
  bool gpl2OrLater = false;
};
SongbookFacts songbookFacts(std::string_view sbd);
CreditFile hymnsCredit(const SongbookFacts& songbook, std::size_t hymns, std::size_t songs);

struct BookFigures {
  std::string title, author;
  int year = 0;
  std::size_t chapters = 0, paragraphs = 0;
};
// `classics` from the Gutenberg package, `treasury` from its module, `programme` made from the KJV.
CreditFile libraryCredit(const NpmFacts& gutenberg, const std::vector<BookFigures>& classics,
                         const ModuleFacts& tdavid, const BookFigures& treasury,
                         const BookFigures& programme);

CreditFile samplesCredit(std::size_t weeks, std::size_t lessons, std::size_t beliefs,
                         std::size_t devotionalDays);

CreditFile crossrefsCredit(const NpmFacts& package, const CrossRefFigures& f);

struct CommentaryFigures {
  std::size_t entries = 0, books = 0;
};
CreditFile commentaryCredit(const ModuleFacts& mhcc, const CommentaryFigures& henry,
                            const ModuleFacts& scofield, const CommentaryFigures& notes);

// A picture and where it is from, as its source's metadata gives them.
struct PictureSource {
  std::string name;     // the source file's stem ("open_bible_01_01", "aitzgorri")
  std::string author;   // "" when the metadata names none
  std::string license;  // "CC-BY-4.0", "CC0-1.0", "public-domain" ...
};
// The author in an SVG's metadata: the title of its dc:creator.
std::string svgCreator(std::string_view svg);
CreditFile picturesCredit(const std::vector<PictureSource>& tiles,
                          const std::vector<PictureSource>& photos);

}  // namespace cv::tools
