// Verse links: the written form, selections, and which incoming links are accepted, with the
// round trip of every book through every accepted spelling of the host.
#include "data/verse_links.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "build_config.h"
#include "platform/json.h"
#include "platform/text.h"
#include "support/fixtures.h"

namespace cv {
namespace {

const std::vector<BibleBook>& books() { return test::fixtureBooks(); }

// Book numbers count from 1 and the list from 0, so John, number 43, sits at index 42. Nothing
// checks the range: n must lie between 1 and the size of the list.
const BibleBook& book(int n) { return books()[n - 1]; }

const std::string kHost = cv::build::kWebHost;
// Built from kHost at start-up, so it has to stay below it. The round trip below also relies on
// its last seven characters being "/bible/".
const std::string kBase = "https://" + kHost + "/bible/";

std::string upper(std::string s) {
  // The lambda takes unsigned char because std::toupper is undefined for negative values, which a
  // plain char may hold.
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::toupper(c); });
  return s;
}

TEST(VerseLinksTest, WritesLinks) {
  EXPECT_EQ(verseLink(book(22), 2), kBase + "SongofSolomon.2");
  EXPECT_EQ(verseLink(book(62), 3, 16, 18), kBase + "1John.3.16-18");
  EXPECT_EQ(verseLink(book(19), 23), kBase + "Psalms.23");
  // An end equal to the start, or below it as in the next case, leaves the single verse. An end
  // without a start verse is dropped too, leaving the chapter.
  EXPECT_EQ(verseLink(book(43), 3, 16, 16), kBase + "John.3.16");
  EXPECT_EQ(verseLink(book(43), 3, 16, 15), kBase + "John.3.16");
  EXPECT_EQ(verseLink(book(43), 3, std::nullopt, 18), kBase + "John.3");
  EXPECT_EQ(verseLinkBook(book(22)), "SongofSolomon");

  // Selections may be unsorted and hold repeats: 5, 3, 4, 4 is the unbroken run 3 to 5, while 3, 5
  // has a gap at 4.
  const std::vector<std::pair<std::vector<int>, std::string>> selections = {
      {{5, 3, 4, 4}, "John.3.3-5"},
      {{3, 5}, "John.3.3"},  // scattered: the first verse
      {{7}, "John.3.7"},
      {{}, "John.3"},
  };
  for (const auto& [verses, path] : selections)
    EXPECT_EQ(verseLinkForSelection(book(43), 3, verses), kBase + path);

  EXPECT_EQ(withVerseLink("Text", "L"), "Text\nL");
  // The separator is added even after a closing line feed, so the text is not trimmed and a blank
  // line appears.
  EXPECT_EQ(withVerseLink("Text\n", "L"), "Text\n\nL");
  EXPECT_EQ(withVerseLink(u"Text", u"L"), u"Text\nL");
}

TEST(VerseLinksTest, EveryBookRoundTripsThroughEveryAcceptedHost) {
  struct Host {
    std::string scheme;
    std::string host;
    bool accepted;
  };
  // The host has to match as a whole, in either case. Comparing only the end would let "x" + kHost
  // in, and comparing only the start would let the longer name after it in.
  const std::vector<Host> hosts = {
      {"https", kHost, true},
      {"http", kHost, true},
      {"HTTPS", upper(kHost), true},
      {"https", "www." + kHost, true},
      {"https", "WWW." + upper(kHost), true},
      {"https", kHost + ":8443", true},  // the port is not the host
      {"https", "www.www." + kHost, false},  // only one "www." comes off
      {"https", "x" + kHost, false},
      {"https", kHost + ".evil.example", false},
      {"https", "evil.example", false},
      {"ftp", kHost, false},
      {"file", "", false},
  };
  ASSERT_EQ(books().size(), 66u);
  for (const BibleBook& b : books()) {
    // The last chapter is the highest number that parsing leaves unchanged, so clamping can't hide
    // a wrong result.
    const int chapter = b.chapters();
    const std::string written = verseLink(b, chapter, 2, 9);
    // rfind with position 0 looks only at the start. The substr below is right only if this prefix
    // is there.
    ASSERT_EQ(written.rfind(kBase, 0), 0u);
    // Stepping back seven characters keeps the leading slash, so any scheme and host can be put in
    // front of the same path.
    const std::string path = written.substr(kBase.size() - 7);  // "/bible/..."
    for (const Host& h : hosts) {
      const std::string link = h.scheme + "://" + h.host + path;
      const auto target = parseVerseLink(link, books());
      // ASSERT, since the lines below dereference the target; a link rightly refused has none and
      // is skipped.
      ASSERT_EQ(target.has_value(), h.accepted) << link;
      if (!target) continue;
      EXPECT_EQ(target->book.number(), b.number()) << link;
      EXPECT_EQ(target->chapter, chapter) << link;
      EXPECT_EQ(target->verse, 2) << link << ": the end verse is not kept";
    }
  }
}

