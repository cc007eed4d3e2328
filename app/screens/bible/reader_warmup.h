// Readies the reader's text in idle time after start-up, so the first opening of a chapter
// neither loads fonts nor shapes words: the reader's run styles laid out and painted once, and
// the primary Bible's words shaped for the measurer the reader shares.
#pragma once

#include <glibmm/main.h>
#include <pangomm/context.h>

#include <cstddef>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/timer.h"
#include "text/rich_measure.h"

namespace cv {

class AppState;
class CvThemeHost;

// Main thread only. `state` and `theme` outlive it. Works in slices of about kSliceMs at
// G_PRIORITY_LOW, below every frame, input event, load result and the lists' own idle work.
// It holds the measurer RichMeasure::forContext gives for `context`, so every reader on the
// same screen shares what it shaped for the app's life.
class ReaderWarmup {
 public:
  ReaderWarmup(const AppState& state, const CvThemeHost& theme,
               Glib::RefPtr<Pango::Context> context);
  ~ReaderWarmup();
  ReaderWarmup(const ReaderWarmup&) = delete;
  ReaderWarmup& operator=(const ReaderWarmup&) = delete;

  // Starts the walk once the primary Bible is loaded, and again when the primary version, the
  // typeface or the text scale changed since; nothing otherwise. Call on every state change.
  void update();
  // One slice of at most `budgetMs` milliseconds; false when nothing is left to do.
  bool step(double budgetMs);
  // True once the walk for the current settings has ended (or nothing can be walked).
  bool done() const { return _started && _next >= _chapters.size(); }
  const std::shared_ptr<RichMeasure>& measure() const { return _measure; }

  static constexpr double kSliceMs = 2.0;

 private:
  // Lays out the reader's styles' item `item` (its verse styles, then its chrome's fonts); false
  // past the last.
  bool _warmFont(std::size_t item);

  const AppState& _state;
  const CvThemeHost& _theme;
  Glib::RefPtr<Pango::Context> _context;
  std::shared_ptr<RichMeasure> _measure;
  // What the current walk is for.
  std::string _versionKey;
  std::string _typeface;
  double _scale = 0;
  bool _started = false;
  static constexpr std::size_t kFontsDone = static_cast<std::size_t>(-1);
  std::size_t _fontItem = kFontsDone;
  std::vector<std::pair<int, int>> _chapters;  // (book, chapter) in the Bible's order
  std::size_t _next = 0;
  Timer _idle;
};

}  // namespace cv
