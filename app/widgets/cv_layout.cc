// Widget forms of the layout functions, the media scope and the content-width cap.
#include "widgets/cv_layout.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

#include "platform/idle_once.h"
#include "widgets/cv_theme_host.h"

namespace cv {
namespace {

// Connects the layout arithmetic to live widgets. cvMediaOf walks up from a widget to the nearest
// scope or the topmost ancestor, and the context functions pass what it finds to the pure rules.
// The bind and follow functions run again on hierarchy, size and scope signals, postponing work
// that may fall inside an allocation. CvMediaScope marks itself with this key and signals its
// changes, while CvContentWidth measures and allocates its child by one shared width rule.
constexpr const char* kScopeKey = "cv-media-scope";
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// GTK reports a size of 1 for a widget not yet allocated, so 0 and 1 become NaN, which the rules
// take as no width yet.
double sizeOrNaN(int v) { return v > 1 ? v : kNaN; }

}  // namespace

CvMedia cvMediaOf(const Gtk::Widget& context) {
  CvMedia media;
  media.textScale = cvTextScaleOf(context);
  const Gtk::Widget* w = &context;
  const Gtk::Widget* last = w;
  while (w != nullptr) {
    // The widget itself is skipped, so a scope asking for its own media gets that of its
    // surroundings. The key marks a CvMediaScope, which the cast below relies on.
    if (w != &context && const_cast<Gtk::Widget*>(w)->get_data(kScopeKey) != nullptr) {
      media.width = sizeOrNaN(w->get_allocated_width());
      media.height = sizeOrNaN(w->get_allocated_height());
      media.bottomInset = static_cast<const CvMediaScope*>(w)->bottomInset();
      return media;
    }
    last = w;
    w = w->get_parent();
  }
  // No scope was found: last is the topmost ancestor, and the bottom inset stays 0.
  media.width = sizeOrNaN(last->get_allocated_width());
  media.height = sizeOrNaN(last->get_allocated_height());
  return media;
}

double cvMaxWidth(const Gtk::Widget& context, double maxWidth) {
  const CvMedia m = cvMediaOf(context);
  return cvMaxWidthFor(m.width, maxWidth, m.textScale);
}

double cvGutter(const Gtk::Widget& context, double maxWidth) {
  const CvMedia m = cvMediaOf(context);
  return cvGutterFor(m.width, cvMaxWidthFor(m.width, maxWidth, m.textScale));
}

CvInsets cvPagePadding(const Gtk::Widget& context, CvInsets insets, double maxWidth) {
  const CvMedia m = cvMediaOf(context);
  return cvPagePaddingFor(m.width, m.textScale, insets, maxWidth);
}

// The binding owns all four margins: values set elsewhere are overwritten the next time it runs.
void cvBindPagePadding(Gtk::Widget& widget, CvInsets insets, double maxWidth) {
  auto apply = [&widget, insets, maxWidth] {
    const CvInsets p = cvPagePadding(widget, insets, maxWidth);
    const int l = static_cast<int>(std::lround(p.left)), r = static_cast<int>(std::lround(p.right));
    const int t = static_cast<int>(std::lround(p.top)), b = static_cast<int>(std::lround(p.bottom));
    // Margins are written only when they differ. A changed margin queues a resize, whose
    // allocation schedules this function again, so equal values are what ends the cycle.
    if (widget.get_margin_start() != l) widget.set_margin_start(l);
    if (widget.get_margin_end() != r) widget.set_margin_end(r);
    if (widget.get_margin_top() != t) widget.set_margin_top(t);
    if (widget.get_margin_bottom() != b) widget.set_margin_bottom(b);
  };
  apply();
  // A page built before it is shown gets its margins when it lands in the window, so its first
  // layout pass is already at the width it keeps (no second pass, no frame at the wrong width).
  widget.signal_hierarchy_changed().connect([apply](Gtk::Widget*) { apply(); });
  // Margins changed inside an allocation would not be laid out again in that pass, so the
  // change is made right after it.
  widget.signal_size_allocate().connect(
      [&widget, apply](Gtk::Allocation&) { idleOnce(widget, apply, Glib::PRIORITY_HIGH_IDLE); });
}

void cvBindBottomInset(Gtk::Widget& widget, int extra) {
  cvFollowBottomInset(widget, [&widget, extra](int inset) {
    if (widget.get_margin_bottom() != extra + inset) widget.set_margin_bottom(extra + inset);
  });
}

void cvFollowBottomInset(Gtk::Widget& widget, std::function<void(int inset)> onInset) {
  auto apply = [&widget, onInset = std::move(onInset)] {
    onInset(static_cast<int>(std::lround(cvMediaOf(widget).bottomInset)));
  };
  apply();
  // The enclosing scope is found again whenever the widget moves; its changes may come inside
  // an allocation, so the inset is applied right after it.
  auto scopeWatch = std::make_shared<sigc::connection>();
  // This lambda is copied when connected below; the shared pointer lets the direct call and the
  // signal's copy handle the same connection.
  auto follow = [&widget, apply, scopeWatch](Gtk::Widget*) {
    // The former scope is let go first, or a moved widget would keep reacting to it.
    scopeWatch->disconnect();
    for (Gtk::Widget* w = widget.get_parent(); w != nullptr; w = w->get_parent()) {
      // The search starts at the parent, as in cvMediaOf, so the scope watched is the one whose
      // inset is read.
      if (w->get_data(kScopeKey) == nullptr) continue;
      *scopeWatch = static_cast<CvMediaScope*>(w)->signal_media_changed().connect(sigc::track_obj(
          [&widget, apply] { idleOnce(widget, apply, Glib::PRIORITY_HIGH_IDLE); }, widget));
      break;
    }
    apply();
  };
  follow(nullptr);
  widget.signal_hierarchy_changed().connect(follow);
}

CvMediaScope::CvMediaScope() { set_data(kScopeKey, this); }

void CvMediaScope::setBottomInset(int inset) {
  inset = std::max(0, inset);
  if (inset == _bottomInset) return;
  _bottomInset = inset;
  _changed.emit();
}

void CvMediaScope::on_size_allocate(Gtk::Allocation& allocation) {
  // The base call comes first so that the new allocation is already stored when _changed fires,
  // since handlers read it through cvMediaOf.
  Gtk::Bin::on_size_allocate(allocation);
  // The stored size starts at -1, so the first allocation counts as a change; later ones of equal
  // size emit nothing.
  if (allocation.get_width() != _w || allocation.get_height() != _h) {
    _w = allocation.get_width();
    _h = allocation.get_height();
    _changed.emit();
  }
}

CvContentWidth::CvContentWidth(double maxWidth, bool responsive) : _maxWidth(maxWidth), _responsive(responsive) {
  // Without a window of its own, the child's position is relative to the parent's window, which is
  // why on_size_allocate adds the allocation's x and y.
  set_has_window(false);
}

void CvContentWidth::setMaxWidth(double maxWidth) {
  if (maxWidth == _maxWidth) return;
  _maxWidth = maxWidth;
  queue_resize();
}

void CvContentWidth::setResponsive(bool responsive) {
  if (responsive == _responsive) return;
  _responsive = responsive;
  queue_resize();
}

int CvContentWidth::childWidthFor(int available) const {
  // With a fixed cap of 720, 1000 available gives 720 and 500 gives 500.
  const double cap = _responsive ? cvMaxWidth(*this, _maxWidth) : _maxWidth;
  return std::max(0, std::min(available, static_cast<int>(std::floor(cap))));
}

Gtk::SizeRequestMode CvContentWidth::get_request_mode_vfunc() const { return Gtk::SIZE_REQUEST_HEIGHT_FOR_WIDTH; }

void CvContentWidth::get_preferred_width_vfunc(int& minimum, int& natural) const {
  minimum = natural = 0;
  if (const Gtk::Widget* child = get_child(); child && child->get_visible()) {
    child->get_preferred_width(minimum, natural);
    const int cap = static_cast<int>(_maxWidth);
    // The request uses the plain cap even when responsive: a child asking for 100 to 900 under 720
    // reports 100 to 720.
    minimum = std::min(minimum, cap);
    natural = std::max(minimum, std::min(natural, cap));
  }
}

void CvContentWidth::get_preferred_height_vfunc(int& minimum, int& natural) const {
  minimum = natural = 0;
  if (const Gtk::Widget* child = get_child(); child && child->get_visible()) {
    child->get_preferred_height(minimum, natural);
  }
}

void CvContentWidth::get_preferred_height_for_width_vfunc(int width, int& minimum, int& natural) const {
  minimum = natural = 0;
  if (const Gtk::Widget* child = get_child(); child && child->get_visible()) {
    int cmin = 0, cnat = 0;
    child->get_preferred_width(cmin, cnat);
    // This must be the width on_size_allocate hands out, or the height would be measured for lines
    // that wrap differently.
    child->get_preferred_height_for_width(std::max(cmin, childWidthFor(width)), minimum, natural);
  }
}

void CvContentWidth::get_preferred_width_for_height_vfunc(int, int& minimum, int& natural) const {
  get_preferred_width_vfunc(minimum, natural);
}

void CvContentWidth::on_size_allocate(Gtk::Allocation& allocation) {
  set_allocation(allocation);
  Gtk::Widget* child = get_child();
  if (!child || !child->get_visible()) return;
  int cmin = 0, cnat = 0;
  child->get_preferred_width(cmin, cnat);
  // The child's own minimum wins over the cap, so a child that cannot shrink may be wider than
  // maxWidth.
  const int w = std::max(cmin, childWidthFor(allocation.get_width()));
  int hmin = 0, hnat = 0;
  child->get_preferred_height_for_width(w, hmin, hnat);
  const int h = child->compute_expand(Gtk::ORIENTATION_VERTICAL)
                    ? allocation.get_height()
                    : std::min(allocation.get_height(), std::max(hmin, hnat));
  // Half the spare width goes on the left: 1000 with a child of 720 starts at 140. The height is
  // raised to the minimum, so in too short an allocation the child extends past the bottom.
  Gtk::Allocation a(allocation.get_x() + (allocation.get_width() - w) / 2, allocation.get_y(), w,
                    std::max(h, hmin));
  child->size_allocate(a);
}

}  // namespace cv