TEST(VerseLinksTest, ReadsIncomingLinks) {
  struct Want {
    int book;
    int chapter;
    std::optional<int> verse;
  };
  const std::string h = "https://" + kHost;
  // Two levels of nullopt: an outer one means the link is refused, one inside Want means a link to
  // a whole chapter. Numbers of up to three digits are pulled into range, so Genesis.999 gives
  // chapter 50, but 1000 is refused, even as an end verse that would be dropped anyway.
  const std::vector<std::pair<std::string, std::optional<Want>>> cases = {
      {h + "/bible/John.3.16", Want{43, 3, 16}},
      {h + "/bible/John.3", Want{43, 3, std::nullopt}},
      {h + "/BIBLE/john.3", Want{43, 3, std::nullopt}},
      {h + "//bible//John.3/", Want{43, 3, std::nullopt}},  // empty segments are ignored
      {h + "/bible/John.3.16?from=share#top", Want{43, 3, 16}},
      {h + "/bible/1john.1.9", Want{62, 1, 9}},
      {h + "/bible/1-John.1.9", Want{62, 1, 9}},
      {h + "/bible/1%20John.1.9", Want{62, 1, 9}},
      {h + "/bible/Song%20of%20Solomon.2", Want{22, 2, std::nullopt}},
      // Clamping.
      {h + "/bible/John.0", Want{43, 1, std::nullopt}},
      {h + "/bible/Genesis.999", Want{1, 50, std::nullopt}},
      {h + "/bible/Obadiah.2.3", Want{31, 1, 3}},
      {h + "/bible/John.3.0", Want{43, 3, 1}},
      {h + "/bible/John.3.16-18", Want{43, 3, 16}},
      // Refused.
      {h + "/bible/John.1000", std::nullopt},
      {h + "/bible/John.3.1000", std::nullopt},
      {h + "/bible/John.3.16-1000", std::nullopt},
      {h + "/bible/John.3%0A", std::nullopt},  // nothing after the last number
      {h + "/bible/John.3.16.17", std::nullopt},
      {h + "/bible/John", std::nullopt},
      {h + "/bible/.3", std::nullopt},
      {h + "/bible/Johnny.3", std::nullopt},
      {h + "/bible/%2E%2E.3", std::nullopt},
      {h + "/bible/Jo%zzhn.3", std::nullopt},
      {h + "/bible/Jo%00hn.3", std::nullopt},
      {h + "/bible/John.3/16", std::nullopt},  // a third segment
      {h + "/bibles/John.3", std::nullopt},
      {h + "/John.3", std::nullopt},
      {h + "/", std::nullopt},
      {"https://" + kHost + "@evil.example/bible/John.3", std::nullopt},
      {"bible/John.3", std::nullopt},
      {"", std::nullopt},
      {"not a link", std::nullopt},
  };
  for (const auto& [link, want] : cases) {
    const auto got = parseVerseLink(link, books());
    ASSERT_EQ(got.has_value(), want.has_value()) << link;
    if (!got) continue;
    EXPECT_EQ(got->book.number(), want->book) << link;
    EXPECT_EQ(got->chapter, want->chapter) << link;
    EXPECT_EQ(got->verse, want->verse) << link;
  }
  // The same link gives John 3 above; with no books to look the name up in, it is refused.
  EXPECT_FALSE(parseVerseLink(h + "/bible/John.3", {}));
}

}  // namespace
}  // namespace cv
