// What the commentary tab shows: its sections and headings, and each comment tile's parts
// (collapsed text, source chip, "See also" row).
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "models/bible.h"

namespace cv {

struct StudyComments;

// A comment text longer than this (UTF-16 units) starts collapsed.
inline constexpr std::size_t kCommentCollapseAt = 1200;

// One entry of the tab's list: a section heading (its string-table key) or a comment.
struct CommentaryItem {
  std::string headingKey;         // non-empty for a heading
  const PelkComment* comment = nullptr;  // into the lists given; null for a heading
};

// The verse comments without a heading, then "onThisChapter" and "onThisBook" sections; a
// section with no comment adds nothing. Empty when there are no comments at all.
std::vector<CommentaryItem> commentaryItems(const StudyComments& comments);

struct CommentTileView {
  bool collapsible = false;  // the text is long
  bool showMore = false;     // collapsed now: offer "Show more"
  // The pointed-to reference of a usable pointer comment (its text is not shown then).
  std::optional<std::u16string> seeAlso;
  std::vector<std::u16string> paragraphs;  // what is shown of the text
  std::u16string chip;                     // the source code, or its title
};

CommentTileView commentTileView(const PelkComment& comment, bool expanded, bool fullSource,
                                const std::u16string& sourceTitle);

}  // namespace cv
