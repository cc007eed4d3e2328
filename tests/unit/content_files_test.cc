// Checks the Bible assets the converter writes from the SWORD modules: counts, known verses,
// overlay and Strong's offsets, the book list, the lexicon, the daily verses, stable output;
// the Strong's files as the app's readers see them, and the whole bundle through the repository.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "data/repository.h"
#include "data/strongs.h"
#include "data/strongs_lexicon.h"
#include "models/bible.h"
#include "platform/asset_bundle.h"
#include "platform/json.h"
#include "platform/memory_pressure.h"
#include "platform/text.h"
#include "platform/worker_pool.h"
#include "support/pump_until.h"
#include "support/fake_memory_pressure.h"

namespace cv {
namespace {

namespace fs = std::filesystem;
using cv::text::u16;
using cv::text::u8;

// Reads the generated files in two ways, as plain JSON and through the app's own parsers, and
// holds the two readings against each other and against fixed counts and verses. Accessors such as
// kjv() and strongsIndex() return references to function-local statics, so a test can call them in
// any order and keep the result. Offsets count UTF-16 units within one verse, so an overlay makes
// sense only beside the Bible it was made for. Books, chapters and verses are numbered from 1,
// while verse lists are indexed from 0. The last two tests go further: one loads the bundle
// through ContentRepository, the other runs the converter again.
const fs::path kDataDir = fs::path(CV_BINARY_DIR) / "generated_assets" / "data";

// Binary mode keeps the bytes as they are, which the byte comparison in ConversionIsDeterministic
// needs. A file that can't be opened reads as an empty string instead of raising an error here.
std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

json::Value load(const std::string& name) { return json::parse(readFile(kDataDir / name)); }

// Each file is parsed on first use and kept: they are large, and ctest runs every test in its
// own process.
const Bible& kjv() {
  static const Bible b = Bible::fromJson(load("bible_kjv.json").as_object());
  return b;
}
const Bible& web() {
  static const Bible b = Bible::fromJson(load("bible_web.json").as_object());
  return b;
}
// Both macros stamp out one accessor per file, each with its own static, so a test parses just the
// files it asks for. They are undefined after use to keep the names out of the rest of the file.
#define CV_OVERLAY(fn, file)                                          \
  const RedLetter& fn() {                                             \
    static const RedLetter r = RedLetter::fromJson(load(file).as_object()); \
    return r;                                                         \
  }
CV_OVERLAY(redKjv, "redletter_kjv.json")
CV_OVERLAY(redWeb, "redletter_web.json")
CV_OVERLAY(italics, "italics_kjv.json")
#undef CV_OVERLAY
#define CV_JSON(fn, file)                \
  const json::Value& fn() {              \
    static const json::Value v = load(file); \
    return v;                            \
  }
CV_JSON(strongs, "strongs_kjv.json")
CV_JSON(lexicon, "strongs_lexicon.json")
CV_JSON(books, "bible_books.json")
CV_JSON(daily, "daily_verses.json")
#undef CV_JSON

// The Strong's files through the app's readers.
const StrongsIndex& strongsIndex() {
  // Built from the raw text, not from strongs(), so the app's parser does the work itself. That
  // leaves the plain JSON as an independent reading to count against.
  static const StrongsIndex index =
      StrongsIndex::fromParts(buildStrongsParts(readFile(kDataDir / "strongs_kjv.json")));
  return index;
}
const StrongsLexicon& strongsLexicon() {
  // The static shared_ptr owns the lexicon for the rest of the process, so the returned reference
  // and the entry pointers looked up through it stay valid.
  static const std::shared_ptr<const StrongsLexicon> lex =
      parseStrongsLexicon(readFile(kDataDir / "strongs_lexicon.json"));
  return *lex;
}

class ContentFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    // Looks at generated_assets itself, not at its data folder: a build without content skips,
    // while a build that has the folder but lacks a file in it fails. A skip in SetUp also keeps
    // the test body from running.
    if (!fs::exists(kDataDir.parent_path()))
      GTEST_SKIP() << "no generated_assets (configured with CV_BUILD_CONTENT=OFF)";
  }
};

