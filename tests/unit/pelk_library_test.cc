// Book loader: the two-book cache, shared loads, failures that are not cached, memory pressure,
// and the book file parser.
#include "data/pelk_library.h"

#include <gtest/gtest.h>

#include <thread>

#include "platform/asset_bundle.h"
#include "platform/memory_pressure.h"
#include "platform/text.h"
#include "platform/worker_pool.h"
#include "support/fixtures.h"
#include "support/pump_until.h"
#include "support/fake_memory_pressure.h"
#include "support/memory_asset_bundle.h"

namespace cv {
namespace {

using BookPtr = std::shared_ptr<const PelkBook>;

std::string readContent(const std::string& name) {
  return test::readFixture("content/assets/data/" + name);
}

// One chapter with one paragraph, with the code in the title as well, so each book differs from
// the others.
std::string bookJson(const std::string& code) {
  return R"({"c": ")" + code + R"(", "t": "Book )" + code + R"(", "ch": [{"t": "One", "p": ["Text."]}]})";
}

class PelkLibraryTest : public ::testing::Test {
 protected:
  PelkLibraryTest() {
    for (const char* code : {"A", "B", "C"}) bundle.put(std::string("assets/data/") + code + ".json", bookJson(code));
    bundle.put("assets/data/DA.json", readContent("pelk_da.json"));
    // The year is text, which the parser refuses; the chapter list alone would have been enough
    // for a book.
    bundle.put("assets/data/bad.json", R"({"y": "1890", "ch": [{}]})");
  }
  // Codes resolve to "<code>.json"; "none" has no path, "empty" an empty one, "up" one that
  // leaves the asset tree.
  static std::optional<std::string> pathFor(std::string_view code) {
    if (code == "none") return std::nullopt;
    if (code == "empty") return std::string();
    if (code == "up") return std::string("assets/data/../A.json");
    return "assets/data/" + std::string(code) + ".json";
  }
  // Waits for the load and gives null both for a book that failed and for a future without a
  // value. A timeout is recorded as a failure, but the test goes on.
  BookPtr get(const std::string& code) {
    const auto f = library.book(code);
    EXPECT_TRUE(test::waitFor(f)) << code;
    return f.hasValue() ? *f.peek() : nullptr;
  }

