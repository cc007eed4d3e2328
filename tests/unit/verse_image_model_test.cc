// The verse card's pure parts and the exclusive save: stems, save folders, the verses that fit,
// italic parts, and writes into temporary folders (taken names, links, failures, no leftovers).
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "platform/text.h"
#include "screens/bible/verse_image_model.h"

namespace cv {
namespace {

namespace fs = std::filesystem;
using text::u16;

// Follows a verse card's data from text to file: slug makes the file stem, cardSaveFolder picks
// the folder, fitted and body decide which verses and italic parts are shown, and saveCardTo
// writes the bytes. The tests of text and paths leave the disk alone. The two save tests each work
// in a fresh folder under /tmp and remove it as their last step.
fs::path tempDir() {
  // mkdtemp writes the chosen name over the X's, so this has to be a writable array and not a
  // pointer to a literal.
  char pattern[] = "/tmp/cv-card-XXXXXX";
  // The pointer that mkdtemp returns leads into pattern, so the name is copied into a path before
  // the array goes away.
  return fs::path(mkdtemp(pattern));
}

// The content is not read back. Saves are told apart by length, so the value of the bytes is of no
// importance.
std::vector<std::uint8_t> bytes(std::size_t n) { return std::vector<std::uint8_t>(n, 0x5A); }

TEST(VerseImageModel, Slugs) {
  const std::u16string psalm = u16("Psalms 119:1, 3, 5, 7, 9, 11, 13, 15, 17, 19, 21, 23, 25, 27, 29, 31, 33, 35, 37, 39, "
                                   "41, 43, 45, 47, 49, 51, 53, 55, 57, 59, 61, 63, 65, 67, 69, 71, 73, 75, 77");
  struct Case {
    std::u16string reference;
    std::string stem;
  };
  // Each run of characters other than ASCII letters and digits becomes one hyphen, none is left at
  // either end, and capitals are lowered. A Cyrillic book name thus leaves just "3-16", and a
  // reference with nothing left becomes "verse".
  const Case cases[] = {
      {u"John 3:16", "john-3-16"},
      {u"1 Corinthians 13:4-7", "1-corinthians-13-4-7"},
      {u"Psalms 23:1, 3", "psalms-23-1-3"},
      {u"  ¿John 3:16?  ", "john-3-16"},
      {u16("Йоан 3:16"), "3-16"},
      {u16("Йоан"), "verse"},
      {u16("约翰福音"), "verse"},
      {u16("😀 John 😀 1"), "john-1"},
      {u"", "verse"},
      {u"---", "verse"},
      {u16("JOHN 3:16"), "john-3-16"},
  };
  for (const Case& c : cases) EXPECT_EQ(detail::slug(c.reference), c.stem) << text::toU8(c.reference);
  const std::string capped = detail::slug(psalm);
  EXPECT_LE(capped.size(), kCardStemMax);
  EXPECT_TRUE(capped.starts_with("psalms-119-1-3-5"));
  // The length limit can cut right behind a separator, and a hyphen left there has to go as well.
  EXPECT_NE(capped.back(), '-');
  // Room for "-nnn.png" inside a 255-byte file name.
  EXPECT_LE(capped.size() + 8, 255u);
}

TEST(VerseImageModel, SaveFolders) {
  using O = std::optional<std::string>;
  struct Case {
    const char* name;
    O downloads, home, folder;
  };
  // Home is not used as the folder itself: if the downloads folder is missing or equals home, with
  // or without a slash at the end, the answer is Downloads below home. Without a usable HOME there
  // is nothing to compare with, so the downloads folder is taken as given.
  const Case cases[] = {
      {"the downloads folder", "/home/r/Downloads", "/home/r", "/home/r/Downloads"},
      {"downloads is home", "/home/r", "/home/r", "/home/r/Downloads"},
      {"downloads is home with a slash", "/home/r/", "/home/r", "/home/r/Downloads"},
      {"HOME ends in a slash", "/home/r", "/home/r/", "/home/r/Downloads"},
      {"HOME ends in a slash, other folder", "/data/dl", "/home/r/", "/data/dl"},
      {"no downloads folder", std::nullopt, "/home/r", "/home/r/Downloads"},
      {"no HOME", "/data/dl", std::nullopt, "/data/dl"},
      {"empty HOME", "/data/dl", "", "/data/dl"},
      {"neither", std::nullopt, std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(cardSaveFolder(c.downloads, c.home), c.folder) << c.name;
  EXPECT_EQ(imageSavedText("/home/r/Downloads/", "john-3-16.png"), "Saved to Downloads as john-3-16.png");
  // The text names the last part of the path. The root has none, so it is shown whole.
  EXPECT_EQ(imageSavedText("/", "a.png"), "Saved to / as a.png");
}

TEST(VerseImageModel, FittedVersesAndBodies) {
  const auto verses = [](int n, std::size_t length) {
    // Filled in place: GCC 12 at -O3 misreads a moved short string here (stringop-overread).
    std::vector<CardVerse> out(static_cast<std::size_t>(n));
    for (int i = 1; i <= n; ++i) {
      out[static_cast<std::size_t>(i - 1)].verse = i;
      out[static_cast<std::size_t>(i - 1)].text.assign(length, u'a');
    }
    return out;
  };
  struct Case {
    const char* name;
    std::vector<CardVerse> verses;
    std::size_t taken;
    bool cut;
  };
  std::vector<CardVerse> longFirst = verses(3, 10);
  longFirst[0].text = std::u16string(900, u'x');
  // Two limits show up here: twelve short verses stop at 10, and eight verses of 100 units stop at
  // 7, when 700 is reached. The first verse is taken whatever its length. cut reports that verses
  // were left out, so a 900-unit verse standing alone is not cut.
  const Case cases[] = {
      {"one verse", verses(1, 30), 1, false},
      {"two verses", verses(2, 30), 2, false},
      {"twelve short verses", verses(12, 20), 10, true},
      {"a 900-unit first verse", longFirst, 1, true},
      {"a 900-unit verse alone", {longFirst[0]}, 1, false},
      {"the budget reached at 700", verses(8, 100), 7, true},
      {"none", {}, 0, false},
  };
  for (const Case& c : cases) {
    const detail::FittedVerses f = detail::fitted(c.verses);
    EXPECT_EQ(f.verses.size(), c.taken) << c.name;
    EXPECT_EQ(f.cut, c.cut) << c.name;
  }

  using P = detail::BodyPart;
  // An empty verse still yields one part, a dash, so the card has something to show.
  EXPECT_EQ(detail::body(u"", {}), (std::vector<P>{{u"—", false}}));
  EXPECT_EQ(detail::body(u"In the beginning", {}), (std::vector<P>{{u"In the beginning", false}}));
  const std::vector<TextRange> outside = {{40, 50}};
  EXPECT_EQ(detail::body(u"In the beginning", outside), (std::vector<P>{{u"In the beginning", false}}));
  // Ends are exclusive, and the ranges come unsorted. Put in order, 3-6 is "the", while 7-12 and
  // 10-16 overlap and have to merge into the single part "beginning".
  const std::vector<TextRange> ranges = {{7, 12}, {3, 6}, {10, 16}};
  EXPECT_EQ(detail::body(u"In the beginning", ranges),
            (std::vector<P>{{u"In ", false}, {u"the", true}, {u" ", false}, {u"beginning", true}}));
}

TEST(VerseImageModel, SavesTakeTheNextFreeNameAndNeverFollowLinks) {
  const fs::path dir = tempDir();
  const fs::path folder = dir / "a" / "b";  // created with its parents
  const std::string first = saveCardTo(folder.string(), bytes(10), "john-3-16");
  EXPECT_EQ(first, (folder / "john-3-16.png").string());
  EXPECT_EQ(saveCardTo(folder.string(), bytes(11), "john-3-16"), (folder / "john-3-16-2.png").string());
  EXPECT_EQ(saveCardTo(folder.string(), bytes(12), "john-3-16"), (folder / "john-3-16-3.png").string());
  // The three saves have 10, 11 and 12 bytes, so the size shows that this file holds the third
  // one.
  EXPECT_EQ(fs::file_size(folder / "john-3-16-3.png"), 12u);

  // A dangling link at the name is left alone, and nothing is created where it points.
  fs::create_symlink(dir / "elsewhere.png", folder / "psalms-23-1.png");
  // A check that follows the link would find no target and take the name for free; opening it for
  // writing could then create elsewhere.png.
  EXPECT_EQ(saveCardTo(folder.string(), bytes(5), "psalms-23-1"), (folder / "psalms-23-1-2.png").string());
  EXPECT_TRUE(fs::is_symlink(folder / "psalms-23-1.png"));
  EXPECT_FALSE(fs::exists(dir / "elsewhere.png"));
  fs::remove_all(dir);
}

TEST(VerseImageModel, FailedSavesThrowAndLeaveNoFile) {
  const fs::path dir = tempDir();
  // A folder under a regular file cannot be made, whoever runs the test.
  std::ofstream(dir / "file") << "x";
  EXPECT_THROW(saveCardTo((dir / "file" / "Downloads").string(), bytes(10), "john-3-16"), std::system_error);

  // A write that fails part-way (the file size limit) removes what it wrote.
  struct rlimit old {};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
  // By default SIGXFSZ ends the process at the size limit. When it is ignored, the write fails
  // with an error instead and saveCardTo can clean up.
  const auto previous = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = old;
  // Only the soft limit goes down. The hard limit stays as it was, so the old value can be set
  // again without privileges.
  small.rlim_cur = 4096;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  EXPECT_THROW(saveCardTo(dir.string(), bytes(100000), "big"), std::system_error);
  // The limit and the signal's handling belong to the whole process, so both are put back before
  // later saves and tests run.
  setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, previous);
  EXPECT_FALSE(fs::exists(dir / "big.png"));
  EXPECT_EQ(saveCardTo(dir.string(), bytes(10), "big"), (dir / "big.png").string()) << "the name is free again";
  fs::remove_all(dir);
}

}  // namespace
}  // namespace cv
