// The commentary tab's sections and comment tiles.
#include "screens/bible/commentary_list_model.h"

#include "platform/text.h"
#include "widgets/verse_study_model.h"

namespace cv {

// Works out what the commentary tab shows without touching a widget: one function flattens the
// three lists into headings and comments, the other turns one comment and its tile's state into
// the parts to show. Items point into the lists passed in, so those must outlive the items and
// stay unchanged.
std::vector<CommentaryItem> commentaryItems(const StudyComments& comments) {
  std::vector<CommentaryItem> items;
  auto section = [&items](const char* heading, const std::vector<PelkComment>& list) {
    if (list.empty()) return;
    if (heading != nullptr) items.push_back({heading, nullptr});
    for (const PelkComment& c : list) items.push_back({{}, &c});
  };
  section(nullptr, comments.verse);
  section("onThisChapter", comments.chapter);
  section("onThisBook", comments.book);
  return items;
}

CommentTileView commentTileView(const PelkComment& comment, bool expanded, bool fullSource,
                                const std::u16string& sourceTitle) {
  CommentTileView v;
  v.chip = fullSource ? sourceTitle : text::u16(comment.source());
  if (comment.isPointer()) v.seeAlso = comment.pointerRef();
  if (v.seeAlso) return v;
  // Only a longer text collapses: 1200 units stay whole, 1201 start cut.
  v.collapsible = comment.text().size() > kCommentCollapseAt;
  v.showMore = v.collapsible && !expanded;
  if (v.showMore) {
    v.paragraphs.push_back(previewText(comment.text(), kCommentCollapseAt));
  } else {
    v.paragraphs = comment.paragraphs();
  }
  return v;
}

}  // namespace cv
