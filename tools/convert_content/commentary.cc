// Commentary entries are walked verse key by verse key; headings inside an entry start a new
// comment, so one entry may give a book introduction, a chapter outline and a verse section.
#include "commentary.h"

#include <swmgr.h>
#include <swmodule.h>
#include <versekey.h>

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <regex>
#include <stdexcept>
#include <vector>

#include "../convert_bible/book_table.h"
#include "osis_pieces.h"

namespace cv::tools {
namespace {

namespace json = boost::json;

struct Comment {
  int book = 0, chapter = 0;
  int first = 0;      // first verse; 0 for a chapter or book comment
  int last = 0;
  std::string label;  // verse label, "" for a chapter or book comment
  std::string title;
  std::vector<std::string> paragraphs;
  std::string source;
  std::string pending;  // the paragraph being read
  bool outline = false;  // a chapter outline: one paragraph per item, "Subject (1-8)"

  void add(std::string_view text) { pending += text; }
  void endParagraph() {
    // A few entries carry HTML list tags escaped as text.
    static const std::regex stray("</?(ol|ul|li)>");
    static const std::regex range(R"(^\(\d[\d ,;-]*\)$)");  // "(1-8)", "(24-30; 36-43)"
    std::string p = squeeze(std::regex_replace(pending, stray, " "));
    pending.clear();
    if (p.empty()) return;
    // An outline item written as two paragraphs (subject, then its verses) is one item.
    if (outline && !paragraphs.empty() && std::regex_match(p, range)) {
      paragraphs.back() += " " + p;
      return;
    }
    paragraphs.push_back(std::move(p));
  }
  std::string text() const {
    std::string out;
    for (const auto& p : paragraphs) out += (out.empty() ? "" : "\n") + p;
    return out;
  }
};

class Collector {
 public:
  explicit Collector(std::vector<Comment>& out) : _out(out) {}
  Comment* current() { return _cur ? &*_cur : nullptr; }
  Comment& start(Comment c) {
    flush();
    _cur = std::move(c);
    return *_cur;
  }
  void flush() {
    if (!_cur) return;
    _cur->endParagraph();
    if (!_cur->paragraphs.empty()) _out.push_back(std::move(*_cur));
    _cur.reset();
  }