// Takes the half-open range [start, end) in UTF-16 units and returns UTF-8 for comparison with
// literals. A start beyond the end of the text makes substr throw; an end beyond it is cut short
// silently, so the ranges themselves are checked in another test.
std::string slice(const std::u16string& text, int start, int end) {
  return u8(std::u16string_view(text).substr(start, end - start));
}

// False only where the offset would split a surrogate pair. Needs 0 <= offset <= size: the two
// ends are answered first, so that the reads at offset - 1 and offset stay inside the text.
// Callers assert the range before they ask.
bool onBoundary(const std::u16string& text, int offset) {
  return offset == 0 || offset == static_cast<int>(text.size()) ||
         !(text::isHighSurrogate(text[offset - 1]) && text::isLowSurrogate(text[offset]));
}

// Single spaces, no surrounding white space, no markup or paragraph marks left.
bool cleanText(const std::u16string& t) {
  // An empty verse passes all of these checks, so the test that uses this looks for missing KJV
  // text separately.
  const std::string s = u8(t);
  return s.find("  ") == std::string::npos && s.find('<') == std::string::npos &&
         s.find("\u00B6") == std::string::npos && s.find('\n') == std::string::npos &&
         text::trim(std::u16string_view(t)).size() == t.size();
}

TEST_F(ContentFiles, KjvAndWebHaveEveryBookChapterAndVerse) {
  struct Case {
    const char* name;
    const Bible* bible;
    std::size_t chapters, verses;
  };
  // Verses are counted by their place in the list, so one that is present but empty still counts.
  // The WEB total is three below the KJV's.
  for (const Case& k : {Case{"kjv", &kjv(), 1189, 31102}, Case{"web", &web(), 1189, 31099}}) {
    SCOPED_TRACE(k.name);
    EXPECT_EQ(k.bible->books().size(), 66u);
    std::size_t chapters = 0, verses = 0, unclean = 0;
    for (const auto& [book, chs] : k.bible->books()) {
      int expected = 1;
      for (const auto& [number, list] : chs) {
        // The counter moves on whether or not the number matched. If chapter 2 were missing, 3
        // would be compared with 2, and the chapters after it would be reported as well.
        EXPECT_EQ(number, expected++) << "book " << book << ": chapters not numbered 1..n";
        ++chapters;
        verses += list.size();
        for (const auto& v : list)
          if (!cleanText(v)) ++unclean;
      }
    }
    EXPECT_EQ(chapters, k.chapters);
    EXPECT_EQ(verses, k.verses);
    EXPECT_EQ(unclean, 0u);
  }
  // Only the WEB leaves verses out (textual variants); the KJV has text for every verse.
  for (const auto& [book, chs] : kjv().books())
    for (const auto& [number, list] : chs)
      for (const auto& v : list) ASSERT_FALSE(v.empty()) << book << " " << number;
}

// No verse carries matter from outside it (the WEB's glossary once sat in Revelation 22:21):
// the KJV's longest verse, Esther 8:9, has 528 units.
TEST_F(ContentFiles, NoVerseIsLongerThan600Units) {
  for (const auto& [name, bible] : {std::pair{"kjv", &kjv()}, std::pair{"web", &web()}}) {
    std::size_t longest = 0;
    for (const auto& [book, chs] : bible->books())
      for (const auto& [number, list] : chs)
        for (std::size_t v = 0; v < list.size(); ++v) {
          EXPECT_LE(list[v].size(), 600u) << name << " " << book << " " << number << ":" << v + 1;
          longest = std::max(longest, list[v].size());
        }
    // The lower bound catches the opposite mistake, text that is cut off or missing, which the
    // limit of 600 would let through.
    EXPECT_GT(longest, 500u) << name;
  }
  // Index 20 is verse 21, and below, index 8 of chapter 8 is verse 9.
  EXPECT_EQ(u8(web().chapter(66, 22).at(20)),
            "The grace of the Lord Jesus Christ be with all the saints. Amen.");
  EXPECT_EQ(kjv().chapter(17, 8).at(8).size(), 528u);
}

