// The devotional day, the statements of belief and the doctrine course as models: stepping,
// date lines, share texts, the Bible target, the belief filter, title casing, and the lesson
// editor's save and revert through AppState on a temporary store.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "data/devotionals.h"
#include "data/item_keys.h"
#include "data/repository.h"
#include "l10n.h"
#include "models/bible.h"
#include "platform/text.h"
#include "screens/devotion/beliefs_model.h"
#include "screens/devotion/devotional_day_model.h"
#include "screens/devotion/lesson_edit_model.h"
#include "screens/devotion/lessons_model.h"
#include "support/app_state_harness.h"

namespace cv {
namespace {

using test::AppStateHarness;

// The devotional, Bible target, title case and block origin tests call plain functions on values
// built in place. The DevotionStateModels tests start an AppState on fixture content instead.
// There a lesson edit runs from lessonShown to lessonEditStart, through changed entries to
// planLessonSave and saveLessonEdit, and back with revertLessonEdit. Highlights are stored by
// block index under a key for lesson and language, so a save that moves blocks has to move the
// highlights with them.
DevotionalDay dayOn(int month, int day, std::vector<std::u16string> paragraphs = {}) {
  // Month and day are joined into one number for the title, so 2 January becomes "Day 102" and 1
  // December "Day 1201".
  return DevotionalDay(std::nullopt, month, day, u"Day " + text::u16(std::to_string(month * 100 + day)),
                       u"Verse", u"Ref 1:1", std::move(paragraphs));
}

// Counts line breaks plus one, so blank lines count and an empty string is one line.
int countLines(const std::u16string& s) { return static_cast<int>(std::count(s.begin(), s.end(), u'\n')) + 1; }

TEST(DevotionModels, StepsWrapAndReturnToTheDayOfTheDate) {
  // This book has no 29 February, so the date falls back to the entry before it, 28 February at
  // index 1, and not on to 1 March.
  const Devotional leap("T", u"Test", 2024, {dayOn(2, 27), dayOn(2, 28), dayOn(3, 1)});
  const CivilDate feb29{2024, 2, 29};
  EXPECT_EQ(devotionShownIndex(leap, std::nullopt, feb29), 1);
  EXPECT_TRUE(devotionIsSubstitute(leap, feb29));
  // Without a chosen index the step starts from the entry shown for the date: 1 + 1 = 2.
  const int forward = devotionStep(leap, std::nullopt, feb29, +1);
  EXPECT_EQ(forward, 2);
  EXPECT_EQ(devotionStep(leap, forward, feb29, -1), 1);
  EXPECT_EQ(devotionStep(leap, 2, feb29, +1), 0);  // wraps from the last day to the first
  EXPECT_EQ(devotionStep(leap, 0, feb29, -1), 2);

  const Devotional one("O", u"One", 2024, {dayOn(5, 5)});
  EXPECT_EQ(devotionStep(one, std::nullopt, feb29, +1), 0);
  EXPECT_EQ(devotionStep(one, std::nullopt, feb29, -1), 0);
  // An empty book also answers 0, even for a given index of 3, so a result of 0 does not prove
  // that there is a day to read.
  const Devotional none("N", u"None", 2024, {});
  EXPECT_EQ(devotionStep(none, std::nullopt, feb29, +1), 0);
  EXPECT_EQ(devotionShownIndex(none, 3, feb29), 0);
}

TEST(DevotionModels, DateLineIsTheUpperCasedShortMonthAndTheDay) {
  EXPECT_EQ(devotionDateLine(2, 29), "FEB 29");
  EXPECT_EQ(devotionDateLine(12, 1), "DEC 1");
}

TEST(DevotionModels, ShareTextHasFiveLinesWithoutParagraphsAndBlankLinesBetweenThem) {
  const Devotional book("T", u"Morning", 2024, {});
  const std::u16string bare = devotionShareText(book, dayOn(1, 2));
  // Title, verse and credit take one line each with a blank line between them: four breaks, five
  // lines. Each paragraph adds two more.
  EXPECT_EQ(countLines(bare), 5);
  EXPECT_EQ(bare, u"Day 102\n\n\u201CVerse\u201D \u2014 Ref 1:1\n\n\u2014 Morning, Pelk");
  EXPECT_EQ(devotionShareText(book, dayOn(1, 2, {u"One.", u"Two."})),
            u"Day 102\n\n\u201CVerse\u201D \u2014 Ref 1:1\n\nOne.\n\nTwo.\n\n\u2014 Morning, Pelk");
}

TEST(DevotionModels, BibleTargetKeepsToChaptersAndVersesThatExist) {
  const BibleBook john(43, "N", u"John", u"Johane", u"UJohane", 21);
  struct Case {
    const BibleBook* book;
    DevotionalDay::VerseKey key;
    int verseCount;
    std::optional<DevotionBibleTarget> want;
  };
  // A chapter outside 1 to 21 gives no target at all, while a verse that is too high is lowered to
  // the last one. The two are treated differently because a wrong verse still leaves a chapter to
  // open.
  const std::vector<Case> cases = {
      {nullptr, {99, 1, 1}, 0, std::nullopt},                      // no such book
      {&john, {43, 22, 1}, 0, std::nullopt},                       // a chapter the book lacks
      {&john, {43, 0, 3}, 0, std::nullopt},
      {&john, {43, 3, 1}, 36, DevotionBibleTarget{43, 3, std::nullopt}},  // verse 1: the top
      {&john, {43, 3, 7}, 36, DevotionBibleTarget{43, 3, 7}},
      {&john, {43, 3, 90}, 36, DevotionBibleTarget{43, 3, 36}},    // past the end: the last verse
      {&john, {43, 3, 90}, 0, DevotionBibleTarget{43, 3, 90}},     // count unknown: as given
  };
  for (const Case& c : cases) {
    EXPECT_EQ(devotionBibleTarget(c.key, c.book, c.verseCount), c.want) << c.key[0] << " " << c.key[1] << ":" << c.key[2];
  }
}

// The Deseret letters take two UTF-16 units each, so changing case unit by unit would leave them
// as they were. The double blank and the leading blank must come through unchanged.
TEST(DevotionModels, TitleCaseGoesByCodePointAndKeepsRunsOfBlanks) {
  const std::vector<std::pair<std::u16string, std::u16string>> cases = {
      {u"HELLO  WORLD", u"Hello  World"},
      {u"\u00C9GLISE", u"\u00C9glise"},
      {u"\u00E9glise ADVENTISTE", u"\u00C9glise Adventiste"},
      {u"\U00010428\U00010400 \U00010428", u"\U00010400\U00010428 \U00010400"},  // Deseret, outside the BMP
      {u" lead", u" Lead"},
      {u"", u""},
  };
  for (const auto& [in, want] : cases) EXPECT_EQ(text::u8(lessonTitleCase(in)), text::u8(want)) << text::u8(in);
}

// A suite of its own, because GoogleTest does not allow TEST and TEST_F to share a suite name.
class DevotionStateModels : public AppStateHarness {};

TEST_F(DevotionStateModels, BeliefFilterSearchesEnglishTitlesThenStatementsFolded) {
  const ContentRepository& repo = start().repo();
  auto numbers = [&](std::u16string_view query) {
    std::vector<int> out;
    for (const Belief* belief : beliefsMatching(repo.beliefsEn(), query)) out.push_back(belief->number());
    return out;
  };
  // A query of blanks is trimmed to nothing and then lets every belief through.
  EXPECT_EQ(numbers(u"   "), (std::vector<int>{1, 2, 3}));
  // Trimming, case folding and accent folding are all needed for this query to meet the title.
  EXPECT_EQ(numbers(u"  TR\u00CDNITY "), (std::vector<int>{2}));
  EXPECT_EQ(numbers(u"coeternal"), (std::vector<int>{2}));  // in the statement only
  EXPECT_EQ(numbers(u"Utatu"), std::vector<int>{});         // a Shona title is not searched
}

TEST_F(DevotionStateModels, BeliefLanguageNeighboursAndShareText) {
  const ContentRepository& repo = start().repo();
  EXPECT_EQ(beliefLangFor("sn", true), "sn");
  EXPECT_EQ(beliefLangFor("sn", false), "en");
  EXPECT_EQ(beliefLangFor("en", true), "en");
  // The lookup result is dereferenced unchecked, so the fixtures must keep beliefs 1 and 3.
  const Belief& first = *ContentRepository::lessonByNumber(repo.beliefsEn(), 1);
  const Belief& third = *ContentRepository::lessonByNumber(repo.beliefsEn(), 3);
  EXPECT_EQ(beliefShown(repo.beliefsEn(), repo.beliefsSn(), "sn", first).title(), u"Magwaro Matsvene");
  // Belief 3 has no Shona text in the fixtures, so the English one is shown.
  EXPECT_EQ(beliefShown(repo.beliefsEn(), repo.beliefsSn(), "sn", third).title(), u"God the Father");
  const Belief stray(40, u"Stray", u"Only here.", u"");
  // A number found in neither list gives back the very object passed in, hence the comparison of
  // addresses. A caller must keep that argument alive as long as it uses the result.
  EXPECT_EQ(&beliefShown(repo.beliefsEn(), repo.beliefsSn(), "sn", stray), &stray);
  // Beliefs stop at both ends with a null pointer, unlike the devotional days, which wrap.
  EXPECT_EQ(beliefNeighbour(repo.beliefsEn(), 1, -1), nullptr);
  EXPECT_EQ(beliefNeighbour(repo.beliefsEn(), 1, +1)->number(), 2);
  EXPECT_EQ(beliefNeighbour(repo.beliefsEn(), 3, +1), nullptr);

  const std::u16string credit = text::u16(L::get("beliefsShareCredit"));
  EXPECT_EQ(beliefShareText(first), u"1. The Holy Scriptures\n\nThe Holy Scriptures, Old and New Testaments, are the "
                                    u"written Word of God.\n\n(Ps. 119:105; 2 Tim. 3:16, 17)\n\n" + credit);
  // Belief 3 has no references, and the bracketed paragraph is left out rather than printed empty.
  EXPECT_EQ(beliefShareText(third).find(u"\n\n("), std::u16string::npos);
  EXPECT_NE(credit.find(u"independent"), std::u16string::npos);
}

TEST_F(DevotionStateModels, LessonQuartersNeighboursAndShareTexts) {
  AppState& state = start();
  const std::vector<Lesson>& en = state.repo().lessonsEn();
  std::vector<std::pair<int, std::vector<int>>> quarters;
  for (const LessonQuarter& q : lessonQuarters(en)) {
    std::vector<int> numbers;
    for (const Lesson* lesson : q.lessons) numbers.push_back(lesson->number());
    quarters.emplace_back(q.quarter, numbers);
  }
  // Lesson 13 still belongs to the first quarter and 14 opens the second, which fits thirteen
  // lessons a quarter; 27 = 2 * 13 + 1 then opens the third. A quarter without lessons gets no
  // entry.
  EXPECT_EQ(quarters, (std::vector<std::pair<int, std::vector<int>>>{{1, {1, 13}}, {2, {14}}, {3, {27}}}));  // 28 has a block without text and is not read
  EXPECT_EQ(lessonNeighbour(en, 1, -1), std::nullopt);
  // Neighbours go by number and not by place in the list: 13 leads to 14 across the quarter
  // boundary, but 14 does not jump ahead to 27.
  EXPECT_EQ(lessonNeighbour(en, 13, +1), 14);
  EXPECT_EQ(lessonNeighbour(en, 14, +1), std::nullopt);  // 15 is not in the list
  EXPECT_EQ(lessonNeighbour(en, 27, +1), std::nullopt);

  const auto review = lessonShown(state, 13, "en");
  // Stops the test here if the lesson is absent, since the lines below dereference the optional.
  ASSERT_TRUE(review);
  EXPECT_EQ(text::u8(lessonDisplayTitle(review->shown)), "Review Lesson");
  // The share text keeps the full title where the display title is shortened, and with no memory
  // verse or text to add it ends there.
  EXPECT_EQ(lessonShareText(review->shown), u"Review: God and His Word");
  const auto first = lessonShown(state, 1, "en");
  EXPECT_EQ(lessonShareText(first->shown), u"The Word of God\n\nMemory Verse: Thy word is a lamp unto my feet. "
                                           u"Psalm 119:105\n\nAll scripture is given by inspiration of God "
                                           u"(2 Timothy 3:16).");
  // With no memory verse, its whole paragraph is left out, label included.
  EXPECT_EQ(lessonShareText(lessonShown(state, 27, "en")->shown),
            u"The Sabbath\n\nRemember the sabbath day, to keep it holy (Exodus 20:8).");
  // Shona falls back to English for a number the Shona list lacks; neither list: nothing.
  EXPECT_EQ(lessonShown(state, 1, "sn")->shown.title(), u"Shoko raMwari");
  EXPECT_EQ(lessonShown(state, 14, "sn")->shown.title(), u"The Birth of Jesus");
  EXPECT_EQ(lessonShown(state, 99, "en"), std::nullopt);
}

TEST(DevotionModels, BundledOriginsMatchForwardByTrimmedText) {
  auto blocks = [](std::vector<std::u16string> texts) {
    std::vector<LessonBlock> out;
    for (auto& t : texts) out.emplace_back("p", std::move(t));
    return out;
  };
  const auto builtIn = blocks({u"A", u"B", u"C"});
  using O = std::vector<std::optional<int>>;
  EXPECT_EQ(detail::bundledOrigins(blocks({u" A ", u"B", u"C"}), builtIn), (O{0, 1, 2}));
  // The missing B is skipped, so C keeps its built-in index 2 rather than its new position 1.
  EXPECT_EQ(detail::bundledOrigins(blocks({u"A", u"C"}), builtIn), (O{0, 2}));
  // "b2" matches nothing, but it stands between matches 0 and 2, where just index 1 is free, so it
  // is taken as that block reworded.
  EXPECT_EQ(detail::bundledOrigins(blocks({u"A", u"b2", u"C"}), builtIn), (O{0, 1, 2}));  // a rewording
  // D comes after the last built-in block, with no index left for it to stand for.
  EXPECT_EQ(detail::bundledOrigins(blocks({u"A", u"B", u"C", u"D"}), builtIn), (O{0, 1, 2, std::nullopt}));
  // The search only moves forward: once C has taken 2, the earlier A is behind it and gets no
  // origin.
  EXPECT_EQ(detail::bundledOrigins(blocks({u"C", u"A"}), builtIn), (O{2, std::nullopt}));
}

// Lesson 14 of the fixtures: heading, paragraph, day, quote. Highlights on 1, 2 and 3.
struct EditCase {
  const char* name;
  std::function<void(std::vector<LessonEditEntry>&)> change;
  // Block indexes expected to be highlighted after the save, and again after a restart.
  std::set<int> afterSave;
  // What remains once the built-in text is back; empty where the edited blocks no longer line up
  // with it.
  std::set<int> afterRevert;
};

std::set<int> highlighted(const AppState& state, const std::string& key) {
  std::set<int> out;
  // The range reaches past both ends of the lesson, which has four blocks, or five after the
  // append, so a highlight moved to a wrong index such as -1 shows up too.
  for (int i = -1; i < 8; ++i) {
    if (state.isHighlighted(key, i)) out.insert(i);
  }
  return out;
}

TEST_F(DevotionStateModels, LessonEditsMoveHighlightsOnSaveAndKeepThemOnRevertOnlyInPlace) {
  // Deleting entry 1 drops its highlight and moves 2 and 3 down to 1 and 2. After a revert those
  // numbers would mark other blocks, so none are kept. Deleting the last entry shifts nothing, so
  // 1 and 2 survive the revert. An appended entry makes the revert drop them all, although none
  // had moved. An entry left with blanks only is saved as a deletion.
  const std::vector<EditCase> cases = {
      {"reword", [](auto& e) { e[1].text = u"Long ago God promised."; }, {1, 2, 3}, {1, 2, 3}},
      {"delete middle", [](auto& e) { e.erase(e.begin() + 1); }, {1, 2}, {}},
      {"delete last", [](auto& e) { e.pop_back(); }, {1, 2}, {1, 2}},
      {"append", [](auto& e) { e.push_back({"p", u"A new thought.", std::nullopt, std::nullopt}); }, {1, 2, 3}, {}},
      {"emptied", [](auto& e) { e[1].text = u"  "; }, {1, 2}, {}},
      {"unchanged", [](auto&) {}, {1, 2, 3}, {1, 2, 3}},
      {"type change", [](auto& e) { e[1].type = "head"; }, {1, 2, 3}, {1, 2, 3}},
  };
  const std::string key = lessonBlockKey(14, "en");
  for (const EditCase& c : cases) {
    SCOPED_TRACE(c.name);
    AppState& state = start();
    // The cases share one test, so the edit and highlights of the case before are cleared;
    // otherwise they could carry over into this one.
    state.clearLessonEdit(14, "en");
    state.remapHighlights(key, {});
    for (int i : {1, 2, 3}) state.setHighlight(key, i);
    // Copied, because the result of lessonShown ends with this statement and the built-in lesson
    // is needed again after the restart.
    const Lesson builtIn = lessonShown(state, 14, "en")->builtIn;

    LessonEditStart opened = lessonEditStart(state, 14, "en", builtIn);
    // With no edit saved yet, the entries still match the built-in blocks one to one.
    EXPECT_TRUE(opened.revertKeepsIndices);
    c.change(opened.entries);
    saveLessonEdit(state, 14, "en",
                   planLessonSave(opened.edit.title(), opened.edit.memoryVerse(), opened.edit.aim(), opened.entries));
    // Saving counts as an edit even in the "unchanged" case, where no entry differs.
    EXPECT_TRUE(state.hasLessonEdit(14, "en"));
    EXPECT_TRUE(lessonShown(state, 14, "en")->edited);
    EXPECT_EQ(highlighted(state, key), c.afterSave);

    AppState& again = restart();  // the edit and the highlights were stored
    EXPECT_EQ(highlighted(again, key), c.afterSave);
    // Opened again to work out the flag from the stored edit; the one in `opened` dates from
    // before the change and was true for every case.
    const LessonEditStart reopened = lessonEditStart(again, 14, "en", builtIn);
    revertLessonEdit(again, 14, "en", reopened.revertKeepsIndices);
    EXPECT_FALSE(again.hasLessonEdit(14, "en"));
    EXPECT_EQ(highlighted(again, key), c.afterRevert);
  }
}

TEST_F(DevotionStateModels, EnglishAndShonaEditsAndHighlightsStayApart) {
  AppState& state = start();
  const std::string en = lessonBlockKey(1, "en"), sn = lessonBlockKey(1, "sn");
  state.setHighlight(en, 0);
  state.setHighlight(sn, 0);
  const Lesson shona = lessonShown(state, 1, "sn")->builtIn;
  LessonEditStart opened = lessonEditStart(state, 1, "sn", shona);
  // An entry without text is dropped by the save, and its highlight must go with it rather than
  // pass to whichever block comes to index 0.
  opened.entries[0].text.clear();
  opened.entries.push_back({"p", u"Chitsva.", std::nullopt, std::nullopt});
  // The title is stored trimmed, as the check below shows.
  saveLessonEdit(state, 1, "sn", planLessonSave(u" Musoro ", u"", u"", opened.entries));
  EXPECT_EQ(lessonShown(state, 1, "sn")->shown.title(), u"Musoro");
  EXPECT_FALSE(state.hasLessonEdit(1, "en"));
  EXPECT_EQ(lessonShown(state, 1, "en")->shown.title(), u"The Word of God");
  // The same index is highlighted under both keys, so a save that remapped by lesson number alone
  // would lose this one.
  EXPECT_TRUE(state.isHighlighted(en, 0));
  EXPECT_FALSE(state.isHighlighted(sn, 0));
}

}  // namespace
}  // namespace cv
