// A line-by-line reader: \beginsong{Title}[options] ... \beginverse / \beginchorus ... \endsong.
#include "hymnal.h"

#include <cctype>
#include <map>
#include <stdexcept>

#include "osis_pieces.h"

namespace cv::tools {
namespace {

namespace json = boost::json;

// The braced argument starting at text[i] ('{'), without its braces; i ends after it.
std::string braced(std::string_view text, std::size_t& i) {
  // Without an opening brace `i` stays where it is, so a macro whose argument is absent consumes
  // nothing.
  if (i >= text.size() || text[i] != '{') return {};
  int depth = 0;
  const std::size_t start = i + 1;
  for (; i < text.size(); ++i) {
    if (text[i] == '{') ++depth;
    else if (text[i] == '}' && --depth == 0) return std::string(text.substr(start, i++ - start));
  }
  // An argument that is never closed runs to the end of the text, and `i` ends there too.
  return std::string(text.substr(start));
}

// TeX accent macros over one letter: \'e, \"o, \`a, \^o, \~n, \c c.
std::string accented(char accent, char letter) {
  static const std::map<std::pair<char, char>, std::string> table{
      {{'\'', 'e'}, "é"}, {{'\'', 'a'}, "á"}, {{'\'', 'i'}, "í"}, {{'\'', 'o'}, "ó"},
      {{'\'', 'u'}, "ú"}, {{'\'', 'E'}, "É"}, {{'`', 'e'}, "è"},  {{'`', 'a'}, "à"},
      {{'"', 'o'}, "ö"},  {{'"', 'u'}, "ü"},  {{'"', 'a'}, "ä"},  {{'"', 'e'}, "ë"},
      {{'"', 'i'}, "ï"},  {{'^', 'e'}, "ê"},  {{'^', 'o'}, "ô"},  {{'~', 'n'}, "ñ"},
      {{'c', 'c'}, "ç"}};
  // A pair that is not in the table loses its accent but keeps its letter.
  const auto it = table.find({accent, letter});
  return it == table.end() ? std::string(1, letter) : it->second;
}

}  // namespace

// Scans the line once from left to right. Macros are handled first and each branch moves `i` past
// what it consumed; the remaining branches turn TeX punctuation into Unicode characters.
std::string Hymnal::plainLine(std::string_view line) {
  std::string out;
  for (std::size_t i = 0; i < line.size();) {
    const char c = line[i];
    // An escaped \% does not get here, because the backslash branch takes both characters at once.
    if (c == '%') break;  // a comment runs to the end of the line
    if (c == '\\' && i + 1 < line.size()) {
      const char n = line[i + 1];
      if (n == '[') {  // a chord: \[G7] or \[(C)]
        const std::size_t close = line.find(']', i + 2);
        // A chord without its closing bracket swallows the rest of the line.
        i = close == std::string_view::npos ? line.size() : close + 1;
        continue;
      }
      if (n == '\'' || n == '"' || n == '`' || n == '^' || n == '~') {
        i += 2;
        // Both \'e and \'{e} give é. An empty argument becomes a space.
        if (i < line.size() && line[i] == '{') {
          const std::string arg = braced(line, i);
          out += accented(n, arg.empty() ? ' ' : arg[0]);
        } else if (i < line.size()) {
          out += accented(n, line[i++]);
        }
        continue;
      }
      std::size_t j = i + 1;
      while (j < line.size() && std::isalpha(static_cast<unsigned char>(line[j]))) ++j;
      const std::string_view name = line.substr(i + 1, j - i - 1);
      i = j;
      if (name == "ch") {  // \ch{chord}{before}{after}{whole word part}: keep the whole part
        std::string whole;
        // Each call overwrites the last, so only the fourth argument survives:
        // \ch{G}{of}{fice}{office} leaves "office". It may hold macros itself, hence the recursive
        // call.
        for (int k = 0; k < 4; ++k) whole = braced(line, i);
        out += plainLine(whole);
      } else if (name == "copyright") {
        out += "©";
      } else if (name == "capo" || name == "transpose" || name == "rep") {
        // The argument is read only to move `i` past it, otherwise its contents would end up in
        // the lyrics.
        braced(line, i);
      } else if (name.empty() && i < line.size()) {
        // The name is empty when no letter follows the backslash, and `i` then points at the
        // escaped character itself.
        out += line[i++];  // \& \% \{ ...
      }
      // any other macro (\Acolon, \Bcolon, ...) stands for nothing in the text
      continue;
    }
    if (c == '^' || c == '{' || c == '}') {
      ++i;
    } else if (c == '~') {
      out += ' ';
      ++i;
    } else if (line.substr(i, 3) == "---") {
      // The three-hyphen test has to come before the two-hyphen one, or "---" would come out as an
      // en dash and a hyphen.
      out += "—";
      i += 3;
    } else if (line.substr(i, 2) == "--") {
      out += "–";
      i += 2;
    } else if (line.substr(i, 2) == "``") {
      // Doubled quotes are likewise tested before single ones, or they would give two single
      // quotes.
      out += "“";
      i += 2;
    } else if (line.substr(i, 2) == "''") {
      out += "”";
      i += 2;
    } else if (c == '`') {
      out += "‘";
      ++i;
    } else if (c == '\'') {
      out += "’";
      ++i;
    } else {
      out += c;
      ++i;
    }
  }
  return squeeze(out);
}

// A small state machine over the lines: `in` tells which block is open, `block` gathers its
// cleaned text, and finished blocks go to the last song in the list.
std::vector<Song> Hymnal::parse(std::string_view sbd) {
  std::vector<Song> songs;
  enum class In { None, Options, Verse, Chorus, Other } in = In::None;
  std::string options, block;
  auto endBlock = [&](In kind) {
    // The text is taken and `block` cleared before any early return, so nothing leaks into the
    // next block. Only a song's first chorus is kept, and scripture blocks are dropped.
    std::string text = block;
    block.clear();
    while (!text.empty() && text.back() == '\n') text.pop_back();
    if (text.empty() || songs.empty()) return;
    if (kind == In::Verse) songs.back().verses.push_back(text);
    else if (kind == In::Chorus && songs.back().chorus.empty()) songs.back().chorus = text;
  };
  while (!sbd.empty()) {
    const std::size_t nl = sbd.find('\n');
    std::string_view line = sbd.substr(0, nl);
    sbd.remove_prefix(nl == std::string_view::npos ? sbd.size() : nl + 1);
    // On a blank line find_last_not_of returns npos, and adding 1 wraps to 0, which gives an empty
    // view. Leading blanks stay, so the macros below are matched only at the very start of a line.
    const std::string_view trimmed = line.substr(0, line.find_last_not_of(" \t\r") + 1);
    if (trimmed.starts_with("\\beginsong")) {
      std::size_t i = trimmed.find('{');
      songs.push_back({plainLine(braced(trimmed, i)), {}, {}, false});
      // braced() has moved `i` past the title, so what remains is the option list, if there is
      // one. A "[" without a "]" means that it continues on the following lines.
      options = std::string(trimmed.substr(i));
      in = options.find(']') == std::string::npos && options.find('[') != std::string::npos ? In::Options : In::None;
      // The first letter is left out of the search so that "Public domain" and "public domain"
      // both match.
      if (in == In::None) songs.back().publicDomain = options.find("ublic domain") != std::string::npos ||
                                                      options.find("ublic Domain") != std::string::npos;
      continue;
    }
    if (in == In::Options) {
      // The joining space lets the phrase match when "public" ends one line and "domain" begins
      // the next.
      options += " " + std::string(trimmed);
      if (trimmed.find(']') != std::string_view::npos) {
        in = In::None;
        songs.back().publicDomain = options.find("ublic domain") != std::string::npos ||
                                    options.find("ublic Domain") != std::string::npos;
      }
      continue;
    }
    if (trimmed.starts_with("\\beginverse")) in = In::Verse;
    else if (trimmed.starts_with("\\beginchorus")) in = In::Chorus;
    else if (trimmed.starts_with("\\beginscripture")) in = In::Other;
    else if (trimmed.starts_with("\\endverse") || trimmed.starts_with("\\endchorus") ||
             trimmed.starts_with("\\endscripture")) {
      // Has to run before the state is reset, since the state tells it whether the text is a verse
      // or a chorus.
      endBlock(in);
      in = In::None;
    } else if (in == In::Verse || in == In::Chorus) {
      const std::string text = plainLine(trimmed);
      // Lines that hold only chords or a comment clean to nothing and leave no empty line in the
      // verse.
      if (!text.empty()) block += text + "\n";
    }
  }
  return songs;
}

void Hymnal::build(std::string_view sbd, json::array& hymnal, json::object& cis, std::string& report) {
  const std::vector<Song> songs = parse(sbd);
  json::array english;
  int number = 0;
  for (const Song& s : songs) {
    // Skipped before the verse check, so a song that is not kept may lack verses without stopping
    // the conversion.
    if (!s.publicDomain) continue;
    if (s.verses.empty()) throw std::runtime_error("the song " + s.title + " has no verse");
    json::array verses;
    for (const auto& v : s.verses) verses.emplace_back(v);
    json::object h;
    // Counts kept songs only, so the hymn numbers run from 1 without gaps.
    h.emplace("number", ++number);
    h.emplace("title", s.title);
    h.emplace("verses", std::move(verses));
    if (!s.chorus.empty()) h.emplace("chorus", s.chorus);
    // Copied here and moved on the next line, so both outputs hold the same entry; moving first
    // would leave this list with an emptied object.
    english.push_back(h);
    hymnal.push_back(std::move(h));
  }
  // Comes after the loop because `number` is by then the count of hymns kept.
  cis.emplace("languages", json::array{json::object{{"key", "english"},
                                                    {"language", "English"},
                                                    {"title", "Public-Domain Hymns"},
                                                    {"count", number}}});
  cis.emplace("hymns", json::object{{"english", std::move(english)}});
  report = std::to_string(number) + " public-domain hymns of " + std::to_string(songs.size()) + " songs";
}

}  // namespace cv::tools