TEST_F(ContentFiles, KnownVersesReadExactly) {
  // Books go by their place in the 66-book order: 1 is Genesis, 19 Psalms, 40 Matthew, 43 John, 66
  // Revelation.
  struct Case {
    const char* version;
    int book, chapter, verse;
    const char* text;
  };
  const Case cases[] = {
      {"kjv", 43, 3, 16,
       "For God so loved the world, that he gave his only begotten Son, that whosoever "
       "believeth in him should not perish, but have everlasting life."},
      // supplied words stay in the text (as italics, without brackets)
      {"kjv", 1, 1, 2,
       "And the earth was without form, and void; and darkness was upon the face of the deep. "
       "And the Spirit of God moved upon the face of the waters."},
      // psalm title and Hebrew letter heading dropped
      {"kjv", 19, 23, 1, "The LORD is my shepherd; I shall not want."},
      {"kjv", 19, 119, 9,
       "Wherewithal shall a young man cleanse his way? by taking heed thereto according to thy "
       "word."},
      // the closing subscription of an epistle is not part of its last verse
      {"kjv", 58, 13, 25, "Grace be with you all. Amen."},
      {"kjv", 66, 22, 21, "The grace of our Lord Jesus Christ be with you all. Amen."},
      // a dropped footnote between two words leaves one space
      {"web", 1, 1, 1, "In the beginning, God created the heavens and the earth."},
      {"web", 43, 3, 16,
       "For God so loved the world, that he gave his only born Son, that whoever believes in "
       "him should not perish, but have eternal life."},
      // a footnote before closing punctuation leaves none
      {"web", 42, 12, 6,
       "“Aren’t five sparrows sold for two assaria coins? Not one of them is forgotten by God."},
  };
  for (const Case& k : cases) {
    const Bible& b = std::string(k.version) == "kjv" ? kjv() : web();
    const auto& verses = b.chapter(k.book, k.chapter);
    // Must stop the test here, since the next line indexes the list without a bounds check.
    ASSERT_GE(verses.size(), static_cast<std::size_t>(k.verse)) << k.version << " " << k.book;
    EXPECT_EQ(u8(verses[k.verse - 1]), k.text) << k.version << " " << k.book << " " << k.chapter;
  }
}

TEST_F(ContentFiles, OverlaysCoverTheRightWords) {
  struct Case {
    const char* overlay;
    int book, chapter, verse;
    std::vector<std::string> words;
  };
  // Pairs each overlay with the text its offsets were counted in. With the other translation the
  // same numbers would cut out unrelated words.
  const std::map<std::string, std::pair<const RedLetter*, const Bible*>> overlays{
      {"redletter_kjv", {&redKjv(), &kjv()}},
      {"redletter_web", {&redWeb(), &web()}},
      {"italics_kjv", {&italics(), &kjv()}}};
  // The words are listed range by range, in order. An empty list states that the verse must have
  // no range at all: Matthew 1:1 has no red letters, and Genesis 1:1 no italics.
  const Case cases[] = {
      {"redletter_kjv", 43, 3, 16,
       {"For God so loved the world, that he gave his only begotten Son, that whosoever "
        "believeth in him should not perish, but have everlasting life."}},
      {"redletter_kjv", 40, 1, 1, {}},
      {"redletter_web", 40, 3, 15,
       {"“Allow it now, for this is the fitting way for us to fulfill all righteousness.”"}},
      {"italics_kjv", 1, 1, 2, {"was"}},
      {"italics_kjv", 40, 5, 3, {"are"}},
      {"italics_kjv", 1, 1, 1, {}},
      {"italics_kjv", 19, 23, 1, {"is"}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.overlay) + " " + std::to_string(k.book) + " " +
                 std::to_string(k.chapter) + ":" + std::to_string(k.verse));
    const auto& [overlay, bible] = overlays.at(k.overlay);
    const std::u16string& text = bible->chapter(k.book, k.chapter)[k.verse - 1];
    std::vector<std::string> words;
    for (const auto& [s, e] : overlay->verse(k.book, k.chapter, k.verse))
      words.push_back(slice(text, s, e));
    // Compares the whole list, so an extra, missing, split or reordered range fails just as a
    // wrong word does.
    EXPECT_EQ(words, k.words);
  }
  // The verses are keyed in ascending order, so the last key is the last verse with red letters.
  EXPECT_EQ(redKjv().chapter(43, 3).rbegin()->first, 21) << "John 3: red letters through 21";
}

