// The saved screen's view over the content fixtures and a temporary store: sections and order,
// the effective folder, the three lists and both counts, the empty states; the folder name rules.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "l10n.h"
#include "platform/text.h"
#include "screens/saved/saved_model.h"
#include "support/app_state_harness.h"

namespace cv {
namespace {

using test::AppStateHarness;

const TextLookup kText = [](std::string_view key) { return L::get(key); };

std::vector<std::string> keysOf(const SavedView& v, const std::vector<int>& indexes) {
  std::vector<std::string> out;
  for (int i : indexes) out.push_back(v.entries[static_cast<std::size_t>(i)].key);
  return out;
}

std::vector<std::pair<std::string, int>> chips(const SavedView& v) {
  std::vector<std::pair<std::string, int>> out;
  for (const FolderChip& c : v.folderChips) out.emplace_back(c.name, c.count);
  return out;
}

class SavedModel : public AppStateHarness {
 protected:
  void note(const std::string& key, const std::string& body) {
    _state->setRichNote(key, RichNote::plain(text::u16(body)));
  }
};

TEST_F(SavedModel, SectionsOrderFiltersAndCounts) {
  AppState& state = start();
  state.toggleFavHymnal("new", 7);     // hymn:new:7
  state.toggleBookmark("hymn:xyz:5");  // shares its sort key with hymn:new:5, saved later
  state.toggleBookmark("hymn:new:5");
  state.setHighlight("hymn:new:7", 0);  // a favourite that is also highlighted: one entry
  state.setVerseBookmarks("bible:43:3", {2}, true);
  note("bible:43:3:1-1", "a note");
  state.setHighlight("bible:1:1", 0);
  state.toggleBookmark("devotion:OHC:3:1");
  state.toggleBookmark("pelk:DA:9");  // saved, but the book has 3 chapters
  state.toggleFavLesson(1);

  SavedView v = savedView(state, SavedFilter::all, FolderFilter::everything(), kText);
  // Devotions come first; then hymns, lessons and the Bible; the unresolvable key is nowhere.
  for (const SavedEntry& e : v.entries) ASSERT_NE(e.key, "pelk:DA:9");
  std::vector<std::string> sortedKeys;
  for (const SavedEntry& e : v.entries) sortedKeys.push_back(e.key);
  // hymn:new:5 and hymn:xyz:5 share a sort key and keep the order of the saved keys.
  EXPECT_EQ(sortedKeys, (std::vector<std::string>{"devotion:OHC:3:1", "hymn:new:5", "hymn:xyz:5", "hymn:new:7",
                                                  "lesson:1", "bible:1:1", "bible:43:3", "bible:43:3:1-1"}));
  EXPECT_EQ(v.typeCounts, (std::array<int, 4>{8, 6, 1, 2}));
  EXPECT_TRUE(v.showTypeBar);
  EXPECT_TRUE(v.folderChips.empty());
  EXPECT_FALSE(v.empty);
  // Headings before the first row and each new category.
  std::vector<std::size_t> starts;
  for (std::size_t r = 0; r < v.shown.size(); ++r) {
    if (v.startsSection(r)) starts.push_back(r);
  }
  EXPECT_EQ(starts, (std::vector<std::size_t>{0, 1, 4, 5}));

  // Folders: the type chips count the folder's entries, the folder chips the type's entries.
  const Folder sermons = state.createFolder("Sermons");
  const Folder hymns = state.createFolder("Hymns I love");
  state.setItemFolder("hymn:new:7", sermons.id);
  state.setItemFolder("bible:43:3:1-1", sermons.id);
  state.setItemFolder("hymn:new:5", hymns.id);
  v = savedView(state, SavedFilter::notes, FolderFilter::everything(), kText);
  EXPECT_EQ(keysOf(v, v.shown), std::vector<std::string>{"bible:43:3:1-1"});
  EXPECT_EQ(chips(v), (std::vector<std::pair<std::string, int>>{
                          {"All folders", 1}, {"Unfiled", 0}, {"Sermons", 1}, {"Hymns I love", 0}}));
  v = savedView(state, SavedFilter::all, FolderFilter::folder(sermons.id), kText);
  EXPECT_EQ(keysOf(v, v.shown), (std::vector<std::string>{"hymn:new:7", "bible:43:3:1-1"}));
  EXPECT_EQ(v.typeCounts, (std::array<int, 4>{2, 1, 1, 1}));
  ASSERT_TRUE(v.menuFolder);
  EXPECT_EQ(v.menuFolder->name, "Sermons");
  // Inside a folder the subtitle has no folder name; across folders it leads.
  EXPECT_EQ(v.subtitle(v.shown[0]), "SDA Hymnal · 1 highlighted");
  v = savedView(state, SavedFilter::bookmarks, FolderFilter::unfiled(), kText);
  EXPECT_EQ(keysOf(v, v.shown), (std::vector<std::string>{"devotion:OHC:3:1", "hymn:xyz:5", "lesson:1", "bible:43:3"}));
  EXPECT_FALSE(v.menuFolder);
  v = savedView(state, SavedFilter::all, FolderFilter::everything(), kText);
  EXPECT_EQ(v.subtitle(v.shown[3]), "Sermons · SDA Hymnal · 1 highlighted");

  // A folder deleted elsewhere: all folders, no menu; the entries are unfiled.
  state.deleteFolder(sermons.id);
  v = savedView(state, SavedFilter::all, FolderFilter::folder(sermons.id), kText);
  EXPECT_EQ(v.effective, FolderFilter::everything());
  EXPECT_FALSE(v.menuFolder);
  EXPECT_EQ(v.shown.size(), 8u);

  // An empty folder shows the folder's empty state.
  v = savedView(state, SavedFilter::highlights, FolderFilter::folder(hymns.id), kText);
  EXPECT_TRUE(v.shown.empty());
  EXPECT_EQ(v.empty, SavedEmptyKind::folder);
}

TEST_F(SavedModel, MarksOnVersesTheTextLacksAreNotCountedOrListed) {
  const std::filesystem::path stored = std::filesystem::path(CV_FIXTURES_DIR) / "stored" / "off_text";
  test::StoredValues values{{"kjvTextVersion", PrefsStore::Value(std::int64_t{1})}};  // keeps the KJV word marks
  for (const char* key : {"verseBookmarks", "highlights", "wordHighlights"}) {
    values.emplace_back(key, PrefsStore::Value(test::readFile(stored / (std::string(key) + ".json"))));
  }
  seed(values);
  AppState& state = start();

  const SavedView v = savedView(state, SavedFilter::all, FolderFilter::everything(), kText);
  std::vector<std::string> details;
  for (const SavedEntry& e : v.entries) details.push_back(e.key + " | " + e.detail);
  // Genesis 1, Psalm 23 and Romans 8 hold marks of no verse of their text.
  EXPECT_EQ(details, (std::vector<std::string>{"bible:43:3 | Holy Bible · 2 highlighted",
                                               "bible:65:1 | Holy Bible · 1 bookmarked"}));
  EXPECT_EQ(v.typeCounts, (std::array<int, 4>{2, 1, 0, 1}));
  ASSERT_EQ(v.entries.size(), 2u);
  EXPECT_FALSE(v.entries[0].bookmarked);
  EXPECT_EQ(v.entries[0].target.args.text("verse"), "3") << "opens at the highlight, not at a missing bookmark";
  EXPECT_TRUE(v.entries[1].bookmarked);
  EXPECT_FALSE(v.entries[1].target.args.has("verse")) << "Jude 1:1 opens at the top";
  // The stored marks stay as they were.
  EXPECT_EQ(state.verseBookmarks().at("bible:65:1").size(), 4u);
  EXPECT_EQ(state.highlightCount("bible:1:1"), 1);
}

TEST_F(SavedModel, EmptyStatesAndTheFolderCap) {
  AppState& state = start();
  SavedView v = savedView(state, SavedFilter::all, FolderFilter::everything(), kText);
  EXPECT_EQ(v.empty, SavedEmptyKind::nothing);
  EXPECT_FALSE(v.showTypeBar);

  // Folders but no entries: every chip counts 0, no type bar, the filter's empty state.
  state.createFolder("Sermons");
  for (SavedFilter f : kSavedFilters) {
    v = savedView(state, f, FolderFilter::everything(), kText);
    EXPECT_FALSE(v.showTypeBar);
    EXPECT_EQ(chips(v), (std::vector<std::pair<std::string, int>>{{"All folders", 0}, {"Unfiled", 0}, {"Sermons", 0}}));
    EXPECT_EQ(v.empty, static_cast<SavedEmptyKind>(static_cast<int>(f) + 1));
  }
  EXPECT_TRUE(v.canCreateFolder);
  for (int i = 1; i < kMaxFolders; ++i) state.createFolder("F" + std::to_string(i));
  v = savedView(state, SavedFilter::all, FolderFilter::everything(), kText);
  EXPECT_FALSE(v.canCreateFolder);
  EXPECT_EQ(v.folderChips.size(), 52u);
}

TEST_F(SavedModel, FolderNamesClashAfterFoldingExceptWithThemselves) {
  AppState& state = start();
  state.createFolder("eglise");
  const Folder sermons = state.createFolder("Sermons");
  using K = FolderNameCheck::Kind;
  struct Case {
    std::string input;
    std::optional<std::string> exclude;
    K kind;
    std::string name;
  } cases[] = {
      {"Église", std::nullopt, K::clash, ""},
      {"  SERMONS  ", std::nullopt, K::clash, ""},
      {"SERMONS", sermons.id, K::ok, "SERMONS"},  // its own name in another case
      {"Eglise", sermons.id, K::clash, ""},
      {"   ", std::nullopt, K::blank, ""},
      {"", std::nullopt, K::blank, ""},
      {"  Youth  ", std::nullopt, K::ok, "Youth"},
  };
  for (const Case& c : cases) {
    const FolderNameCheck got = checkFolderName(state.folders(), c.input, c.exclude);
    EXPECT_EQ(got.kind, c.kind) << c.input;
    EXPECT_EQ(got.name, c.name) << c.input;
  }
  EXPECT_EQ(foldedFolderName("Église"), foldedFolderName("EGLISE"));
}

}  // namespace
}  // namespace cv
