// Writing credit files and reading module configurations and package copyright files.
#include "credit_file.h"

#include <cstdio>
#include <fstream>
#include <stdexcept>

#include "platform/text.h"

namespace cv::tools {
namespace {

using cv::text::trim;

void checkLine(std::string_view what, std::string_view value) {
  if (value.find_first_of("\r\n") != std::string_view::npos)
    throw std::invalid_argument("a line break in the credit's " + std::string(what));
}

}  // namespace

// The title is tested for blankness but written untrimmed. Each paragraph brings its own empty
// line before it, and the first of these also ends the header.
std::string formatCredit(const CreditFile& credit) {
  if (trim(credit.title).empty()) throw std::invalid_argument("a credit without a title");
  checkLine("title", credit.title);
  checkLine("link", credit.link);
  std::string out = "title: " + credit.title + "\n";
  if (!credit.covers.empty()) {
    out += "covers:";
    for (const std::string& c : credit.covers) {
      checkLine("covers", c);
      // Paths are separated by single spaces, so "a b.json" would read back as two paths.
      if (c.empty() || c.find(' ') != std::string::npos)
        throw std::invalid_argument("a bad covered path: " + c);
      out += " " + c;
    }
    out += "\n";
  }
  if (!credit.link.empty()) out += "link: " + credit.link + "\n";
  for (const std::string& p : credit.paragraphs) {
    checkLine("paragraph", p);
    if (trim(p).empty())
      throw std::invalid_argument("an empty paragraph in the credit " + credit.title);
    out += "\n" + p + "\n";
  }
  return out;
}

void writeCredit(const std::filesystem::path& dir, const std::string& stem,
                 const CreditFile& credit) {
  const std::string text = formatCredit(credit);
  std::filesystem::create_directories(dir);
  const std::filesystem::path target = dir / (stem + ".txt");
  // Writing under a temporary name in the same directory keeps the old credit in place until the
  // rename.
  const std::filesystem::path tmp = dir / (stem + ".txt.tmp");
  {
    // The enclosing block closes the stream before the file is renamed.
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out << text;
    if (!out) throw std::runtime_error("cannot write " + tmp.string());
  }
  std::filesystem::rename(tmp, target);
}

std::map<std::string, std::string> readModuleConf(std::string_view text) {
  std::map<std::string, std::string> conf;
  std::string key, value;
  bool runsOn = false;
  // emplace leaves an existing entry alone, so the first of a repeated key wins. Skipping empty
  // keys reserves the empty key for the section name.
  const auto keep = [&] {
    if (!key.empty()) conf.emplace(key, std::string(trim(value)));
    key.clear();
    value.clear();
  };
  for (std::string_view line : cv::text::splitLines(text)) {
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // Continuations are handled before the comment and section tests, so a continued line that
    // starts with '#' or '[' stays part of the value. Each piece is trimmed and joined with one
    // space.
    if (runsOn) {
      runsOn = !line.empty() && line.back() == '\\';
      value += ' ';
      value += trim(runsOn ? line.substr(0, line.size() - 1) : line);
      if (!runsOn) keep();
      continue;
    }
    const std::string_view t = trim(line);
    if (t.empty() || t.front() == '#') continue;
    if (t.front() == '[' && t.back() == ']') {
      conf.emplace("", std::string(trim(t.substr(1, t.size() - 2))));
      continue;
    }
    const std::size_t eq = t.find('=');
    if (eq == std::string_view::npos) continue;
    key = std::string(trim(t.substr(0, eq)));
    std::string_view v = t.substr(eq + 1);
    runsOn = !v.empty() && v.back() == '\\';
    value = std::string(trim(runsOn ? v.substr(0, v.size() - 1) : v));
    if (!runsOn) keep();
  }
  // Stores a value whose last line still ended in a backslash; otherwise the key is already empty
  // and nothing happens.
  keep();
  return conf;
}

// Merges a field's lines into the one space-separated list that listsFile splits.
static std::string joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& l : lines) out += (out.empty() ? "" : " ") + l;
  return out;
}