TEST_F(ContentFiles, EveryOffsetLiesInItsVerseOnAWordBoundary) {
  // A failed ASSERT returns from the lambda only, so the other two overlays are still checked
  // after one breaks off.
  auto check = [](const char* name, const Bible& bible, const RedLetter& overlay) {
    std::size_t ranges = 0;
    for (const auto& [book, chs] : overlay.ranges())
      for (const auto& [chapter, verses] : chs)
        for (const auto& [verse, list] : verses) {
          const auto& texts = bible.chapter(book, chapter);
          ASSERT_LE(verse, static_cast<int>(texts.size())) << name << " " << book << " " << chapter;
          const std::u16string& t = texts[verse - 1];
          for (const auto& [s, e] : list) {
            ++ranges;
            // Has to come before the two checks below, which read t[s] and t[e - 1]. The strict s
            // < e also rules out empty ranges, for which e - 1 would lie before s.
            ASSERT_TRUE(0 <= s && s < e && e <= static_cast<int>(t.size()))
                << name << " " << book << " " << chapter << ":" << verse;
            EXPECT_TRUE(onBoundary(t, s) && onBoundary(t, e));
            EXPECT_FALSE(text::isWhiteSpace(t[s]) || text::isWhiteSpace(t[e - 1]));
          }
        }
    // Without this an overlay that came out empty would pass, because the loops above would have
    // nothing to check.
    EXPECT_GT(ranges, 1000u) << name;
  };
  check("redletter_kjv", kjv(), redKjv());
  check("redletter_web", web(), redWeb());
  check("italics_kjv", kjv(), italics());

  // The file holds [start, end, code] triples only.
  std::size_t stored = 0;
  for (const auto& [b, book] : strongs().as_object())
    for (const auto& [c, chapter] : book.as_object())
      for (const auto& [v, verse] : chapter.as_object())
        for (const auto& entry : verse.as_array()) {
          ++stored;
          const auto& a = entry.as_array();
          ASSERT_TRUE(a.size() == 3u && a[0].is_int64() && a[1].is_int64() && a[2].is_string())
              << b << " " << c << ":" << v;
        }
  // The same total is expected below from the app's index. Equal sums show that reading the file
  // neither dropped a tagged word nor left one outside the verses the KJV has.
  EXPECT_EQ(stored, 348884u);

  // Read as the app reads it, every tagged word lies in a KJV verse (none is lost or sits in a
  // verse the KJV lacks: the total matches the file's), and each code's verse list is exactly
  // the verses whose words carry it.
  const StrongsIndex& index = strongsIndex();
  // A testament letter and a number without leading zeros: G25 matches, G0025 does not.
  const std::regex code("[HG][1-9][0-9]*");
  // A second code-to-verses table, rebuilt from the spans alone and indexed by code id. It is what
  // versesFor is measured against at the end.
  std::vector<std::vector<StrongsVerse>> versesOfCode(index.codeCount());
  std::size_t words = 0;
  for (const auto& [book, chs] : kjv().books())
    for (const auto& [chapter, verses] : chs)
      for (int verse = 1; verse <= static_cast<int>(verses.size()); ++verse) {
        const std::u16string& t = verses[verse - 1];
        for (const TaggedRange& r : index.spansFor(book, chapter, verse)) {
          ++words;
          ASSERT_TRUE(0 <= r.start && r.start < r.end && r.end <= static_cast<int>(t.size()))
              << book << " " << chapter << ":" << verse;
          EXPECT_TRUE(onBoundary(t, r.start) && onBoundary(t, r.end));
          EXPECT_FALSE(text::isWhiteSpace(t[r.start]) || text::isWhiteSpace(t[r.end - 1]));
          // The id is used as an index into versesOfCode just below, so a bad one has to end the
          // test first.
          ASSERT_TRUE(0 <= r.id && r.id < index.codeCount()) << r.id;
          EXPECT_TRUE(std::regex_match(index.codeAt(r.id), code)) << index.codeAt(r.id);
          auto& list = versesOfCode[r.id];
          // Comparing with the last verse is enough, because the walk goes verse by verse and
          // repeats within a verse come one after another in a code's list. A code on two words of
          // John 3:16 adds {43, 3, 16} once.
          if (list.empty() || !(list.back() == StrongsVerse{book, chapter, verse}))
            list.push_back({book, chapter, verse});
        }
      }
  EXPECT_EQ(words, 348884u);
  for (int id = 0; id < index.codeCount(); ++id) {
    // Vector equality also fixes the order of the verses and rules out duplicates. The occurrence
    // count that follows is therefore a number of verses, not of tagged words.
    ASSERT_EQ(index.versesFor(id), versesOfCode[id]) << index.codeAt(id);
    EXPECT_EQ(index.occurrences(id), static_cast<int>(versesOfCode[id].size()));
  }
}

