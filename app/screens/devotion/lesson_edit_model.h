// The doctrine lesson editor's start, save and revert: the stored edit, and the block
// highlights that follow the blocks when a save moves or drops them or a revert brings the
// built-in blocks back.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "data/ordered_map.h"
#include "models/lesson.h"

namespace cv {

class AppState;

// One block being edited.
struct LessonEditEntry {
  std::string type;
  std::u16string text;
  std::optional<int> origin;         // its position in the edit the editor started from
  std::optional<int> bundledOrigin;  // the built-in block it is matched to
};

namespace detail {
// For each block, the position of its built-in block: a forward match by trimmed text, a block
// without a match counting as a rewording of the next built-in block while any is left.
std::vector<std::optional<int>> bundledOrigins(const std::vector<LessonBlock>& blocks,
                                               const std::vector<LessonBlock>& builtIn);
// True when every entry sits on the position of its built-in block.
bool allOnTheirBundledIndex(const std::vector<LessonEditEntry>& entries);
}  // namespace detail

// What the editor starts with: the stored edit in `lang`, else the lesson's own texts.
struct LessonEditStart {
  LessonEdit edit;
  std::vector<LessonEditEntry> entries;
  bool revertKeepsIndices = false;
};
LessonEditStart lessonEditStart(const AppState& state, int number, const std::string& lang, const Lesson& builtIn);

// What a save stores: the trimmed texts with emptied blocks dropped, and where each kept
// block's highlight goes (origin -> new position).
struct LessonSavePlan {
  LessonEdit edit;
  OrderedMap<int, int> blockMap;
};
LessonSavePlan planLessonSave(const std::u16string& title, const std::u16string& memoryVerse,
                              const std::u16string& aim, const std::vector<LessonEditEntry>& entries);

// Stores the edit (always, even unchanged) and moves or drops the block highlights.
void saveLessonEdit(AppState& state, int number, const std::string& lang, const LessonSavePlan& plan);
// Drops the edit; the block highlights go unless `revertKeepsIndices`.
void revertLessonEdit(AppState& state, int number, const std::string& lang, bool revertKeepsIndices);

}  // namespace cv