 private:
  std::vector<Comment>& _out;
  std::optional<Comment> _cur;
};

struct Entry {
  int book, chapter, verse;
  std::string osis;
};

std::vector<Entry> entriesOf(sword::SWMgr& library, const char* name) {
  sword::SWModule* module = library.getModule(name);
  if (!module) throw std::runtime_error(std::string("module ") + name + " is not installed");
  std::unique_ptr<sword::SWKey> key(module->createKey());
  auto* vk = dynamic_cast<sword::VerseKey*>(key.get());
  if (!vk) throw std::runtime_error(std::string("module ") + name + " is not keyed by verse");
  vk->setIntros(false);
  module->setKey(*vk);
  std::vector<Entry> out;
  std::string previous;
  for (module->setPosition(sword::TOP); !module->popError(); module->increment()) {
    const auto* at = dynamic_cast<const sword::VerseKey*>(module->getKey());
    if (!at || at->getChapter() < 1 || at->getVerse() < 1) continue;
    const BookInfo* book = BookTable::byOsis(at->getOSISBookName());
    if (!book) continue;
    std::string text = module->getRawEntry();
    // A linked entry gives the same text under each of its keys: keep the first.
    if (text.empty() || text == previous) continue;
    previous = text;
    out.push_back({book->number, at->getChapter(), at->getVerse(), std::move(text)});
  }
  if (out.empty()) throw std::runtime_error(std::string("module ") + name + " has no entries");
  return out;
}

// "Verses 1-8", "Verse 3", "Verses 12, 13" -> the label and the first verse.
struct Heading {
  int first, last;
};
std::optional<Heading> verseHeading(const std::string& text) {
  static const std::regex re(R"(^\s*Verses?\s+(\d+)(?:\s*[-\u2013,]\s*(\d+))?\s*\.?\s*$)");
  std::smatch m;
  if (!std::regex_match(text, m, re)) return std::nullopt;
  const int first = std::stoi(m[1]);
  if (first < 1) return std::nullopt;
  const int last = m[2].matched ? std::stoi(m[2]) : first;
  return Heading{first, std::max(first, last)};
}

std::string rangeLabel(int first, int last) {
  return first == last ? std::to_string(first) : std::to_string(first) + "-" + std::to_string(last);
}

// Henry's sections follow each other without a gap; where the module lost a heading, the
// section before it holds the lost section's text, so it runs on to the next heading.
int closeGaps(std::vector<Comment>& comments, std::size_t from) {
  int closed = 0;
  for (std::size_t i = from; i + 1 < comments.size(); ++i) {
    Comment& a = comments[i];
    const Comment& b = comments[i + 1];
    if (a.first == 0 || b.first == 0 || a.book != b.book || a.chapter != b.chapter) continue;
    if (b.first > a.last + 1) {
      a.last = b.first - 1;
      a.label = rangeLabel(a.first, a.last);
      a.title = "Verses " + a.label;
      ++closed;
    }
  }
  return closed;
}

int readMhcc(sword::SWMgr& library, std::vector<Comment>& out) {
  Collector c(out);
  for (const Entry& e : entriesOf(library, "MHCC")) {
    enum class Mode { None, Outline } mode = Mode::None;
    bool inRow = false;
    std::string cell, row;
    auto chapterNote = [&]() -> Comment& {
      if (c.current()) return *c.current();
      return c.start({e.book, e.chapter, 0, 0, "", "", {}, "mhcc", {}});
    };
    for (const OsisPiece& p : splitOsis(e.osis)) {
      switch (p.kind) {
        case OsisPiece::Kind::Title:
          if (p.type == "x-ms") {
            c.start({e.book, 0, 0, 0, "", "Introduction", {}, "mhcc", {}});
            mode = Mode::None;
          } else if (p.type == "x-s2") {
            c.flush();
            mode = Mode::None;
          } else if (p.type == "x-IS") {
            c.start({e.book, e.chapter, 0, 0, "", squeeze(p.text), {}, "mhcc", {}}).outline = true;
            mode = Mode::Outline;
          } else {
            Comment& cur = chapterNote();
            cur.endParagraph();
            cur.add(p.text);
            cur.endParagraph();
          }
          break;
        case OsisPiece::Kind::Bold:
          if (auto h = verseHeading(squeeze(p.text))) {
            const std::string label = rangeLabel(h->first, h->last);
            c.start({e.book, e.chapter, h->first, h->last, label, "Verses " + label, {}, "mhcc", {}});
            mode = Mode::None;
          } else {
            chapterNote().add(p.text);
          }
          break;
        case OsisPiece::Kind::RowStart:
          inRow = true;
          row.clear();
          cell.clear();
          break;
        case OsisPiece::Kind::Cell:
          if (inRow) {
            const std::string s = squeeze(cell);
            if (!s.empty()) row += (row.empty() ? "" : " ") + s;
            cell.clear();
          }
          break;
        case OsisPiece::Kind::RowEnd:
          if (inRow && mode == Mode::Outline && c.current()) {
            c.current()->add(row);
            c.current()->endParagraph();
          }
          inRow = false;
          break;
        case OsisPiece::Kind::Break:
          if (!inRow && c.current()) c.current()->endParagraph();
          break;
        case OsisPiece::Kind::Text:
          if (inRow) {
            cell += p.text;
          } else if (const std::string s = squeeze(p.text); !s.empty()) {
            // The outline runs to the first verse section; its items are table rows or
            // paragraphs, mixed. A few chapters head it with plain text instead of a title.
            if (mode != Mode::Outline && s == "Chapter Outline" &&
                (!c.current() || c.current()->first == 0)) {
              c.start({e.book, e.chapter, 0, 0, "", s, {}, "mhcc", {}}).outline = true;
              mode = Mode::Outline;
            } else {
              chapterNote().add(p.text);
            }
          } else if (c.current()) {
            c.current()->add(" ");
          }
          break;
      }
    }
  }
  c.flush();
  return closeGaps(out, 0);
}

// (See Scofield "Matthew 6:33") standing alone becomes a pointer to that passage's comments.
std::optional<std::string> pointerTarget(const std::string& text) {
  static const std::regex re(R"(^\(?\s*See Scofield\s*\"?([^\"()]+?)\"?\s*\)?\s*\.?$)");
  std::smatch m;
  if (!std::regex_match(text, m, re)) return std::nullopt;
  std::string target = m[1].str();
  for (std::size_t at; (at = target.find("\u00A0")) != std::string::npos;) target.replace(at, 2, " ");
  return target;
}

void readScofield(sword::SWMgr& library, std::vector<Comment>& out, int& pointers) {
  std::vector<Comment> notes;
  Collector c(notes);
  for (const Entry& e : entriesOf(library, "Scofield")) {
    for (const OsisPiece& p : splitOsis(e.osis)) {
      const std::string v = std::to_string(e.verse);
      switch (p.kind) {
        case OsisPiece::Kind::Title:
          if (p.text.find("Introduction") != std::string::npos) {
            c.start({e.book, 0, 0, 0, "", "Book Introduction", {}, "scofield", {}});
          } else if (Comment* cur = c.current()) {
            cur->endParagraph();
            cur->add(p.text);
            cur->endParagraph();
          }
          break;
        case OsisPiece::Kind::Bold: {
          Comment* cur = c.current();
          // A headword right after another (no text yet) extends the title.
          if (cur && cur->first == e.verse && cur->paragraphs.empty() && squeeze(cur->pending).empty() &&
              !cur->title.empty()) {
            cur->title = squeeze(cur->title + " " + p.text);
          } else {
            c.start({e.book, e.chapter, e.verse, e.verse, v, squeeze(p.text), {}, "scofield", {}});
          }
          break;
        }
        case OsisPiece::Kind::Break:
        case OsisPiece::Kind::RowEnd:
          if (c.current()) c.current()->endParagraph();
          break;
        case OsisPiece::Kind::RowStart:
        case OsisPiece::Kind::Cell:
          if (c.current()) c.current()->add(" ");
          break;
        case OsisPiece::Kind::Text:
          if (!c.current()) {
            if (squeeze(p.text).empty()) break;
            c.start({e.book, e.chapter, e.verse, e.verse, v, "", {}, "scofield", {}});
          }
          c.current()->add(p.text);
          break;
      }
    }
    // A note belongs to its entry's verse; the next entry starts afresh, except for a book
    // introduction, which ends at the first note.
    if (c.current() && c.current()->chapter != 0) c.flush();
  }
  c.flush();
  for (Comment& n : notes) {
    if (n.paragraphs.size() == 1) {
      if (auto target = pointerTarget(n.paragraphs[0])) {
        n.paragraphs[0] = "See PELK comment on " + *target + ".";
        ++pointers;
      }
    }
    out.push_back(std::move(n));
  }
}

}  // namespace

void Commentary::build(sword::SWMgr& library, json::object& comments, json::array& sources,
                       std::string& report) {
  std::vector<Comment> all;
  const int gaps = readMhcc(library, all);
  const std::size_t mhcc = all.size();
  int pointers = 0;
  readScofield(library, all, pointers);

  // Per chapter: comments on the whole chapter first, then by first verse; the sources'
  // own order among equals, Henry before Scofield.
  std::map<int, std::map<int, std::vector<const Comment*>>> byChapter;
  for (const Comment& c : all) byChapter[c.book][c.chapter].push_back(&c);
  CommentaryCounts counts;
  std::map<std::string, CommentaryCounts> perSource;
  for (auto& [book, chapters] : byChapter) {
    json::object bookObj;
    for (auto& [chapter, list] : chapters) {
      std::stable_sort(list.begin(), list.end(),
                       [](const Comment* a, const Comment* b) { return a->first < b->first; });
      json::array arr;
      for (const Comment* c : list) {
        json::object o;
        o.emplace("v", c->label);
        o.emplace("t", c->title);
        o.emplace("x", c->text());
        o.emplace("src", c->source);
        arr.push_back(std::move(o));
        CommentaryCounts& s = perSource[c->source];
        (chapter == 0 ? s.bookComments : c->first == 0 ? s.chapterComments : s.verseComments)++;
      }
      bookObj.emplace(std::to_string(chapter), std::move(arr));
    }
    comments.emplace(std::to_string(book), std::move(bookObj));
  }
  sources.push_back(json::object{{"c", "mhcc"}, {"t", "Matthew Henry's Concise Commentary"}});
  sources.push_back(json::object{{"c", "scofield"}, {"t", "Scofield Reference Notes (1917)"}});
  for (const auto& [src, s] : perSource)
    report += src + ": " + std::to_string(s.verseComments) + " verse, " +
              std::to_string(s.chapterComments) + " chapter, " + std::to_string(s.bookComments) +
              " book comments; ";
  report += std::to_string(mhcc) + " from Henry (" + std::to_string(gaps) + " sections run on over a lost heading), " + std::to_string(pointers) + " pointers";
}

}  // namespace cv::tools