TEST_F(ContentFiles, StrongsCodesSitOnTheirWords) {
  struct Case {
    int book, chapter, verse;
    const char* word;
    const char* code;
  };
  const Case cases[] = {
      {43, 3, 16, "loved", "G25"},
      {43, 3, 16, "only begotten", "G3439"},
      {1, 1, 1, "beginning", "H7225"},
      {1, 1, 1, "God", "H430"},
      {19, 23, 1, "LORD", "H3068"},
  };
  for (const Case& k : cases) {
    const std::u16string& t = kjv().chapter(k.book, k.chapter)[k.verse - 1];
    bool found = false;
    // One match is enough: the same word may stand in the verse more than once, or carry further
    // codes. The slice must equal the whole phrase, so "only begotten" has to be a single range.
    for (const TaggedRange& r : strongsIndex().spansFor(k.book, k.chapter, k.verse))
      if (slice(t, r.start, r.end) == k.word) found = found || strongsIndex().codeAt(r.id) == k.code;
    EXPECT_TRUE(found) << k.word << " " << k.code;
  }
  // G25 (to love) in John 3:16 and in only a part of the Bible.
  const auto& codes = strongsIndex().codes();
  // A code's id is its position in codes(), so the distance from begin() is what versesFor
  // expects. The assertion on the next line keeps the end iterator from becoming an id one past
  // the last code.
  const auto g25 = std::find(codes.begin(), codes.end(), "G25");
  ASSERT_NE(g25, codes.end());
  const auto verses = strongsIndex().versesFor(static_cast<int>(g25 - codes.begin()));
  EXPECT_NE(std::find(verses.begin(), verses.end(), StrongsVerse{43, 3, 16}), verses.end());
  // Book 40, Matthew, opens the New Testament. The check would also hold for an empty list, so the
  // assertions around it require John 3:16 and more than 100 verses.
  EXPECT_TRUE(std::all_of(verses.begin(), verses.end(), [](const StrongsVerse& v) { return v.book >= 40; }))
      << "a Greek code in the Old Testament";
  EXPECT_GT(verses.size(), 100u);
  // John 3 has no verse 99, and asking for it must give an empty result rather than an error.
  EXPECT_TRUE(strongsIndex().spansFor(43, 3, 99).empty());
}

