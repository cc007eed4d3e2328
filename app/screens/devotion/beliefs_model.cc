// The statements of belief: filter, language, neighbours and share text.
#include "screens/devotion/beliefs_model.h"

#include "data/bible_search.h"
#include "data/repository.h"
#include "l10n.h"
#include "platform/text.h"

namespace cv {

// Finds beliefs, chooses their language and builds the share text, holding no state of its own.
// The results point or refer into the vectors passed in, so those must outlive them. The detail
// page first picks a language, then looks its number up in that language's list; neighbours are
// always looked up in the English list.
std::vector<const Belief*> beliefsMatching(const std::vector<Belief>& english, std::u16string_view query) {
  const std::u16string folded = foldQuery(text::trim(query));
  std::vector<const Belief*> out;
  for (const Belief& belief : english) {
    if (folded.empty() || foldedContains(belief.title(), folded) || foldedContains(belief.statement(), folded)) {
      out.push_back(&belief);
    }
  }
  return out;
}

std::string beliefLangFor(std::string_view contentLang, bool hasShona) {
  return contentLang == "sn" && hasShona ? "sn" : "en";
}

const Belief& beliefShown(const std::vector<Belief>& english, const std::vector<Belief>& shona,
                          std::string_view lang, const Belief& opened) {
  // A number the Shona list lacks falls through to the English one. The last resort refers to the
  // caller's own object, so `opened` must outlive the result too.
  if (lang == "sn") {
    if (const Belief* found = ContentRepository::lessonByNumber(shona, opened.number())) return *found;
  }
  if (const Belief* found = ContentRepository::lessonByNumber(english, opened.number())) return *found;
  return opened;
}

const Belief* beliefNeighbour(const std::vector<Belief>& english, int number, int delta) {
  return ContentRepository::lessonByNumber(english, number + delta);
}

std::u16string beliefShareText(const Belief& belief) {
  std::u16string out = text::u16(std::to_string(belief.number())) + u". " + belief.title();
  out += u"\n\n" + belief.statement();
  if (!belief.references().empty()) out += u"\n\n(" + belief.references() + u")";
  out += u"\n\n" + text::u16(L::get("beliefsShareCredit"));
  return out;
}

}  // namespace cv
