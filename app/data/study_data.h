// The commentary store: Pelk's comments by book and chapter, the verses they mark and the
// titles of their sources, loaded on demand from two assets and dropped on memory pressure.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <sigc++/sigc++.h>

#include "models/bible.h"
#include "platform/future.h"
#include "platform/shared_load.h"

namespace cv {

class AssetBundle;
class MemoryPressure;
class WorkerPool;

inline constexpr std::string_view kCommentaryAsset = "assets/data/pelk_commentary.json";
inline constexpr std::string_view kCommentarySourcesAsset = "assets/data/pelk_commentary_sources.json";

// The texts handed to the worker; "" for a file that could not be read.
struct StudyRaw {
  std::string commentaryText;
  std::string sourcesText;
};

// The parsed commentary; immutable once built, safe to hand between threads.
struct StudyParts {
  // book -> chapter -> comments in file order; chapter 0 holds the whole-book comments.
  std::map<int, std::map<int, std::vector<PelkComment>>> comments;
  // book -> chapter (>= 1) -> verses some comment's segment contains.
  std::map<int, std::map<int, std::set<int>>> verses;
  // source code -> title.
  std::map<std::string, std::u16string, std::less<>> sources;

  // The shared empty parts.
  static const std::shared_ptr<const StudyParts>& empty();
};

// The highest verse a comment's segment adds to the verse marks: no chapter is longer, and a
// label such as "1-2000000000" must not fill memory.
inline constexpr int kMaxCommentedVerse = 255;

// Reads both texts. A comment object its reader rejects is skipped on its own; keys that are
// not integers and values of the wrong kind are skipped. Worker-safe.
std::shared_ptr<const StudyParts> parseStudyData(const StudyRaw& raw);

// Main thread only. The asset bundle, memory-pressure source and worker pool outlive it.
class StudyData : public sigc::trackable {
 public:
  StudyData(AssetBundle& assets, MemoryPressure& memory, WorkerPool& workers);
  ~StudyData();
  StudyData(const StudyData&) = delete;
  StudyData& operator=(const StudyData&) = delete;

  // Completes (with no value) when a load has ended; at once (on the next loop turn) when
  // already loaded. Never fails: an unreadable commentary loads as empty parts.
  Future<void> ensureLoaded();
  // Drops the commentary; a load running now is discarded when it ends.
  void evict();
  void didHaveMemoryPressure() { evict(); }

  bool loaded() const { return _load.isLoaded(); }
  bool isLoading() const { return _load.isLoading(); }
  bool observing() const { return _observing; }
  int generation() const { return _generation; }
  const StudyParts& parts() const { return _load.isLoaded() ? *_load.loaded() : *StudyParts::empty(); }

  // True when the chapter's list or the book's chapter-0 list is non-empty.
  bool hasCommentary(int book, int chapter) const;
  int commentaryCount(int book, int chapter) const;
  // The whole-book comments (chapter 0).
  const std::vector<PelkComment>& bookComments(int book) const;
  // commentaryCount plus the number of whole-book comments.
  int chapterSheetCount(int book, int chapter) const;
  const std::set<int>& commentedVerses(int book, int chapter) const;
  // The chapter's comments that concern a verse between a and b (either order), in list order.
  std::vector<PelkComment> commentsForRange(int book, int chapter, int a, int b) const;
  // The chapter's comments without verse segments / with verse segments, in list order.
  std::vector<PelkComment> chapterComments(int book, int chapter) const;
  std::vector<PelkComment> verseScopedComments(int book, int chapter) const;
  // The source's title, or the code itself when none is known.
  std::u16string sourceTitleFor(std::string_view code) const;

 private:
  void _observe();
  Future<std::shared_ptr<const StudyParts>> _parse();
  const std::vector<PelkComment>& _list(int book, int chapter) const;

  AssetBundle& _assets;
  MemoryPressure& _memory;
  WorkerPool& _workers;
  SharedLoad<std::shared_ptr<const StudyParts>> _load{[this] { return _parse(); }};
  // The load ensureLoaded last gave out, and the handle it gave for it.
  Future<std::shared_ptr<const StudyParts>> _given;
  Future<void> _givenDone;
  bool _observing = false;
  int _generation = 0;
};

}  // namespace cv