TEST_F(ContentFiles, BookListMatchesTheText) {
  const auto& list = books().as_array();
  ASSERT_EQ(list.size(), 66u);
  for (std::size_t i = 0; i < list.size(); ++i) {
    const BibleBook b = BibleBook::fromJson(list[i].as_object());
    SCOPED_TRACE(u8(b.nameEn()));
    EXPECT_EQ(b.number(), static_cast<int>(i + 1));
    // Index 38 is book 39, the last of the Old Testament; index 39 is book 40, the first of the
    // New.
    EXPECT_EQ(b.testament(), i < 39 ? "O" : "N");
    // Sets the chapter count stated in the book list against the chapters really present in the
    // KJV text.
    EXPECT_EQ(static_cast<std::size_t>(b.chapters()), kjv().books().at(b.number()).size());
    EXPECT_FALSE(b.nameSn().empty());
    EXPECT_FALSE(b.nameNd().empty());
  }
  const BibleBook john = BibleBook::fromJson(list[42].as_object());
  EXPECT_EQ(u8(john.nameEn()), "John");
  EXPECT_EQ(u8(john.nameSn()), "Johani");
  EXPECT_EQ(john.nameNd(), john.nameEn());  // no Ndebele name we can vouch for: English
  EXPECT_EQ(u8(BibleBook::fromJson(list[18].as_object()).nameNd()), "Amahubo");
}

TEST_F(ContentFiles, LexiconCoversEveryTaggedCode) {
  const auto& lex = lexicon().as_object();
  std::size_t hebrew = 0, greek = 0;
  for (const auto& [key, value] : lex) {
    (key.starts_with("H") ? hebrew : greek)++;
    for (const char* field : {"w", "t", "p", "s", "d", "k"})
      ASSERT_TRUE(value.as_object().at(field).is_string()) << key << " " << field;
  }
  EXPECT_EQ(hebrew, 8674u);
  EXPECT_EQ(greek, 5523u);

  std::set<std::string> missing;
  // Goes through the raw triples, whose third element is the code. A set keeps one copy of each,
  // so the message gives the number of distinct codes without an entry.
  for (const auto& [b, book] : strongs().as_object())
    for (const auto& [ch, chapter] : book.as_object())
      for (const auto& [v, verse] : chapter.as_object())
        for (const auto& e : verse.as_array())
          if (!lex.contains(e.as_array()[2].as_string())) missing.insert(std::string(e.as_array()[2].as_string()));
  // The streamed text is evaluated only if the expectation fails, and then the set has at least
  // one element, so begin() may be dereferenced. The same holds for the check on the app's reader
  // further down.
  EXPECT_TRUE(missing.empty()) << missing.size() << " codes without an entry, e.g. " << *missing.begin();

  const auto& agapao = lex.at("G25").as_object();
  EXPECT_EQ(agapao.at("w").as_string(), "ἀγαπάω");
  EXPECT_EQ(agapao.at("t").as_string(), "agapáō");
  EXPECT_EQ(agapao.at("p").as_string(), "ag-ap-ah'-o");
  EXPECT_EQ(agapao.at("s").as_string(), "to love (in a social or moral sense)");
  EXPECT_EQ(agapao.at("k").as_string(), "(be-)love(-ed)");
  // the Hebrew module's "{word}" is the printed "word,"
  const auto& elohim = lex.at("H430").as_object();
  EXPECT_EQ(elohim.at("d").as_string(), "Plural of H433;");
  EXPECT_EQ(elohim.at("k").as_string(),
            "angels, X exceeding, God (gods) (-dess, -ly), X (very) great, judges, X mighty");

  // The same through the app's reader: every entry kept, every tagged code found.
  const StrongsLexicon& reader = strongsLexicon();
  // Equal sizes show that the reader neither skips an entry nor merges two keys into one.
  EXPECT_EQ(reader.entries().size(), lex.size());
  std::set<std::string> unknown;
  for (const std::string& c : strongsIndex().codes())
    if (!reader[c]) unknown.insert(c);
  EXPECT_TRUE(unknown.empty()) << unknown.size() << " codes the reader does not find, e.g. "
                               << *unknown.begin();
  const StrongsEntry* love = reader["G25"];
  ASSERT_NE(love, nullptr);
  EXPECT_EQ(u8(love->w()), "ἀγαπάω");
  EXPECT_EQ(u8(love->t()), "agapáō");
  EXPECT_EQ(u8(love->p()), "ag-ap-ah'-o");
  EXPECT_EQ(u8(love->s()), "to love (in a social or moral sense)");
  EXPECT_EQ(love->d(), u16(std::string(agapao.at("d").as_string())));
  EXPECT_EQ(u8(love->k()), "(be-)love(-ed)");
  const StrongsEntry* god = reader["H430"];
  ASSERT_NE(god, nullptr);
  EXPECT_EQ(u8(god->d()), "Plural of H433;");
  EXPECT_EQ(u8(god->k()),
            "angels, X exceeding, God (gods) (-dess, -ly), X (very) great, judges, X mighty");
  // Lookup accepts a lower-case letter and a space before the number. These are pointers, so both
  // spellings must lead to the very same entry, not just to equal text.
  EXPECT_EQ(reader["H7225"], reader["h 7225"]);
  // An unknown code gives null, which is why the lookups above are asserted non-null before use.
  EXPECT_EQ(reader["G99999"], nullptr);
}

