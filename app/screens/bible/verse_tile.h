// One verse row of the Bible reader: the box (fill with its fade, selection outline), the
// verse paragraph, the split-view body, Strong's tap targets and press-and-hold reporting.
#pragma once

#include <gtkmm.h>

#include <memory>
#include <optional>

#include "platform/timer.h"
#include "screens/bible/bible_reader_model.h"
#include "widgets/cv_rich_text.h"
#include "screens/bible/parallel_verse.h"

namespace cv {

// Main thread only. Rebuild in place with update(); the tile keeps its tap handlers while the
// reader passes the same Strong's list for an unchanged verse.
class VerseTile : public Gtk::EventBox {
 public:
  VerseTile(VerseTileInputs inputs, const Theme& theme, double textScale);
  ~VerseTile() override;

  void update(VerseTileInputs inputs, const Theme& theme, double textScale);

  const VerseTileInputs& inputs() const { return _inputs; }
  const VerseTags& tags() const { return _tags; }
  const VerseBox& box() const { return _box; }
  // The fill painted now (mid-fade it lies between the old and the new fill).
  std::optional<Rgba> paintedFill() const;
  // The verse paragraph, for hit-testing and selection handles.
  CvRichText& paragraph() { return _paragraph; }
  const CvRichText& paragraph() const { return _paragraph; }
  ParallelVerse* parallel() { return _parallel.get(); }

  // The tap at a tile-local point, as a click would run it: a tagged run's handler, or onTap.
  void tapAt(double x, double y);

  // The paragraph a tile of `inputs` shows, without building one; nullopt for a split-view
  // tile, whose parallel body is not measured this way.
  static std::optional<RichText> paragraphFor(const VerseTileInputs& inputs, const Theme& theme);
  // The height of a tile showing `paragraph` at `width` (margins outside it).
  static double heightFor(const RichText& paragraph, double textScale, int width, RichMeasure& measure);

  static constexpr int kFadeMs = 250;

 protected:
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;

 private:
  void apply(const Theme& theme, double textScale);
  void startFade(std::optional<Rgba> to);
  ReaderPoint toplevel(double x, double y) const;
  void onLongPress(double x, double y);
  void onDragUpdate(double dx, double dy);
  void onDragEnd();

  VerseTileInputs _inputs;
  VerseTags _tags;
  VerseBox _box;
  CvRichText _paragraph;
  std::unique_ptr<ParallelVerse> _parallel;
  std::optional<Rgba> _fadeFrom, _fadeTo;
  double _fadeT = 1.0;
  double _fadeStart = -1;  // frame time, ms; negative until the fade's first tick
  Timer _fade;
  Glib::RefPtr<Gtk::GestureMultiPress> _press;
  Glib::RefPtr<Gtk::GestureLongPress> _longPress;
  Glib::RefPtr<Gtk::GestureDrag> _drag;
  bool _held = false;        // the long press fired in this sequence
  bool _holdEnded = false;   // its end was reported
  double _holdX = 0, _holdY = 0;
};

}  // namespace cv
