// The hymn editor's save and revert.
#include "screens/hymns/hymn_edit_model.h"

#include "app_state.h"
#include "data/item_keys.h"
#include "l10n.h"
#include "platform/text.h"

namespace cv {

// Turns the editor's raw fields into a stored edit and keeps the highlights on the right verses.
// planHymnSave trims the fields and maps old verse indexes to new ones, hymnEditProblem judges
// that plan, and saveHymnEdit plans again from the same fields and applies the result without
// looking for a problem, so callers test first. Index -1 stands for the chorus among the
// highlights. Reverting compares the edit with the built-in text before it clears the edit.
HymnText hymnEditStart(const AppState& state, const HymnEditTarget& target) {
  if (const HymnText* edit = state.hymnEdit(target.hymnalId, target.number, target.lang)) return *edit;
  return target.builtIn;
}

HymnSavePlan planHymnSave(const std::u16string& title, const std::vector<std::u16string>& verses,
                          const std::u16string& chorus) {
  HymnSavePlan plan;
  std::vector<std::u16string> kept;
  for (std::size_t i = 0; i < verses.size(); ++i) {
    const std::u16string_view verse = text::trim(verses[i]);
    // A blank verse gets no entry in the map: {"A", " ", "B"} keeps A and B with the map 0 to 0, 2
    // to 1.
    if (verse.empty()) continue;
    plan.verseMap.insertOrAssign(static_cast<int>(i), static_cast<int>(kept.size()));
    kept.emplace_back(verse);
  }
  const std::u16string trimmedChorus(text::trim(chorus));
  plan.dropChorusHighlight = trimmedChorus.empty();
  plan.text = HymnText(std::u16string(text::trim(title)), std::move(kept), trimmedChorus);
  return plan;
}

HymnEditProblem hymnEditProblem(const HymnSavePlan& plan, std::size_t startVerses) {
  if (plan.text.title().empty()) return HymnEditProblem::noTitle;
  if (!plan.text.verses().empty()) return HymnEditProblem::none;
  if (!plan.text.hasChorus()) return HymnEditProblem::noText;
  // A hymn with only a chorus passes if the editor opened without verses.
  return startVerses > 0 ? HymnEditProblem::noVerse : HymnEditProblem::none;
}

std::string hymnEditProblemText(HymnEditProblem problem) {
  switch (problem) {
    case HymnEditProblem::noTitle: return L::get("hymnTitleNeeded");
    case HymnEditProblem::noVerse: return L::get("hymnVerseNeeded");
    case HymnEditProblem::noText: return L::get("hymnTextNeeded");
    case HymnEditProblem::none: break;
  }
  return "";
}

void saveHymnEdit(AppState& state, const HymnEditTarget& target, const std::u16string& title,
                  const std::vector<std::u16string>& verses, const std::u16string& chorus) {
  HymnSavePlan plan = planHymnSave(title, verses, chorus);
  state.setHymnEdit(target.hymnalId, target.number, target.lang, std::move(plan.text));
  const std::string key = hymnKey(target.hymnalId, target.number);
  state.remapHighlights(key, plan.verseMap);
  if (plan.dropChorusHighlight) state.removeHighlight(key, -1);
}

void revertHymnEdit(AppState& state, const HymnEditTarget& target) {
  const std::string key = hymnKey(target.hymnalId, target.number);
  // Read before the clear below: an equal verse count leaves the verse highlights alone, since
  // their indexes still fit.
  const HymnText* edit = state.hymnEdit(target.hymnalId, target.number, target.lang);
  if (edit != nullptr && edit->verses().size() != target.builtIn.verses().size()) {
    state.remapHighlights(key, {});
  }
  if (!target.builtIn.hasChorus()) state.removeHighlight(key, -1);
  state.clearHymnEdit(target.hymnalId, target.number, target.lang);
}

}  // namespace cv