// Patterns are not expanded: "*" matches only a literal "*". Any other name matches a whole
// pattern or its end after a slash, so "life_by_A.jpg" matches "16.04/life_by_A.jpg".
static bool listsFile(std::string_view patterns, std::string_view file) {
  std::size_t i = 0;
  while (i < patterns.size()) {
    while (i < patterns.size() && patterns[i] == ' ') ++i;
    std::size_t j = i;
    while (j < patterns.size() && patterns[j] != ' ') ++j;
    const std::string_view p = patterns.substr(i, j - i);
    if (!p.empty() && (p == file || (file != "*" && p.size() > file.size() && p.ends_with(file) &&
                                     p[p.size() - file.size() - 1] == '/')))
      return true;
    i = j;
  }
  return false;
}

PackageCopyright readPackageCopyright(std::string_view text, std::string_view file) {
  PackageCopyright out;
  // Paragraphs are separated by empty lines; a field's continuation lines start with a space.
  std::map<std::string, std::vector<std::string>> fields;
  std::string last;
  bool header = true;
  const auto finish = [&] {
    const auto files = fields.find("Files");
    if (header && files == fields.end()) {
      if (const auto it = fields.find("Upstream-Name"); it != fields.end())
        out.upstreamName = it->second.front();
    } else if (files != fields.end() && out.copyright.empty() &&
               listsFile(joined(files->second), file)) {
      if (const auto it = fields.find("Copyright"); it != fields.end()) {
        for (const std::string& l : it->second) {
          if (l.empty() || l == ".") continue;
          if (!out.copyright.empty()) out.copyright += "; ";
          out.copyright += l;
        }
      }
      if (const auto it = fields.find("License"); it != fields.end())
        out.license = it->second.front();
    }
    // Only a paragraph with fields ends the header, so leading empty lines do no harm.
    if (!fields.empty()) header = false;
    fields.clear();
    last.clear();
  };
  for (std::string_view line : cv::text::splitLines(text)) {
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (trim(line).empty()) {
      finish();
      continue;
    }
    if (line.front() == ' ' || line.front() == '\t') {
      // An indented line before any field has nothing to continue and is dropped.
      if (!last.empty()) fields[last].emplace_back(trim(line));
      continue;
    }
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) continue;
    last = std::string(trim(line.substr(0, colon)));
    // Starting the list with one element, even an empty one, is what makes the front() calls above
    // valid. A field repeated within a paragraph replaces the earlier one.
    fields[last].assign(1, std::string(trim(line.substr(colon + 1))));
  }
  finish();
  return out;
}

std::string quoted(const std::string& s) { return "\u201C" + s + "\u201D"; }

ModuleFacts moduleFacts(std::string_view confText, std::string package,
                        std::string_view copyrightFile) {
  const auto c = readModuleConf(confText);
  const auto get = [&](const char* key) {
    const auto it = c.find(key);
    return it == c.end() ? std::string() : it->second;
  };
  // The values must follow the order of the members of ModuleFacts; the empty key fetches the
  // section name.
  return {get(""),
          get("Description"),
          get("Version"),
          get("DistributionLicense"),
          std::move(package),
          readPackageCopyright(copyrightFile)};
}

std::string moduleProvenance(const ModuleFacts& m) {
  std::string s = "the module " + m.name;
  if (!m.version.empty()) s += " version " + m.version;
  s += " from Debian's " + m.package;
  if (!m.license.empty()) s += ", whose configuration states the licence " + quoted(m.license);
  if (!m.copyright.copyright.empty()) {
    s += "; the package's copyright file names " + m.copyright.copyright;
    if (!m.copyright.license.empty()) s += " (" + m.copyright.license + ")";
  }
  return s;
}

std::string grouped(long long n) {
  std::string digits = std::to_string(n < 0 ? -n : n);
  // Works from the right, so an inserted comma does not shift the places still to come: 1000000
  // gets one at 4, then at 1. Stopping at 0 keeps "999" free of a leading comma.
  for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3)
    digits.insert(static_cast<std::size_t>(at), ",");
  return n < 0 ? "-" + digits : digits;
}

std::string counted(long long n, const char* one, const char* many) {
  return grouped(n) + " " + (n == 1 ? one : many);
}

std::string percentOf(long long part, long long whole) {
  // Adding half of the whole rounds to the nearest hundredth: 2 of 3 gives 20001 / 3 = 6667,
  // printed as "66.67%". A whole of 0 gives 0 instead of a division by zero.
  const long long hundredths = whole == 0 ? 0 : (part * 10000 + whole / 2) / whole;
  char buf[32];
  std::snprintf(buf, sizeof buf, "%lld.%02lld%%", hundredths / 100, hundredths % 100);
  return buf;
}

}  // namespace cv::tools
