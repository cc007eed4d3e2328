// Wording of the Bible credits; every figure in them is one measured by the conversion.
#include "bible_credits.h"

namespace cv::tools {
namespace {

// Builds the credit texts for the Bible data by putting measured counts into fixed sentences.
// measureText walks the rendered books of one edition and sums verses, marked spans and Strong's
// coverage. bibleCredits combines such figures for the KJV and WEB with facts about the source
// modules and returns keyed credits in a fixed order, using lexiconParagraph for the Hebrew and
// Greek dictionaries. Many sentences change with their count, choosing singular or plural or a
// separate wording for zero.
std::string lexiconParagraph(const char* language, char letter, const LexiconFigures& f,
                             const ModuleFacts& m) {
  // The letter is repeated before both ends of the range: 'H' with first 1 and last 20 gives
  // H1–H20. An empty description drops out together with its quotes and comma.
  std::string s = std::string(language) + ": the " + counted(f.entries, "entry", "entries") + " " +
                  letter + std::to_string(f.first) + "\u2013" + letter + std::to_string(f.last) +
                  " of " + (m.description.empty() ? std::string() : quoted(m.description) + ", ") +
                  moduleProvenance(m) + ".";
  // With nothing skipped the sentence is left out. The verb is chosen here because counted is
  // given only the noun forms.
  if (f.skipped > 0)
    s += " " + counted(f.skipped, "number", "numbers") +
         " that the module marks unused or leaves empty " + (f.skipped == 1 ? "is" : "are") +
         " not included.";
  return s;
}

}  // namespace

// Totals for one edition. Books and chapters count as soon as they are in the map, even if their
// verses are all empty, while a verse counts only when it has text.
TextFigures measureText(const RenderedBooks& books) {
  TextFigures f;
  for (const auto& [book, chapters] : books) {
    ++f.books;
    for (const auto& [chapter, verses] : chapters) {
      ++f.chapters;
      // Walks by index because a verse's number is its position plus one. An empty slot still
      // takes up its position, so the verses after it keep their numbers.
      for (std::size_t i = 0; i < verses.size(); ++i) {
        const RenderedVerse& v = verses[i];
        if (v.text.empty()) continue;  // a gap in the module's versification
        ++f.verses;
        f.italicSpans += static_cast<long long>(v.italics.size());
        // Spans and verses are separate totals: a verse with three italic spans adds 3 to
        // italicSpans and 1 to italicVerses.
        f.italicVerses += v.italics.empty() ? 0 : 1;
        f.redSpans += static_cast<long long>(v.redLetter.size());
        f.redVerses += v.redLetter.empty() ? 0 : 1;
        f.redDropped += v.droppedRed;
        f.tagsDropped += v.droppedTags;
        // Adds raw counts, not percentages per verse, so the share worked out later gives every
        // word the same weight.
        const WordCoverage w = strongsCoverage(v);
        f.words.words += w.words;
        f.words.tagged += w.tagged;
        // Book 43 is John. Each later red verse overwrites the one before, so the last one
        // remains: red text at indexes 9 and 20 ends as verse 21. Gaps between red verses are not
        // noticed.
        if (book == 43 && chapter == 3 && !v.redLetter.empty())
          f.johnThreeRedThrough = static_cast<int>(i + 1);
      }
    }
  }
  return f;
}

// Returns a list of pairs, not a map, so the credits keep the order in which they are added here.
// The input is only read, and each figure in the text must be filled in before the call.
std::vector<std::pair<std::string, CreditFile>> bibleCredits(const BibleCreditInput& in) {
  std::vector<std::pair<std::string, CreditFile>> out;
  const TextFigures& k = in.kjvText;
  const TextFigures& w = in.webText;

  out.push_back(
      {"kjv",
       {"Scripture \u2014 English (KJV)",
        {"assets/data/bible_kjv.json", "assets/data/italics_kjv.json",
         "assets/data/bible_books.json", "assets/data/daily_verses.json"},
        "",
        {"The King James Version, 1769 edition, from its 2006 public-domain electronic edition: " +
             moduleProvenance(in.kjv) +
             ". Public domain outside the United Kingdom, where the Crown's letters patent govern "
             "printing. Used verbatim, with that edition's British spellings and hyphenated place "
             "names: " +
             counted(k.books, "book", "books") + ", " + counted(k.chapters, "chapter", "chapters") +
             " and " + counted(k.verses, "verse", "verses") + ".",
         "Words the translators supplied show in italics instead of the source's markup (" +
             counted(k.italicSpans, "stretch", "stretches") + " in " +
             counted(k.italicVerses, "verse", "verses") +
             "), and paragraph marks are left out; no word is added, removed or respelt.",
         "The book list and the " + counted(in.dailyVerses, "verse", "verses") +
             " of the day are taken from the same text."}}});

  out.push_back(
      {"web",
       {"Scripture \u2014 English (WEB)",
        {"assets/data/bible_web.json"},
        "",
        {"The World English Bible, a modern-English update of the American Standard Version: " +
         moduleProvenance(in.web) +
         ". Public domain by its editor's dedication; \u201CWorld English Bible\u201D is a "
         "trademark "
         "of eBible.org. Used verbatim: " +
         counted(w.books, "book", "books") +
         " of the Old and New "
         "Testaments, " +
         counted(w.chapters, "chapter", "chapters") + " and " +
         counted(w.verses, "verse", "verses") + "."}}});

  // Ends without a full stop on purpose, because the next statement finishes the sentence.
  std::string red =
      "The red letters follow the source editions' words-of-Christ markup, for the KJV and WEB "
      "only: " +
      counted(k.redSpans, "marked stretch", "marked stretches") + " in " +
      counted(k.redVerses, "verse", "verses") + " of the KJV and " + grouped(w.redSpans) + " in " +
      counted(w.redVerses, "verse", "verses") +
      " of the WEB. Such marking is a publishing convention, and where a quotation ends is "
      "disputed (John 3:15 "
      "against 3:21); the app follows its source";
  // A value of 21 adds the clause about John 3 "through verse 21."; zero, meaning no red verse was
  // found there, adds just the full stop.
  red += k.johnThreeRedThrough > 0 ? ", which marks John 3 in the KJV through verse " +
                                         std::to_string(k.johnThreeRedThrough) + "."
                                   : ".";
  red += " The other versions show no red text. The feature can be switched off in Settings.";
  // Both editions share one sentence, so their drops are added: 2 and 1 are reported as 3. Zero is
  // stated outright instead of being passed over.
  const long long dropped = k.redDropped + w.redDropped;
  red += dropped == 0 ? " No marked quotation was dropped."
                      : " " + counted(dropped, "marked quotation", "marked quotations") +
                            " held no text the app shows and " + (dropped == 1 ? "was" : "were") +
                            " dropped.";
  out.push_back({"redletter",
                 {"Words of Christ in red",
                  {"assets/data/redletter_kjv.json", "assets/data/redletter_web.json"},
                  "",
                  {red}}});

  // The untagged figure is the difference of the other two, so the numbers in the sentence always
  // add up: 900 tagged of 1000 words leaves 100. Only KJV figures belong here, since the numbering
  // is shown on that edition alone.
  std::string strongs =
      "Strong's numbering from the 1890 exhaustive concordance, public domain, on the KJV only, "
      "as tagged in the module " +
      in.kjv.name + " of Debian's " + in.kjv.package + ": " + grouped(k.words.tagged) + " of the " +
      counted(k.words.words, "word", "words") + " of the app's KJV text (" +
      percentOf(k.words.tagged, k.words.words) + ") carry a Strong's number, and the other " +
      grouped(k.words.words - k.words.tagged) + " have none in the module.";
  // These words were left out with text that is not shown, so they are reported apart from the
  // coverage above. A count of 1 takes "was", larger ones "were".
  strongs += k.tagsDropped == 0
                 ? " No tagged word was left out."
                 : " " + counted(k.tagsDropped, "tagged word", "tagged words") +
                       " stood in text the app does not show, such as titles and notes, and " +
                       (k.tagsDropped == 1 ? "was" : "were") + " left out.";
  out.push_back(
      {"strongs", {"Strong\u2019s numbers", {"assets/data/strongs_kjv.json"}, "", {strongs}}});

  // Hebrew and Greek entries are numbered separately, so the letters H and G are what tells equal
  // numbers apart. Each call must pair the figures and the module of the same language.
  out.push_back({"dictionaries",
                 {"Strong\u2019s dictionaries \u2014 Hebrew and Greek",
                  {"assets/data/strongs_lexicon.json"},
                  "",
                  {lexiconParagraph("Hebrew", 'H', in.hebrewEntries, in.hebrew),
                   lexiconParagraph("Greek", 'G', in.greekEntries, in.greek),
                   "James Strong's dictionaries of 1890, public domain. Each entry keeps its word, "
                   "transliteration, pronunciation, definition, derivation with its "
                   "cross-references, and its "
                   "King James renderings."}}});
  return out;
}

}  // namespace cv::tools
