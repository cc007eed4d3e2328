// The devotional screen's day, date line, share text and Bible target.
#include "screens/devotion/devotional_day_model.h"

#include <algorithm>
#include <vector>

#include "data/devotionals.h"
#include "l10n.h"
#include "models/bible.h"
#include "platform/text.h"

namespace cv {

// Works out, without keeping state, which day of a devotional is shown, its texts and its place in
// the Bible. An index outside the days is ignored in favour of the date, and a date without a
// reading gives position 0. Stepping starts from that same position, so the first step moves on
// from the day on screen.
int devotionShownIndex(const Devotional& devotional, std::optional<int> index, const CivilDate& date) {
  const int count = static_cast<int>(devotional.days().size());
  if (count == 0) return 0;
  if (index && *index >= 0 && *index < count) return *index;
  return devotionIndexForDate(devotional, date).value_or(0);
}

int devotionStep(const Devotional& devotional, std::optional<int> index, const CivilDate& date, int step) {
  const int count = static_cast<int>(devotional.days().size());
  if (count == 0) return 0;
  // The remainder takes the sign of the dividend: with 365 days, a step of -1 from position 0
  // gives -1, which the next line lifts to 364.
  const int next = (devotionShownIndex(devotional, index, date) + step) % count;
  return next < 0 ? next + count : next;
}

std::string devotionDateLine(int month, int day) {
  const std::vector<std::string> months = L::list("monthsShort");
  const std::string name = month >= 1 && month <= static_cast<int>(months.size()) ? months[month - 1] : "";
  return text::u8(text::toUpper(text::u16(name))) + " " + std::to_string(day);
}

std::u16string devotionShareText(const Devotional& devotional, const DevotionalDay& day) {
  std::u16string out = day.title();
  out += u"\n\n\u201C" + day.verse() + u"\u201D \u2014 " + day.reference();
  if (!day.paragraphs().empty()) {
    out += u"\n";
    for (const std::u16string& paragraph : day.paragraphs()) out += u"\n" + paragraph + u"\n";
    // Each paragraph brings its own closing line break; the last is dropped so that the credit's
    // two breaks leave just one empty line.
    out.pop_back();
  }
  out += u"\n\n\u2014 " + devotional.title() + u", Pelk";
  return out;
}

std::optional<DevotionBibleTarget> devotionBibleTarget(const DevotionalDay::VerseKey& key, const BibleBook* book,
                                                       int verseCount) {
  const auto [bookNumber, chapter, verse] = key;
  if (book == nullptr || chapter < 1 || chapter > book->chapters()) return std::nullopt;
  DevotionBibleTarget target{.book = bookNumber, .chapter = chapter, .verse = std::nullopt};
  const int shown = verseCount > 0 ? std::min(verse, verseCount) : verse;
  if (shown > 1) target.verse = shown;
  return target;
}

}  // namespace cv
