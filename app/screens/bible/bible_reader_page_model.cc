// The reader's page values and chapter navigation.
#include "screens/bible/bible_reader_page_model.h"

#include <algorithm>
#include <cmath>

#include "app_state.h"
#include "data/item_keys.h"
#include "data/repository.h"
#include "data/study_data.h"
#include "l10n.h"
#include "models/bible.h"
#include "platform/text.h"
#include "widgets/verse_study_model.h"

namespace cv {
namespace {

// One empty list, created on first use and shared by every caller, stands in for a missing
// chapter. It keeps the page's verse pointers non-null without an allocation per build.
const std::shared_ptr<const VerseList>& noVerses() {
  static const auto empty = std::make_shared<const VerseList>();
  return empty;
}

// Converts the stored start/end pairs into the range type the tiles use, keyed by verse number. A
// verse whose pair list is empty still gets an entry.
RangesByVerse rangesOf(const RedLetter::Verses& verses) {
  RangesByVerse out;
  for (const auto& [verse, pairs] : verses) {
    std::vector<TextRange>& list = out[verse];
    list.reserve(pairs.size());
    for (const auto& [start, end] : pairs) list.push_back(TextRange{start, end});
  }
  return out;
}

bool isKjv(const std::optional<std::string>& key) { return key.value_or("kjv") == "kjv"; }

}  // namespace

bool italicsAvailableFor(const std::optional<std::string>& versionKey) { return isKjv(versionKey); }

bool strongsMarkingFor(bool enabled, const std::optional<std::string>& versionKey) {
  return enabled && isKjv(versionKey);
}

std::optional<ChapterRef> readerNext(const ContentRepository& repo, int book, int chapter) {
  // In a book of 50 chapters, chapter 49 leads to 50, and chapter 50 leads to chapter 1 of the
  // next book if the repository has one. A book the repository lacks takes the same path as a
  // finished one.
  const BibleBook* current = repo.bibleBook(book);
  if (current != nullptr && chapter < current->chapters()) return ChapterRef{book, chapter + 1};
  if (repo.bibleBook(book + 1) == nullptr) return std::nullopt;
  return ChapterRef{book + 1, 1};
}

std::optional<ChapterRef> readerPrev(const ContentRepository& repo, int book, int chapter) {
  // From chapter 2 up, the repository isn't consulted. Chapter 1 or lower needs the previous book,
  // whose chapter count gives the landing chapter.
  if (chapter >= 2) return ChapterRef{book, chapter - 1};
  const BibleBook* before = repo.bibleBook(book - 1);
  if (before == nullptr) return std::nullopt;
  return ChapterRef{book - 1, before->chapters()};
}

// The bound is exclusive: 599.5 is narrow, 600 is wide.
bool readerNarrow(double width) { return !std::isnan(width) && width < 600; }

// The version is resolved first because its key selects the Bible, the red-letter ranges and the
// italics. Nothing is loaded here: a null bible or a set secondToLoad tells the screen what to
// request, and it builds the page again afterwards.
ReaderPage readerPage(const AppState& app, int book, int chapter, const std::set<std::string>& failedSecond) {
  const ContentRepository& repo = app.repo();
  ReaderPage p;
  const std::optional<BibleVersion> version = repo.versionFor(app.bibleLang());
  p.hasVersion = version.has_value();
  if (version) {
    p.versionKey = version->key();
    p.language = version->language();
    p.versionName = version->name();
    p.abbreviation = version->abbreviation();
  } else {
    p.versionName = L::get("holyBible");
  }
  p.bible = repo.bibleIfLoaded(p.versionKey);
  p.verses = noVerses();
  if (p.bible) {
    const Bible::Chapter& verses = p.bible->chapter(book, chapter);
    // The aliasing constructor points at the chapter inside the Bible while sharing ownership of
    // the whole Bible. No verse is copied, and the list stays valid for as long as a page or row
    // state holds it.
    if (!verses.empty()) p.verses = std::shared_ptr<const VerseList>(p.bible, &verses);
  }
  p.itemKey = bibleKey(book, chapter);
  // For an unknown book the name stays empty and the count 0, so chapter 3 would be labelled "3 /
  // 0".
  if (const BibleBook* b = repo.bibleBook(book)) {
    p.bookName = text::toU8(bookNameIn(*b, p.language));
    p.chapterCount = b->chapters();
  }
  p.title = p.bookName + " " + std::to_string(chapter);
  if (app.redLetter()) p.red = rangesOf(repo.redLetterFor(p.versionKey).chapter(book, chapter));
  if (p.versionKey == "kjv") p.italics = rangesOf(repo.italicsFor(p.versionKey).chapter(book, chapter));
  p.kjv = p.versionKey == "kjv";
  p.strongsMarking = strongsMarkingFor(app.strongsEnabled(),
                                       version ? std::optional<std::string>(version->key()) : std::nullopt);

  p.versionCount = static_cast<int>(repo.versions().size());
  const StudyData& study = repo.studyData();
  const bool commentary = study.hasCommentary(book, chapter);
  p.showVersionChip = p.versionCount >= 2;
  p.showChipRow = p.showVersionChip || p.kjv || commentary;
  if (commentary) {
    const int count = study.chapterSheetCount(book, chapter);
    // A count of 12 gives "PELK · 12". Commentary with a count of zero still gets a chip, with the
    // plain label.
    p.commentaryLabel = count > 0 ? "PELK · " + std::to_string(count) : L::get("pelkCommentary");
  }
  p.showStrongsChip = p.kjv;
  p.strongsChipSelected = app.strongsEnabled();

  p.showSplitToggle = p.versionCount >= 2;
  p.secondVerses = noVerses();
  if (app.bibleSplit()) {
    if (const auto second = repo.versionFor(app.bibleSplitLang().value_or(std::string()))) {
      const std::string& key = second->key();
      if (auto bible = repo.bibleIfLoaded(key)) {
        // The second version's fields are filled only once its Bible is in memory. Setting
        // secondKey is what makes splitActive() true, so split view never turns on with its text
        // still unloaded.
        p.secondKey = key;
        p.secondLanguage = second->language();
        p.secondAbbreviation = second->abbreviation();
        p.secondChipLabel = second->abbreviation() + " · " + second->name();
        const Bible::Chapter& verses = bible->chapter(book, chapter);
        if (!verses.empty()) p.secondVerses = std::shared_ptr<const VerseList>(bible, &verses);
        if (app.redLetter()) p.secondRed = rangesOf(repo.redLetterFor(key).chapter(book, chapter));
        if (key == "kjv") p.secondItalics = rangesOf(repo.italicsFor(key).chapter(book, chapter));
        if (const BibleBook* b = repo.bibleBook(book)) p.secondBookName = text::toU8(bookNameIn(*b, p.secondLanguage));
      } else if (!failedSecond.contains(key)) {
        // Leaving out failed keys stops each refresh from requesting the same failed load again.
        p.secondToLoad = key;
      }
    }
  }

  p.prev = readerPrev(repo, book, chapter);
  p.next = readerNext(repo, book, chapter);
  p.chapterLabel = std::to_string(chapter) + " / " + std::to_string(p.chapterCount);
  // The longer chapter decides: 31 verses beside 33 give 33 rows, the last two without primary
  // text.
  p.rowCount = std::max(p.verseCount(), p.secondCount());
  return p;
}

SplitToggle splitToggleAction(bool splitOn, bool hasSecondKey) {
  // While split view is on, the second key doesn't matter. It only decides whether turning on
  // needs the picker first.
  if (splitOn) return SplitToggle::turnOff;
  return hasSecondKey ? SplitToggle::turnOn : SplitToggle::pickSecond;
}

// The screen skips updating a built row when this returns true, so a drawn input missing from the
// comparison would leave stale rows. Strong's spans are compared by pointer, which works because
// ChapterSpans keeps the same list objects until the chapter or index changes; rebuilding equal
// lists would count as a change.
bool sameTile(const VerseTileInputs& a, const VerseTileInputs& b) {
  return a.index == b.index && a.verse == b.verse && a.itemKey == b.itemKey && a.text == b.text &&
         a.highlight == b.highlight && a.bookmarked == b.bookmarked && a.hasComment == b.hasComment &&
         a.redRanges == b.redRanges && a.secondRedRanges == b.secondRedRanges &&
         a.italicRanges == b.italicRanges && a.secondItalicRanges == b.secondItalicRanges &&
         a.strongsSpans == b.strongsSpans && static_cast<bool>(a.onStrongsTap) == static_cast<bool>(b.onStrongsTap) &&
         a.flashing == b.flashing && a.runPos == b.runPos && a.wordRange == b.wordRange &&
         a.handleLink == b.handleLink && a.wordMarks == b.wordMarks && a.fontFamily == b.fontFamily &&
         a.fontFallback == b.fontFallback && a.secondText == b.secondText && a.secondLabel == b.secondLabel &&
         a.stacked == b.stacked;
}

}  // namespace cv
