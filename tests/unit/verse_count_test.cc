// The verse count of a chapter from the Bibles in memory: primary version first, then the
// King James Bible, then the Shona Bible; nothing in memory gives 0.
#include "data/chapter_grids.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/json.h"
#include "support/fixtures.h"

namespace cv {
namespace {

// Asks bibleVerseCount for chapters of small Bibles through a lookup that the tests control. The
// three Bibles are built once, on first use, and live until the program ends, so the lookup can
// hand out plain pointers to them. Where they share a chapter their counts mostly differ, which
// shows who answered: Psalm 23 has 6 verses in kjv and 2 in sn.
Bible fixtureBible(const std::string& name) {
  return Bible::fromJson(test::jsonFixture("content/assets/data/" + name).as_object());
}

// Genesis 1 (5 verses), Psalm 23 (6), John 3 (17), Jude 1 (2).
const Bible& kjv() {
  static const Bible b = fixtureBible("bible_kjv.json");
  return b;
}
// Genesis 1 (3 verses), John 3 (17).
const Bible& web() {
  static const Bible b = fixtureBible("bible_web.json");
  return b;
}
// Psalm 23 (2 verses, a made-up short form), Psalm 117 (2).
const Bible& sn() {
  // Book number, then chapter number, then the verse texts. Only the length of the innermost list
  // matters for the count.
  static const Bible b(Bible::Books{{19, {{23, {u"a", u"b"}}, {117, {u"c", u"d"}}}}});
  return b;
}

TEST(VerseCountTest, FallsBackFromPrimaryToKjvToShona) {
  struct Case {
    const char* name;
    std::string primary;
    std::set<std::string> inMemory;
    int book;
    int chapter;
    int want;
  };
  const std::vector<Case> cases = {
      {"primary has it", "web", {"web", "kjv", "sn"}, 1, 1, 3},
      {"primary lacks it, KJV has it", "web", {"web", "kjv", "sn"}, 19, 23, 6},
      {"KJV not in memory, Shona has it", "web", {"web", "sn"}, 19, 23, 2},
      {"only Shona has it", "web", {"web", "kjv", "sn"}, 19, 117, 2},
      {"primary not in memory", "web", {"kjv"}, 1, 1, 5},
      {"primary is KJV", "kjv", {"kjv"}, 65, 1, 2},
      {"primary is Shona", "sn", {"sn", "kjv"}, 19, 23, 2},
      {"nothing in memory", "web", {}, 43, 3, 0},
      {"no one has the chapter", "web", {"web", "kjv", "sn"}, 66, 22, 0},
      {"no such book", "web", {"web", "kjv", "sn"}, 99, 1, 0},
  };
  for (const auto& c : cases) {
    std::vector<std::string> asked;
    // Captures asked and c by reference; both live for the whole round of the loop, as long as the
    // lookup does.
    const LoadedBibleLookup lookup = [&](std::string_view key) -> const Bible* {
      asked.emplace_back(key);
      // Null tells bibleVerseCount that this Bible is not loaded. With only kjv present, Genesis 1
      // gives its 5 verses and not the 3 of web.
      if (!c.inMemory.count(std::string(key))) return nullptr;
      if (key == "kjv") return &kjv();
      if (key == "web") return &web();
      if (key == "sn") return &sn();
      return nullptr;
    };
    EXPECT_EQ(bibleVerseCount(c.primary, lookup, c.book, c.chapter), c.want) << c.name;
    EXPECT_LE(asked.size(), 3u) << c.name;
    // front() needs at least one element, so a row that asked for nothing skips this check.
    if (!asked.empty()) {
      EXPECT_EQ(asked.front(), c.primary) << c.name;
    }
  }
}

TEST(VerseCountTest, AnEmptyBibleOrNoLookupCountsAsNotInMemory) {
  // get() yields a bare pointer, so the empty Bible has to be held somewhere beyond this call.
  const LoadedBibleLookup emptyBibles = [](std::string_view) { return Bible::empty().get(); };
  EXPECT_EQ(bibleVerseCount("kjv", emptyBibles, 43, 3), 0);
  EXPECT_EQ(bibleVerseCount("kjv", LoadedBibleLookup(), 43, 3), 0);
}

}  // namespace
}  // namespace cv
