// Reading the credit files and the linked libraries' index.
#include "screens/settings/licenses_model.h"

#include "build_config.h"
#include "l10n.h"
#include "platform/asset_bundle.h"
#include "platform/text.h"

namespace cv {
namespace {

// Returns a view into the caller's text, valid only as long as that text. Carriage returns go too,
// so a file with CRLF line ends parses the same.
std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// Splits at spaces only, and runs of them give no empty entries: "a  b " yields "a" and "b". A tab
// stays inside its word.
std::vector<std::string> words(std::string_view s) {
  std::vector<std::string> out;
  std::size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && s[i] == ' ') ++i;
    std::size_t j = i;
    while (j < s.size() && s[j] != ' ') ++j;
    if (j > i) out.emplace_back(s.substr(i, j - i));
    i = j;
  }
  return out;
}

}  // namespace

// Two loops share the index `i`: the first reads the header and stops on the empty line, the
// second goes on after it. A text that starts with an empty line has no header, hence no title and
// no section.
std::optional<CreditSection> parseCredit(std::string_view text) {
  CreditSection section;
  const std::vector<std::string_view> all = cv::text::splitLines(text);
  std::size_t i = 0;
  for (; i < all.size(); ++i) {
    const std::string_view line = trim(all[i]);
    if (line.empty()) break;
    // Only the first colon splits, so a value may contain colons itself, as a web address does.
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) continue;
    const std::string_view key = trim(line.substr(0, colon));
    const std::string_view value = trim(line.substr(colon + 1));
    if (key == "title") {
      section.title = value;
    } else if (key == "covers") {
      // Repeated "covers" lines add up, while a repeated title or link replaces the earlier one.
      for (std::string& w : words(value)) section.covers.push_back(std::move(w));
    } else if (key == "link") {
      section.link = value;
    } else if (key == "text") {
      const std::size_t bar = value.find('|');
      if (bar == std::string_view::npos) continue;
      section.texts.push_back({std::string(trim(value.substr(0, bar))), std::string(trim(value.substr(bar + 1)))});
    } else if (key == "divider") {
      section.thickDivider = value == "thick";
    } else if (key == "action") {
      section.openSource = value == "openSource";
    }
  }
  if (section.title.empty()) return std::nullopt;
  std::string paragraph;
  // Ends the current paragraph. With nothing collected it does nothing, so several empty lines in
  // a row make no empty paragraphs.
  const auto flush = [&] {
    if (paragraph.empty()) return;
    paragraph = L::fill(L::fill(std::move(paragraph), "{maker}", build::kMaker), "{copyright}", build::kCopyright);
    section.paragraphs.push_back(std::move(paragraph));
    // A moved-from string has no guaranteed content; clearing it makes the next paragraph start
    // empty.
    paragraph.clear();
  };
  for (++i; i < all.size(); ++i) {
    const std::string_view line = trim(all[i]);
    if (line.empty()) {
      flush();
      continue;
    }
    // Lines of one paragraph are joined by a single space, so line breaks in the file do not show.
    if (!paragraph.empty()) paragraph += ' ';
    paragraph += line;
  }
  // The last paragraph usually has no empty line after it to end it.
  flush();
  return section;
}

std::vector<std::string> parseCreditIndex(std::string_view text) {
  std::vector<std::string> stems;
  for (std::string_view line : cv::text::splitLines(text)) {
    line = trim(line);
    if (line.empty() || line.front() == '#') continue;
    stems.emplace_back(line);
  }
  return stems;
}

// Without an index the list is empty; a credit file that is missing or has no title is left out
// and the rest still load.
std::vector<CreditSection> loadCredits(AssetBundle& bundle) {
  std::vector<CreditSection> sections;
  const std::optional<std::string> index = bundle.loadString(kCreditIndexPath);
  if (!index) return sections;
  for (const std::string& stem : parseCreditIndex(*index)) {
    const std::optional<std::string> text = bundle.loadString("assets/licenses/credits/" + stem + ".txt");
    if (!text) continue;
    if (std::optional<CreditSection> section = parseCredit(*text)) sections.push_back(std::move(*section));
  }
  return sections;
}

bool creditCovers(const CreditSection& section, std::string_view path) {
  for (const std::string& cover : section.covers) {
    if (cover == path) return true;
    // Only a trailing slash makes a folder: "assets/fonts/" covers "assets/fonts/a.ttf", but
    // "assets/fonts" matches just that exact path.
    if (!cover.empty() && cover.back() == '/' && path.starts_with(cover)) return true;
  }
  return false;
}

std::vector<SoftwareNotice> parseSoftwareIndex(std::string_view text) {
  std::vector<SoftwareNotice> notices;
  for (std::string_view line : cv::text::splitLines(text)) {
    std::vector<std::string> fields;
    std::size_t start = 0;
    // Keeps empty fields, so the columns hold their places: two tabs in a row give an empty field
    // between them.
    while (true) {
      const std::size_t tab = line.find('\t', start);
      fields.emplace_back(trim(line.substr(start, tab == std::string_view::npos ? std::string_view::npos : tab - start)));
      if (tab == std::string_view::npos) break;
      start = tab + 1;
    }
    // Name and path are required; version and libraries may be empty. An empty line yields one
    // field and is dropped here.
    if (fields.size() != 4 || fields[0].empty() || fields[3].empty()) continue;
    notices.push_back({fields[0], fields[1], fields[2], fields[3]});
  }
  return notices;
}

}  // namespace cv
