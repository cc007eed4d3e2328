// convert_bible: writes the Bible assets (texts, overlays, Strong's index and lexicon, book
// list, daily verses) from the installed SWORD modules.
// Usage: convert_bible --sword <library dir> --out <asset data dir> [--credits <credit dir>]
//        [--doc <folder of the packages' copyright files, /usr/share/doc>]
#include <swmgr.h>
#include <swmodule.h>

#include <boost/json.hpp>

#include <charconv>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "bible_credits.h"
#include "book_table.h"
#include "credit_file.h"
#include "daily_verse_list.h"
#include "lexicon_entry.h"
#include "module_text.h"
#include "osis_renderer.h"
#include "platform/text.h"

namespace fs = std::filesystem;
namespace json = boost::json;

namespace cv::tools {
namespace {

// Turns installed SWORD modules into the app's JSON assets. run reads each Bible module into raw
// verses, renders them once, and builds the texts and the overlays from that same rendered result,
// so offsets and text agree. The lexicon comes straight from the two dictionary modules, while the
// book list and daily verses are checked against the rendered KJV. Credits, when asked for, come
// last because they quote figures measured on the data just converted. Failures travel as
// exceptions to main, which prints them and returns 1.
constexpr const char* kKjvModule = "engKJV2006eb";
constexpr const char* kWebModule = "engWEB2015eb";
constexpr const char* kGreekModule = "StrongsGreek";
constexpr const char* kHebrewModule = "StrongsHebrew";

using Rendered = RenderedBooks;

// One renderer serves the whole module because it remembers whether words of Jesus are still open
// when a verse ends. The maps are walked in book and chapter order for that reason; rendering
// verses out of order would carry the state into the wrong verse.
Rendered renderModule(const ModuleText::Books& raw) {
  Rendered out;
  OsisRenderer renderer;
  for (const auto& [book, chapters] : raw) {
    for (const auto& [chapter, verses] : chapters) {
      std::vector<RenderedVerse> rendered;
      rendered.reserve(verses.size());
      for (const std::string& v : verses) rendered.push_back(renderer.render(v));
      // A versification may list verses past the last one the module has.
      while (!rendered.empty() && rendered.back().text.empty()) rendered.pop_back();
      // A chapter left with no text gets no entry, and neither does a book whose chapters are all
      // empty. Blank verses in the middle stay, so verse n is still at index n - 1.
      if (!rendered.empty()) out[book][chapter] = std::move(rendered);
    }
  }
  return out;
}

// The result points into `buffer`, so it is good only until the next call with the same buffer.
// The callers can share one string across nested loops because emplace copies the key into the
// object before the next number is formatted.
json::string_view key(std::string& buffer, int n) {
  buffer = std::to_string(n);
  return buffer;
}

// Verses form a plain array, so position carries the number: verse 16 of chapter 3 is element 15
// of the array under "3". Blank verses are written as empty strings to hold their place.
json::object bibleJson(const Rendered& r) {
  json::object top;
  std::string k;
  for (const auto& [book, chapters] : r) {
    json::object bookObj;
    for (const auto& [chapter, verses] : chapters) {
      json::array arr;
      arr.reserve(verses.size());
      for (const RenderedVerse& v : verses) arr.emplace_back(cv::text::toU8(v.text));
      bookObj.emplace(key(k, chapter), std::move(arr));
    }
    top.emplace(key(k, book), std::move(bookObj));
  }
  return top;
}

// book -> chapter -> verse -> entries, leaving out verses (then chapters, books) with none.
template <typename Entries>
json::object overlayJson(const Rendered& r, Entries entriesOf) {
  json::object top;
  std::string k;
  for (const auto& [book, chapters] : r) {
    json::object bookObj;
    for (const auto& [chapter, verses] : chapters) {
      json::object chapterObj;
      for (std::size_t i = 0; i < verses.size(); ++i) {
        json::array entries = entriesOf(verses[i]);
        // Keys count from 1, unlike the arrays of the Bible text: the verse at index 15 is written
        // under "16". Verses are left out when they have no entries, so readers must look keys up
        // and not count positions.
        if (!entries.empty()) chapterObj.emplace(key(k, static_cast<int>(i + 1)), std::move(entries));
      }
      if (!chapterObj.empty()) bookObj.emplace(key(k, chapter), std::move(chapterObj));
    }
    if (!bookObj.empty()) top.emplace(key(k, book), std::move(bookObj));
  }
  return top;
}

// Each range becomes [start, end) in UTF-16 units of the rendered text, although the text itself
// is written as UTF-8. A reader must apply the offsets to a UTF-16 string; byte offsets drift
// after the first non-ASCII character.
json::array rangesJson(const std::vector<Range>& ranges) {
  json::array a;
  for (const auto& [s, e] : ranges) a.push_back(json::array{s, e});
  return a;
}

json::array booksJson(const Rendered& kjv) {
  json::array a;
  for (const BookInfo& b : BookTable::all()) {
    const auto it = kjv.find(b.number);
    if (it == kjv.end() || it->second.empty())
      throw std::runtime_error("the KJV module lacks the book " + std::string(b.english));
    json::object o;
    o.emplace("n", b.number);
    o.emplace("t", std::string(1, b.testament));
    o.emplace("en", b.english);
    o.emplace("sn", b.shona.empty() ? b.english : b.shona);
    if (!b.ndebele.empty()) o.emplace("nd", b.ndebele);
    // The map is ordered, so its last key is the highest chapter that has text. It is the last
    // chapter's number, not a count of the chapters present.
    o.emplace("ch", it->second.rbegin()->first);
    a.push_back(std::move(o));
  }
  return a;
}

// The whole piece must be a number of at least 1: "16" passes, while "16a", "0" and an empty piece
// throw. `ref` serves only to name the full reference in the message.
int parseNumber(std::string_view s, std::string_view ref) {
  int n = 0;
  const auto r = std::from_chars(s.data(), s.data() + s.size(), n);
  if (r.ec != std::errc() || r.ptr != s.data() + s.size() || n < 1)
    throw std::runtime_error("bad daily verse reference: " + std::string(ref));
  return n;
}

const RenderedVerse* verseAt(const Rendered& r, int book, int chapter, int verse) {
  const auto b = r.find(book);
  if (b == r.end()) return nullptr;
  const auto c = b->second.find(chapter);
  if (c == b->second.end() || verse < 1 || verse > static_cast<int>(c->second.size())) return nullptr;
  return &c->second[static_cast<std::size_t>(verse - 1)];
}

json::array dailyVersesJson(const Rendered& kjv) {
  json::array a;
  for (std::string_view ref : DailyVerseList::references()) {
    // The last space ends the book name, since names can hold spaces themselves. "1 John 4:7-8"
    // has it at 6 and the colon at 8, giving the book "1 John", chapter 4 and the verse part
    // "7-8", so first is 7 and last is 8. Without a dash, last equals first.
    const std::size_t space = ref.rfind(' ');
    const std::size_t colon = ref.find(':', space);
    if (space == std::string_view::npos || colon == std::string_view::npos)
      throw std::runtime_error("bad daily verse reference: " + std::string(ref));
    const BookInfo* book = BookTable::byEnglish(ref.substr(0, space));
    if (!book) throw std::runtime_error("unknown book in daily verse: " + std::string(ref));
    const int chapter = parseNumber(ref.substr(space + 1, colon - space - 1), ref);
    const std::string_view verses = ref.substr(colon + 1);
    const std::size_t dash = verses.find('-');
    const int first = parseNumber(verses.substr(0, dash), ref);
    const int last = dash == std::string_view::npos ? first : parseNumber(verses.substr(dash + 1), ref);

    std::u16string text;
    for (int v = first; v <= last; ++v) {
      const RenderedVerse* verse = verseAt(kjv, book->number, chapter, v);
      // A verse that is absent or blank stops the conversion, so a passage cannot be written with
      // a hole in it.
      if (!verse || verse->text.empty())
        throw std::runtime_error("daily verse not in the KJV text: " + std::string(ref));
      if (!text.empty()) text += u' ';
      text += verse->text;
    }
    json::object o;
    o.emplace("text", cv::text::toU8(text));
    o.emplace("reference", ref);
    a.push_back(std::move(o));
  }
  return a;
}

// Adds one dictionary to `out` under keys such as "G25". Both dictionaries share the object, and
// the letter keeps equal numbers apart. Entries are gathered in an ordered map first, which puts
// them in numeric order and gives the first and last number for the figures.
LexiconFigures addLexicon(sword::SWMgr& library, const char* moduleName, char letter,
                          json::object& out) {
  sword::SWModule* module = library.getModule(moduleName);
  if (!module) throw std::runtime_error(std::string("module ") + moduleName + " is not installed");
  std::map<int, LexiconEntry> entries;
  LexiconFigures figures;
  for (module->setPosition(sword::TOP); !module->popError(); module->increment()) {
    const std::string_view keyText = module->getKeyText();
    int number = 0;
    const auto r = std::from_chars(keyText.data(), keyText.data() + keyText.size(), number);
    // The key must be a number throughout; leading zeros are fine, so "00025" gives 25. Other keys
    // are passed over without being counted as skipped, which is kept for numbered entries that
    // fromTei gives nothing for. A number met twice keeps its first entry.
    if (r.ec != std::errc() || r.ptr != keyText.data() + keyText.size() || number < 1) continue;
    if (auto e = LexiconEntry::fromTei(module->getRawEntry())) entries.emplace(number, std::move(*e));
    else
      ++figures.skipped;
  }
  if (entries.empty()) throw std::runtime_error(std::string("module ") + moduleName + " has no entries");
  for (auto& [number, e] : entries) {
    json::object o;
    o.emplace("w", e.w);
    o.emplace("t", e.t);
    o.emplace("p", e.p);
    o.emplace("s", e.s);
    o.emplace("d", e.d);
    o.emplace("k", e.k);
    // Written without leading zeros, the key has the same form as the codes in the verse overlay
    // and the cross references inside the entries, so either can be looked up directly.
    out.emplace(std::string(1, letter) + std::to_string(number), std::move(o));
  }
  figures.entries = static_cast<long long>(entries.size());
  figures.first = entries.begin()->first;
  figures.last = entries.rbegin()->first;
  return figures;
}

std::string readText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A package installed without its documentation has no copyright file: its credit then names
// only what the module's configuration states.
ModuleFacts facts(const fs::path& sword, const char* conf, const char* package,
                  const fs::path& doc) {
  const fs::path copyright = doc / package / "copyright";
  return moduleFacts(readText(sword / "mods.d" / conf), package,
                     fs::exists(copyright) ? readText(copyright) : "");
}

// Writes through a temporary file, so a reader never sees half a file.
void writeJson(const fs::path& dir, const std::string& name, const json::value& value) {
  const fs::path target = dir / name;
  const fs::path tmp = dir / (name + ".tmp");
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out << json::serialize(value) << '\n';
    if (!out) throw std::runtime_error("cannot write " + tmp.string());
  }
  // The inner block has closed the stream by now, so the rename does not run on an open file. The
  // temporary file lies in the target's own folder, which keeps the rename within one directory.
  fs::rename(tmp, target);
}

int run(int argc, char** argv) {
  std::string swordDir = "/usr/share/sword";
  fs::path outDir, creditDir, docDir = "/usr/share/doc";
  // Arguments are taken in pairs of option and value. A last option without a value is not read,
  // an unknown pair is passed over, and a repeated option takes its later value.
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string_view opt = argv[i];
    if (opt == "--sword") swordDir = argv[i + 1];
    else if (opt == "--out") outDir = argv[i + 1];
    else if (opt == "--credits")
      creditDir = argv[i + 1];
    else if (opt == "--doc")
      docDir = argv[i + 1];
  }
  if (outDir.empty()) {
    std::cerr << "usage: convert_bible [--sword DIR] --out DIR [--credits DIR] [--doc DIR]\n";
    return 2;
  }
  const auto t0 = std::chrono::steady_clock::now();
  fs::create_directories(outDir);

