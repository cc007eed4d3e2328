// The verse study sheet's counts, tab choice, titles and share texts.
#include "widgets/verse_study_model.h"

#include "data/repository.h"
#include "data/study_data.h"
#include "data/verse_links.h"
#include "l10n.h"
#include "platform/text.h"
#include "widgets/cross_ref_list_model.h"

namespace cv {

// Derives what the study sheet shows from content already in memory. studySnapshot gathers the
// cross-references and comments for a target and counts them, and resolveStudyTab uses such counts
// to choose a tab. Titles, links and share texts are built from the same target and lists. A
// pointer comment's reference goes through studyPointerTarget and then studyTargetFor to become a
// new target.
int StudyCounts::of(StudyTab tab) const {
  switch (tab) {
    case StudyTab::crossRefs:
      return crossRefs;
    case StudyTab::commentary:
      return commentary;
    case StudyTab::compare:
      return compare;
  }
  return 0;
}

StudyTab resolveStudyTab(StudyTab requested, std::optional<StudyTab> picked, const StudyCounts& counts) {
  if (picked && counts.of(*picked) > 0) return *picked;
  // Skipped once a tab has been picked: if the picked tab is empty, the choice falls to the first
  // tab with entries, not back to the requested one.
  if (!picked && counts.of(requested) > 0) return requested;
  for (StudyTab tab : {StudyTab::crossRefs, StudyTab::commentary, StudyTab::compare}) {
    if (counts.of(tab) > 0) return tab;
  }
  return picked.value_or(requested);
}

namespace {

bool sameComment(const PelkComment& a, const PelkComment& b) {
  return a.verses() == b.verses() && a.segments() == b.segments() && a.title() == b.title() &&
         a.text() == b.text() && a.source() == b.source();
}

bool sameList(const std::vector<PelkComment>& a, const std::vector<PelkComment>& b) {
  // The four-iterator form also compares lengths, so lists of different sizes are unequal and
  // neither is read past its end. Order counts too.
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), sameComment);
}

}  // namespace

bool operator==(const StudyComments& a, const StudyComments& b) {
  return sameList(a.verse, b.verse) && sameList(a.chapter, b.chapter) && sameList(a.book, b.book);
}

StudyComments studyComments(const StudyData& data, const StudyTarget& t) {
  StudyComments out;
  if (!data.loaded()) return out;
  out.verse = t.chapterScope ? data.verseScopedComments(t.book, t.chapter)
                             : data.commentsForRange(t.book, t.chapter, t.verse, t.lastVerse());
  out.chapter = data.chapterComments(t.book, t.chapter);
  out.book = data.bookComments(t.book);
  return out;
}

StudySnapshot studySnapshot(const ContentRepository& repo, const StudyTarget& t) {
  StudySnapshot s;
  const auto& index = repo.loadedCrossRefs();
  // The loaded flags let a caller tell a count of 0 from content that is not in memory yet.
  s.crossRefsLoaded = index != nullptr;
  s.commentaryLoaded = repo.studyData().loaded();
  if (index && !t.chapterScope) s.refs = index->refsForVerse(t.book, t.chapter, t.verse);
  s.comments = studyComments(repo.studyData(), t);
  // Counted from the lists filled above, so these lines must come after them.
  s.counts.crossRefs = static_cast<int>(s.refs.size());
  s.counts.commentary = s.comments.size();
  // Chapter scope counts 0 here, so the compare tab isn't chosen on its entries.
  s.counts.compare = t.chapterScope ? 0 : static_cast<int>(repo.versions().size());
  return s;
}

std::string studyLanguage(const ContentRepository& repo, std::string_view bibleLang) {
  const auto version = repo.versionFor(bibleLang);
  if (!version) return "en";
  return version->language();
}

std::u16string bookNameIn(const BibleBook& book, std::string_view language) {
  if (language == "sn") return book.nameSn();
  if (language == "nd") return book.nameNd();
  return book.nameEn();
}

std::u16string studyTitle(const BibleBook& book, const StudyTarget& t, std::string_view language) {
  const std::u16string name = bookNameIn(book, language);
  if (t.chapterScope) return name + u" " + text::u16(std::to_string(t.chapter));
  return formatVerseRange(name, t.chapter, t.verse, t.lastVerse());
}

std::string studyLink(const BibleBook& book, const StudyTarget& t) {
  if (t.chapterScope) return verseLink(book, t.chapter);
  // Passes the optional range end, not lastVerse(), so a single verse isn't turned into a range
  // that ends on itself.
  return verseLink(book, t.chapter, t.verse, t.rangeEnd);
}

std::optional<std::string> commentaryShareText(
    std::u16string_view title, const StudyComments& comments,
    const std::function<std::u16string(std::string_view)>& sourceTitle, std::string_view link) {
  std::u16string out(title);
  out += u"\n";
  bool any = false;
  // Verse comments come first, then chapter, then book. Each starts after a blank line, with its
  // label and title left out when empty; a full one reads "16. Title", the text, then a dash and
  // the source, each on its own line.
  for (const auto* list : {&comments.verse, &comments.chapter, &comments.book}) {
    for (const PelkComment& c : *list) {
      any = true;
      out += u"\n";
      if (!c.verses().empty()) out += c.verses() + u". ";
      if (!c.title().empty()) out += c.title() + u"\n";
      out += c.text();
      out += u"\n\u2014 ";
      // Without a sourceTitle function the source code itself is printed.
      out += sourceTitle ? sourceTitle(c.source()) : text::u16(c.source());
      out += u"\n";
    }
  }
  // The title is already in `out`, so `any` is what keeps a heading without comments from being
  // shared.
  if (!any) return std::nullopt;
  return withVerseLink(text::u8(out), link);
}

std::optional<std::string> crossRefShareText(std::u16string_view title, std::span<const std::u16string> labels,
                                             std::string_view link) {
  if (labels.empty()) return std::nullopt;
  std::string out = L::get("crossReferences") + " \u2014 " + text::u8(title) + "\n";
  for (const std::u16string& label : labels) out += "\n" + text::u8(label);
  out += "\n\n";
  out += crossRefCredit();
  return withVerseLink(out, link);
}

std::optional<RefMatch> studyPointerTarget(std::span<const BibleBook> books, std::u16string_view reference) {
  // The whole text is tried before it is split, so a reference that parses with its semicolons in
  // place is taken as it stands.
  auto found = parseBibleReference(books, reference);
  if (!found.empty()) return found.front();
  std::size_t start = 0;
  // If "see above;John 3:16" doesn't parse whole, the parts start at 0 and 10. A trailing
  // semicolon puts `start` at size(), which substr still accepts as an empty part, and the missing
  // next semicolon then ends the loop.
  while (start <= reference.size()) {
    const std::size_t end = reference.find(u';', start);
    const std::u16string_view part =
        reference.substr(start, end == std::u16string_view::npos ? std::u16string_view::npos : end - start);
    found = parseBibleReference(books, part);
    if (!found.empty()) return found.front();
    if (end == std::u16string_view::npos) break;
    start = end + 1;
  }
  return std::nullopt;
}

StudyTarget studyTargetFor(const RefMatch& match) {
  StudyTarget t;
  t.book = match.book.number();
  t.chapter = match.chapter;
  // A match without a verse becomes verse 1 with chapterScope set, so the verse number alone
  // doesn't tell the two cases apart.
  t.verse = match.verse.value_or(1);
  t.chapterScope = !match.verse.has_value();
  return t;
}

}  // namespace cv
