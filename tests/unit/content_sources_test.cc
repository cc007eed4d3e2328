// Checks the content the build converts besides the Bibles (commentary, cross references, the
// ASV, the hymnals, the library, the sample content, the pictures), read through the app's
// own readers, that every conversion step gives the same bytes when run again, and that the
// credits the converters wrote carry the figures of the files that ship.
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "data/crossrefs_tsk.h"
#include "data/pelk_library.h"
#include "data/repository.h"
#include "data/ss_calendar.h"
#include "data/study_data.h"
#include "data/vad_adoru27.h"
#include "l10n.h"
#include "models/bible.h"
#include "models/hymn.h"
#include "models/pelk_book.h"
#include "platform/asset_bundle.h"
#include "platform/json.h"
#include "platform/memory_pressure.h"
#include "platform/text.h"
#include "platform/worker_pool.h"
#include "screens/sabbath_school/ss_blocks_model.h"
#include "screens/sabbath_school/ss_quarter_model.h"
#include "screens/settings/licenses_model.h"
#include "support/fake_memory_pressure.h"
#include "support/pump_until.h"

namespace cv {
namespace {

namespace fs = std::filesystem;
using cv::text::u8;

// Both generated trees sit under the build directory named by the CV_BINARY_DIR macro. The order
// of the definitions matters, because kData is built from kGenerated while the program starts up.
const fs::path kGenerated = fs::path(CV_BINARY_DIR) / "generated_content";
const fs::path kData = kGenerated / "data";
// The main Bible data lives in a separate tree from kData. The KJV read from here is the yardstick
// for the converted texts: chapter lengths, reference targets and the programme book are all
// checked against it.
const fs::path kBibleData = fs::path(CV_BINARY_DIR) / "generated_assets" / "data";

// Opens in binary mode so that the determinism test can compare exact bytes. A file that is
// missing or can't be opened gives an empty string, not an error, so the failure shows up later,
// in the parser or in a comparison.
std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

const Bible& kjv() {
  // A function-local static: the text is parsed on the first call, and later calls in the same
  // process share that one object. The returned reference therefore stays valid from test to test.
  static const Bible b = Bible::fromJson(json::parse(readFile(kBibleData / "bible_kjv.json")).as_object());
  return b;
}

class ContentSources : public ::testing::Test {
 protected:
  void SetUp() override {
    // A skip in SetUp keeps the test body from running. The check is for the folder alone, so a
    // folder that exists but lacks a file leads to a failing test and not to a skip.
    if (!fs::exists(kData)) GTEST_SKIP() << "no generated_content (configured with CV_BUILD_CONTENT=OFF)";
  }
};

// The number of objects at the comment level, to compare with what the reader kept.
std::size_t storedComments(const json::Value& doc) {
  std::size_t n = 0;
  // Walks the raw JSON as book, chapter, then an array of comments, and adds up the array lengths
  // without going through the study data reader. An entry the reader dropped would make its own
  // count smaller than this one.
  for (const auto& [b, book] : doc.as_object())
    for (const auto& [c, chapter] : book.as_object()) n += chapter.as_array().size();
  return n;
}

TEST_F(ContentSources, CommentaryHasBothSourcesAndLosesNoEntry) {
  // The two texts go in by position, commentary first and its source list second. The raw text is
  // kept in a variable because it is parsed a second time below for the stored count.
  const StudyRaw raw{readFile(kData / "pelk_commentary.json"),
                     readFile(kData / "pelk_commentary_sources.json")};
  const auto parts = parseStudyData(raw);
  std::size_t kept = 0;
  std::map<std::string, std::size_t> bySource;
  std::size_t bookComments = 0, pointers = 0;
  for (const auto& [book, chapters] : parts->comments)
    for (const auto& [chapter, list] : chapters) {
      kept += list.size();
      for (const PelkComment& c : list) {
        ++bySource[c.source()];
        // Chapter 0 is the key under which comments on a book as a whole are filed, so it isn't a
        // chapter of the text. The introductions counted further down are found by the same key.
        if (chapter == 0) ++bookComments;
        if (c.isPointer()) {
          ++pointers;
          // A pointer comment has to resolve to a reference, otherwise it would lead nowhere. The
          // comment itself is printed on failure because the loop runs through thousands of them.
          EXPECT_TRUE(c.pointerRef().has_value()) << c.toString();
        }
        EXPECT_FALSE(c.text().empty()) << c.toString();
        EXPECT_EQ(c.text().find(u'<'), std::u16string::npos) << c.toString();
      }
    }
  // Compares what the reader kept with the number of stored entries, so a single comment lost in
  // parsing fails here. The lower bounds that follow guard the other side: they fail if the
  // converter wrote too little in the first place.
  EXPECT_EQ(kept, storedComments(json::parse(raw.commentaryText)));
  EXPECT_EQ(parts->comments.size(), 66u);
  EXPECT_GT(bySource["mhcc"], 5000u);
  EXPECT_GT(bySource["scofield"], 3000u);
  EXPECT_GT(bookComments, 110u);
  EXPECT_GT(pointers, 500u);
  EXPECT_EQ(parts->sources.size(), 2u);

  // Henry's book introductions: every one the module holds. It has 60: its 2 Kings title has
  // no text, and Obadiah, Philemon, 2 and 3 John and Jude start at their chapter.
  // Each chapter outline is one comment of items "Subject (1-8)", whether the module writes
  // them as table rows, as paragraphs or both, under a title or a plain "Chapter Outline" line.
  std::size_t henryIntros = 0, outlines = 0, notes = 0;
  for (const auto& [book, chapters] : parts->comments)
    for (const auto& [chapter, list] : chapters)
      for (const PelkComment& c : list) {
        // A comment without segments belongs to a whole chapter or book, not to a verse range.
        // What passes this filter is sorted into three groups: introductions under chapter 0,
        // outlines by their title, and the remaining chapter notes.
        if (c.source() != "mhcc" || !c.segments().empty()) continue;
        const std::string text = u8(c.text());
        if (chapter == 0) {
          ++henryIntros;
        } else if (u8(c.title()) == "Chapter Outline") {
          ++outlines;
          // Splits the outline into its lines and tests each one. "Subject (1-8)" passes, while a
          // bare "(1-8)" fails because it has no space, which shows that the subject and its verse
          // range were torn apart.
          std::istringstream items(text);
          for (std::string item; std::getline(items, item);) {
            EXPECT_TRUE(item.size() > 3 && item.back() == ')' && item.find(' ') != std::string::npos)
                << book << " " << chapter << ": " << item;
          }
        } else {
          ++notes;
          // No outline item left behind in a chapter note.
          static const std::regex item(R"((^|\n)\(\d[\d ,;-]*\)(\n|$))");
          EXPECT_EQ(text.find("Chapter Outline"), std::string::npos) << book << " " << chapter;
          // The pattern matches a line made up of nothing but a bracketed verse list, such as
          // "(1-8)" or "(1, 2)". The same brackets inside a sentence don't match, since a line
          // break or an end of the text must stand on both sides.
          EXPECT_FALSE(std::regex_search(text, item)) << book << " " << chapter << ": " << text;
        }
      }
  EXPECT_EQ(henryIntros, 60u);
  EXPECT_GT(outlines, 830u);
  EXPECT_LT(notes, 380u);

  // John 3:16 has a comment from each source, and Henry's section covers its verse range.
  std::set<std::string> sources;
  const auto& john3 = parts->comments.at(43).at(3);
  for (const PelkComment& c : john3)
    if (c.intersects(16, 16)) sources.insert(c.source());
  // The set folds several matching comments of one source into a single name, so the check asks
  // which sources reach verse 16 and not how many comments they give.
  EXPECT_EQ(sources, (std::set<std::string>{"mhcc", "scofield"}));
  EXPECT_TRUE(parts->verses.at(43).at(3).contains(16));
  // Each chapter lists its comments on the whole chapter (Henry's outline) first.
  EXPECT_TRUE(john3.front().segments().empty());
  EXPECT_EQ(u8(john3.front().title()), "Chapter Outline");
}

TEST_F(ContentSources, AsvHasEveryVerseAsPlainText) {
  const Bible asv = Bible::fromJson(json::parse(readFile(kData / "bible_asv.json")).as_object());
  std::size_t chapters = 0, verses = 0;
  for (const auto& [book, chs] : asv.books())
    for (const auto& [number, list] : chs) {
      ++chapters;
      // Chapter by chapter, the ASV must have as many verses as the KJV. Equal totals alone could
      // hide one chapter that is a verse short and another that is a verse long.
      EXPECT_EQ(list.size(), kjv().chapter(book, number).size()) << book << " " << number;
      for (std::size_t v = 0; v < list.size(); ++v) {
        ++verses;
        const std::u16string& t = list[v];
        // The upper limit counts UTF-16 units. It catches a verse that has run together with its
        // neighbours or with a long note, which the verse counts alone might not reveal.
        EXPECT_TRUE(!t.empty() && t.size() <= 600) << book << " " << number << ":" << v + 1;
        // Square brackets would be left over from the source's marking of supplied words, and "<"
        // from markup. The next check looks for double spaces, which can remain where a marker has
        // been cut out.
        EXPECT_EQ(t.find_first_of(u"[]<"), std::u16string::npos) << book << " " << number << ":" << v + 1;
        EXPECT_EQ(t.find(u"  "), std::u16string::npos);
      }
    }
  EXPECT_EQ(asv.books().size(), 66u);
  EXPECT_EQ(chapters, 1189u);
  EXPECT_EQ(verses, 31102u);
  // The verse list starts at index 0, so verse 16 is at index 15. In the same way, index 10 of
  // Genesis 1 below is verse 11.
  EXPECT_EQ(u8(asv.chapter(43, 3).at(15)),
            "For God so loved the world, that he gave his only begotten Son, that whosoever "
            "believeth on him should not perish, but have eternal life.");
  // "[and]" of the source is plain text
  EXPECT_NE(u8(asv.chapter(1, 1).at(10)).find("herbs yielding seed, and fruit-trees"), std::string::npos);
}

TEST_F(ContentSources, CrossReferencesAnchorWholeVersesAndReachRealVerses) {
  const CrossRefsTsk index = CrossRefsTsk::fromParts(buildCrossRefsTskParts(readFile(kData / "crossrefs_tsk.json")));
  EXPECT_GT(index.verseCount(), 30000u);
  // Verse numbers start at 1 and end at the chapter's length in the KJV. An empty chapter has
  // length 0, so no verse in it counts as existing.
  auto exists = [](const CrossRef& r) {
    const auto& verses = kjv().chapter(r.book(), r.chapter());
    return r.verse() >= 1 && r.verse() <= static_cast<int>(verses.size());
  };
  std::size_t targets = 0, verses = 0;
  // The loop runs over the KJV and asks the index about each verse, not the other way round. An
  // index entry for a verse the KJV lacks is never visited here, so it shows up as a difference
  // between the two verse counts after the loop.
  for (const auto& [book, chapters] : kjv().books())
    for (const auto& [chapter, list] : chapters)
      for (int verse = 1; verse <= static_cast<int>(list.size()); ++verse) {
        const auto spans = index.spansFor(book, chapter, verse);
        if (spans.empty()) continue;
        ++verses;
        // The ASSERT comes before spans[0] is read. The single span must run from 0 to the length
        // of the verse text, so the whole verse is the anchor and not some word in it.
        ASSERT_EQ(spans.size(), 1u);
        EXPECT_EQ(spans[0].start, 0);
        EXPECT_EQ(spans[0].end, static_cast<int>(list[verse - 1].size())) << book << " " << chapter << ":" << verse;
        for (const CrossRef& r : index.refsForVerse(book, chapter, verse)) {
          ++targets;
          EXPECT_TRUE(exists(r)) << r.toString();
          // A verse must not list itself as a reference. The comparison needs book, chapter and
          // verse to agree, so a reference to another verse of the same chapter is fine.
          EXPECT_FALSE(r.book() == book && r.chapter() == chapter && r.verse() == verse) << "self: " << r.toString();
        }
      }
  EXPECT_EQ(verses, index.verseCount()) << "every verse with anchors is a KJV verse";
  EXPECT_GT(targets, 380000u);

  const auto john316 = index.refsForVerse(43, 3, 16);
  ASSERT_FALSE(john316.empty());
  EXPECT_NE(std::find(john316.begin(), john316.end(), CrossRef(45, 5, 8, 0)), john316.end())
      << "Romans 5:8 among John 3:16's references";
  EXPECT_FALSE(kjv().chapter(john316[0].book(), john316[0].chapter()).empty());
}

TEST_F(ContentSources, HymnalsHoldThe27PublicDomainHymnsAsPlainText) {
  const json::Value doc = json::parse(readFile(kData / "hymnal_new.json"));
  std::vector<Hymn> hymns;
  for (const auto& h : doc.as_array()) hymns.push_back(Hymn::fromJson(h.as_object()));
  ASSERT_EQ(hymns.size(), 27u);
  for (std::size_t i = 0; i < hymns.size(); ++i) {
    const Hymn& h = hymns[i];
    SCOPED_TRACE(u8(h.title()));
    // Numbers must equal the position counted from 1, so hymn 1 is at index 0 and hymn 27 at index
    // 26. This rules out gaps, duplicates and a wrong order in one check.
    EXPECT_EQ(h.number(), static_cast<int>(i + 1));
    ASSERT_FALSE(h.verses().empty());
    for (const auto& v : h.verses()) {
      EXPECT_FALSE(text::trim(std::u16string_view(v)).empty());
      // These characters have a special meaning in LaTeX-style markup. One of them in a verse
      // means that a piece of a command, a group or a spacing mark came through the conversion.
      EXPECT_EQ(v.find_first_of(u"\\^{}[]%&~"), std::u16string::npos) << u8(v);
    }
  }
  EXPECT_EQ(u8(hymns[0].title()), "Doxology");
  EXPECT_EQ(u8(hymns[3].title()), "Amazing Grace");
  // The line is searched for with a line break on both sides, which proves that the stanza kept
  // its line structure and wasn't joined into one paragraph.
  EXPECT_NE(u8(hymns[1].verses()[3]).find("\nThine eye diffused a quickening ray;\n"), std::string::npos);
  EXPECT_EQ(u8(hymns[1].text("en").chorus()), "Amazing love! How can it be\nThat Thou, my God, shouldst die for me?");
  for (const Hymn& h : hymns) EXPECT_NE(u8(h.title()), "How Great Thou Art") << "a hymn under copyright";

  // The multilingual hymnal has the same hymns in English only.
  const CisHymnal cis = CisHymnal::fromJson(json::parse(readFile(kData / "cis_hymnal.json")).as_object());
  ASSERT_EQ(cis.languages().size(), 1u);
  EXPECT_EQ(cis.languages()[0].key(), "english");
  // The size is asserted before index 26 is used. Comparing the last title in both files then
  // shows that the two lists end on the same hymn.
  ASSERT_EQ(cis.hymns("english").size(), 27u);
  EXPECT_EQ(cis.hymns("english")[26].title(), hymns[26].title());
  // Asking for a language the file doesn't hold gives an empty list and not an error.
  EXPECT_TRUE(cis.hymns("shona").empty());
}

std::vector<PelkBookRef> readIndex(const std::string& name) {
  std::vector<PelkBookRef> refs;
  // The parsed document needs a name of its own. A range-for over as_array() of a temporary could
  // read from a tree that has already been destroyed, while this one lives until the function
  // returns.
  const json::Value doc = json::parse(readFile(kData / name));
  for (const auto& e : doc.as_array()) refs.push_back(PelkBookRef::fromJson(e.as_object()));
  return refs;
}

TEST_F(ContentSources, LibraryBooksOpenAndMatchTheirIndexEntries) {
  const auto books = readIndex("pelk_index.json");
  const auto guides = readIndex("guides_index.json");
  std::map<std::string, std::shared_ptr<const PelkBook>> opened;
  for (const auto* list : {&books, &guides})
    for (const PelkBookRef& ref : *list) {
      SCOPED_TRACE(ref.code());
      // The book is read from the file its index entry names, then compared with that entry. The
      // index repeats the title, author, chapter count and word count, so these must be kept in
      // step with the book whenever a converter changes.
      const auto book = parsePelkBookBytes(readFile(kData / ref.file()));
      ASSERT_NE(book, nullptr) << ref.file();
      EXPECT_EQ(book->code(), ref.code());
      EXPECT_EQ(book->title(), ref.title());
      EXPECT_EQ(book->author(), ref.author());
      EXPECT_EQ(static_cast<int>(book->chapters().size()), ref.chapters());
      EXPECT_EQ(book->words(), ref.words());
      for (const PelkChapter& c : book->chapters()) {
        EXPECT_FALSE(c.title().empty());
        ASSERT_FALSE(c.paragraphs().empty()) << u8(c.title());
        for (const auto& p : c.paragraphs()) {
          EXPECT_FALSE(p.empty());
          // U+FFFD is the character a decoder puts in place of bytes it can't read, so finding it
          // points to a wrong text encoding during conversion.
          EXPECT_EQ(p.find(u'\uFFFD'), std::u16string::npos) << u8(p).substr(0, 80);
          EXPECT_EQ(p.find(u"Project Gutenberg"), std::u16string::npos) << "licence trailer in " << u8(c.title());
        }
      }
      opened[ref.code()] = book;
    }
  EXPECT_EQ(books.size(), 3u);
  ASSERT_EQ(guides.size(), 1u);
  EXPECT_TRUE(guides[0].isGuide());

  // The Treasury of David: one chapter per psalm.
  ASSERT_TRUE(opened.contains("TD"));
  // Indexing a map with a missing key would insert a null pointer, which is why contains() is
  // asserted first. Chapters count from 0, so index 22 below must be Psalm 23.
  EXPECT_EQ(opened["TD"]->chapters().size(), 150u);
  EXPECT_EQ(u8(opened["TD"]->chapters()[22].title()), "Psalm 23");
  // Classics split at their own headings; prose lines joined, verse lines kept.
  ASSERT_TRUE(opened.contains("BC") && opened.contains("PL"));
  EXPECT_EQ(opened["BC"]->chapters().size(), 20u);
  EXPECT_EQ(u8(opened["BC"]->chapters()[0].title()), "I. A DISCUSSION SOMEWHAT IN THE AIR");
  EXPECT_EQ(opened["BC"]->chapters()[0].paragraphs()[0].find(u'\n'), std::u16string::npos);
  EXPECT_EQ(opened["PL"]->chapters().size(), 12u);
  EXPECT_TRUE(u8(opened["PL"]->chapters()[0].paragraphs()[0]).starts_with("Of Man's first disobedience, and the fruit\nOf that"));
}

// The programme book has exactly the paragraphs the programme's schedule reads, and holds the
// Gospels' KJV verses in order, each once.
TEST_F(ContentSources, ProgrammeBookFitsTheSchedule) {
  const auto books = readIndex("pelk_index.json");
  ASSERT_TRUE(vadAdoru27Plan(books).has_value()) << "the programme finds its book";
  const auto book = parsePelkBookBytes(readFile(kData / "book_da.json"));
  ASSERT_NE(book, nullptr);
  ASSERT_EQ(book->chapters().size(), 88u);
  EXPECT_NE(u8(book->title()).find("Sample"), std::string::npos);
  std::map<int, int> lastRead;
  // A chapter can be spread over several schedule rows, so the largest last paragraph is kept.
  // That number counts from 0: rows ending at 4 and 9 leave 9, and the chapter must then have 9 +
  // 1 = 10 paragraphs.
  for (const PlanScheduleRow& row : *vadAdoru27Schedule()) lastRead[row[0]] = std::max(lastRead[row[0]], row[3]);
  for (int chapter = 2; chapter <= 88; ++chapter)
    EXPECT_EQ(static_cast<int>(book->chapters()[chapter - 1].paragraphs().size()), lastRead[chapter] + 1)
        << "chapter " << chapter;

  // Both strings are built with one space between pieces, so it makes no difference how the verses
  // are grouped into paragraphs. A dropped, repeated or moved verse does make the strings differ.
  // Books 40 to 43 are the four Gospels.
  std::u16string gospels, joined;
  for (int b = 40; b <= 43; ++b)
    for (const auto& [c, verses] : kjv().books().at(b))
      for (const auto& v : verses) gospels += (gospels.empty() ? u"" : u" ") + v;
  for (const PelkChapter& c : book->chapters())
    for (const auto& p : c.paragraphs()) joined += (joined.empty() ? u"" : u" ") + p;
  EXPECT_EQ(joined, gospels);
}

std::size_t arrayLength(const std::string& name) { return json::parse(readFile(kData / name)).as_array().size(); }

// The whole bundle read as the app reads it at start-up: every file loads and nothing is
// skipped on the way.
TEST_F(ContentSources, BundleLoadsEveryModuleThroughTheRepository) {
  const fs::path root = fs::path(CV_BUNDLE_DIR) / "data";
  // One known file stands for the whole asset copy. If it is absent the test is skipped, and if it
  // is present anything else that is missing counts as a failure.
  if (!fs::exists(root / "assets/data/ss_index.json")) GTEST_SKIP() << "the asset copy has not run";
  FileAssetBundle bundle(root.string());
  FakeMemoryPressure memory;
  WorkerPool pool(2);
  // The repository is declared last and so is destroyed first, before the bundle, the memory
  // pressure source and the worker pool it was built with. Keep this order when adding objects.
  ContentRepository repo(bundle, memory, pool);
  const Future<void> loaded = repo.load("kjv", "");
  ASSERT_TRUE(test::waitFor(loaded, std::chrono::seconds(60)));

  std::vector<std::string> keys;
  for (const BibleVersion& v : repo.versions()) keys.push_back(v.key());
  // Comparing whole vectors checks the order of the versions as well as which ones are there.
  EXPECT_EQ(keys, (std::vector<std::string>{"kjv", "asv", "web"}));
  EXPECT_EQ(repo.hymns().size(), 27u);
  for (const Hymn& h : repo.hymns()) EXPECT_FALSE(h.verses().empty()) << h.number();
  ASSERT_TRUE(repo.hasCisHymnal());
  EXPECT_EQ(repo.cisHymnal()->hymns("english").size(), 27u);
  // Every bundled hymn list has each number once (a page finds its place by number), in order.
  const auto strictlyAscending = [](const std::vector<Hymn>& hymns) {
    // Looks for the first neighbouring pair that doesn't rise. Numbers 1, 2, 2 fail on the pair
    // (2, 2), while 1, 3, 4 pass, because gaps are allowed. An empty list passes too, so the sizes
    // are checked separately.
    return std::adjacent_find(hymns.begin(), hymns.end(), [](const Hymn& a, const Hymn& b) {
             return a.number() >= b.number();
           }) == hymns.end();
  };
  EXPECT_TRUE(strictlyAscending(repo.hymns()));
  for (const CisLang& lang : repo.cisHymnal()->languages()) {
    EXPECT_TRUE(strictlyAscending(repo.cisHymnal()->hymns(lang.key()))) << lang.key();
  }
  // Equality with the generated file shows that the repository skipped no entry. It would also
  // hold for two empty lists, which is what the minimum on the next line rules out.
  EXPECT_EQ(repo.lessonsEn().size(), arrayLength("doctrines_en.json"));
  EXPECT_GE(repo.lessonsEn().size(), 12u);
  EXPECT_EQ(repo.beliefsEn().size(), arrayLength("beliefs.json"));
  EXPECT_GE(repo.beliefsEn().size(), 10u);
  // No Shona text exists to bundle: the screens show their English-only state.
  EXPECT_FALSE(repo.hasShonaLessons() || repo.hasShonaBeliefs());
  EXPECT_EQ(repo.pelkBooks().size(), arrayLength("pelk_index.json"));
  EXPECT_EQ(repo.pelkGuides().size(), arrayLength("guides_index.json"));
  EXPECT_EQ(repo.ssQuarterRefs().size(), arrayLength("ss_index.json"));

  // The sample quarter covers today with 13 weeks of 7 days; its teacher edition has comments.
  const auto quarters = repo.ssQuartersFor("en");
  ASSERT_EQ(quarters.size(), 1u);
  const SsQuarter* q = repo.ssQuarter("en", quarters[0].id());
  ASSERT_NE(q, nullptr);
  EXPECT_NE(u8(q->title()).find("Sample"), std::string::npos);
  ASSERT_EQ(q->weeks().size(), 13u);
  for (const SsWeek& w : q->weeks()) {
    EXPECT_EQ(w.days().size(), 7u) << u8(w.title());
    EXPECT_TRUE(w.insideStory().has_value());
    EXPECT_FALSE(w.memoryText().empty());
    for (const SsDay& d : w.days()) {
      EXPECT_TRUE(ssParseDate(d.date()).has_value()) << d.date();
      EXPECT_GE(d.blocks().size(), 3u);
    }
  }
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  // The local calendar date is used, not the UTC one. The C structure counts years from 1900 and
  // months from 0, so 5 March 2024 arrives as 124, 2 and 5 and needs 1900 and 1 added.
  localtime_r(&now, &local);
  const std::chrono::sys_days today{std::chrono::year_month_day{
      std::chrono::year(local.tm_year + 1900), std::chrono::month(static_cast<unsigned>(local.tm_mon + 1)),
      std::chrono::day(static_cast<unsigned>(local.tm_mday))}};
  const auto first = ssParseDate(q->weeks().front().startDate());
  const auto last = ssParseDate(q->weeks().back().endDate());
  ASSERT_TRUE(first && last);
  // Both ends are inclusive: today may be the first day of the first week or the last day of the
  // last week.
  EXPECT_LE(std::chrono::sys_days(*first), today);
  EXPECT_GE(std::chrono::sys_days(*last), today) << "rebuild the content to date the sample quarter anew";
  // The teacher edition is stored under its own language key but shares the quarter's id, which is
  // how the two editions are matched.
  const SsQuarter* teacher = repo.ssQuarter("en-teacher", quarters[0].id());
  ASSERT_NE(teacher, nullptr);
  EXPECT_GE(teacher->weeks().size(), 2u);

  // The devotional: January in full; the other days take the screens' fallback.
  ASSERT_EQ(repo.devotionalRefs().size(), 1u);
  const auto devotional = repo.devotional(repo.devotionalRefs()[0].code());
  ASSERT_TRUE(devotional);
  EXPECT_GE(devotional->days().size(), 31u);
  for (int d = 1; d <= 31; ++d) EXPECT_TRUE(devotional->indexOf(1, d).has_value()) << d;
  // A day outside the sample's range must give no index, since a fallback can only take over if
  // the lookup reports the day as absent.
  EXPECT_FALSE(devotional->indexOf(7, 4).has_value());

  // The library's books open through the repository's loader.
  for (const char* code : {"DA", "TD"}) {
    const auto book = repo.pelkLibrary().book(code);
    ASSERT_TRUE(test::waitFor(book, std::chrono::seconds(60)));
    // The wait shows only that the future has finished. It may have finished without a value, or
    // with a null book, so both are ruled out here.
    ASSERT_TRUE(book.hasValue() && *book.peek()) << code;
  }
  // Commentary and cross references load on first use.
  const auto study = repo.studyData().ensureLoaded();
  // hasCommentary is asked only after this wait has succeeded, because the commentary is not part
  // of the start-up load.
  ASSERT_TRUE(test::waitFor(study, std::chrono::seconds(60)));
  EXPECT_TRUE(repo.studyData().hasCommentary(43, 3));
  const auto refs = repo.crossRefs();
  ASSERT_TRUE(test::waitFor(refs, std::chrono::seconds(60)));
  ASSERT_TRUE(refs.hasValue());
  EXPECT_FALSE((*refs.peek())->refsForVerse(43, 3, 16).empty());
  const auto asv = repo.ensureBible("asv");
  ASSERT_TRUE(test::waitFor(asv, std::chrono::seconds(60)));
  EXPECT_EQ((*asv.peek())->chapter(43, 3).size(), 36u);
}

// The sample quarter as its screens show it: its brand colours give the hero a palette (so
// the hero and its today's-lesson shortcut show), no day or teacher week folds text away under
// "Additional Reading" (the sample has no such section), and the credits under it and under
// the beliefs say what ships: content written for this app, not a publisher's.
TEST_F(ContentSources, TheSampleQuarterShowsItsHeroItsQuestionsAndTrueCredits) {
  for (const char* file : {"ss_sample_en.json", "ss_sample_en_teacher.json"}) {
    const SsQuarter q = SsQuarter::fromJson(json::parse(readFile(kData / file)).as_object());
    EXPECT_TRUE(ssHeroPalette(q).has_value()) << file;
    for (const SsWeek& w : q.weeks())
      for (const SsDay& d : w.days())
        EXPECT_EQ(ssTrailingSectionStart(d.blocks()), -1)
            << file << ": " << u8(w.title()) << ", " << u8(d.dayName());
  }

  const std::string description =
      u8(SsQuarter::fromJson(json::parse(readFile(kData / "ss_sample_en.json")).as_object())
             .description());
  ASSERT_NE(description.find("Sample content written for this app"), std::string::npos)
      << description;
  // Both credits go through the same checks: three phrases that must be present, and two marks of
  // a publisher's claim that must be absent.
  for (const std::string& credit : {ssCreditParagraph(), L::get("beliefsShareCredit")}) {
    EXPECT_NE(credit.find("sample"), std::string::npos) << credit;
    EXPECT_NE(credit.find("written for this app and free to use with it"), std::string::npos)
        << credit;
    EXPECT_NE(credit.find("Corvella is an independent app"), std::string::npos) << credit;
    EXPECT_EQ(credit.find("All rights reserved"), std::string::npos) << credit;
    EXPECT_EQ(credit.find("\u00A9"), std::string::npos) << credit;
  }
}

// Every picture the screens name is in the bundle and decodes from the byte read.
TEST_F(ContentSources, TilesAndBackdropsDecodeThroughTheByteRead) {
  const fs::path root = fs::path(CV_BUNDLE_DIR) / "data";
  if (!fs::exists(root / "assets/tiles")) GTEST_SKIP() << "the asset copy has not run";
  FileAssetBundle bundle(root.string());
  std::vector<std::string> paths;
  for (const char* t : {"bible", "hymn", "lesson", "doctrine", "beliefs", "devotional", "sabbath", "plan"})
    paths.push_back(std::string("assets/tiles/tile-") + t + ".png");
  for (int q = 1; q <= 4; ++q) paths.push_back("assets/backdrops/quarter-" + std::to_string(q) + ".png");
  // Week numbers are padded to two digits, so 9 gives week-09.png and 10 gives week-10.png.
  for (int w = 1; w <= 13; ++w) paths.push_back(std::string("assets/backdrops/week-") + (w < 10 ? "0" : "") + std::to_string(w) + ".png");
  paths.push_back("assets/licenses/gfdl-1.3.txt");
  const auto manifest = bundle.manifest();
  ASSERT_TRUE(manifest.has_value());
  for (const std::string& path : paths) {
    SCOPED_TRACE(path);
    // The manifest and the read are checked separately, as a file can be on disk without being
    // listed.
    EXPECT_NE(std::find(manifest->begin(), manifest->end(), path), manifest->end()) << "not in the manifest";
    const auto bytes = bundle.loadBytes(path);
    ASSERT_TRUE(bytes.has_value());
    if (path.ends_with(".txt")) {
      EXPECT_NE(bundle.loadString(path).value_or("").find("GNU Free Documentation License"), std::string::npos);
      continue;
    }
    GdkPixbufLoader* loader = gdk_pixbuf_loader_new();
    GError* error = nullptr;
    // Closing tells the loader that the data has ended, so a picture cut short is reported there.
    // If the write fails, the close is not called, because a failed write has already closed the
    // loader.
    const bool ok = gdk_pixbuf_loader_write(loader, bytes->data(), bytes->size(), &error) &&
                    gdk_pixbuf_loader_close(loader, &error);
    EXPECT_TRUE(ok) << (error ? error->message : "");
    if (error) g_error_free(error);
    // The loader owns this pixbuf and no extra reference is taken, so the size has to be read
    // before the loader is released below.
    GdkPixbuf* pixbuf = ok ? gdk_pixbuf_loader_get_pixbuf(loader) : nullptr;
    ASSERT_NE(pixbuf, nullptr);
    EXPECT_GE(gdk_pixbuf_get_width(pixbuf), 256);
    EXPECT_GE(gdk_pixbuf_get_height(pixbuf), 256);
    g_object_unref(loader);
  }
}

// 31102 -> "31,102", as the credits write their figures.
std::string grouped(std::size_t n) {
  std::string digits = std::to_string(n);
  // Commas go in from the right, so the positions still to come don't shift. For 31102 the first
  // position is 5 - 3 = 2, giving "31,102", and the next is -1, which ends the loop. The position
  // must be signed for that. Three digits or fewer get no comma.
  for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3)
    digits.insert(static_cast<std::size_t>(at), ",");
  return digits;
}

// Verses with text: a versification's gaps stand as empty strings.
std::size_t versesOf(const fs::path& bible) {
  std::size_t n = 0;
  const json::Value doc = json::parse(readFile(bible));
  for (const auto& [b, book] : doc.as_object())
    for (const auto& [c, chapter] : book.as_object())
      for (const auto& verse : chapter.as_array())
        n += verse.as_string().empty() ? 0 : 1;  // not a gap
  return n;
}

// Spans and verses with spans of a book -> chapter -> verse -> [...] overlay.
std::pair<std::size_t, std::size_t> overlayCounts(const fs::path& overlay) {
  std::size_t spans = 0, verses = 0;
  const json::Value doc = json::parse(readFile(overlay));
  for (const auto& [b, book] : doc.as_object())
    for (const auto& [c, chapter] : book.as_object())
      for (const auto& [v, list] : chapter.as_object()) {
        // The spans are the entries of the verse's list, while the verse itself is counted because
        // its key is present.
        spans += list.as_array().size();
        ++verses;
      }
  return {spans, verses};
}

// The licences screen's sections, read from the bundle as the screen reads them, carry the
// figures the shipped files show: counted here from those files.
TEST_F(ContentSources, TheBundledCreditsCarryTheFiguresOfWhatShips) {
  FileAssetBundle bundle(std::string(CV_BUNDLE_DIR) + "/data");
  std::map<std::string, std::string> byTitle;
  for (const CreditSection& c : loadCredits(bundle)) {
    // Paragraphs are joined with line breaks, so a phrase looked up below has to lie within one
    // paragraph to be found.
    std::string all;
    for (const std::string& p : c.paragraphs) all += p + "\n";
    byTitle[c.title] = all;
  }

  std::size_t hebrew = 0, greek = 0;
  int lastHebrew = 0;
  const json::Value lexicon = json::parse(readFile(kBibleData / "strongs_lexicon.json"));
  for (const auto& [key, entry] : lexicon.as_object()) {
    if (key.starts_with("H")) {
      ++hebrew;
      // The highest number is tracked apart from the count, because the credit states both and
      // gaps in the numbering would make them differ. "H12" gives 12. Comparing numbers avoids
      // depending on the order of the keys, where "H9" sorts after "H12" as text.
      lastHebrew = std::max(lastHebrew, std::stoi(std::string(key.substr(1))));
    } else {
      ++greek;
    }
  }
  std::size_t refs = 0, refVerses = 0;
  const json::Value crossrefs = json::parse(readFile(kData / "crossrefs_tsk.json"));
  for (const auto& [b, book] : crossrefs.as_object())
    for (const auto& [c, chapter] : book.as_object())
      for (const auto& [v, anchors] : chapter.as_object()) {
        ++refVerses;
        // Each anchor is an array whose third element, at index 2, is the list of its targets. The
        // references are therefore the sum of those lists, not the number of anchors.
        for (const auto& anchor : anchors.as_array())
          refs += anchor.as_array()[2].as_array().size();
      }
  std::map<std::string, std::size_t> comments;
  const json::Value commentary = json::parse(readFile(kData / "pelk_commentary.json"));
  for (const auto& [b, book] : commentary.as_object())
    for (const auto& [c, chapter] : book.as_object())
      for (const auto& comment : chapter.as_array())
        ++comments[std::string(comment.as_object().at("src").as_string())];
  const auto [kjvRed, kjvRedVerses] = overlayCounts(kBibleData / "redletter_kjv.json");
  const auto [webRed, webRedVerses] = overlayCounts(kBibleData / "redletter_web.json");
  const auto [italics, italicVerses] = overlayCounts(kBibleData / "italics_kjv.json");

  // Each case pairs a credit's title with a phrase it must contain. Words around a figure keep it
  // from matching inside a longer number: " and 31,102 verses." is not found in a text that says
  // "131,102 verses.". A reworded credit needs its phrase changed here too.
  const std::pair<std::string, std::string> cases[] = {
      {"Scripture \u2014 English (KJV)",
       " and " + grouped(versesOf(kBibleData / "bible_kjv.json")) + " verses."},
      {"Scripture \u2014 English (KJV)",
       "(" + grouped(italics) + " stretches in " + grouped(italicVerses) + " verses)"},
      {"Scripture \u2014 English (KJV)", "the module engKJV2006eb version "},
      {"Scripture \u2014 English (WEB)",
       " and " + grouped(versesOf(kBibleData / "bible_web.json")) + " verses."},
      {"Scripture \u2014 English (ASV)",
       " and " + grouped(versesOf(kData / "bible_asv.json")) + " verses;"},
      {"Hymns", "The " + grouped(arrayLength("hymnal_new.json")) + " songs marked public domain"},
      {"Cross-references \u2014 Treasury of Scripture Knowledge",
       ": " + grouped(refs) + " references from " + grouped(refVerses) + " verses."},
      {"Commentary", ": " + grouped(comments["mhcc"]) + " comments on "},
      {"Commentary", ": " + grouped(comments["scofield"]) + " comments on "},
      {"Words of Christ in red", grouped(kjvRed) + " marked stretches in " + grouped(kjvRedVerses) +
                                     " verses of the KJV and " + grouped(webRed) + " in " +
                                     grouped(webRedVerses) + " verses of the WEB."},
      {"Strong\u2019s dictionaries \u2014 Hebrew and Greek",
       "Hebrew: the " + grouped(hebrew) + " entries H1\u2013H" + std::to_string(lastHebrew) +
           " of "},
      {"Strong\u2019s dictionaries \u2014 Hebrew and Greek",
       "Greek: the " + grouped(greek) + " entries G"},
      {"Strong\u2019s numbers", " words of the app's KJV text ("},
      {"Tiles and backdrops", "\u201Csunset\u201D by Aitzol Berasategi (2018)"},
  };
  for (const auto& [title, phrase] : cases) {
    ASSERT_TRUE(byTitle.contains(title)) << "no credit titled " << title;
    EXPECT_NE(byTitle[title].find(phrase), std::string::npos)
        << title << " lacks: " << phrase << "\n"
        << byTitle[title];
  }
}

// Runs every conversion step again into a fresh folder and compares the bytes, of the data
// files and of the credits.
TEST_F(ContentSources, EveryConversionIsDeterministic) {
  std::ifstream steps(fs::path(CV_BINARY_DIR) / "content_work" / "content_steps.txt");
  std::string tool, line;
  // The first line of the steps file is the tool to run, and each later line that isn't empty
  // holds the arguments of one step.
  ASSERT_TRUE(std::getline(steps, tool));
  // The process id in the name keeps test runs going on at the same time out of each other's
  // folder.
  const fs::path out = fs::temp_directory_path() / ("cv_sources_" + std::to_string(::getpid()));
  std::size_t ran = 0;
  while (std::getline(steps, line)) {
    if (line.empty()) continue;
    const std::size_t at = line.find("@OUT@");
    ASSERT_NE(at, std::string::npos) << line;
    // The 5 is the length of "@OUT@", and the 9 further down is that of "@CREDITS@". A step
    // without either placeholder stops the test before its command runs, since its output would
    // not go to the fresh folder.
    line.replace(at, 5, out.string());
    const std::size_t credits = line.find("@CREDITS@");
    ASSERT_NE(credits, std::string::npos) << line;
    line.replace(credits, 9, (out / "credits").string());
    // The command runs through the shell. Its normal output is discarded, its error output stays
    // visible, and a status other than 0 ends the test.
    ASSERT_EQ(std::system((tool + " " + line + " > /dev/null").c_str()), 0) << line;
    ++ran;
  }
  // Without this check, a steps file that listed no step would let the test go on with nothing
  // converted.
  EXPECT_GT(ran, 0u);
  std::size_t files = 0, credits = 0;
  // The walk doesn't go into subfolders, so the credits folder is passed over here and compared in
  // its own loop below. A fresh file with no counterpart of the same name is compared with an
  // empty string.
  for (const auto& entry : fs::directory_iterator(out)) {
    if (!entry.is_regular_file()) continue;
    ++files;
    EXPECT_EQ(readFile(entry.path()), readFile(kData / entry.path().filename()))
        << entry.path().filename();
  }
  for (const auto& entry : fs::directory_iterator(out / "credits")) {
    ++credits;
    EXPECT_EQ(readFile(entry.path()),
              readFile(kGenerated / "licenses" / "credits" / entry.path().filename()))
        << entry.path().filename();
  }
  EXPECT_GT(files, 0u);
  EXPECT_EQ(credits, 7u) << "a credit from each step";
  fs::remove_all(out);
}

}  // namespace
}  // namespace cv
