// CvSpinner: a ring and a turning arc, redrawn every frame while active.
#include "widgets/cv_spinner.h"

#include <algorithm>
#include <cmath>

#include "widgets/frame_ticks.h"

namespace cv {
namespace {

// Paints a faint full ring with a quarter-circle arc turning over it. A change of the active
// property starts or cancels a per-frame tick; each tick only queues a draw, and the draw derives
// the angle from the clock, so no phase is kept between frames.
constexpr gint64 kTurnUs = 1000000;

}  // namespace

CvSpinner::CvSpinner() {
  _activeWatch =
      property_active().signal_changed().connect(sigc::mem_fun(*this, &CvSpinner::_followActive));
}

CvSpinner::~CvSpinner() = default;

void CvSpinner::_followActive() {
  const bool active = property_active().get_value();
  if (active && !_tick.active()) {
    _tick = frameTicks(*this, [this](double) {
      queue_draw();
      return true;
    });
  } else if (!active) {
    _tick.cancel();
  }
  // Needed on stopping too: the tick is cancelled by then, and this last draw is what wipes the
  // arc.
  queue_draw();
}

bool CvSpinner::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
  if (!property_active().get_value()) return false;
  const double width = get_allocated_width();
  const double height = get_allocated_height();
  const double size = std::min(width, height);
  if (size <= 0) return false;
  const Gdk::RGBA color = get_style_context()->get_color(get_state_flags());
  const double line = std::max(1.0, std::round(size / 10));
  // A stroke straddles its path, so half its width comes off the radius: at size 32 the line is 3
  // and the radius 14.5, which reaches exactly 16.
  const double radius = (size - line) / 2;
  const auto clock = get_frame_clock();
  const gint64 now = clock ? clock->get_frame_time() : g_get_monotonic_time();
  // The frame time within the current second, as an angle: 250000 µs gives a quarter turn.
  const double start = 2 * M_PI * static_cast<double>(now % kTurnUs) / static_cast<double>(kTurnUs);
  cr->save();
  cr->translate(width / 2, height / 2);
  cr->set_line_width(line);
  cr->set_source_rgba(color.get_red(), color.get_green(), color.get_blue(),
                      color.get_alpha() * 0.25);
  cr->arc(0, 0, radius, 0, 2 * M_PI);
  cr->stroke();
  cr->set_line_cap(Cairo::LINE_CAP_ROUND);
  cr->set_source_rgba(color.get_red(), color.get_green(), color.get_blue(), color.get_alpha());
  cr->arc(0, 0, radius, start, start + M_PI / 2);
  cr->stroke();
  cr->restore();
  return false;
}

}  // namespace cv
