// Asset bundles: the path rule, reads from a fixture tree, the manifest, and the test double.
#include "platform/asset_bundle.h"
#include "support/memory_asset_bundle.h"

#include <gtest/gtest.h>
#include <glib.h>
#include <glib/gstdio.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <atomic>
#include <thread>

namespace cv {
namespace {

namespace fs = std::filesystem;

// CV_FIXTURES_DIR has to be a string literal defined by the build. The tests here only read this
// tree; those that need files of their own write them into a TempDir.
const std::string kTree = std::string(CV_FIXTURES_DIR) + "/assets_tree";
// The literal is split before the "e" because a hex escape takes in every hex digit after it, so
// \x9f followed directly by "e" would be read as one larger number.
const std::string kHello = "{\"greeting\":\"Gr\xc3\xbc\xc3\x9f" "e \xf0\x9f\x99\x82\"}\n";

// A fresh folder, removed with everything in it when the test ends.
class TempDir {
 public:
  TempDir() {
    // GLib replaces the six X's to get an unused name and returns a string the caller owns, so it
    // is copied into _path before g_free.
    gchar* dir = g_dir_make_tmp("cv-assets-XXXXXX", nullptr);
    _path = dir;
    g_free(dir);
  }
  ~TempDir() {
    // With an error_code, a failed removal is dropped instead of throwing out of a destructor.
    // remove_all deletes a symbolic link itself and not its target, which is what keeps the
    // fixture tree intact when a test links to it from here.
    std::error_code ec;
    fs::remove_all(_path, ec);
  }
  const std::string& path() const { return _path; }
  void write(const std::string& rel, const std::string& text) const {
    // An ofstream creates no folders, so the parents come first; tests also rely on this to have a
    // place for their links. The stream is a temporary, so the file is flushed and closed once
    // write returns.
    fs::create_directories(fs::path(_path + "/" + rel).parent_path());
    std::ofstream(_path + "/" + rel, std::ios::binary) << text;
  }

