// The item-key resolver: one rule per kind of key, plus the rule for notes on part of a book
// chapter or a Sabbath School text.
#include "screens/item_resolver.h"

#include <algorithm>
#include <charconv>
#include <vector>

#include "app_state.h"
#include "data/bible_reference.h"
#include "data/item_keys.h"
#include "data/repository.h"
#include "l10n.h"
#include "models/belief.h"
#include "models/lesson.h"
#include "platform/text.h"
#include "screens/hymns/hymnal_model.h"
#include "screens/library/pelk_chapter_model.h"
#include "widgets/verse_study_model.h"

namespace cv {
namespace {

using Parts = std::vector<std::string_view>;

// Maps a stored key to a list entry by splitting it into parts and sending it to the rule for its
// first part. A rule checks the parts and looks the content up in the repository, giving up with
// nullopt as soon as either fails, then starts from the key's flags and fills in category, sort
// key, texts and target screen. Notes with word offsets on library chapters and Sabbath School
// texts take a detour: the item they sit on is resolved first and its entry reused. Numbers in
// sort keys are padded so that comparing strings also orders by number.
constexpr std::string_view kDot = " · ";

// An optional "-" and decimal digits that fit an int; nothing else (no "+", no spaces).
std::optional<int> parseNumber(std::string_view part) {
  // An empty part, as between two adjacent separators, counts as no number rather than as 0.
  if (part.empty()) return std::nullopt;
  int value = 0;
  const auto [end, error] = std::from_chars(part.data(), part.data() + part.size(), value);
  // from_chars stops at the first character it can't use and still reports success, so the end
  // pointer must be checked too: "12a" parses as 12 but stops before the "a" and is refused. A
  // value too large for an int comes back as an error.
  if (error != std::errc() || end != part.data() + part.size()) return std::nullopt;
  return value;
}

// The decimal digits of n, padded with leading zeros to `width` (a sign stays in front).
std::string padded(int n, int width) {
  // Negating the smallest int would overflow, so the value is widened to long long first.
  std::string digits = std::to_string(n < 0 ? -static_cast<long long>(n) : n);
  // Width is a minimum and longer numbers stay whole: padded(7, 3) gives "007", padded(1234, 3)
  // gives "1234". The size check also keeps the unsigned subtraction from wrapping around.
  if (digits.size() < static_cast<std::size_t>(width)) digits.insert(0, width - digits.size(), '0');
  return n < 0 ? "-" + digits : digits;
}

std::string u8Trimmed(std::u16string_view s) { return text::u8(text::trim(s)); }

// The flags of a key, filled into a fresh entry.
SavedEntry entryFor(const AppState& state, std::string_view key) {
  SavedEntry e;
  e.key = std::string(key);
  // The three lookups use the exact key given, so a note's entry gets the flags stored under the
  // note key, not those of its chapter. The rule for a whole Bible chapter replaces the bookmark
  // flag and highlight count afterwards, because its marks are stored per verse.
  e.bookmarked = state.isBookmarked(e.key);
  e.hasNote = state.hasNote(e.key);
  e.highlightCount = state.highlightCount(e.key);
  return e;
}

// Linear search by the item's own number, not its position, so lists with gaps or another order
// work. The pointer refers into the list and is valid only as long as the list is. With duplicate
// numbers the first one wins.
template <typename T>
const T* byNumber(const std::vector<T>& list, int number) {
  for (const T& item : list) {
    if (item.number() == number) return &item;
  }
  return nullptr;
}

// How many verses the reader lays out for a chapter: the primary version's, or the second
// version's where split view shows a longer chapter. nullopt while no text of the primary version
// is held: then nothing can be checked and every stored mark counts.
std::optional<int> shownVerseCount(const AppState& state, int book, int chapter) {
  const ContentRepository& repo = state.repo();
  const auto version = repo.versionFor(state.bibleLang());
  // Only a text already in memory is asked for, so resolving a list of entries doesn't trigger
  // loading a Bible version.
  const auto bible = version ? repo.bibleIfLoaded(version->key()) : nullptr;
  if (!bible || bible->isEmpty()) return std::nullopt;
  auto count = static_cast<int>(bible->chapter(book, chapter).size());
  if (state.bibleSplit()) {
    if (const auto second = repo.versionFor(state.bibleSplitLang().value_or(std::string()))) {
      if (const auto other = repo.bibleIfLoaded(second->key())) {
        // With 31 verses in the primary version and 33 in the second, split view gives 33, so
        // marks on verses 32 and 33 still count. A second version that isn't loaded leaves the
        // primary count as it is.
        count = std::max(count, static_cast<int>(other->chapter(book, chapter).size()));
      }
    }
  }
  return count;
}

// The marks of a Bible chapter key that fall on verses the reader shows; stored marks of verses
// the text lacks are neither counted nor opened at.
struct ChapterMarks {
  int bookmarks = 0;
  int highlights = 0;  // block highlights and word marks
  // The verse index to open at: the first bookmark, else the first highlight, else the first
  // word mark (verse numbers from 1, so one less).
  std::optional<int> first;
};

// Goes through the three stores of marks for one chapter key. Bookmarks and highlights are stored
// by verse index from 0, word marks by verse number from 1, so the latter are shifted before they
// are checked or compared.
ChapterMarks chapterMarks(const AppState& state, const std::string& key, std::optional<int> verses) {
  auto shown = [&](int index) { return !verses || (index >= 0 && index < *verses); };
  ChapterMarks m;
  std::optional<int> firstHighlight;
  std::optional<int> firstWord;
  if (auto it = state.verseBookmarks().find(key); it != state.verseBookmarks().end()) {
    for (int index : it->second) {
      if (!shown(index)) continue;
      ++m.bookmarks;
      if (!m.first) m.first = index;  // the set is in verse order
    }
  }
  if (auto it = state.highlights().find(key); it != state.highlights().end()) {
    for (const auto& [index, look] : it->second) {
      if (!shown(index)) continue;
      ++m.highlights;
      // Keeps the smallest index seen; value_or makes the first highlight compare with itself and
      // so become the starting minimum.
      firstHighlight = std::min(firstHighlight.value_or(index), index);
    }
  }
  for (const WordMark& mark : state.wordMarksIn(key)) {
    if (!shown(mark.verse - 1)) continue;
    ++m.highlights;
    firstWord = std::min(firstWord.value_or(mark.verse - 1), mark.verse - 1);
  }
  // Kind outranks position: with no bookmark, a highlight at index 4 and a word mark on verse 2,
  // the result is 4 although the word mark comes earlier.
  if (!m.first) m.first = firstHighlight ? firstHighlight : firstWord;
  return m;
}

// Handles both a chapter key of three parts and a note key of four, whose last part is the anchor.
// Book, chapter and title are worked out in common; the branch on the anchor then decides the
// title, the detail and the verse to open at.
std::optional<SavedEntry> bibleRule(const AppState& state, std::string_view key, const Parts& parts,
                                    std::optional<int> verse) {
  if (parts.size() != 3 && parts.size() != 4) return std::nullopt;
  const auto book = parseNumber(parts[1]);
  const auto chapter = parseNumber(parts[2]);
  if (!book || !chapter) return std::nullopt;
  const ContentRepository& repo = state.repo();
  const BibleBook* b = repo.bibleBook(*book);
  if (b == nullptr) return std::nullopt;
  std::optional<NoteAnchor> anchor;
  if (parts.size() == 4) {
    anchor = NoteAnchor::parse(parts[3]);
    // A fourth part that is no valid anchor rejects the whole key; it does not fall back to the
    // chapter's entry.
    if (!anchor) return std::nullopt;
  }
  const std::u16string name = bookNameIn(*b, studyLanguage(repo, state.bibleLang()));
  const std::string holyBible = L::get("holyBible");

  SavedEntry e = entryFor(state, key);
  e.category = "bible";
  e.icon = SavedIcon::book;
  // Book 43, chapter 3 gives "bible:43:003". Without padding, chapter 10 would sort before chapter
  // 2.
  e.sortKey = "bible:" + padded(*book, 2) + ":" + padded(*chapter, 3);
  e.target.screen = std::string(routes::kBibleReader);
  e.target.args.set("book", std::to_string(*book));
  e.target.args.set("chapter", std::to_string(*chapter));

  if (!anchor) {
    e.title = text::u8(name) + " " + std::to_string(*chapter);
    const ChapterMarks marks = chapterMarks(state, e.key, shownVerseCount(state, *book, *chapter));
    // Replaces the flags set by entryFor with the counts taken over the verses the reader shows,
    // so flag, count and detail agree with each other.
    e.bookmarked = marks.bookmarks > 0;
    e.highlightCount = marks.highlights;
    e.detail = savedDetail(holyBible, marks.bookmarks, e.highlightCount);
    std::optional<int> open = verse;
    // The caller's verse comes first; otherwise the first mark's index is turned into a verse
    // number, so index 4 opens at verse 5.
    if (!open && marks.first) open = *marks.first + 1;
    // Verse 1 is left out of the arguments, so a chapter opened at its start has the same route
    // whether or not a verse was asked for.
    if (open && *open > 1) e.target.args.set("verse", std::to_string(*open));
    e.extra = holyBible;
    if (const auto version = repo.versionFor(state.bibleLang())) {
      const std::string abbreviation(text::trim(std::string_view(version->abbreviation())));
      if (!abbreviation.empty()) *e.extra += std::string(kDot) + abbreviation;
    }
    return e;
  }

  // The note's place is appended to the chapter's sort key, so a chapter comes before its notes,
  // and those follow by start verse, start offset and end verse. A note from index 15 to 16
  // without offsets on book 43, chapter 3 gets "bible:43:003:0015:00000:0016".
  e.sortKey += ":" + padded(anchor->startIndex, 4) + ":" + padded(anchor->startOffset.value_or(0), 5) + ":" +
               padded(anchor->endIndex, 4);
  const RichNote* note = state.richNote(e.key);
  const std::string label = note && note->ref ? std::string(text::trim(std::string_view(*note->ref))) : "";
  // The reference stored with the note wins when it isn't blank. Otherwise the range is built from
  // the anchor, whose indexes count from 0 while verses count from 1.
  e.title = !label.empty()
                ? label
                : text::u8(formatVerseRange(name, *chapter, anchor->startIndex + 1, anchor->endIndex + 1));
  const std::string preview = notePreview(note);
  e.detail = preview.empty() ? holyBible : holyBible + std::string(kDot) + preview;
  if (anchor->startIndex > 0) e.target.args.set("verse", std::to_string(anchor->startIndex + 1));
  return e;
}

std::optional<SavedEntry> hymnRule(const AppState& state, std::string_view key, const Parts& parts) {
  if (parts.size() < 3 || parts[1] == "old") return std::nullopt;
  const auto number = parseNumber(parts[2]);
  if (!number) return std::nullopt;
  const std::string_view id = parts[1];
  const ContentRepository& repo = state.repo();

  std::optional<std::string> langKey;
  // The part after "cis_" is the language key; the bare ids "cis" and "shona" both mean Shona. Any
  // other id leaves langKey empty and is looked up in the main hymnal.
  if (id.starts_with("cis_")) {
    langKey = std::string(id.substr(4));
  } else if (id == "cis" || id == "shona") {
    langKey = "shona";
  }
  const std::vector<Hymn>& hymns = langKey ? repo.cisHymnal()->hymns(*langKey) : repo.hymns();
  const Hymn* hymn = byNumber(hymns, *number);
  if (hymn == nullptr) return std::nullopt;
  // Edits and the hymn page know a hymnal by its canonical id.
  const std::string hymnal = langKey ? cisHymnalId(*langKey) : std::string("new");

  SavedEntry e = entryFor(state, key);
  e.category = "hymns";
  e.icon = SavedIcon::musicNote;
  // The sort key uses the id as written in the key, while the target below uses the canonical one.
  // Hymn 7 of the main hymnal gives "hymn:new:0007".
  e.sortKey = "hymn:" + (langKey ? std::string(id) : std::string("new")) + ":" + padded(*number, 4);
  e.title = std::to_string(*number) + std::string(kDot) + text::u8(hymnRowTitle(state, hymnal, *hymn));
  std::string label;
  if (langKey) {
    label = L::get("christInSong");
    if (const CisLang* lang = repo.cisHymnal()->lang(*langKey)) label += std::string(kDot) + text::u8(lang->language());
  } else {
    label = L::get("sdaHymnal");
  }
  e.detail = savedDetail(label, 0, e.highlightCount);
  e.target = {std::string(routes::kHymnDetail), {{"hymnal", hymnal}, {"number", std::to_string(*number)}}};
  return e;
}

// The lesson or belief language ("sn" when the content language is Shona and Shona texts exist,
// else "en") and the item of that number: from that language's list, else the English one.
template <typename T>
std::pair<const T*, std::string> inContentLanguage(const AppState& state, bool hasShona, const std::vector<T>& shona,
                                                   const std::vector<T>& english, int number) {
  // The language is settled before the lookup and is returned as "sn" even when the item itself
  // came from the English list. Callers pass it on to the detail screen.
  std::string lang = state.contentLang() == "sn" && hasShona ? "sn" : "en";
  const T* item = lang == "sn" ? byNumber(shona, number) : nullptr;
  if (item == nullptr) item = byNumber(english, number);
  return {item, std::move(lang)};
}

std::optional<SavedEntry> lessonRule(const AppState& state, std::string_view key, const Parts& parts) {
  if (parts.size() < 2) return std::nullopt;
  const auto number = parseNumber(parts[1]);
  if (!number) return std::nullopt;
  const ContentRepository& repo = state.repo();
  const auto [lesson, lang] = inContentLanguage(state, repo.hasShonaLessons(), repo.lessonsSn(), repo.lessonsEn(), *number);
  if (lesson == nullptr) return std::nullopt;

  SavedEntry e = entryFor(state, key);
  e.category = "lessons";
  e.icon = SavedIcon::openBook;
  e.sortKey = "lesson:" + padded(*number, 4);
  if (lesson->review()) {
    e.title = L::get("reviewLesson");
  } else {
    // An edit is looked up by number and language; a title that is blank after trimming doesn't
    // count, and the lesson's own title is shown. Review lessons skip this and take a fixed label.
    const LessonEdit* edit = state.lessonEdit(*number, lang);
    const std::string edited = edit ? u8Trimmed(edit->title()) : "";
    e.title = edited.empty() ? text::u8(lesson->title()) : edited;
  }
  const std::string label = L::get("bibleDoctrines") + std::string(kDot) + "Q" + std::to_string(lesson->quarter()) +
                            " L" + std::to_string(lesson->lessonInQuarter());
  e.detail = savedDetail(label, 0, e.highlightCount);
  e.target = {std::string(routes::kLessonDetail), {{"lang", lang}, {"number", std::to_string(*number)}}};
  return e;
}

// Runs like the lesson rule, including the fallback to the English item, but without edited
// titles.
std::optional<SavedEntry> beliefRule(const AppState& state, std::string_view key, const Parts& parts) {
  if (parts.size() < 2) return std::nullopt;
  const auto number = parseNumber(parts[1]);
  if (!number) return std::nullopt;
  const ContentRepository& repo = state.repo();
  const auto [belief, lang] = inContentLanguage(state, repo.hasShonaBeliefs(), repo.beliefsSn(), repo.beliefsEn(), *number);
  if (belief == nullptr) return std::nullopt;

  SavedEntry e = entryFor(state, key);
  e.category = "beliefs";
  e.icon = SavedIcon::sparkle;
  e.sortKey = "belief:" + padded(*number, 4);
  e.title = std::to_string(*number) + std::string(kDot) + text::u8(belief->title());
  e.detail = savedDetail(L::get("fundamentalBeliefs"), 0, e.highlightCount);
  e.target = {std::string(routes::kBeliefDetail), {{"lang", lang}, {"number", std::to_string(*number)}}};
  return e;
}

const SsWeek* weekOf(const SsQuarter& quarter, int number) { return byNumber(quarter.weeks(), number); }

std::string weekLabel(int week) { return L::get("week") + " " + std::to_string(week); }

std::optional<SavedEntry> ssRule(const AppState& state, std::string_view key, const Parts& parts) {
  const std::string_view kind = parts[0];
  // The last case is "ssday", since kindRule sends just three kinds here. A quarter needs language
  // and quarter id, a teacher's guide also a week, and a day also a day number. Parts beyond those
  // needed are ignored.
  const std::size_t needed = kind == "ssq" ? 3 : kind == "ssteach" ? 4 : 5;
  if (parts.size() < needed) return std::nullopt;
  // A teacher's guide is resolved only from a language part ending in "-teacher".
  if (kind == "ssteach" && !parts[1].ends_with("-teacher")) return std::nullopt;
  const SsQuarter* quarter = state.repo().ssQuarter(parts[1], parts[2]);
  if (quarter == nullptr) return std::nullopt;

  SavedEntry e = entryFor(state, key);
  e.category = "sabbathSchool";
  e.icon = SavedIcon::sunOutline;
  const std::string quarterKey = std::string(parts[1]) + ":" + std::string(parts[2]);
  if (kind == "ssq") {
    e.sortKey = "ssq:" + quarterKey;
    e.title = text::u8(quarter->title());
    e.detail = savedDetail(text::u8(quarter->humanDate()), 0, e.highlightCount);
    e.target.screen = std::string(routes::kSabbathSchool);
    return e;
  }
  // From here the entry is partly filled in, but each later failure returns nullopt, so a
  // half-built entry doesn't reach the caller.
  const auto week = parseNumber(parts[3]);
  if (!week) return std::nullopt;
  const SsWeek* w = weekOf(*quarter, *week);
  if (w == nullptr) return std::nullopt;
  const std::string label = L::get("sabbathSchool") + std::string(kDot) + weekLabel(*week);
  e.detail = savedDetail(label, 0, e.highlightCount);
  ScreenArgs args{{"lang", std::string(parts[1])}, {"quarter", std::string(parts[2])}, {"week", std::to_string(*week)}};
  if (kind == "ssteach") {
    e.sortKey = "ssteach:" + quarterKey + ":" + padded(*week, 3);
    e.title = L::get("teacherGuide") + std::string(kDot) + text::u8(w->title());
    e.target = {std::string(routes::kSsTeacher), std::move(args)};
    return e;
  }
  const auto day = parseNumber(parts[4]);
  if (!day) return std::nullopt;
  const auto& days = w->days();
  const auto found = std::find_if(days.begin(), days.end(), [&](const SsDay& d) { return d.number() == *day; });
  if (found == days.end()) return std::nullopt;
  e.sortKey = "ssday:" + quarterKey + ":" + padded(*week, 3) + ":" + padded(*day, 2);
  e.title = text::u8(found->title());
  // The screen gets the day's position in the week's list, counted from 0, while the key and the
  // sort key hold the day's own number. If day 3 is third in the list, the argument is "2".
  args.set("day", std::to_string(found - days.begin()));
  e.target = {std::string(routes::kSsDay), std::move(args)};
  e.extra = weekLabel(*week);
  // The first three units of the day's name follow the week label; a day without a name leaves the
  // label alone.
  if (!found->dayName().empty()) *e.extra += std::string(kDot) + text::u8(text::cutTo(found->dayName(), 3));
  return e;
}

std::optional<SavedEntry> pelkRule(const AppState& state, std::string_view key, const Parts& parts,
                                   const TextLookup& lookup) {
  if (parts.size() < 3) return std::nullopt;
  const auto chapter = parseNumber(parts[2]);
  if (!chapter || *chapter < 1) return std::nullopt;
  const PelkBookRef* book = state.repo().pelkBook(parts[1]);
  // Together with the check above, this keeps the chapter between 1 and the book's chapter count,
  // which the position label and the target rely on.
  if (book == nullptr || *chapter > book->chapters()) return std::nullopt;

  SavedEntry e = entryFor(state, key);
  // Whether the book names an author decides both the category and the extra line: a named author
  // is shown as is, otherwise a fixed label stands in.
  const bool guide = !book->author().empty();
  e.category = guide ? "churchPrograms" : "pelkLibrary";
  e.icon = SavedIcon::library;
  e.sortKey = "pelk:" + std::string(parts[1]) + ":" + padded(*chapter, 3);
  e.title = text::u8(book->title());
  e.detail = savedDetail(pelkPositionLabel(*chapter, book->chapters(), lookup), 0, e.highlightCount);
  e.target = {std::string(routes::kPelkChapter), {{"code", book->code()}, {"chapter", std::to_string(*chapter)}}};
  e.extra = guide ? text::u8(book->author()) : L::get("pelkAuthor");
  return e;
}

// Whether (2024, month, day) is a real date.
bool isDayOf2024(int month, int day) {
  // February has 29 days because 2024 is a leap year, so a key for 29 February resolves while one
  // for 30 February doesn't.
  static constexpr int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month >= 1 && month <= 12 && day >= 1 && day <= kDays[month - 1];
}

std::optional<SavedEntry> devotionRule(const AppState& state, std::string_view key, const Parts& parts,
                                       const TextLookup& lookup) {
  if (parts.size() < 4) return std::nullopt;
  const auto month = parseNumber(parts[2]);
  const auto day = parseNumber(parts[3]);
  if (!month || !day || !isDayOf2024(*month, *day)) return std::nullopt;
  const auto ref = state.repo().devotionalRef(parts[1]);
  if (!ref) return std::nullopt;

  SavedEntry e = entryFor(state, key);
  e.category = "devotional";
  e.icon = SavedIcon::openBookOutline;
  e.sortKey = "devotion:" + ref->code() + ":" + padded(*month, 2) + ":" + padded(*day, 2);
  e.title = text::u8(ref->title());
  std::string date = std::to_string(*day);
  const std::string months = lookup("monthsShort");
  std::vector<std::string_view> names;
  // Splits the month names at commas, keeping empty pieces. The pieces are views into `months`,
  // which therefore has to outlive `names`.
  for (std::size_t from = 0;;) {
    const std::size_t comma = months.find(',', from);
    names.push_back(std::string_view(months).substr(from, comma == std::string::npos ? comma : comma - from));
    if (comma == std::string::npos) break;
    from = comma + 1;
  }
  // The month is named only when the text splits into exactly 12 names, which also keeps the index
  // in range; otherwise the day stands alone. For month 3, day 9, names[2] is put before "9".
  if (names.size() == 12) date = std::string(names[*month - 1]) + " " + date;
  e.detail = savedDetail(L::get("devotional") + std::string(kDot) + date, 0, e.highlightCount);
  e.target = {std::string(routes::kDevotionalDay),
              {{"code", ref->code()}, {"date", "2024-" + padded(*month, 2) + "-" + padded(*day, 2)}}};
  return e;
}

// The stored verse matters to Bible keys alone, and the text lookup to library and devotional
// keys. An unknown first part gives nullopt.
std::optional<SavedEntry> kindRule(const AppState& state, std::string_view key, const Parts& parts,
                                   const TextLookup& lookup, std::optional<int> verse) {
  const std::string_view kind = parts[0];
  if (kind == "bible") return bibleRule(state, key, parts, verse);
  if (kind == "hymn") return hymnRule(state, key, parts);
  if (kind == "lesson") return lessonRule(state, key, parts);
  if (kind == "belief") return beliefRule(state, key, parts);
  if (kind == "ssq" || kind == "ssday" || kind == "ssteach") return ssRule(state, key, parts);
  if (kind == "pelk") return pelkRule(state, key, parts, lookup);
  if (kind == "devotion") return devotionRule(state, key, parts, lookup);
  return std::nullopt;
}

// A note on words of a book chapter or a Sabbath School text: the base item's entry, keyed
// and ordered under the note. nullopt (with `applies` set) when the base does not resolve.
std::optional<SavedEntry> noteRule(const AppState& state, std::string_view key, const TextLookup& lookup,
                                   bool& applies) {
  const NoteKeyParts split = splitNoteKey(key);
  // An anchor without offsets is not handled here: `applies` stays false and the caller goes on to
  // the ordinary rule for the key.
  applies = split.anchor && split.anchor->hasOffsets();
  if (!applies) return std::nullopt;
  const NoteAnchor& anchor = *split.anchor;
  const auto base = resolveItem(state, split.itemKey, lookup);
  if (!base) return std::nullopt;

  SavedEntry e = entryFor(state, key);
  e.category = base->category;
  e.icon = base->icon;
  // Reading startOffset relies on the hasOffsets() check above. Starting from the base's sort key
  // places the note after its chapter or text, ordered by unit and then by offset.
  e.sortKey = base->sortKey + ":" + padded(anchor.startIndex, 5) + ":" + padded(*anchor.startOffset, 6);
  const RichNote* note = state.richNote(e.key);
  const std::string label = note && note->ref ? std::string(text::trim(std::string_view(*note->ref))) : "";
  e.title = label.empty() ? base->title : label;
  const std::size_t dot = base->detail.find(kDot);
  // Keeps the detail up to the first separator, which drops the base item's highlight count so
  // that it isn't taken for the note's. Without a separator, find returns npos and substr keeps
  // the whole text.
  e.detail = base->detail.substr(0, dot);
  const std::string preview = notePreview(note);
  if (!preview.empty()) e.detail += std::string(kDot) + preview;
  e.target = base->target;
  // The anchor counts passage units, and paragraph n (from 0) of a chapter is unit n + 1.
  if (e.target.screen == routes::kPelkChapter) {
    // Unit 4 opens paragraph 3; the lower bound turns unit 0 into paragraph 0 instead of -1.
    e.target.args.set("paragraph", std::to_string(std::max(anchor.startIndex - 1, 0)));
  }
  return e;
}

}  // namespace

// The note rule has to run first for these kinds. Once it applies, its result is final even when
// it is nullopt, so a note whose base item is gone isn't shown as something else. Bible notes
// don't pass through it, as bibleRule reads their anchor itself.
std::optional<SavedEntry> resolveItem(const AppState& state, std::string_view key, const TextLookup& lookup,
                                      std::optional<int> verse) {
  const Parts parts = splitKeyParts(key);
  const std::string_view kind = parts[0];
  if (kind == "pelk" || kind == "ssday" || kind == "ssteach") {
    bool applies = false;
    auto entry = noteRule(state, key, lookup, applies);
    if (applies) return entry;
  }
  return kindRule(state, key, parts, lookup, verse);
}

std::string savedDetail(std::string_view label, int bookmarks, int highlights) {
  std::string out(label);
  if (bookmarks > 0) out += std::string(kDot) + std::to_string(bookmarks) + " " + L::get("bookmarkedLabel");
  if (highlights > 0) out += std::string(kDot) + std::to_string(highlights) + " " + L::get("highlightedLabel");
  return out;
}

std::string notePreview(const RichNote* note) {
  if (note == nullptr) return "";
  const std::u16string joined = note->plainText();
  // `line` is a view into `joined`, so the joined text is kept in a local variable until the
  // result has been converted. Trimming before the search for a line feed keeps leading blank
  // lines from producing an empty preview.
  std::u16string_view line = text::trim(joined);
  if (const std::size_t feed = line.find(u'\n'); feed != std::u16string_view::npos) {
    line = text::trim(line.substr(0, feed));
  }
  // A line of exactly 60 units is kept whole; one of 61 is cut to at most 59 plus the ellipsis, so
  // the result stays within 60.
  if (line.size() <= 60) return text::u8(line);
  return text::u8(text::cutTo(line, 59)) + "…";
}

}  // namespace cv
