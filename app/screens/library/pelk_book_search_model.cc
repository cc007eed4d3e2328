// The search inside one library book.
#include "screens/library/pelk_book_search_model.h"

#include <algorithm>

#include "platform/text.h"

namespace cv {

// Searches a book in small steps and cuts the snippets shown for its hits. Typed text goes through
// `textChanged` and a pause to `run`, which waits for the book if needed; `_start` then prepares
// the terms and `_step` scans a batch of chapters per idle turn. Progress gathers in `_run` and
// replaces the visible results in one go at the end. Each `run` raises `_generation`, and
// callbacks carrying an older number stop without publishing.
PelkSnippet pelkSnippet(std::u16string_view paragraph, const std::vector<TextRange>& spans) {
  const int length = static_cast<int>(paragraph.size());
  if (spans.empty()) return {std::u16string(paragraph), {}};
  const int s = std::clamp(spans.front().start, 0, length);
  const int e = std::clamp(spans.front().end, s, length);
  // Keeps 70 units before the first match and 160 after it: for a match at 200 to 206 in 500
  // units, the window is 130 to 366. The ends then move inwards to a space, unless that would
  // reach the match.
  int a = std::max(0, s - 70);
  int b = std::min(e + 160, length);
  if (a > 0) {
    const auto space = paragraph.find(u' ', static_cast<std::size_t>(a));
    if (space != std::u16string_view::npos && static_cast<int>(space) < s) a = static_cast<int>(space) + 1;
  }
  if (b < length) {
    const auto space = paragraph.rfind(u' ', static_cast<std::size_t>(b));
    if (space != std::u16string_view::npos && static_cast<int>(space) > e) b = static_cast<int>(space);
  }
  // A cut inside a surrogate pair moves left: the start takes the whole pair, the end drops it.
  a = static_cast<int>(text::safeCut(paragraph, static_cast<std::size_t>(a)));
  // The `max` keeps `b - a` from going negative in the `substr` below.
  b = std::max(a, static_cast<int>(text::safeCut(paragraph, static_cast<std::size_t>(b))));
  PelkSnippet out;
  const int shift = a >= 1 ? 1 : 0;
  if (shift) out.text = u"\u2026";
  out.text += paragraph.substr(static_cast<std::size_t>(a), static_cast<std::size_t>(b - a));
  if (b < length) out.text += u"\u2026";
  for (const TextRange& range : spans) {
    if (range.end <= a || range.start >= b) continue;
    // Ranges are clipped to the window and moved by the leading ellipsis: with `a` at 135, 200 to
    // 206 becomes 66 to 72.
    out.spans.push_back({std::max(range.start, a) - a + shift, std::min(range.end, b) - a + shift});
  }
  return out;
}

std::string pelkResultCount(int total, const TextLookup& text) {
  return text::toU8(text::toUpper(text::toU16(std::to_string(total) + " " + text(total == 1 ? "result" : "results"))));
}

PelkBookSearch::PelkBookSearch(Future<BookPtr> book, TimerSource& timers, std::function<void()> changed)
    : _book(std::move(book)), _timers(timers), _changed(std::move(changed)) {}

void PelkBookSearch::textChanged(const std::u16string& text) {
  // A field emptied runs at once: a debounce would let the older run publish meanwhile.
  if (text::trim(text).empty()) {
    run(text);
    return;
  }
  _debounce = _timers.once(kDebounce, [this, text] { run(text); });
}

void PelkBookSearch::run(const std::u16string& text) {
  _debounce.cancel();
  _steps.cancel();
  // Raised before the empty check, so clearing the field also disables a load callback still
  // waiting, which cancelling the timers cannot reach.
  const int generation = ++_generation;
  std::u16string query(text::trim(text));
  if (query.empty()) {
    _shownQuery.clear();
    _hits.clear();
    _total = 0;
    _searching = false;
    _changed();
    return;
  }
  _searching = true;
  _changed();
  if (_book.isReady()) {
    _start(generation, _book.hasValue() ? _book.value() : nullptr, std::move(query));
    return;
  }
  _book.onComplete(*this, [this, generation, query](const Future<BookPtr>& f) {
    if (generation != _generation) return;
    _start(generation, f.hasValue() ? f.value() : nullptr, query);
  });
}

void PelkBookSearch::_start(int generation, const BookPtr& book, std::u16string query) {
  _loaded = book;
  if (!book) {
    _searching = false;
    _changed();
    return;
  }
  _run = Run{};
  // Must come before the next line moves `query` away.
  _run.terms = bibleSearchTerms(query);
  _run.query = std::move(query);
  _steps = _timers.idle([this, generation] { return _step(generation); });
}

bool PelkBookSearch::_step(int generation) {
  if (generation != _generation || !_loaded) return false;
  const auto& chapters = _loaded->chapters();
  // With 20 chapters the steps cover 8, 8 and 4, and the third one publishes.
  const std::size_t end = std::min(chapters.size(), _run.chapter + kChaptersPerStep);
  for (; _run.chapter < end; ++_run.chapter) {
    const auto& paragraphs = chapters[_run.chapter].paragraphs();
    for (std::size_t j = 0; j < paragraphs.size(); ++j) {
      // Past the kept hits a paragraph is only counted: its spans are not needed.
      if (static_cast<int>(_run.hits.size()) >= kMaxHits) {
        if (!_run.terms.empty() && bibleSearchMatches(paragraphs[j], _run.terms)) ++_run.total;
        continue;
      }
      auto spans = bibleSearchSpans(paragraphs[j], _run.terms);
      if (!spans || spans->empty()) continue;
      ++_run.total;
      _run.hits.push_back({static_cast<int>(_run.chapter) + 1, static_cast<int>(j), std::move(*spans)});
    }
  }
  if (_run.chapter < chapters.size()) return true;
  _shownQuery = std::move(_run.query);
  _hits = std::move(_run.hits);
  _total = _run.total;
  _searching = false;
  // Reset before `_changed`, so a run started from that callback would keep its own state.
  _run = Run{};
  _changed();
  return false;
}

}  // namespace cv