 private:
  std::string _path;
};

// What loadText holds, as loadString would give it.
std::optional<std::string> textOf(const std::shared_ptr<const AssetText>& text) {
  // Null becomes nullopt while an empty text becomes an empty string, so the comparisons can tell
  // a missing file from an empty one.
  if (!text) return std::nullopt;
  return std::string(text->view());
}

TEST(AssetPath, AcceptsOnlyPlainRelativePaths) {
  struct Case {
    // A std::string and not a char pointer, so that the last case keeps its embedded NUL. Cut at
    // that NUL, it would be "assets/data/x.json", a path the rule accepts.
    std::string path;
    bool safe;
  };
  // Dots are refused only when they make up a whole segment: "..hidden" and "file..json" pass,
  // while "assets/.." does not.
  const Case cases[] = {
      {"assets/data/bible_kjv.json", true},
      {"assets/AssetManifest.json", true},
      {"a", true},
      {"assets/..hidden", true},
      {"assets/data/file..json", true},
      {"", false},
      {"/etc/passwd", false},
      {"..", false},
      {".", false},
      {"../assets/data/x.json", false},
      {"assets/../../x", false},
      {"assets/..", false},
      {"assets/./data/x.json", false},
      {"assets//data/x.json", false},
      {"assets/data/", false},
      {"assets\\data\\x.json", false},
      {std::string("assets/data/x.json\0.png", 24), false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(isSafeAssetPath(c.path), c.safe) << '"' << c.path << '"';
  }
}

TEST(FileAssetBundle, ReadsUtf8TextsAndNothingElse) {
  FileAssetBundle bundle(kTree);
  struct Case {
    const char* path;
    std::optional<std::string> text;
  };
  const Case cases[] = {
      {"assets/data/hello.json", kHello},
      {"assets/data/nested/deep.txt", std::string("deep\n")},
      {"assets/data/empty.txt", std::string()},  // present but empty is not missing
      {"assets/data/missing.json", std::nullopt},
      {"assets/data", std::nullopt},             // a folder
      {"assets/data/latin1.txt", std::nullopt},  // not UTF-8
      // Refused by the path rule even though they would reach an existing file.
      {"assets/data/../data/hello.json", std::nullopt},
      {"assets/data//hello.json", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(bundle.loadString(c.path), c.text) << c.path;
    EXPECT_EQ(textOf(bundle.loadText(c.path)), c.text) << "mapped: " << c.path;
    // mapText is compared only where a text is expected, because it skips the UTF-8 check:
    // latin1.txt is nullopt for the two loads above but still maps.
    if (c.text) {
      EXPECT_EQ(textOf(bundle.mapText(c.path)), c.text) << "unchecked: " << c.path;
    }
  }
  // The file exists at this absolute path, so a refusal here comes from the path rule and not from
  // a failed lookup.
  EXPECT_FALSE(bundle.loadString(kTree + "/assets/data/hello.json"));  // absolute
  EXPECT_FALSE(bundle.loadText(kTree + "/assets/data/hello.json"));
  // Unchecked, a file that is not UTF-8 is mapped as it is; the path rules still hold.
  EXPECT_EQ(textOf(bundle.mapText("assets/data/latin1.txt")), std::string("caf\xe9\n"));
  for (const char* refused :
       {"assets/data/missing.json", "assets/data", "assets/data/../data/hello.json"})
    EXPECT_FALSE(bundle.mapText(refused)) << refused;
  EXPECT_FALSE(bundle.mapText(kTree + "/assets/data/hello.json"));
}

TEST(FileAssetBundle, MappedTextOutlivesTheBundleAndCrossesThreads) {
  TempDir tmp;
  std::string big;
  // Each line carries its own number, so a lost, repeated or misplaced stretch would change the
  // comparison. The loop ends with the first line that brings the size to 300000 bytes or more.
  for (int i = 0; big.size() < 300000; ++i) big += "{\"v\":\"Gr\xc3\xbc\xc3\x9f" "e " + std::to_string(i) + "\"}\n";
  tmp.write("assets/data/big.json", big);
  std::shared_ptr<const AssetText> text;
  {
    // The bundle is destroyed at the end of this block, before the text is first viewed.
    FileAssetBundle bundle(tmp.path());
    text = bundle.loadText("assets/data/big.json");
  }
  ASSERT_TRUE(text);
  std::string seen;
  // The join comes before seen is compared, so the two threads never touch it at the same time.
  std::thread([&] { seen = std::string(text->view()); }).join();
  EXPECT_EQ(seen, big);

  // A bundle without its own mapping holds the text of loadString, and counts the read.
  MemoryAssetBundle memory{{"assets/data/a.json", "[1]"}};
  EXPECT_EQ(textOf(memory.loadText("assets/data/a.json")), "[1]");
  EXPECT_FALSE(memory.loadText("assets/data/b.json"));
  EXPECT_EQ(memory.loadCount("assets/data/a.json"), 1);
}

TEST(FileAssetBundle, ReadsBytesOfAnyFileUnderTheSamePathRules) {
  TempDir tmp;
  // A PNG signature and chunk header: not UTF-8, with a NUL inside.
  const std::string png("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
  // The explicit length of 16 keeps the three NULs; without it the string would end after the
  // eight signature bytes.
  tmp.write("root/assets/tiles/tile-bible.png", png);
  tmp.write("root/assets/data/hello.json", kHello);
  tmp.write("outside.png", png);
  // A relative link is resolved from its own folder: three steps up from root/assets/tiles reach
  // the temp folder, where outside.png lies. The writes above must run first, since they create
  // that folder.
  ASSERT_EQ(::symlink("../../../outside.png", (tmp.path() + "/root/assets/tiles/link.png").c_str()), 0);
  FileAssetBundle bundle(tmp.path() + "/root");
  using Bytes = std::vector<std::uint8_t>;
  auto bytes = [](const std::string& s) { return Bytes(s.begin(), s.end()); };
  struct Case {
    std::string path;
    std::optional<Bytes> bytes;
  };
  const Case cases[] = {
      {"assets/tiles/tile-bible.png", bytes(png)},
      {"assets/data/hello.json", bytes(kHello)},  // texts read as bytes too
      {"assets/tiles/missing.png", std::nullopt},
      {"assets/tiles", std::nullopt},
      {"assets/tiles/link.png", std::nullopt},  // a link out of the root
      {"assets/../outside.png", std::nullopt},
      {tmp.path() + "/outside.png", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(bundle.loadBytes(c.path), c.bytes) << c.path;
  // These bytes were just read by loadBytes; as text they fail because 0x89 cannot start a UTF-8
  // character.
  EXPECT_FALSE(bundle.loadString("assets/tiles/tile-bible.png")) << "a picture is no text";

  MemoryAssetBundle memory{{"assets/tiles/a.png", png}};
  EXPECT_EQ(memory.loadBytes("assets/tiles/a.png"), bytes(png));
  EXPECT_FALSE(memory.loadBytes("assets/tiles/b.png"));
  EXPECT_FALSE(memory.loadBytes("../assets/tiles/a.png"));
}

TEST(FileAssetBundle, RootMayBeGivenWithTrailingSlashOrThroughALink) {
  TempDir tmp;
  // Here the root itself is the link, so files have to be compared with the resolved root, or each
  // of them would seem to lie outside it.
  ASSERT_EQ(::symlink(kTree.c_str(), (tmp.path() + "/root").c_str()), 0);
  for (const std::string& root : {kTree + "/", tmp.path() + "/root"}) {
    FileAssetBundle bundle(root);
    EXPECT_EQ(bundle.loadString("assets/data/hello.json"), kHello) << root;
  }
}

TEST(FileAssetBundle, LinksMayNotLeaveTheRoot) {
  TempDir tmp;
  const std::string root = tmp.path() + "/root";
  tmp.write("secret.txt", "secret");
  // Comparing the resolved path with the root as bare text would let this file through, as
  // "root-sibling" begins with "root"; the match has to end at a separator.
  tmp.write("root-sibling/x.txt", "sibling");  // shares the root's name as a prefix
  tmp.write("root/assets/data/real.txt", "real");
  ASSERT_EQ(::symlink("../../../secret.txt", (root + "/assets/data/up.txt").c_str()), 0);
  ASSERT_EQ(::symlink((tmp.path() + "/secret.txt").c_str(), (root + "/assets/abs.txt").c_str()),
            0);
  // The link is a folder in the middle of the requested path, so checking only the last component
  // would miss it.
  ASSERT_EQ(::symlink(tmp.path().c_str(), (root + "/assets/dirlink").c_str()), 0);
  ASSERT_EQ(::symlink("../root-sibling/x.txt", (root + "/sib.txt").c_str()), 0);
  ASSERT_EQ(::symlink("data/real.txt", (root + "/assets/inside.txt").c_str()), 0);

  FileAssetBundle bundle(root);
  EXPECT_FALSE(bundle.loadString("assets/data/up.txt"));
  EXPECT_FALSE(bundle.loadString("assets/abs.txt"));
  EXPECT_FALSE(bundle.loadString("assets/dirlink/secret.txt"));
  EXPECT_FALSE(bundle.loadString("sib.txt"));
  EXPECT_EQ(bundle.loadString("assets/inside.txt"), "real");  // a link within the tree is fine
  // The mapped route must refuse the same links as loadString.
  for (const char* path : {"assets/data/up.txt", "assets/abs.txt", "assets/dirlink/secret.txt", "sib.txt"}) {
    EXPECT_FALSE(bundle.loadText(path)) << path;
  }
  EXPECT_EQ(textOf(bundle.loadText("assets/inside.txt")), "real");
}

TEST(FileAssetBundle, MissingRootReadsNothing) {
  // Building a bundle on a missing root is allowed; the failure shows only as empty results from
  // the reads.
  FileAssetBundle bundle(kTree + "/no-such-folder");
  EXPECT_FALSE(bundle.loadString("assets/data/hello.json"));
  EXPECT_FALSE(bundle.manifest());
}

TEST(FileAssetBundle, ManifestListsItsStringEntriesInOrder) {
  FileAssetBundle bundle(kTree);
  // latin1.txt is listed although loadString refuses it: the manifest names entries without
  // checking their content.
  const std::vector<std::string> expected = {"assets/data/empty.txt", "assets/data/hello.json",
                                             "assets/data/latin1.txt",
                                             "assets/data/nested/deep.txt"};
  EXPECT_EQ(bundle.manifest(), expected);
}

TEST(FileAssetBundle, UnreadableManifestIsNone) {
  struct Case {
    const char* name;
    std::optional<std::string> text;
    // An empty list means a readable manifest with no entries, nullopt that there is none to use.
    std::optional<std::vector<std::string>> manifest;
  };
  const Case cases[] = {
      {"missing", std::nullopt, std::nullopt},
      {"not JSON", "[\"assets/a\",", std::nullopt},
      {"an object", "{\"assets/a\": 1}", std::nullopt},
      {"empty array", "[]", std::vector<std::string>{}},
  };
  for (const Case& c : cases) {
    // A new folder for each case, so no manifest is left over from the one before.
    TempDir tmp;
    // With a data file present, the nullopt cases also show that the manifest is not made up from
    // the folder's contents.
    tmp.write("assets/data/a.txt", "a");
    if (c.text) tmp.write("assets/AssetManifest.json", *c.text);
    FileAssetBundle bundle(tmp.path());
    EXPECT_EQ(bundle.manifest(), c.manifest) << c.name;
  }
}

TEST(FileAssetBundle, WorkerThreadsReadConcurrently) {
  FileAssetBundle bundle(kTree);
  // The workers only count mismatches, 1600 reads in all, and the single check follows the joins.
  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 100; ++i) {
        if (bundle.loadString("assets/data/hello.json") != kHello) ++wrong;
        if (bundle.loadString("assets/data/missing.json")) ++wrong;
      }
    });
  }
  // The threads hold references to bundle and wrong, so they must end before either goes out of
  // scope.
  for (auto& th : threads) th.join();
  EXPECT_EQ(wrong.load(), 0);
}

TEST(MemoryAssetBundle, CountsReadsAndRecordsEvictions) {
  MemoryAssetBundle bundle({{"assets/data/b.json", "[2]"}, {"assets/data/a.json", "[1]"}});
  EXPECT_EQ(bundle.loadString("assets/data/a.json"), "[1]");
  EXPECT_EQ(bundle.loadString("assets/data/a.json"), "[1]");
  EXPECT_FALSE(bundle.loadString("assets/data/c.json"));
  EXPECT_FALSE(bundle.loadString("assets/data/../data/a.json"));
  bundle.evict("assets/data/a.json");
  // Evicting is recorded but does not reset the count.
  EXPECT_EQ(bundle.loadCount("assets/data/a.json"), 2);
  EXPECT_EQ(bundle.loadCount("assets/data/c.json"), 1);
  EXPECT_EQ(bundle.loadCount("assets/data/b.json"), 0);
  // Two reads of a.json, the miss on c.json and the refused path make four: failed reads count as
  // well.
  EXPECT_EQ(bundle.totalLoads(), 4);
  EXPECT_EQ(bundle.evicted(), std::vector<std::string>{"assets/data/a.json"});
}

TEST(MemoryAssetBundle, ManifestFollowsTheFilesUntilFixed) {
  MemoryAssetBundle bundle({{"assets/data/b.json", "[2]"}});
  bundle.put("assets/data/a.json", "[1]");
  // The entries come out sorted by path, although b.json was there first.
  EXPECT_EQ(bundle.manifest(),
            (std::vector<std::string>{"assets/data/a.json", "assets/data/b.json"}));
  bundle.remove("assets/data/b.json");
  EXPECT_EQ(bundle.manifest(), std::vector<std::string>{"assets/data/a.json"});
  bundle.setManifest(std::nullopt);
  EXPECT_FALSE(bundle.manifest());
  EXPECT_EQ(bundle.loadString("assets/data/a.json"), "[1]");  // files stay readable
  // The call that returned nullopt is counted too; loadString does not add to this number.
  EXPECT_EQ(bundle.manifestReads(), 3);
}

}  // namespace
}  // namespace cv
