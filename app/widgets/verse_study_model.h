// What the verse study sheet shows, as pure functions of the content in memory: the tab counts
// and the tab shown, the title and link, the comment lists, the share texts and the passage a
// pointer comment leads to.
#pragma once

#include "widgets/preview_text.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "data/bible_reference.h"
#include "models/bible.h"
#include "widgets/study_tab.h"

namespace cv {

class ContentRepository;
class StudyData;


// The passage a sheet is about.
struct StudyTarget {
  int book = 1;
  int chapter = 1;
  int verse = 1;                 // the first verse (1 in chapter scope)
  std::optional<int> rangeEnd;   // the last verse of a range; none for one verse
  bool chapterScope = false;     // the whole chapter rather than verses

  int lastVerse() const { return rangeEnd.value_or(verse); }
};

struct StudyCounts {
  int crossRefs = 0;
  int commentary = 0;
  int compare = 0;

  int of(StudyTab tab) const;
  friend bool operator==(const StudyCounts&, const StudyCounts&) = default;
};

// The tab to show: the picked one while it has entries; with none picked the requested one
// while it has entries; else the first tab with entries; with no entries anywhere the picked
// tab, or the requested one.
StudyTab resolveStudyTab(StudyTab requested, std::optional<StudyTab> picked, const StudyCounts& counts);

// The three comment lists of a sheet, in the order the tab shows them.
struct StudyComments {
  std::vector<PelkComment> verse;    // on the verses (in chapter scope: every verse comment)
  std::vector<PelkComment> chapter;  // on the chapter as a whole
  std::vector<PelkComment> book;     // on the book as a whole

  int size() const { return static_cast<int>(verse.size() + chapter.size() + book.size()); }
  bool empty() const { return size() == 0; }
  friend bool operator==(const StudyComments&, const StudyComments&);
};

// The lists for `target`; all empty until the commentary is loaded.
StudyComments studyComments(const StudyData& data, const StudyTarget& target);

// What the sheet's counts and lists are made of at one moment.
struct StudySnapshot {
  bool crossRefsLoaded = false;   // the cross-reference index is in memory (maybe empty)
  bool commentaryLoaded = false;  // the commentary has finished loading (maybe empty)
  std::vector<CrossRef> refs;     // the first verse's targets; none in chapter scope
  StudyComments comments;
  StudyCounts counts;
};

StudySnapshot studySnapshot(const ContentRepository& repo, const StudyTarget& target);

// The language whose book names the sheet shows: that of the primary version ("en", "sn",
// "nd"), "en" when the key names no available version.
std::string studyLanguage(const ContentRepository& repo, std::string_view bibleLang);
// The book's name in `language`: Shona for "sn", Ndebele for "nd", else English.
std::u16string bookNameIn(const BibleBook& book, std::string_view language);

// "John 3" in chapter scope, else "John 3:16" or "John 3:5-7".
std::u16string studyTitle(const BibleBook& book, const StudyTarget& target, std::string_view language);
// The share link of the chapter, or of the verse or range.
std::string studyLink(const BibleBook& book, const StudyTarget& target);

// The commentary tab as one text: the title, then every comment (label, title, text and
// source), then the link; none when there is no comment. `sourceTitle` gives a source code's
// title.
std::optional<std::string> commentaryShareText(
    std::u16string_view title, const StudyComments& comments,
    const std::function<std::u16string(std::string_view)>& sourceTitle, std::string_view link);

// The cross-reference tab as one text: a heading with the title, one target label a line, the
// credit line and the link; none for no targets.
std::optional<std::string> crossRefShareText(std::u16string_view title, std::span<const std::u16string> labels,
                                             std::string_view link);

// The passage a pointer comment's reference names: the first candidate of the whole text,
// else of the first ";"-separated part that parses; none when nothing parses.
std::optional<RefMatch> studyPointerTarget(std::span<const BibleBook> books, std::u16string_view reference);
// The sheet a pointer opens: the candidate's chapter on the commentary, at its verse, or the
// whole chapter when it names none. The candidate's end verse is not kept.
StudyTarget studyTargetFor(const RefMatch& match);

}  // namespace cv
