// The credits the licences screen shows, read from the credit files of assets/licenses/credits/
// in the order of its index, and the list of linked libraries with their notices.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cv {

class AssetBundle;

inline constexpr std::string_view kCreditIndexPath = "assets/licenses/credits/index.txt";
inline constexpr std::string_view kSoftwareIndexPath = "assets/licenses/software/index.txt";
// The MIT text of the icon font, which the open-source page lists as the app's own entry.
inline constexpr std::string_view kPhosphorLicensePath = "assets/fonts/licenses/Phosphor-LICENSE.txt";

struct LicenseTextRef {
  std::string path;   // asset path of a shipped licence text
  std::string title;  // what it is the licence of
  friend bool operator==(const LicenseTextRef&, const LicenseTextRef&) = default;
};

// One credit file: header lines "key: value" up to the first empty line, then paragraphs
// separated by empty lines. Keys: title (required), covers (asset paths, a folder ending in
// "/"), link (a licence page), text ("path | title", repeatable), divider ("thick"), action
// ("openSource": the section ends with the button to the open-source page).
struct CreditSection {
  std::string title;
  std::vector<std::string> covers;
  std::string link;
  std::vector<LicenseTextRef> texts;
  bool thickDivider = false;
  bool openSource = false;
  std::vector<std::string> paragraphs;
};

// None without a title. Unknown keys are skipped. {maker} and {copyright} in the paragraphs
// become the build's maker and copyright line.
std::optional<CreditSection> parseCredit(std::string_view text);
// The stems of the index, one a line; empty lines and lines starting with "#" are skipped.
std::vector<std::string> parseCreditIndex(std::string_view text);
// Every credit of the index that reads and parses, in the index's order.
std::vector<CreditSection> loadCredits(AssetBundle& bundle);
// Whether `section` credits the asset at `path`.
bool creditCovers(const CreditSection& section, std::string_view path);

// One linked library's package: its name, version, the libraries it ships that the app links,
// and the asset path of its notice.
struct SoftwareNotice {
  std::string name;
  std::string version;
  std::string libraries;
  std::string path;
  friend bool operator==(const SoftwareNotice&, const SoftwareNotice&) = default;
};

// The lines "name<TAB>version<TAB>libraries<TAB>path" the build writes; others are skipped.
std::vector<SoftwareNotice> parseSoftwareIndex(std::string_view text);

}  // namespace cv