  // The pool, the bundle and the memory source are handed to the library, so they are declared
  // before it. Members are destroyed in reverse, which makes the library go first while the others
  // still exist.
  WorkerPool pool{2};
  MemoryAssetBundle bundle;
  FakeMemoryPressure memory;
  PelkLibrary library{&PelkLibraryTest::pathFor, bundle, memory, pool};
};

TEST_F(PelkLibraryTest, KeepsTheTwoMostRecentlyAskedFor) {
  struct Case {
    std::vector<std::string> asked;
    std::vector<std::string> cached;
  };
  // The cached codes are listed from least to most recently asked for. In the second case asking
  // for A again leaves B as the oldest, so C pushes out B. In the last case the repeats only
  // change the order.
  const std::vector<Case> cases = {
      {{"A", "B", "C"}, {"B", "C"}},
      {{"A", "B", "A", "C"}, {"A", "C"}},
      {{"A", "A"}, {"A"}},
      {{"A", "B", "B", "A"}, {"B", "A"}},
  };
  for (const auto& c : cases) {
    memory.fire();  // start each case empty
    // Each load is finished before the next is asked for, so the order in the cache does not
    // depend on which worker is faster.
    for (const auto& code : c.asked) ASSERT_NE(get(code), nullptr) << code;
    EXPECT_EQ(library.cachedCodes(), c.cached);
  }
}

TEST_F(PelkLibraryTest, CachedBookIsGivenWithoutReading) {
  const BookPtr first = get("A");
  const Future<BookPtr> again = library.book("A");
  // A cached book comes in a future that is ready at once, so the caller can use it without
  // waiting.
  EXPECT_TRUE(again.isReady());
  EXPECT_EQ(*again.peek(), first);
  EXPECT_EQ(bundle.loadCount("assets/data/A.json"), 1);
}

TEST_F(PelkLibraryTest, ConcurrentRequestsShareOneLoad) {
  const Future<BookPtr> a = library.book("DA");
  const Future<BookPtr> b = library.book("DA");
  // The second caller gets the first one's future while the load is running. A separate load would
  // read and parse the book twice.
  EXPECT_EQ(a, b);
  EXPECT_TRUE(library.isLoading("DA"));
  ASSERT_TRUE(test::waitFor(a));
  ASSERT_NE(*a.peek(), nullptr);
  EXPECT_EQ(*a.peek(), *b.peek());
  EXPECT_EQ(bundle.loadCount("assets/data/DA.json"), 1);
  // The entry for the running load is removed when it ends; from then on the cache answers.
  EXPECT_FALSE(library.isLoading("DA"));
  EXPECT_EQ((*a.peek())->code(), "DA");
}

TEST_F(PelkLibraryTest, FailuresAreNotCached) {
  struct Case {
    std::string code;
    int reads;  // reads of <code>.json per attempt
  };
  const std::vector<Case> cases = {{"bad", 1}, {"missing", 1}, {"none", 0}, {"empty", 0}};
  for (const auto& c : cases) {
    // Both calls are made before any waiting, so they share one attempt, even for a code without a
    // path. The get() below comes after that attempt has ended and starts a second, hence twice
    // the reads.
    const Future<BookPtr> x = library.book(c.code);
    const Future<BookPtr> y = library.book(c.code);
    EXPECT_EQ(x, y) << c.code;
    ASSERT_TRUE(test::waitFor(x));
    // A failed load ends as a ready future holding null, so callers test the pointer.
    EXPECT_EQ(*x.peek(), nullptr) << c.code;
    EXPECT_EQ(*y.peek(), nullptr) << c.code;
    EXPECT_EQ(get(c.code), nullptr);
    EXPECT_EQ(bundle.loadCount("assets/data/" + c.code + ".json"), 2 * c.reads) << c.code;
  }
  EXPECT_TRUE(library.cachedCodes().empty());
}

TEST_F(PelkLibraryTest, PathLeavingTheAssetTreeIsNotRead) {
  EXPECT_EQ(get("up"), nullptr);
  // Neither the path as written nor the one it would resolve to was asked of the bundle, so the
  // refusal comes before the read.
  EXPECT_EQ(bundle.loadCount("assets/data/../A.json"), 0);
  EXPECT_EQ(bundle.loadCount("assets/data/A.json"), 0);
}

TEST_F(PelkLibraryTest, MemoryPressureEmptiesTheCacheButNotLoadsInFlight) {
  ASSERT_NE(get("A"), nullptr);
  ASSERT_NE(get("B"), nullptr);
  EXPECT_TRUE(library.observing());
  // C is asked for but not waited for, so the pressure comes before its load has been delivered.
  const Future<BookPtr> c = library.book("C");
  memory.fire();
  EXPECT_TRUE(library.cachedCodes().empty());
  ASSERT_TRUE(test::waitFor(c));
  EXPECT_NE(*c.peek(), nullptr);
  // The book that was loading is still cached when it arrives, because the pressure clears only
  // what is held at that moment.
  EXPECT_EQ(library.cachedCodes(), (std::vector<std::string>{"C"}));
}

TEST(PelkLibrary, NotObservingBeforeTheFirstRequest) {
  MemoryAssetBundle bundle;
  FakeMemoryPressure memory;
  // The resolver finds no path for any code. The request below still starts the observing,
  // although nothing is read.
  PelkLibrary library([](std::string_view) { return std::optional<std::string>(); }, bundle, memory,
                      WorkerPool::shared());
  EXPECT_FALSE(library.observing());
  ASSERT_TRUE(test::waitFor(library.book("X")));
  EXPECT_TRUE(library.observing());
  EXPECT_EQ(bundle.totalLoads(), 0);
}

// A book file's bytes reach the parse unchecked: its UTF-8 is checked with the parse on the
// worker, never by a checked read on the main thread, and a file that is not UTF-8 still opens
// as no book.
TEST(PelkLibrary, ChecksABookFileOffTheMainThread) {
  class UncheckedBundle final : public AssetBundle {
   public:
    std::optional<std::string> loadString(std::string_view path) override {
      // Counts the reads made on the thread that built the bundle, which is the test's own. Reads
      // on a worker are not counted.
      if (std::this_thread::get_id() == _main) ++checkedOnMain;
      return std::string(mapText(path)->view());
    }
    std::shared_ptr<const AssetText> mapText(std::string_view path) override {
      // The byte 0xFF cannot occur in UTF-8, so each path other than A.json gives text that has to
      // fail the check. It is passed on as it is, with no error from the bundle.
      return std::make_shared<const AssetText>(path == "assets/data/A.json" ? bookJson("A")
                                                                            : "{\"c\": \"\xff\"}");
    }
    void evict(std::string_view) override {}
    std::optional<std::vector<std::string>> manifest() override { return std::nullopt; }
    int checkedOnMain = 0;

   private:
    std::thread::id _main = std::this_thread::get_id();
  };
  UncheckedBundle bundle;
  FakeMemoryPressure memory;
  WorkerPool pool(1);
  PelkLibrary library(
      [](std::string_view code) { return "assets/data/" + std::string(code) + ".json"; }, bundle,
      memory, pool);
  const std::pair<const char*, bool> cases[] = {{"A", true}, {"latin1", false}};
  for (const auto& [code, opens] : cases) {
    const auto book = library.book(code);
    ASSERT_TRUE(test::waitFor(book)) << code;
    EXPECT_EQ(*book.peek() != nullptr, opens) << code;
  }
  // Both books have been opened by now, so a checked read on this thread would have been counted.
  EXPECT_EQ(bundle.checkedOnMain, 0);
}

TEST(ParsePelkBookBytes, Table) {
  struct Case {
    const char* name;
    std::string bytes;
    bool ok;
    // Read only when a book comes back, so the failing rows leave it at 0.
    std::size_t chapters = 0;
  };
  // A book needs a list with at least one object in it. Other values in the list are skipped, but
  // a known field of the wrong type, such as a year in quotes, refuses the whole book.
  const std::vector<Case> cases = {
      {"ch missing", R"({"c": "X"})", false},
      {"ch null", R"({"ch": null})", false},
      {"ch empty", R"({"ch": []})", false},
      {"ch only non-objects", R"({"ch": [1, "two", null, []]})", false},
      {"ch an object", R"({"ch": {}})", false},
      {"one bare chapter", R"({"ch": [{}]})", true, 1},
      {"junk among chapters", R"({"ch": [5, {"t": "A"}, "x", {"t": "B"}]})", true, 2},
      {"year as text", R"({"y": "1890", "ch": [{}]})", false},
      {"year with a fraction", R"({"y": 1890.5, "ch": [{}]})", false},
      {"p as text", R"({"ch": [{"p": "para"}]})", false},
      {"title as number", R"({"t": 7, "ch": [{}]})", false},
      {"root array", R"([{"ch": [{}]}])", false},
      {"not json", R"({"ch": [)", false},
      {"bad utf-8", std::string("{\"t\": \"\xC3\x28\", \"ch\": [{}]}"), false},
      {"empty", "", false},
  };
  for (const auto& c : cases) {
    const BookPtr book = parsePelkBookBytes(c.bytes);
    EXPECT_EQ(book != nullptr, c.ok) << c.name;
    if (book) {
      EXPECT_EQ(book->chapters().size(), c.chapters) << c.name;
    }
  }
}

TEST(ParsePelkBookBytes, FieldsParagraphsAndWords) {
  // The keys "extra" and "z" are not known to the parser and do no harm. The backslashes reach it
  // as JSON escapes, because the literal is raw.
  const BookPtr book = parsePelkBookBytes(
      R"({"c": "PP", "t": "Title", "y": 1890, "a": "", "extra": 1,
          "ch": [{"p": ["  word\tsecond\n", 5, null, "", "three more words"], "t": "One", "z": 0}, {}]})");
  ASSERT_NE(book, nullptr);
  EXPECT_EQ(book->year(), 1890);
  EXPECT_EQ(book->code(), "PP");
  const auto& first = book->chapters()[0];
  // Values that are not strings are left out, while an empty string keeps its place. The text is
  // not trimmed, so the tab and the line break survive.
  EXPECT_EQ(first.paragraphs(),
            (std::vector<std::u16string>{u"  word\tsecond\n", u"", u"three more words"}));
  // Words are split at blanks, tabs and line breaks: 2 in the first paragraph, none in the empty
  // one and 3 in the last.
  EXPECT_EQ(first.words(), 5);
  // An empty object is a chapter too, with no title, no paragraphs and no words, and it adds
  // nothing to the book's total.
  const auto& bare = book->chapters()[1];
  EXPECT_EQ(bare.title(), u"");
  EXPECT_TRUE(bare.paragraphs().empty());
  EXPECT_EQ(bare.words(), 0);
  EXPECT_EQ(book->words(), 5);
}

}  // namespace
}  // namespace cv