TEST_F(ContentFiles, DailyVersesQuoteTheKjv) {
  std::map<std::string, int> bookByName;
  for (const auto& b : books().as_array())
    bookByName[std::string(b.at("en").as_string())] = static_cast<int>(b.at("n").as_int64());
  // The first group is greedy, so names with digits and spaces stay whole: "1 John 4:7-8" splits
  // into "1 John", 4, 7 and 8. Without a range the fourth group is unmatched and the reference
  // means a single verse.
  const std::regex ref(R"((.+) (\d+):(\d+)(?:-(\d+))?)");
  const auto& list = daily().as_array();
  EXPECT_EQ(list.size(), 366u);
  std::set<std::string> seen;
  for (const auto& item : list) {
    const DailyVerse d = DailyVerse::fromJson(item.as_object());
    const std::string r = u8(d.reference());
    EXPECT_TRUE(seen.insert(r).second) << "twice: " << r;
    std::smatch m;
    ASSERT_TRUE(std::regex_match(r, m, ref)) << r;
    // Checked first because operator[] on the next line would insert an unknown name as book 0.
    ASSERT_TRUE(bookByName.contains(m[1])) << r;
    const auto& verses = kjv().chapter(bookByName[m[1]], std::stoi(m[2]));
    const int first = std::stoi(m[3]), last = m[4].matched ? std::stoi(m[4]) : first;
    ASSERT_LE(last, static_cast<int>(verses.size())) << r;
    std::u16string expected;
    // Verses of a range are joined by one space, with none before the first. For 4:7-8 that is
    // verses[6], a space, verses[7], and the quotation must equal it exactly.
    for (int v = first; v <= last; ++v) expected += (expected.empty() ? u"" : u" ") + verses[v - 1];
    EXPECT_EQ(d.text(), expected) << r;
  }
  EXPECT_EQ(u8(DailyVerse::fromJson(list[0].as_object()).reference()), "Genesis 1:1");
}

