// The doctrine course: title casing, quarters, the shown lesson, neighbours and share text.
#include "screens/devotion/lessons_model.h"

#include <map>

#include "app_state.h"
#include "data/repository.h"
#include "l10n.h"
#include "platform/text.h"

namespace cv {

// Only U+0020 separates words, and each one is copied through, so doubled blanks survive: "THE
// GOOD NEWS" becomes "The  Good News", while "SELF-CONTROL" becomes "Self-control".
std::u16string lessonTitleCase(std::u16string_view title) {
  std::u16string out;
  std::size_t start = 0;
  while (true) {
    const std::size_t blank = title.find(u' ', start);
    const std::u16string_view part = title.substr(start, blank == std::u16string_view::npos ? blank : blank - start);
    if (!part.empty()) {
      std::size_t units = 0;
      // The first code point may take two UTF-16 units; cutting after one would split a surrogate
      // pair.
      text::codePointAt(part, 0, &units);
      out += text::toUpper(part.substr(0, units));
      out += text::toLower(part.substr(units));
    }
    if (blank == std::u16string_view::npos) break;
    out += u' ';
    start = blank + 1;
  }
  return out;
}

// The map puts quarters in ascending order, and lessons keep their input order within each. The
// result points into `english`, which must outlive it unchanged.
std::vector<LessonQuarter> lessonQuarters(const std::vector<Lesson>& english) {
  std::map<int, std::vector<const Lesson*>> byQuarter;
  for (const Lesson& lesson : english) byQuarter[lesson.quarter()].push_back(&lesson);
  std::vector<LessonQuarter> out;
  for (auto& [quarter, lessons] : byQuarter) out.push_back({quarter, std::move(lessons)});
  return out;
}

std::u16string lessonDisplayTitle(const Lesson& lesson) {
  return lesson.review() ? text::u16(L::get("reviewLesson")) : lesson.title();
}

std::string lessonLangFor(std::string_view contentLang, bool hasShona) {
  return contentLang == "sn" && hasShona ? "sn" : "en";
}

std::optional<LessonShown> lessonShown(const AppState& state, int number, const std::string& lang) {
  const ContentRepository& repo = state.repo();
  const Lesson* found = lang == "sn" ? ContentRepository::lessonByNumber(repo.lessonsSn(), number) : nullptr;
  // A number absent from the Shona lessons falls back to the English one, but the edit below is
  // still looked up under the requested `lang`.
  if (found == nullptr) found = ContentRepository::lessonByNumber(repo.lessonsEn(), number);
  if (found == nullptr) return std::nullopt;
  const LessonEdit* edit = state.lessonEdit(number, lang);
  return LessonShown{.builtIn = *found, .shown = edit != nullptr ? found->withEdit(*edit) : *found,
                     .edited = edit != nullptr};
}

// Gaps are not skipped: with lessons 1, 2 and 4, a delta of 1 from 2 gives nothing.
std::optional<int> lessonNeighbour(const std::vector<Lesson>& english, int number, int delta) {
  if (ContentRepository::lessonByNumber(english, number + delta) == nullptr) return std::nullopt;
  return number + delta;
}

std::u16string lessonShareText(const Lesson& lesson) {
  std::u16string out = lesson.title() + u"\n\n";
  if (!lesson.memoryVerse().empty()) {
    out += text::u16(L::get("memoryVerse")) + u": " + lesson.memoryVerse() + u"\n\n";
  }
  for (const LessonBlock& block : lesson.blocks()) out += block.text() + u"\n\n";
  // Every part ends in a blank line, so the last one is trimmed off here.
  return std::u16string(text::trim(out));
}

}  // namespace cv
