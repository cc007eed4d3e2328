// Where the verse image card's PNG goes: the file stem, the save folder, and the exclusive write
// of the file. What the card shows is in text/verse_card_content.h.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "text/verse_card_content.h"

namespace cv {

inline constexpr std::size_t kCardStemMax = 100;  // characters of a file stem, before "-n.png"

namespace detail {

// The file stem of `reference`: lower-cased, runs of characters other than 0-9 and a-z as one
// "-", never starting or ending with one, at most 100 characters (cut at a character, then any
// trailing "-" dropped); "verse" when nothing is left.
std::string slug(std::u16string_view reference);

}  // namespace detail

// The folder for saved cards, from the desktop's downloads folder and HOME (either may be
// missing or empty): the downloads folder unless it is the home folder itself or missing, then
// HOME/Downloads; without HOME, the downloads folder as given.
std::optional<std::string> cardSaveFolder(const std::optional<std::string>& downloads,
                                          const std::optional<std::string>& home);

// Writes `bytes` to a new file folder/stem.png, or folder/stem-2.png, -3 and so on when the name
// is taken, creating the folder and its parents. The file is created exclusively, so a file or
// link that appears at the name meanwhile is never overwritten or followed; the bytes are
// flushed to the disk. Any failure throws std::system_error and leaves no partial file behind.
// Returns the file's path. Any thread.
std::string saveCardTo(const std::string& folder, std::span<const std::uint8_t> bytes, const std::string& stem);

// The success message: "Saved to {folder} as {file}" with the folder's last non-empty segment.
std::string imageSavedText(const std::string& folder, const std::string& file);

}  // namespace cv
