// What the doctrine course shows: the quarters of the list, the lesson a page shows in its
// language (the user's edit winning), its neighbours, titles and share text.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "models/lesson.h"

namespace cv {

class AppState;

// Each part between single blanks with its first code point upper-cased and the rest
// lower-cased; runs of blanks stay.
std::u16string lessonTitleCase(std::u16string_view title);

// The lessons of one quarter, in list order.
struct LessonQuarter {
  int quarter = 0;
  std::vector<const Lesson*> lessons;
};
// The English lessons grouped by quarter, quarters ascending.
std::vector<LessonQuarter> lessonQuarters(const std::vector<Lesson>& english);

// The title a row or page shows: "Review Lesson" for a review lesson, else the title.
std::u16string lessonDisplayTitle(const Lesson& lesson);

// The language a lesson page opens in: "sn" when the content language is "sn" and Shona
// lessons exist, else "en".
std::string lessonLangFor(std::string_view contentLang, bool hasShona);

// The lesson a page numbered `number` shows in `lang`.
struct LessonShown {
  Lesson builtIn;  // as found in `lang`'s list, else the English one; never the edit
  Lesson shown;    // builtIn with the user's edit in `lang`, when there is one
  bool edited = false;
};
// None when neither list has the number.
std::optional<LessonShown> lessonShown(const AppState& state, int number, const std::string& lang);

// The number of the lesson `delta` away when the English list has it.
std::optional<int> lessonNeighbour(const std::vector<Lesson>& english, int number, int delta);

// The shown title, "Memory Verse: ..." when there is one, then every block's text, each apart
// from the next by an empty line; trimmed.
std::u16string lessonShareText(const Lesson& lesson);

}  // namespace cv
