// The hymn presentation: one verse or chorus a slide, white on black, full screen; moved by
// keys (a clicker's too), clicks on the side zones, drags and horizontal touchpad scrolls.
#pragma once

#include <gtkmm.h>

#include <functional>
#include <memory>
#include <set>
#include <vector>

#include "models/hymn.h"
#include "platform/immersive_mode.h"
#include "platform/scoped_connection.h"
#include "platform/timer.h"
#include "routes/screen_context.h"
#include "screens/hymns/hymn_presentation_model.h"
#include "widgets/cv_icon_button.h"
#include "widgets/cv_own_window.h"

namespace cv {

// A horizontal pager of slides, one a viewport, placed at their offset from the current
// position. It draws only what it allocates in its own window, so the neighbours a drag shows
// are clipped to it. A slide taller than the viewport scrolls vertically (the wheel).
// Main thread only.
class SlidePager : public Gtk::Container {
 public:
  SlidePager();
  ~SlidePager() override;

  // The pager owns the slides.
  void setSlides(std::vector<std::unique_ptr<Gtk::Widget>> slides);
  int count() const { return static_cast<int>(_slides.size()); }
  Gtk::Widget& slide(int index) const { return *_slides.at(static_cast<std::size_t>(index)); }
  // The position in pages (2.5: halfway from the third slide to the fourth).
  double position() const { return _position; }
  void setPosition(double position);
  // Moves to `page` over `ms` on the frame clock with an ease-out (at once for 0), then emits
  // signal_settled.
  void settleTo(int page, int ms);
  bool settling() const { return _tick.active(); }
  // The page the position rounds to changed (crossed halfway), and the pager came to rest.
  sigc::signal<void(int)>& signal_page_changed() { return _pageChanged; }
  sigc::signal<void(int)>& signal_settled() { return _settled; }
  // Scrolls the current slide's content by `dy` pixels when it is taller than the viewport.
  bool scrollSlide(double dy);
  // Whether slide `index` was laid out taller than the viewport (it scrolls, and shows a bar).
  bool scrolls(int index) const;
  double scrollOffset(int index) const { return _scrollY.at(static_cast<std::size_t>(index)); }

 protected:
  void forall_vfunc(gboolean includeInternals, GtkCallback callback, gpointer data) override;
  void on_add(Gtk::Widget* widget) override;
  void on_remove(Gtk::Widget* widget) override;
  GType child_type_vfunc() const override;
  void get_preferred_width_vfunc(int& minimum, int& natural) const override;
  void get_preferred_height_vfunc(int& minimum, int& natural) const override;
  void on_size_allocate(Gtk::Allocation& allocation) override;
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;
  void on_realize() override;
  void on_unrealize() override;

 private:
  bool _step(double frameMs);
  void _stopTick();
  void _releaseChildren();
  void _place();

  std::vector<std::unique_ptr<Gtk::Widget>> _slides;
  std::vector<double> _scrollY;
  std::vector<int> _overflow;  // pixels of each slide below the viewport, as last placed
  Glib::RefPtr<Gdk::Window> _window;
  double _position = 0;
  int _page = 0;
  // The settle: from, to, start frame time (µs; -1 until the first frame), duration (µs).
  double _from = 0, _to = 0;
  double _start = -1, _duration = 0;  // frame time of the first tick, and the settle's length, ms
  Timer _tick;
  sigc::signal<void(int)> _pageChanged;
  sigc::signal<void(int)> _settled;
  // At destroy from the C side the slides go while the pager is whole (see CvDestroyHook).
  CvDestroyHook _destroyHook{*this, [this] { _releaseChildren(); }};
};

// Main thread only. Pushed on the outermost navigator, it covers the tab bar. While it is shown
// the window is full screen; every way out (close, Escape, system back, the page destroyed)
// gives back the state it found, and F11 toggles it meanwhile. Keys reach it at the window
// whatever holds the focus; a key held down moves once (GDK 3 marks no repeats: held keys are
// tracked from press to release or focus loss).
class HymnPresentationScreen : public Gtk::EventBox {
 public:
  HymnPresentationScreen(ScreenContext& context, int number, HymnText text);
  ~HymnPresentationScreen() override;
  // Full screen through `immersive` (it outlives the page); the page's own window when null, as
  // it starts. Set before the page is shown.
  void setImmersiveMode(ImmersiveMode* immersive) { _immersive = immersive; }

  // The slide settle's length; 0 moves at once (tests).
  static void setSettleMs(int ms);
  static int settleMs();

  int index() const { return _index; }
  int slideCount() const { return static_cast<int>(_slides.size()); }
  const std::vector<HymnSection>& slides() const { return _slides; }
  const SlideGeometry& geometry() const { return _geometry; }
  SlidePager* pager() { return _pager; }
  Gtk::Label& counter() { return _counter; }
  Gtk::Label& numberLabel() { return _number; }
  Gtk::Label& emptyMark() { return _empty; }
  CvIconButton& closeButton() { return _close; }

  // Moves `delta` slides from the current one; nothing beyond the ends.
  void go(int delta);
  // A key press as the window got it; true when handled.
  bool onKey(GdkEventKey* event);
  void close();

 protected:
  void on_map() override;
  void on_unmap() override;
  void on_hierarchy_changed(Gtk::Widget* previous) override;
  void on_size_allocate(Gtk::Allocation& allocation) override;
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;
  bool on_scroll_event(GdkEventScroll* event) override;

 private:
  void _enterImmersive();
  void _leaveImmersive();
  // The geometry for a body `height`, applied when it or the text scale changed; the slides'
  // text fitted to the band between the header and the counter at `width`.
  void _layoutFor(int width, int height);
  void _applyGeometry(const SlideGeometry& g);
  void _fitSlides(int width, int height);
  void _updateCounter();
  void _dragBegin(double x, double y);
  void _dragUpdate(double dx, double dy);
  void _dragEnd(double dx, double dy);
  void _settle(double velocity);

  ScreenContext _context;
  int _hymnNumber;
  HymnText _text;
  std::vector<HymnSection> _slides;
  int _index = 0;
  SlideGeometry _geometry;
  double _geometryWidth = -1;
  double _geometryHeight = -1;
  double _geometryScale = -1;

  ImmersiveMode* _immersive = nullptr;
  std::unique_ptr<ImmersiveMode> _ownImmersive;
  bool _immersed = false;
  bool _wasFullscreen = false;

  std::set<guint> _held;
  ScopedConnection _keyPress;
  ScopedConnection _keyRelease;
  ScopedConnection _focusOut;

  Glib::RefPtr<Gtk::GestureDrag> _drag;
  bool _dragging = false;
  double _dragStartX = 0;
  double _dragStartPosition = 0;
  // Recent (time µs, dx) of the drag, for the fling speed.
  std::vector<std::pair<gint64, double>> _samples;
  double _scrollDx = 0;  // horizontal touchpad scroll of the current gesture
  ScopedConnection _scrollEnd;

  Gtk::Overlay _overlay;
  SlidePager* _pager = nullptr;  // managed by the overlay
  Gtk::Label _empty;
  Gtk::Box _header{Gtk::ORIENTATION_HORIZONTAL};
  Gtk::Label _number;
  CvIconButton _close;
  Gtk::Label _counter;
};

}  // namespace cv
