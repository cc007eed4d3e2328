// The hymn editor's save and revert: the stored edit, and the highlights that follow the
// verses when a save drops some of them or a revert brings the built-in verses back.
#pragma once

#include <string>
#include <vector>

#include "data/ordered_map.h"
#include "models/hymn.h"

namespace cv {

class AppState;

// Which hymn edit the editor works on.
struct HymnEditTarget {
  std::string hymnalId;
  int number = 0;
  std::string lang;  // "en" or "sn"
  HymnText builtIn;  // the built-in text in that language, never an edit
};

// The fields the editor starts with: the stored edit when there is one, else the built-in text.
HymnText hymnEditStart(const AppState& state, const HymnEditTarget& target);

// What a save stores: the trimmed title, verses and chorus with blank verses dropped, and
// where each kept verse's highlight goes (old index -> new index).
struct HymnSavePlan {
  HymnText text;
  OrderedMap<int, int> verseMap;
  bool dropChorusHighlight = false;
};
HymnSavePlan planHymnSave(const std::u16string& title, const std::vector<std::u16string>& verses,
                          const std::u16string& chorus);

// Why a save cannot be stored, for a text the hymn's views could not show: no title, every verse
// emptied of a text that had verses, or neither a verse nor a chorus left.
enum class HymnEditProblem { none, noTitle, noVerse, noText };
// `startVerses`: how many verses the editor opened with.
HymnEditProblem hymnEditProblem(const HymnSavePlan& plan, std::size_t startVerses);
// The message the editor shows for `problem` ("" for none).
std::string hymnEditProblemText(HymnEditProblem problem);

// Stores the edit (always, even unchanged) and moves or drops the highlights.
void saveHymnEdit(AppState& state, const HymnEditTarget& target, const std::u16string& title,
                  const std::vector<std::u16string>& verses, const std::u16string& chorus);
// Drops the edit; the verse highlights go when the edit had another verse count than the
// built-in text, and the chorus highlight when the built-in chorus is blank.
void revertHymnEdit(AppState& state, const HymnEditTarget& target);

}  // namespace cv
