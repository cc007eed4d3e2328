// convert_content: writes the study, library, hymnal and sample assets from their installed
// sources, one source per call so the build can cache each on its own.
// Usage: convert_content <source> --out <asset data dir> [--credits <credit dir>] [source options]
// With --credits, each source also writes its credit, with the figures it measured.
#include <swmgr.h>

#include <boost/json.hpp>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <algorithm>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "asv.h"
#include "commentary.h"
#include "content_credits.h"
#include "content_io.h"
#include "crossrefs.h"
#include "data/vad_adoru27.h"
#include "hymnal.h"
#include "library.h"
#include "sample_text.h"
#include "samples.h"

namespace fs = std::filesystem;
namespace bjson = boost::json;

namespace cv::tools {
namespace {

using Options = std::map<std::string, std::string, std::less<>>;

// Returns a reference into the map, so the options must outlive its use. The map's transparent
// comparison lets a string_view be looked up without building a string first.
const std::string& option(const Options& o, std::string_view name) {
  const auto it = o.find(name);
  if (it == o.end()) throw std::runtime_error("missing option --" + std::string(name));
  return it->second;
}

// Writes the step's credit when the build asks for credits (--credits DIR).
void credit(const Options& o, const std::string& stem, const CreditFile& c) {
  if (const auto it = o.find("credits"); it != o.end()) writeCredit(it->second, stem, c);
}
// Lets a step skip the gathering of credit facts, which reads package and configuration files.
// Without --credits, the options used only for them, such as --package, may then be missing too.
bool wantsCredits(const Options& o) { return o.contains("credits"); }

fs::path docDir(const Options& o) {
  const auto it = o.find("doc");
  return it == o.end() ? fs::path("/usr/share/doc") : fs::path(it->second);
}

// The package.json and licence file of the npm package unpacked at `dir`.
NpmFacts npmPackage(const fs::path& dir) {
  // The first name that exists wins. When none does, the licence text stays empty and npmFacts
  // gets it that way, while a missing package.json is left to readWholeFile.
  std::string licence;
  for (const char* name : {"LICENSE", "LICENSE.md", "LICENSE.txt"})
    if (fs::exists(dir / name)) {
      licence = readWholeFile(dir / name);
      break;
    }
  return npmFacts(readWholeFile(dir / "package.json"), licence);
}

// Without the package's copyright file (installed without its documentation), the credit
// names only what the module's configuration states.
ModuleFacts swordModule(const Options& o, const char* conf, const char* package) {
  const fs::path copyright = docDir(o) / package / "copyright";
  return moduleFacts(readWholeFile(fs::path(option(o, "sword")) / "mods.d" / conf), package,
                     fs::exists(copyright) ? readWholeFile(copyright) : "");
}

// Comments per source ("mhcc", "scofield") and the books each comments on.
std::map<std::string, CommentaryFigures> commentaryFigures(const bjson::object& comments) {
  std::map<std::string, CommentaryFigures> out;
  for (const auto& book : comments) {
    // Collects the sources met in this one book, so that a book counts once per source however
    // many comments it has. Three comments in one book and two in another give 5 entries and 2
    // books.
    std::map<std::string, bool> seen;
    for (const auto& chapter : book.value().as_object())
      for (const bjson::value& c : chapter.value().as_array()) {
        const std::string src(c.as_object().at("src").as_string());
        ++out[src].entries;
        seen[src] = true;
      }
    for (const auto& [src, _] : seen) ++out[src].books;
  }
  return out;
}

BookFigures bookFigures(const Book& b) {
  std::size_t paragraphs = 0;
  for (const BookChapter& c : b.chapters) paragraphs += c.paragraphs.size();
  return {b.title, b.author, b.year, b.chapters.size(), paragraphs};
}

// A private SWORD library over the installed modules: the listed configs copied, with one
// line replaced where a packaged config names the wrong driver.
fs::path privateLibrary(const fs::path& sword, const fs::path& work,
                        const std::map<std::string, std::string>& confs) {
  const fs::path lib = work / "sword";
  fs::create_directories(lib / "mods.d");
  const fs::path modules = lib / "modules";
  std::error_code ec;
  // A link left by an earlier run has to go first, since creating a link over an existing name
  // throws. Removing it deletes the link and not the modules it points to, and the error code
  // keeps a failed removal from throwing here.
  fs::remove(modules, ec);
  // The target is made absolute because a relative one would be resolved from the link's own
  // directory, not from the directory the tool was started in.
  fs::create_directory_symlink(fs::absolute(sword / "modules"), modules);
  for (const auto& [conf, driver] : confs) {
    std::string text = readWholeFile(sword / "mods.d" / conf);
    if (!driver.empty()) {
      // The leading line feed ties the match to the start of a line. The replacement begins one
      // character later and stops before the next line feed, so both line ends stay:
      // "ModDrv=zCom4" becomes "ModDrv=zCom" and its neighbours are untouched. If this is the last
      // line and has no line feed, the replacement runs to the end of the text.
      const std::size_t at = text.find("\nModDrv=");
      if (at == std::string::npos) throw std::runtime_error(conf + " names no driver");
      const std::size_t end = text.find('\n', at + 1);
      text.replace(at + 1, end - at - 1, "ModDrv=" + driver);
    }
    // The stream is a temporary that closes at the end of this statement, so each config is
    // written out before the caller opens a SWMgr on the directory. Truncation replaces the copy
    // of an earlier run.
    std::ofstream(lib / "mods.d" / conf, std::ios::binary | std::ios::trunc) << text;
  }
  return lib;
}

std::string commentary(const Options& o) {
  const fs::path out = option(o, "out");
  // Debian's MHCC config says zCom4, but its data is written for zCom.
  const fs::path lib = privateLibrary(option(o, "sword"), option(o, "work"),
                                      {{"mhcc.conf", "zCom"}, {"scofield.conf", ""}});
  // Built only after privateLibrary has returned, because the manager reads the copied configs
  // from that directory.
  sword::SWMgr library(lib.string().c_str());
  bjson::object comments;
  bjson::array sources;
  std::string report;
  Commentary::build(library, comments, sources, report);
  writeJsonFile(out, "pelk_commentary.json", comments);
  writeJsonFile(out, "pelk_commentary_sources.json", sources);
  if (wantsCredits(o)) {
    // Kept non-const because the lookups below use operator[], which gives a source without
    // comments zero figures instead of failing.
    auto figures = commentaryFigures(comments);
    credit(o, "commentary",
           commentaryCredit(swordModule(o, "mhcc.conf", "sword-comm-mhcc"), figures["mhcc"],
                            swordModule(o, "scofield.conf", "sword-comm-scofield"),
                            figures["scofield"]));
  }
  return report;
}

std::string crossrefs(const Options& o) {
  std::string report;
  CrossRefFigures figures;
  // The build fills both the report and the figures, so it has to run before the credit that
  // quotes them.
  const bjson::object refs = CrossRefs::build(readWholeFile(option(o, "refs")),
                                              readBibleAsset(option(o, "kjv")), report, &figures);
  writeJsonFile(option(o, "out"), "crossrefs_tsk.json", refs);
  if (wantsCredits(o))
    credit(o, "crossrefs", crossrefsCredit(npmPackage(option(o, "package")), figures));
  return report;
}

std::string asv(const Options& o) {
  std::string report;
  AsvFigures figures;
  // The --source text is what gets converted; --package is read only for the credit, and so is
  // needed only when credits are asked for.
  writeJsonFile(option(o, "out"), "bible_asv.json",
                Asv::build(readWholeFile(option(o, "source")), report, &figures));
  if (wantsCredits(o)) credit(o, "asv", asvCredit(npmPackage(option(o, "package")), figures));
  return report;
}

std::string hymnal(const Options& o) {
  std::string report;
  bjson::array hymns;
  bjson::object cis;
  const std::string songbook = readWholeFile(option(o, "songbook"));
  Hymnal::build(songbook, hymns, cis, report);
  writeJsonFile(option(o, "out"), "hymnal_new.json", hymns);
  writeJsonFile(option(o, "out"), "cis_hymnal.json", cis);
  // Gives the number of hymns written beside the number of songs parsed. The second parse is
  // needed because build hands back only its results and not the song list. These arguments are
  // worked out even when no credit is to be written.
  credit(o, "hymns",
         hymnsCredit(songbookFacts(songbook), hymns.size(), Hymnal::parse(songbook).size()));
  return report;
}

// Paragraphs per chapter of the programme book: chapter 1 is not read by the programme, and
// chapters 2 to 88 have exactly as many paragraphs as its schedule reads.
std::vector<int> programmeParagraphCounts() {
  // One entry to start with: chapter 1 gets a fixed 12 paragraphs, as no schedule row is expected
  // to set it. Entry i belongs to chapter i + 1.
  std::vector<int> counts(1, 12);
  for (const PlanScheduleRow& row : *vadAdoru27Schedule()) {
    if (row[0] != row[2]) throw std::runtime_error("a schedule row spans two chapters");
    // Grows the list up to this row's chapter. Chapters passed over on the way hold 0 until a row
    // of their own raises them.
    if (static_cast<int>(counts.size()) < row[0]) counts.resize(static_cast<std::size_t>(row[0]), 0);
    int& n = counts[static_cast<std::size_t>(row[0] - 1)];
    // The row's last paragraph is counted from 0, hence the + 1. A chapter may be read over
    // several rows, so the highest end wins: rows ending at 9 and 17 give 18 paragraphs.
    n = std::max(n, row[3] + 1);
  }
  return counts;
}

std::string library(const Options& o) {
  const fs::path out = option(o, "out");
  const fs::path texts = option(o, "gutenberg");
  const fs::path lib = privateLibrary(option(o, "sword"), option(o, "work"), {{"tdavid.conf", ""}});
  sword::SWMgr sword(lib.string().c_str());

  // The order matters: the credit below picks the books by position, 0 for the programme book and
  // 1 and 2 for the classics. A book put in between would shift them.
  std::vector<Book> books;
  books.push_back({"DA", "Sample programme book", "", "Programme", "book_da.json", 0,
                   Library::fromGospels(readBibleAsset(option(o, "kjv")), programmeParagraphCounts())});
  books.push_back({"BC", "The Ball and the Cross", "G. K. Chesterton", "Classics", "book_ball_and_cross.json", 1909,
                   Library::fromPlainText(repairUtf8(readWholeFile(texts / "chesterton-ball.txt")),
                                          R"([IVXL]+\. [A-Z][A-Z ,'\-]+)", false)});
  books.push_back({"PL", "Paradise Lost", "John Milton", "Classics", "book_paradise_lost.json", 1667,
                   Library::fromPlainText(repairUtf8(readWholeFile(texts / "milton-paradise.txt")),
                                          R"(Book [IVX]+)", true)});
  // Kept out of the list above because it is indexed in guides_index.json, while the listed books
  // go to pelk_index.json.
  const Book treasury{"TD", "The Treasury of David", "C. H. Spurgeon", "Commentary", "book_treasury_of_david.json",
                      1885, Library::fromTreasury(sword)};

  bjson::array index, guides;
  std::string report;
  for (const Book& b : books) {
    // The same file name goes into the index entry as "f", so an entry names the file written
    // here.
    writeJsonFile(out, b.file, Library::bookJson(b));
    index.push_back(Library::refJson(b));
    report += b.code + " " + std::to_string(b.chapters.size()) + " ch, ";
  }
  writeJsonFile(out, treasury.file, Library::bookJson(treasury));
  guides.push_back(Library::refJson(treasury));
  report += treasury.code + " " + std::to_string(treasury.chapters.size()) + " ch";
  writeJsonFile(out, "pelk_index.json", index);
  writeJsonFile(out, "guides_index.json", guides);
  if (wantsCredits(o)) {
    const std::vector<BookFigures> classics = {bookFigures(books[1]), bookFigures(books[2])};
    // The npm package is taken to be the directory above the e-texts. The --gutenberg path must
    // therefore have no trailing slash, since parent_path would then only strip the slash and stay
    // in the texts' own directory.
    credit(o, "library",
           libraryCredit(npmPackage(texts.parent_path()), classics,
                         swordModule(o, "tdavid.conf", "sword-comm-tdavid"), bookFigures(treasury),
                         bookFigures(books[0])));
  }
  return report;
}

// --today YYYY-MM-DD, or the local date now.
std::chrono::year_month_day todayOption(const Options& o) {
  const auto it = o.find("today");
  // An empty value counts as not given, so a build can pass the option with an unset variable and
  // still get the current date.
  if (it == o.end() || it->second.empty()) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // The C library counts years from 1900 and months from 0, so both are shifted: 124 and 0 mean
    // January 2024.
    return std::chrono::year_month_day{std::chrono::year(local.tm_year + 1900),
                                       std::chrono::month(static_cast<unsigned>(local.tm_mon + 1)),
                                       std::chrono::day(static_cast<unsigned>(local.tm_mday))};
  }
  int y = 0;
  unsigned m = 0, d = 0;
  if (std::sscanf(it->second.c_str(), "%d-%u-%u", &y, &m, &d) != 3) throw std::runtime_error("bad --today " + it->second);
  const std::chrono::year_month_day ymd{std::chrono::year(y), std::chrono::month(m), std::chrono::day(d)};
  // The scan checks only that three numbers are there; this refuses dates the calendar lacks, such
  // as 2023-02-30.
  if (!ymd.ok()) throw std::runtime_error("bad --today " + it->second);
  return ymd;
}

std::string samples(const Options& o) {
  const std::string report =
      Samples::write(option(o, "out"), readBibleAsset(option(o, "kjv")), todayOption(o));
  credit(o, "samples",
         samplesCredit(samples::weeks().size(), samples::lessons().size(),
                       samples::beliefs().size(), samples::devotions().size()));
  return report;
}

// "a/b/open_bible_01_01.svg,..." under --clipart, "x_by_Y.jpg,..." under --wallpapers, with the
// wallpapers' Debian copyright file: the credit of the pictures make_pictures.cmake renders.
std::vector<std::string> listOption(const Options& o, std::string_view name) {
  std::vector<std::string> out;
  // A view into the option's own string, which the map keeps alive; only the items are copied.
  std::string_view rest = option(o, name);
  while (!rest.empty()) {
    const std::size_t comma = rest.find(',');
    // An empty item is skipped, so "a,,b" gives a and b, and a comma at the start or end adds
    // nothing.
    if (comma != 0) out.emplace_back(rest.substr(0, comma));
    if (comma == std::string_view::npos) break;
    rest.remove_prefix(comma + 1);
  }
  return out;
}

std::string pictures(const Options& o) {
  std::vector<PictureSource> tiles, photos;
  for (const std::string& svg : listOption(o, "tiles"))
    tiles.push_back({fs::path(svg).stem().string(),
                     svgCreator(readWholeFile(fs::path(option(o, "clipart")) / svg)),
                     "public-domain"});
  // Read once for all photos, and before the loop, so the option is required even when the photo
  // list is empty.
  const std::string copyright = readWholeFile(option(o, "wallpaper-copyright"));
  for (const std::string& photo : listOption(o, "photos")) {
    const PackageCopyright c = readPackageCopyright(copyright, photo);
    if (c.license.empty())
      throw std::runtime_error("the wallpapers' copyright file does not list " + photo);
    std::string name = photo.substr(0, photo.find("_by_"));
    for (char& ch : name)
      if (ch == '_') ch = ' ';
    photos.push_back({name, c.copyright, c.license});
  }
  credit(o, "pictures", picturesCredit(tiles, photos));
  return std::to_string(tiles.size()) + " tiles, " + std::to_string(photos.size()) +
         " photos credited";
}

int run(int argc, char** argv) {
  if (argc < 2) {
    std::cerr << "usage: convert_content <source> --out DIR [--option value ...]\n";
    return 2;
  }
  const std::string what = argv[1];
  Options o;
  for (int i = 2; i + 1 < argc; i += 2) {
    std::string_view name = argv[i];
    if (name.substr(0, 2) != "--") throw std::runtime_error("bad option " + std::string(name));
    // Stored without the two dashes, the form in which option() looks names up. An option given
    // twice keeps its last value.
    o.insert_or_assign(std::string(name.substr(2)), argv[i + 1]);
  }
  // A steady clock, so that a change of the system time during the run cannot distort the figure.
  const auto t0 = std::chrono::steady_clock::now();
  std::string report;
  if (what == "commentary") report = commentary(o);
  else if (what == "crossrefs") report = crossrefs(o);
  else if (what == "asv") report = asv(o);
  else if (what == "hymnal") report = hymnal(o);
  else if (what == "library") report = library(o);
  else if (what == "samples") report = samples(o);
  else if (what == "pictures")
    report = pictures(o);
  else throw std::runtime_error("unknown source " + what);
  const auto ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0).count();
  // Reached only when the step has finished; a failure leaves as an exception, and main reports it
  // on the error stream.
  std::cout << "convert_content " << what << ": " << ms << " ms (" << report << ")\n";
  return 0;
}

}  // namespace
}  // namespace cv::tools

// Turns an exception from a step into a message and exit code 1, so that the build sees the
// failure; a call without a source returns 2. Files written before the failure stay in place.
int main(int argc, char** argv) {
  try {
    return cv::tools::run(argc, argv);
  } catch (const std::exception& e) {
    std::cerr << "convert_content: " << e.what() << "\n";
    return 1;
  }
}
