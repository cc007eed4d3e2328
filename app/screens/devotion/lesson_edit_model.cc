// The doctrine lesson editor's start, save and revert.
#include "screens/devotion/lesson_edit_model.h"

#include "app_state.h"
#include "data/item_keys.h"
#include "platform/text.h"

namespace cv {
namespace detail {

// The cursor only moves forward, so a built-in position is given out at most once and in rising
// order. Built-ins A, B, C with blocks A, X, C give 0, 1, 2; blocks C, A give 2 and then nothing,
// as C used up the rest.
std::vector<std::optional<int>> bundledOrigins(const std::vector<LessonBlock>& blocks,
                                               const std::vector<LessonBlock>& builtIn) {
  std::vector<std::optional<int>> out;
  std::size_t cursor = 0;
  for (const LessonBlock& block : blocks) {
    const std::u16string_view wanted = text::trim(block.text());
    std::optional<int> match;
    for (std::size_t k = cursor; k < builtIn.size(); ++k) {
      if (text::trim(builtIn[k].text()) == wanted) {
        match = static_cast<int>(k);
        cursor = k + 1;
        break;
      }
    }
    if (!match && cursor < builtIn.size()) match = static_cast<int>(cursor++);
    out.push_back(match);
  }
  return out;
}

bool allOnTheirBundledIndex(const std::vector<LessonEditEntry>& entries) {
  for (std::size_t i = 0; i < entries.size(); ++i) {
    // An empty bundledOrigin equals no number, so a block beyond the built-in ones fails here.
    // Built-in blocks missing at the end do not: the remaining indices still agree.
    if (entries[i].bundledOrigin != static_cast<int>(i)) return false;
  }
  return true;
}

}  // namespace detail

LessonEditStart lessonEditStart(const AppState& state, int number, const std::string& lang, const Lesson& builtIn) {
  LessonEditStart start;
  const LessonEdit* stored = state.lessonEdit(number, lang);
  start.edit = stored != nullptr ? *stored : LessonEdit::fromLesson(builtIn);
  const std::vector<std::optional<int>> matches = detail::bundledOrigins(start.edit.blocks(), builtIn.blocks());
  for (std::size_t i = 0; i < start.edit.blocks().size(); ++i) {
    const LessonBlock& block = start.edit.blocks()[i];
    start.entries.push_back({block.type(), block.text(), static_cast<int>(i), matches[i]});
  }
  start.revertKeepsIndices = detail::allOnTheirBundledIndex(start.entries);
  return start;
}

LessonSavePlan planLessonSave(const std::u16string& title, const std::u16string& memoryVerse,
                              const std::u16string& aim, const std::vector<LessonEditEntry>& entries) {
  LessonSavePlan plan;
  std::vector<LessonBlock> blocks;
  for (const LessonEditEntry& entry : entries) {
    const std::u16string_view trimmed = text::trim(entry.text);
    if (trimmed.empty()) continue;
    // Must run before the block is appended, since the count so far is its new position. With
    // origins 0, 1, 2 and 1 emptied, the map holds 0 -> 0 and 2 -> 1; leaving 1 out drops its
    // highlight.
    if (entry.origin) plan.blockMap.insertOrAssign(*entry.origin, static_cast<int>(blocks.size()));
    blocks.emplace_back(entry.type, std::u16string(trimmed));
  }
  plan.edit = LessonEdit(std::u16string(text::trim(title)), std::u16string(text::trim(memoryVerse)),
                         std::u16string(text::trim(aim)), std::move(blocks));
  return plan;
}

void saveLessonEdit(AppState& state, int number, const std::string& lang, const LessonSavePlan& plan) {
  state.setLessonEdit(number, lang, plan.edit);
  // The map's keys are positions in the edit the editor started from, so a plan is good for one
  // save.
  state.remapHighlights(lessonBlockKey(number, lang), plan.blockMap);
}

void revertLessonEdit(AppState& state, int number, const std::string& lang, bool revertKeepsIndices) {
  // An empty map keeps no position. With the flag true, the highlights already sit on the built-in
  // indices and stay.
  if (!revertKeepsIndices) state.remapHighlights(lessonBlockKey(number, lang), {});
  state.clearLessonEdit(number, lang);
}

}  // namespace cv