// The bundle the build lays out, read by the repository as the app reads it at start-up.
TEST_F(ContentFiles, BundleLoadsThroughTheRepository) {
  const fs::path root = fs::path(CV_BUNDLE_DIR) / "data";
  if (!fs::exists(root / "assets/data/bible_kjv.json"))
    GTEST_SKIP() << "no content in the bundle (the asset copy has not run)";
  // "en" names a language rather than a version, and must still lead to the same primary Bible as
  // "kjv".
  for (const char* preferred : {"kjv", "en"}) {
    SCOPED_TRACE(preferred);
    FileAssetBundle bundle(root.string());
    FakeMemoryPressure memory;
    WorkerPool pool(2);
    // Declared last so that it is destroyed first, while the bundle, the memory source and the
    // pool it was built on still exist. Each round makes all four anew, so the second preference
    // starts from an unloaded repository.
    ContentRepository repo(bundle, memory, pool);
    const Future<void> loaded = repo.load(preferred, "");
    ASSERT_TRUE(test::waitFor(loaded, std::chrono::seconds(60)));
    ASSERT_TRUE(loaded.hasValue());

    std::vector<std::string> keys;
    for (const BibleVersion& v : repo.versions()) keys.push_back(v.key());
    // The order of the versions counts here, not just which ones are present.
    EXPECT_EQ(keys, (std::vector<std::string>{"kjv", "asv", "web"}));
    EXPECT_EQ(repo.primaryKey(), "kjv");
    ASSERT_TRUE(repo.bibleEn() && !repo.bibleEn()->isEmpty());
    EXPECT_EQ(repo.bibleEn()->chapter(43, 3).at(15), kjv().chapter(43, 3)[15]);
    EXPECT_EQ(repo.bibleBooks().size(), 66u);
    EXPECT_EQ(repo.dailyVerses().size(), 366u);
    EXPECT_FALSE(repo.redLetterFor("kjv").isEmpty());
    EXPECT_FALSE(repo.redLetterFor("web").isEmpty());
    EXPECT_FALSE(repo.italicsFor("kjv").isEmpty());

    const auto webLoad = repo.ensureBible("web");
    ASSERT_TRUE(test::waitFor(webLoad, std::chrono::seconds(60)));
    // Finishing in time is not yet success, so the value is required before peek() is
    // dereferenced. The first star reaches the stored pointer, the arrow or second star the object
    // behind it.
    ASSERT_TRUE(webLoad.hasValue());
    EXPECT_EQ((*webLoad.peek())->chapter(1, 1).at(0), web().chapter(1, 1)[0]);

    // Both are requested before either is waited for, so neither load depends on the other having
    // finished.
    const auto index = repo.strongs();
    const auto lexicon = repo.strongsLexicon();
    ASSERT_TRUE(test::waitFor(index, std::chrono::seconds(60)));
    ASSERT_TRUE(test::waitFor(lexicon, std::chrono::seconds(60)));
    ASSERT_TRUE(index.hasValue() && lexicon.hasValue());
    const StrongsIndex& s = **index.peek();
    // Sets the bundled copy against the index this file built from generated_assets, so a bundle
    // left over from an earlier conversion can show up here.
    EXPECT_EQ(s.codeCount(), strongsIndex().codeCount());
    const std::u16string& john316 = kjv().chapter(43, 3)[15];
    bool loved = false;
    for (const TaggedRange& r : s.spansFor(43, 3, 16))
      loved = loved || (slice(john316, r.start, r.end) == "loved" && s.codeAt(r.id) == "G25");
    EXPECT_TRUE(loved);
    const StrongsEntry* love = (**lexicon.peek())["G25"];
    ASSERT_NE(love, nullptr);
    EXPECT_EQ(u8(love->w()), "ἀγαπάω");
  }
}

// The build compares nothing itself, so make sure a second conversion gives the same bytes.
TEST_F(ContentFiles, ConversionIsDeterministic) {
  const fs::path tool = fs::path(CV_BINARY_DIR) / "tools" / "convert_bible" / "convert_bible";
  if (!fs::exists(tool)) GTEST_SKIP() << "converter not built";
  // The process id keeps test processes that run side by side from writing into the same folder.
  const fs::path out = fs::temp_directory_path() / ("cv_content_" + std::to_string(::getpid()));
  const std::string cmd = tool.string() + " --out " + out.string() + " > /dev/null";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  std::size_t files = 0;
  for (const auto& entry : fs::directory_iterator(kDataDir)) {
    ++files;
    // A file the second run did not write reads as empty, so it shows up as a difference here.
    EXPECT_EQ(readFile(entry.path()), readFile(out / entry.path().filename()))
        << entry.path().filename();
  }
  // Makes sure the loop compared the full set; an empty data folder would otherwise pass without a
  // single comparison.
  EXPECT_EQ(files, 9u);
  fs::remove_all(out);
}

}  // namespace
}  // namespace cv
