// The reader's copy, share and card texts on the real John 3 of the KJV and the WEB: one table
// of every text shape, character for character, then the image card's verses and italics.
#include "screens/bible/reader_share_texts.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "data/bible_reference.h"
#include "models/bible.h"
#include "platform/json.h"
#include "platform/text.h"

namespace cv {
namespace {

namespace fs = std::filesystem;
using text::u16;

// An ifstream on a missing file puts nothing into the stringstream, so the caller gets an empty
// string and no error; John3::get takes that emptiness as content that was not built.
std::string readData(const std::string& name) {
  std::ifstream in(fs::path(CV_BINARY_DIR) / "generated_assets" / "data" / name, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

struct John3 {
  std::shared_ptr<const ShareVerses> kjv, web;
  std::optional<BibleBook> john;
  RedLetter italics;
  // The pointers are tested before they are followed. Requiring 36 verses in both versions lets
  // the tests index up to [35] without further checks.
  bool ok() const { return kjv && web && john && kjv->size() == 36 && web->size() == 36; }

  // The function-local static runs the lambda on the first call and hands out the same object
  // afterwards. One absent file returns null chapters before anything is parsed, so ok() is false
  // and the tests skip rather than fail.
  static const John3& get() {
    static const John3 c = [] {
      John3 out;
      const std::string kjv = readData("bible_kjv.json"), web = readData("bible_web.json");
      const std::string books = readData("bible_books.json"), italics = readData("italics_kjv.json");
      if (kjv.empty() || web.empty() || books.empty() || italics.empty()) return out;
      out.kjv = std::make_shared<const ShareVerses>(Bible::fromJson(json::parse(kjv).as_object()).chapter(43, 3));
      out.web = std::make_shared<const ShareVerses>(Bible::fromJson(json::parse(web).as_object()).chapter(43, 3));
      // The parsed value gets a name so that the array outlives the range loop walking it.
      const json::Value bookList = json::parse(books);
      for (const json::Value& b : bookList.as_array()) {
        BibleBook book = BibleBook::fromJson(b.as_object());
        if (book.number() == 43) out.john = book;
      }
      out.italics = RedLetter::fromJson(json::parse(italics).as_object());
      return out;
    }();
    return c;
  }
};

const std::u16string kOmitted = u"[ omitted in this version ]";

TEST(ReaderShareTexts, CopyShareAndWordTextsToTheCharacter) {
  const John3& c = John3::get();
  if (!c.ok()) GTEST_SKIP() << "converted KJV and WEB not built (CV_BUILD_CONTENT=OFF)";
  const ShareVerses& kjv = *c.kjv;
  const ShareVerses& web = *c.web;
  const std::u16string k16 =
      u"For God so loved the world, that he gave his only begotten Son, that whosoever believeth in him "
      u"should not perish, but have everlasting life.";
  const std::u16string k17 =
      u"For God sent not his Son into the world to condemn the world; but that the world through him might be saved.";
  const std::u16string w16 =
      u"For God so loved the world, that he gave his only born Son, that whoever believes in him should not "
      u"perish, but have eternal life.";
  const std::u16string w17 =
      u"For God didn\u2019t send his Son into the world to judge the world, but that the world should be saved "
      u"through him.";
  // Verse v sits at index v - 1, so verse 16 is kjv[15]. A mismatch stops the test here, because
  // the offsets and expected strings below are built from the typed-out texts.
  ASSERT_EQ(kjv[15], k16);
  ASSERT_EQ(kjv[16], k17);
  ASSERT_EQ(web[15], w16);
  ASSERT_EQ(web[16], w17);

  const EditionSource kjvSource{u"KJV", "en", c.kjv};
  const EditionSource webSource{u"WEB", "en", c.web};
  const EditionSource emptyShona{u"Shona", "sn", std::make_shared<const ShareVerses>()};
  // sel holds verse numbers counted from 1, unlike the zero-based indexes given to cardVerses: {3,
  // 5} yields kjv[2] and kjv[4].
  auto editions = [&](const std::set<int>& sel, std::optional<EditionSource> second) {
    return shareText(readerEditions(*c.john, 3, sel, kjvSource, second), sel);
  };
  // A word selection from (verse, offset) to (verse, offset), and its reference.
  auto words = [&](int v1, int a, int v2, int b, std::u16string_view abbrev) {
    // The first span covers the one unit at a and the second the last unit before b, so b is
    // exclusive and must be at least 1. With a = 8 and b = 16 in verse 16 the spans are 8-9 and
    // 15-16, which selects "so loved".
    const WordSelection sel{WordSpan{v1, a, a + 1}, WordSpan{v2, b - 1, b}};
    std::vector<int> verses;
    for (const WordFragment& f : wordFragments(sel, kjv)) verses.push_back(f.verse);
    return wordShareText(sel, kjv, formatVerseSet(u"John", 3, verses), abbrev);
  };
  const int so = static_cast<int>(k16.find(u"so loved"));
  const int whosoever = static_cast<int>(k16.find(u"whosoever"));
  // The + 1 steps past the semicolon to an exclusive end, so the expected text keeps it before the
  // ellipsis.
  const int condemnEnd = static_cast<int>(k17.find(u";")) + 1;
  const int len16 = static_cast<int>(k16.size());

  struct Case {
    const char* name;
    std::u16string got, want;
  };
  // One present verse in one version carries its reference on a last line and no verse number;
  // several verses put it on top and number each line. Two versions each get a heading, with a
  // blank line between. An ellipsis marks a side where a word selection leaves out part of the
  // verse. The trimmed row spans units 7 to 17, taking in the space on either side of "so loved",
  // and both are gone before the ellipses are added.
  const Case cases[] = {
      {"one verse", editions({16}, std::nullopt), k16 + u"\n\u2014 John 3:16 (KJV)"},
      {"two verses", editions({16, 17}, std::nullopt), u"John 3:16-17 (KJV)\n\n16 " + k16 + u"\n17 " + k17},
      {"no abbreviation", selectionText(kjv, {16}, u"John 3:16", u""), k16 + u"\n\u2014 John 3:16"},
      {"nothing in the chapter", selectionText(kjv, {40}, u"John 3", u"KJV"), u"John 3 (KJV)\n" + kOmitted},
      {"split, one verse", editions({16}, webSource),
       u"KJV \u00B7 John 3:16\n" + k16 + u"\n\nWEB \u00B7 John 3:16\n" + w16},
      {"split, two verses", editions({16, 17}, webSource),
       u"KJV \u00B7 John 3:16-17\n16 " + k16 + u"\n17 " + k17 + u"\n\nWEB \u00B7 John 3:16-17\n16 " + w16 +
           u"\n17 " + w17},
      {"split, verses 3 and 5", editions({3, 5}, webSource),
       u"KJV \u00B7 John 3:3, 5\n3 " + kjv[2] + u"\n5 " + kjv[4] + u"\n\nWEB \u00B7 John 3:3, 5\n3 " + web[2] +
           u"\n5 " + web[4]},
      {"split, empty Shona chapter names 3 alone", editions({3, 5}, emptyShona),
       u"KJV \u00B7 John 3:3, 5\n3 " + kjv[2] + u"\n5 " + kjv[4] + u"\n\nShona \u00B7 Johani 3:3\n" + kOmitted},
      {"words from mid-verse to its end", words(16, so, 16, len16, u"KJV"),
       u"\u2026" + k16.substr(static_cast<std::size_t>(so)) + u"\n\u2014 John 3:16 (KJV)"},
      {"words over two verses", words(16, whosoever, 17, condemnEnd, u"KJV"),
       u"John 3:16-17 (KJV)\n\n16 \u2026" + k16.substr(static_cast<std::size_t>(whosoever)) + u"\n17 " +
           k17.substr(0, static_cast<std::size_t>(condemnEnd)) + u"\u2026"},
      {"words, trimmed inside the ellipses", words(16, so - 1, 16, so + 9, u""),
       u"\u2026so loved\u2026\n\u2014 John 3:16"},
      {"only a space", words(16, so - 1, 16, so, u"KJV"), u""},
  };
  for (const Case& k : cases) EXPECT_EQ(text::toU8(k.got), text::toU8(k.want)) << k.name;

  // An empty text is never copied, so the clipboard keeps what it held and nothing confirms.
  EXPECT_FALSE(copyHasText(words(16, so - 1, 16, so, u"KJV")));
  EXPECT_TRUE(copyHasText(editions({16}, std::nullopt)));
}

// Card indexes count from 0 while a CardVerse carries the verse number, so {2, 4} gives verses 3
// and 5. A negative index is dropped, not clamped.
TEST(ReaderShareTexts, CardVersesAndTheirItalics) {
  const John3& c = John3::get();
  if (!c.ok()) GTEST_SKIP() << "converted KJV and WEB not built (CV_BUILD_CONTENT=OFF)";
  const ShareVerses& kjv = *c.kjv;
  // Without ranges for verse 5, the empty result expected at the end would prove nothing.
  ASSERT_FALSE(c.italics.verse(43, 3, 5).empty()) << "John 3:5 has a supplied word";

  const std::vector<CardVerse> card = cardVerses(kjv, {2, 4});
  EXPECT_EQ(card, (std::vector<CardVerse>{{3, kjv[2]}, {5, kjv[4]}}));
  std::vector<TextRange> five;
  for (const auto& [s, e] : c.italics.verse(43, 3, 5)) five.push_back({s, e});
  // The map is keyed by verse number, not by position on the card. Verse 3 is on the card too but
  // must have no entry.
  EXPECT_EQ(cardItalics("kjv", c.italics, 43, 3, kjv, card), (std::map<int, std::vector<TextRange>>{{5, five}}));
  EXPECT_TRUE(cardItalics("web", c.italics, 43, 3, *c.web, cardVerses(*c.web, {2, 4})).empty()) << "kjv only";

  // Indexes past the chapter (a longer second version) stand for its last verse, once.
  EXPECT_EQ(cardVerses(kjv, {-1, 15, 40, 41}), (std::vector<CardVerse>{{16, kjv[15]}, {36, kjv[35]}}));
  EXPECT_TRUE(cardVerses(ShareVerses{}, {0}).empty()) << "an empty chapter has no card";

  // A verse the chapter lacks shows the omitted text and takes no italics.
  ShareVerses gap = kjv;
  // Index 4 is verse 5, whose ranges remain in the italics data but would mark letters of the
  // placeholder. gap is a copy, so the shared chapter stays whole.
  gap[4].clear();
  const std::vector<CardVerse> gapCard = cardVerses(gap, {2, 4});
  EXPECT_EQ(gapCard[1], (CardVerse{5, kOmitted}));
  EXPECT_TRUE(cardItalics("kjv", c.italics, 43, 3, gap, gapCard).empty());
}

}  // namespace
}  // namespace cv
