// Wording of the content credits; every figure in them is one the conversion measured.
#include "content_credits.h"

#include <boost/json.hpp>

#include <map>

namespace cv::tools {
namespace {

std::string firstLineStarting(std::string_view text, std::string_view lead) {
  while (!text.empty()) {
    const std::size_t nl = text.find('\n');
    // On a last line without a newline nl is npos, and substr then takes all that is left; the
    // break below ends the loop after that line.
    std::string_view line = text.substr(0, nl);
    while (!line.empty() && (line.front() == ' ' || line.front() == '%' || line.front() == '\t'))
      line.remove_prefix(1);
    while (!line.empty() && (line.back() == ' ' || line.back() == '\r')) line.remove_suffix(1);
    if (line.starts_with(lead)) return std::string(line);
    if (nl == std::string_view::npos) break;
    text.remove_prefix(nl + 1);
  }
  return {};
}

// Gives the wording for the credits; a short name not listed here is passed through unchanged.
// picturesCredit compares the short name itself, so the keys here and there must stay the same.
std::string licenceName(const std::string& shortName) {
  if (shortName == "CC-BY-4.0") return "Creative Commons Attribution 4.0 (CC BY 4.0)";
  if (shortName == "CC0-1.0") return "CC0 1.0";
  if (shortName == "public-domain") return "public domain";
  return shortName;
}

// "Aitzol Berasategi, 2018" -> "Aitzol Berasategi (2018)"
std::string byline(const std::string& author) {
  const std::size_t comma = author.rfind(", ");
  // The suffix ", 2018" is six characters long, so only a tail of exactly four characters after
  // the last comma and space moves into brackets.
  if (comma != std::string::npos && author.size() - comma == 6)
    return author.substr(0, comma) + " (" + author.substr(comma + 2) + ")";
  return author;
}

std::string bookSize(const BookFigures& b) {
  return counted(static_cast<long long>(b.chapters), "chapter", "chapters") + " and " +
         counted(static_cast<long long>(b.paragraphs), "paragraph", "paragraphs");
}

// "“Title” (Author, 1909; more)"
std::string bookLine(const BookFigures& b, const std::string& more = "") {
  // Each separator is added only when something stands before it. An author, 1909 and more give
  // "Author, 1909; more"; without the author it is "1909; more". A year of 0 or less is left out,
  // and with nothing to show the title stands without brackets.
  std::string inside = b.author;
  if (b.year > 0) inside += (inside.empty() ? "" : ", ") + std::to_string(b.year);
  if (!more.empty()) inside += (inside.empty() ? "" : "; ") + more;
  return inside.empty() ? quoted(b.title) : quoted(b.title) + " (" + inside + ")";
}

}  // namespace

// Collects what a package says about itself from two sources, kept apart so that npmProvenance can
// report both: the fields of its package.json and the text of its licence file. Throws when
// packageJson is not valid JSON or its top level is not an object.
NpmFacts npmFacts(std::string_view packageJson, std::string_view licenseText) {
  NpmFacts f;
  const boost::json::object pkg = boost::json::parse(packageJson).as_object();
  // A key that is absent or holds something other than a string, such as a licence given as an
  // object, yields an empty string instead of throwing.
  const auto field = [&](const char* key) {
    const boost::json::value* v = pkg.if_contains(key);
    return v && v->is_string() ? std::string(v->as_string()) : std::string();
  };
  f.name = field("name");
  f.version = field("version");
  f.license = field("license");
  // The kind is judged by this sentence of the licence text, not by the license field. The
  // sentence must stand unbroken on one line to be found; otherwise licenseKind keeps its initial
  // value.
  if (licenseText.find("Permission is hereby granted, free of charge") != std::string_view::npos)
    f.licenseKind = "the MIT License";
  f.copyrightLine = firstLineStarting(licenseText, "Copyright");
  return f;
}

std::string npmProvenance(const NpmFacts& p) {
  std::string s = "the npm package " + p.name + " " + p.version;
  std::string notes;
  if (!p.license.empty()) notes = "package licence " + p.license;
  // Either fact is enough to mention the licence file; without this test the words "its licence
  // file: " could stand with nothing after them.
  if (!p.licenseKind.empty() || !p.copyrightLine.empty()) {
    std::string file = p.licenseKind;
    if (!p.copyrightLine.empty()) file += (file.empty() ? "" : ", ") + p.copyrightLine;
    notes += (notes.empty() ? "" : "; ") + std::string("its licence file: ") + file;
  }
  return notes.empty() ? s : s + " (" + notes + ")";
}

// The figures have the type Asv::build fills. f.supplied counts verses, not single words, which is
// why the sentence speaks of verses with supplied words.
CreditFile asvCredit(const NpmFacts& package, const AsvFigures& f) {
  return {"Scripture \u2014 English (ASV)",
          {"assets/data/bible_asv.json"},
          "",
          {"The American Standard Version (1901), public domain, from " + npmProvenance(package) +
           ", whose ASV text is an OSIS edition of the Free Bible Software Group. Verbatim: " +
           counted(static_cast<long long>(f.books), "book", "books") + ", " +
           counted(static_cast<long long>(f.chapters), "chapter", "chapters") + " and " +
           counted(static_cast<long long>(f.verses), "verse", "verses") + "; in the " +
           counted(static_cast<long long>(f.supplied), "verse", "verses") +
           " with words the translators supplied, the source's brackets are left out and the words "
           "kept."}};
}

SongbookFacts songbookFacts(std::string_view sbd) {
  SongbookFacts f;
  f.copyrightLine = firstLineStarting(sbd, "Copyright");
  // All three phrases must occur, in any order and anywhere in the text, before the credit says
  // "GPL 2 or later"; naming the licence without the "any later version" wording is not enough.
  f.gpl2OrLater = sbd.find("GNU General Public License") != std::string_view::npos &&
                  sbd.find("either version 2") != std::string_view::npos &&
                  sbd.find("any later version") != std::string_view::npos;
  return f;
}

CreditFile hymnsCredit(const SongbookFacts& songbook, std::size_t hymns, std::size_t songs) {
  std::string notice = "songs.sbd";
  if (!songbook.copyrightLine.empty()) notice += ", " + songbook.copyrightLine;
  if (songbook.gpl2OrLater) notice += ", GPL 2 or later for the songbook file";
  // hymns must not exceed songs: the subtraction is unsigned and would wrap to a huge count. With
  // 20 songs and 8 hymns, 12 are reported as left out; exactly 1 switches the verb below to "is".
  const std::size_t left = songs - hymns;
  return {"Hymns",
          {"assets/data/hymnal_new.json", "assets/data/cis_hymnal.json"},
          "",
          {"The " + counted(static_cast<long long>(hymns), "song", "songs") +
           " marked public domain in the sample "
           "songbook of the LaTeX songs package (" +
           notice +
           "), from Debian's texlive-music. Their words are "
           "public domain. Chords and markup are left out, and the songbook's other " +
           counted(static_cast<long long>(left), "song, which is", "songs, which are") +
           " not marked public domain, " + (left == 1 ? "is" : "are") +
           " not included. The multilingual hymnal holds the same hymns in English only."}};
}

CreditFile libraryCredit(const NpmFacts& gutenberg, const std::vector<BookFigures>& classics,
                         const ModuleFacts& tdavid, const BookFigures& treasury,
                         const BookFigures& programme) {
  // Joins the classics as a spoken list: two give "A and B", three give "A, B and C". Each book's
  // size goes inside its brackets through bookLine's second argument, while the treasury's size
  // follows its provenance instead.
  std::string first;
  for (std::size_t i = 0; i < classics.size(); ++i)
    first += (i == 0                     ? ""
              : i + 1 == classics.size() ? " and "
                                         : ", ") +
             bookLine(classics[i], bookSize(classics[i]));
  first += ": public-domain Project Gutenberg e-texts from " + npmProvenance(gutenberg) +
           ". The Gutenberg licence trailer is left out and hard-wrapped lines are joined into "
           "paragraphs.";
  return {"Library books",
          {"assets/data/pelk_index.json", "assets/data/guides_index.json",
           "assets/data/book_ball_and_cross.json", "assets/data/book_paradise_lost.json",
           "assets/data/book_treasury_of_david.json", "assets/data/book_da.json"},
          "",
          {first,
           bookLine(treasury) + ": public domain, " + moduleProvenance(tdavid) +
               "; one chapter per psalm, " + bookSize(treasury) + ".",
           quoted(programme.title) +
               " (DA): sample content made by the build, not a published book: the Gospels "
               "of the King James Version (public domain), cut at verse boundaries into the " +
               bookSize(programme) + " the programme's schedule reads."}};
}

CreditFile samplesCredit(std::size_t weeks, std::size_t lessons, std::size_t beliefs,
                         std::size_t devotionalDays) {
  return {
      "Sample lessons, course, beliefs and devotional",
      {"assets/data/ss_index.json", "assets/data/ss_sample_en.json",
       "assets/data/ss_sample_en_teacher.json", "assets/data/doctrines_en.json",
       "assets/data/beliefs.json", "assets/data/devotional_index.json",
       "assets/data/devotional_sample.json"},
      "",
      {"The Sabbath School quarter of " + counted(static_cast<long long>(weeks), "week", "weeks") +
       " with its teacher comments, the doctrine course of " +
       counted(static_cast<long long>(lessons), "lesson", "lessons") + ", the " +
       counted(static_cast<long long>(beliefs), "statement", "statements") +
       " of belief and the devotional \u201CMorning Light\u201D of " +
       counted(static_cast<long long>(devotionalDays), "day", "days") +
       " are sample content written for this app and labelled as such. They are not published "
       "lessons, "
       "statements or devotionals. They are free to use with the app; their Bible quotations are "
       "from the "
       "King James Version (public domain). No Shona lessons or beliefs are included."}};
}

// The singular and plural forms handed to counted for f.self include the verb, so "was" or "were"
// agrees with the number.
CreditFile crossrefsCredit(const NpmFacts& package, const CrossRefFigures& f) {
  return {"Cross-references \u2014 Treasury of Scripture Knowledge",
          {"assets/data/crossrefs_tsk.json"},
          "",
          {"The Treasury of Scripture Knowledge (about 1880), public domain, as packed in " +
           npmProvenance(package) + ": " +
           counted(static_cast<long long>(f.targets), "reference", "references") + " from " +
           counted(static_cast<long long>(f.verses), "verse", "verses") +
           ". The source marks no words, so each "
           "verse has one anchor over its whole text, and the list works on every version. " +
           counted(static_cast<long long>(f.self), "reference of a verse to itself was",
                   "references of a verse to itself were") +
           " dropped. References keep the work's own order."}};
}

CreditFile commentaryCredit(const ModuleFacts& mhcc, const CommentaryFigures& henry,
                            const ModuleFacts& scofield, const CommentaryFigures& notes) {
  // Shared by both commentaries so their paragraphs keep one form; empty years drop the bracket
  // after the title. Each module must be passed with its own figures, since nothing here checks
  // that they belong together.
  const auto para = [](const ModuleFacts& m, const CommentaryFigures& f, const std::string& years) {
    return quoted(m.description) + (years.empty() ? std::string() : " (" + years + ")") + ", " +
           moduleProvenance(m) + ": " +
           counted(static_cast<long long>(f.entries), "comment", "comments") + " on " +
           counted(static_cast<long long>(f.books), "book", "books") + " of the Bible.";
  };
  return {"Commentary",
          {"assets/data/pelk_commentary.json", "assets/data/pelk_commentary_sources.json"},
          "",
          {para(mhcc, henry, "1706\u20131721"), para(scofield, notes, ""),
           "Both are public domain; their text is kept as written, each comment on its printed "
           "verse range."}};
}

// Finds the creator's name by plain text search, not XML parsing, so entities in the name stay as
// written. Returns an empty string when there is no creator or no title inside it.
std::string svgCreator(std::string_view svg) {
  // The tag is searched without its closing ">" so that an element with attributes also matches.
  const std::size_t creator = svg.find("<dc:creator");
  if (creator == std::string_view::npos) return {};
  const std::size_t end = svg.find("</dc:creator>", creator);
  // Searching from the creator skips a title that stands earlier, such as the drawing's own. The
  // next test rejects one that comes after the creator element has closed, which would name
  // something else.
  const std::size_t title = svg.find("<dc:title>", creator);
  if (title == std::string_view::npos || (end != std::string_view::npos && title > end)) return {};
  // 10 is the length of "<dc:title>", so from points at the first character of the name.
  const std::size_t from = title + 10;
  const std::size_t to = svg.find('<', from);
  if (to == std::string_view::npos) return {};
  std::string name(svg.substr(from, to - from));
  while (!name.empty() && name.back() == ' ') name.pop_back();
  while (!name.empty() && name.front() == ' ') name.erase(0, 1);
  return name;
}

CreditFile picturesCredit(const std::vector<PictureSource>& tiles,
                          const std::vector<PictureSource>& photos) {
  std::string tileText =
      "Tiles: rendered from public-domain clip art of the Open Clip Art Library (Debian's "
      "openclipart-svg): ";
  for (std::size_t i = 0; i < tiles.size(); ++i) {
    tileText += (i == 0 ? "" : ", ") + tiles[i].name;
    if (!tiles[i].author.empty()) tileText += " by " + tiles[i].author;
  }
  tileText += ".";
  // Photos grouped by licence, in the order each licence first appears.
  std::vector<std::string> order;
  // The map sorts by licence name, so order keeps the sequence of first appearance beside it. The
  // pointers refer to elements of photos, which outlives this map.
  std::map<std::string, std::vector<const PictureSource*>> byLicence;
  for (const PictureSource& p : photos) {
    // This test must come before the next line, where operator[] creates the key and would make
    // each licence look already seen.
    if (!byLicence.contains(p.license)) order.push_back(p.license);
    byLicence[p.license].push_back(&p);
  }
  std::string photoText = "Backdrops: scaled and cropped from Debian's lomiri-wallpapers";
  bool ccBy = false;
  // Photos 1, 2 and 3 under licences A, B and A give two groups: 1 and 3 "under" A, then 2 "under"
  // B, parted by a semicolon. Without photos the loop adds nothing and the sentence ends after the
  // package name.
  for (std::size_t g = 0; g < order.size(); ++g) {
    const auto& group = byLicence[order[g]];
    photoText += g == 0 ? ": " : "; ";
    for (std::size_t i = 0; i < group.size(); ++i) {
      photoText += (i == 0 ? "" : ", ") + quoted(group[i]->name);
      if (!group[i]->author.empty()) photoText += " by " + byline(group[i]->author);
    }
    photoText += ", under " + licenceName(order[g]);
    // One photo under this licence is enough to attach the licence link to the whole credit.
    ccBy = ccBy || order[g] == "CC-BY-4.0";
  }
  photoText += ".";
  return {"Tiles and backdrops",
          {"assets/tiles/", "assets/backdrops/"},
          ccBy ? "https://creativecommons.org/licenses/by/4.0/" : "",
          {tileText, photoText}};
}

}  // namespace cv::tools