  std::string phases;
  // `last` belongs to the lambda and moves on with each call, so a lap measures the time since the
  // previous lap, not since the start. `phases` is shared with run, which prints it at the end.
  auto lap = [&, last = t0](const char* what) mutable {
    const auto now = std::chrono::steady_clock::now();
    phases += std::string(phases.empty() ? "" : ", ") + what + " " +
              std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(now - last).count()) + " ms";
    last = now;
  };
  // Checked before the library is opened, so a wrong --sword path is reported as such and not as a
  // missing module.
  if (!fs::is_directory(fs::path(swordDir) / "mods.d"))
    throw std::runtime_error("no SWORD module library at " + swordDir);
  sword::SWMgr library(swordDir.c_str());
  lap("open library");
  const ModuleText::Books kjvRaw = ModuleText::read(library, kKjvModule);
  lap("read KJV");
  const Rendered kjv = renderModule(kjvRaw);
  lap("render KJV");
  // renderModule makes a fresh renderer for each call, so a quotation left open at the end of the
  // KJV cannot colour the start of this text.
  const Rendered web = renderModule(ModuleText::read(library, kWebModule));
  lap("WEB");

  writeJson(outDir, "bible_kjv.json", bibleJson(kjv));
  writeJson(outDir, "bible_web.json", bibleJson(web));
  const auto red = [](const RenderedVerse& v) { return rangesJson(v.redLetter); };
  writeJson(outDir, "redletter_kjv.json", overlayJson(kjv, red));
  writeJson(outDir, "redletter_web.json", overlayJson(web, red));
  writeJson(outDir, "italics_kjv.json",
            overlayJson(kjv, [](const RenderedVerse& v) { return rangesJson(v.italics); }));
  writeJson(outDir, "strongs_kjv.json", overlayJson(kjv, [](const RenderedVerse& v) {
              json::array a;
              // One entry per code, as [start, end, code]. A word with two codes therefore gives
              // two entries with the same range.
              for (const TaggedWord& w : v.strongs) a.push_back(json::array{w.start, w.end, w.code});
              return a;
            }));

  lap("write texts");
  json::object lexicon;
  const LexiconFigures hebrew = addLexicon(library, kHebrewModule, 'H', lexicon);
  const LexiconFigures greek = addLexicon(library, kGreekModule, 'G', lexicon);
  writeJson(outDir, "strongs_lexicon.json", lexicon);
  lap("lexicon");

  writeJson(outDir, "bible_books.json", booksJson(kjv));
  writeJson(outDir, "daily_verses.json", dailyVersesJson(kjv));

  if (!creditDir.empty()) {
    BibleCreditInput in;
    in.kjv = facts(swordDir, "engKJV2006eb.conf", "sword-text-kjv", docDir);
    in.web = facts(swordDir, "engWEB2015eb.conf", "sword-text-web", docDir);
    in.hebrew = facts(swordDir, "strongshebrew.conf", "sword-dict-strongs-hebrew", docDir);
    in.greek = facts(swordDir, "strongsgreek.conf", "sword-dict-strongs-greek", docDir);
    in.kjvText = measureText(kjv);
    in.webText = measureText(web);
    in.hebrewEntries = hebrew;
    in.greekEntries = greek;
    in.dailyVerses = static_cast<long long>(DailyVerseList::references().size());
    for (const auto& [stem, credit] : bibleCredits(in)) writeCredit(creditDir, stem, credit);
    lap("credits");
  }

  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now() - t0).count();
  std::cout << "convert_bible: wrote the Bible assets to " << outDir.string() << " in " << ms
            << " ms (" << phases << ")\n";
  return 0;
}

}  // namespace
}  // namespace cv::tools

int main(int argc, char** argv) {
  try {
    return cv::tools::run(argc, argv);
  } catch (const std::exception& e) {
    std::cerr << "convert_bible: " << e.what() << "\n";
    return 1;
  }
}
