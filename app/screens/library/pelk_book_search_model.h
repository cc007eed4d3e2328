// The search inside one library book: the hits of a query paragraph by paragraph, stepped
// over batches of chapters between main-loop turns, debounced while the user types; and the
// snippet a hit's row shows.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <sigc++/sigc++.h>

#include "data/bible_search.h"
#include "data/home_clock.h"
#include "models/pelk_book.h"
#include "platform/future.h"
#include "platform/timer.h"

namespace cv {

// One matching paragraph: chapter from 1, paragraph from 0, and every occurrence of every
// term (UTF-16, half-open, ascending, merged).
struct PelkSearchHit {
  int chapter = 0;
  int paragraph = 0;
  std::vector<TextRange> spans;
  friend bool operator==(const PelkSearchHit&, const PelkSearchHit&) = default;
};

// The shown part of a paragraph around its first match: "…" marks a cut at either end, and
// the match ranges are moved into the shown text. Cuts never split a surrogate pair.
struct PelkSnippet {
  std::u16string text;
  std::vector<TextRange> spans;
  friend bool operator==(const PelkSnippet&, const PelkSnippet&) = default;
};
PelkSnippet pelkSnippet(std::u16string_view paragraph, const std::vector<TextRange>& spans);

// "450 RESULTS", "1 RESULT".
std::string pelkResultCount(int total, const TextLookup& text);

// Main thread only. Runs one query at a time over a book: a newer run (or the controller's
// end) stops an older one at its next check, after the book's load and after each batch of
// chapters, without touching the results. The book future and the timer source outlive it.
class PelkBookSearch : public sigc::trackable {
 public:
  using BookPtr = std::shared_ptr<const PelkBook>;
  static constexpr int kMaxHits = 300;
  static constexpr int kChaptersPerStep = 8;
  static constexpr std::chrono::milliseconds kDebounce{350};

  // `changed` runs after each change of what the screen shows.
  PelkBookSearch(Future<BookPtr> book, TimerSource& timers, std::function<void()> changed);

  // The field's text changed: runs it once the user pauses.
  void textChanged(const std::u16string& text);
  // Runs `text` now (a submit, the first query): the pending debounce is dropped. A text that
  // trims to nothing clears the results at once.
  void run(const std::u16string& text);

  const std::u16string& shownQuery() const { return _shownQuery; }
  const std::vector<PelkSearchHit>& hits() const { return _hits; }
  int total() const { return _total; }
  bool searching() const { return _searching; }
  // The book searched by the last run that got past the load.
  const BookPtr& loaded() const { return _loaded; }

 private:
  void _start(int generation, const BookPtr& book, std::u16string query);
  bool _step(int generation);

  Future<BookPtr> _book;
  TimerSource& _timers;
  std::function<void()> _changed;
  Timer _debounce;
  Timer _steps;
  int _generation = 0;
  std::u16string _shownQuery;
  std::vector<PelkSearchHit> _hits;
  int _total = 0;
  bool _searching = false;
  BookPtr _loaded;
  // The run in progress.
  struct Run {
    std::u16string query;
    BibleSearchTerms terms;
    std::size_t chapter = 0;
    std::vector<PelkSearchHit> hits;
    int total = 0;
  };
  Run _run;
};

}  // namespace cv
