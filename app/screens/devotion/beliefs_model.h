// What the statements of belief show: the filtered list, the statement in the chosen language,
// its neighbours and its share text.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "models/belief.h"

namespace cv {

// The statements of `english` (in their order) whose title, or else statement, holds the
// folded, trimmed `query`; all of them for a blank query.
std::vector<const Belief*> beliefsMatching(const std::vector<Belief>& english, std::u16string_view query);

// The language a detail page opens in: "sn" when the content language is "sn" and Shona
// statements exist, else "en".
std::string beliefLangFor(std::string_view contentLang, bool hasShona);

// The statement numbered `number` in `lang`'s list, else the English one, else `opened`.
const Belief& beliefShown(const std::vector<Belief>& english, const std::vector<Belief>& shona,
                          std::string_view lang, const Belief& opened);

// The English statement numbered `number` + `delta`, or null.
const Belief* beliefNeighbour(const std::vector<Belief>& english, int number, int delta);

// "n. Title", the statement, "(references)" when there are some, and the credit line, each
// apart from the next by an empty line.
std::u16string beliefShareText(const Belief& belief);

}  // namespace cv
