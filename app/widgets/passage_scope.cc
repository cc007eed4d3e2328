// The passage scope with its one state listener, the scrolled list as a scroll port with its
// frame ticks, and the prose reference opener.
#include "widgets/passage_scope.h"

#include <algorithm>
#include <exception>
#include <memory>

#include "screens/screen_registry.h"
#include "widgets/cv_lazy_list.h"
#include "widgets/cv_theme_host.h"
#include "widgets/passage_text.h"

namespace cv {

PassageScope::PassageScope(const ScreenContext& context, PassageSelection& selection, PassageInfo info,
                           BibleRefOpener openRef)
    : _context(context),
      _selection(selection),
      _info(std::move(info)),
      _openRef(std::move(openRef)),
      _notes(std::make_shared<const std::vector<PassageNote>>(passageNotesIn(_context.state, _info.itemKey))) {
  set_name("passage-scope");
  set_visible_window(false);
  _stateListener = _context.state.listen([this] { _stateChanged(); });
  _themeWatch = _context.theme.signal_changed().connect([this] { _themeChanged(); });
}

PassageScope::~PassageScope() {
  _stateListener.reset();
  _themeWatch.disconnect();
  // Views still below it (their container goes after the scope) stop pointing at it.
  const std::vector<PassageText*> views = std::move(_views);
  for (PassageText* view : views) view->scopeGone(*this);
}

void PassageScope::addUnitView(PassageText& view) {
  if (std::find(_views.begin(), _views.end(), &view) == _views.end()) _views.push_back(&view);
}

void PassageScope::removeUnitView(PassageText& view) { std::erase(_views, &view); }

void PassageScope::_stateChanged() {
  // One scan of the notes for the whole passage; each unit lays its text out again only when
  // what it shows changed.
  _notes = std::make_shared<const std::vector<PassageNote>>(passageNotesIn(_context.state, _info.itemKey));
  const std::vector<PassageText*> views = _views;
  for (PassageText* view : views) {
    if (std::find(_views.begin(), _views.end(), view) != _views.end()) view->stateChanged();
  }
}

void PassageScope::_themeChanged() {
  const std::vector<PassageText*> views = _views;
  for (PassageText* view : views) {
    if (std::find(_views.begin(), _views.end(), view) != _views.end()) view->restyle();
  }
}

void PassageScope::openRef(const RefMatch& ref) const {
  if (_openRef) {
    _openRef(_context, ref);
    return;
  }
  openProseRef(_context, ref);
}

PassageScope* PassageScope::maybeOf(const Gtk::Widget& widget) {
  for (const Gtk::Widget* w = widget.get_parent(); w; w = w->get_parent()) {
    if (auto* scope = dynamic_cast<const PassageScope*>(w)) return const_cast<PassageScope*>(scope);
  }
  return nullptr;
}

std::optional<CvRect> toplevelBoxOf(const Gtk::Widget& widget) {
  if (!widget.get_mapped()) return std::nullopt;
  const Gtk::Widget* top = widget.get_toplevel();
  if (!top || !top->get_is_toplevel()) return std::nullopt;
  const auto alloc = widget.get_allocation();
  if (alloc.get_width() <= 1 || alloc.get_height() <= 1) return std::nullopt;
  int x = 0, y = 0;
  if (!const_cast<Gtk::Widget&>(widget).translate_coordinates(*const_cast<Gtk::Widget*>(top), 0, 0, x, y)) {
    return std::nullopt;
  }
  return CvRect{static_cast<double>(x), static_cast<double>(y), static_cast<double>(alloc.get_width()),
                     static_cast<double>(alloc.get_height())};
}

PassageScrollPort::PassageScrollPort(Gtk::ScrolledWindow& window, PassageScrollController& controller)
    : PassageScrollPort(window, window.get_vadjustment(), controller) {}

PassageScrollPort::PassageScrollPort(CvLazyList& list, PassageScrollController& controller)
    : PassageScrollPort(list, list.vadjustment(), controller) {}

// The port keeps its own reference to the adjustment, so it may outlive the scrollable's hold
// on it.
PassageScrollPort::PassageScrollPort(Gtk::Widget& widget, Glib::RefPtr<Gtk::Adjustment> adjustment,
                                     PassageScrollController& controller)
    : _widget(widget), _adjustment(std::move(adjustment)), _controller(controller) {
  _changed = _adjustment->signal_value_changed().connect([this] { _controller.notify(); });
  _controller.attach(this);
}

PassageScrollPort::~PassageScrollPort() {
  _changed.disconnect();
  _controller.detach(this);
}

double PassageScrollPort::offset() const { return _adjustment->get_value(); }

double PassageScrollPort::maxOffset() const {
  return std::max(0.0, _adjustment->get_upper() - _adjustment->get_page_size());
}

void PassageScrollPort::jumpTo(double offset) { _adjustment->set_value(offset); }

std::optional<CvRect> PassageScrollPort::globalBox() const { return toplevelBoxOf(_widget); }

namespace {

// One tick callback of a widget. GTK holds one reference to the state and drops it when the
// callback goes (removed, returned false, or the widget destroyed); the handle holds the other.
class FrameTickHandle final : public Timer::Handle {
 public:
  struct State {
    std::function<bool(double)> tick;
    GtkWidget* widget = nullptr;  // weak: cleared when the widget is finalized
    guint id = 0;                 // 0 once GTK has dropped the callback
  };

  FrameTickHandle(GtkWidget* widget, std::function<bool(double)> tick)
      : _state(std::make_shared<State>()) {
    _state->tick = std::move(tick);
    _state->widget = widget;
    g_object_add_weak_pointer(G_OBJECT(widget), reinterpret_cast<gpointer*>(&_state->widget));
    _state->id = gtk_widget_add_tick_callback(widget, &FrameTickHandle::onTick,
                                              new std::shared_ptr<State>(_state), &FrameTickHandle::onDrop);
  }
  ~FrameTickHandle() override {
    if (GtkWidget* widget = _state->widget) {
      if (_state->id) gtk_widget_remove_tick_callback(widget, _state->id);
      g_object_remove_weak_pointer(G_OBJECT(widget), reinterpret_cast<gpointer*>(&_state->widget));
    }
    _state->id = 0;
    _state->tick = nullptr;
  }
  FrameTickHandle(const FrameTickHandle&) = delete;
  FrameTickHandle& operator=(const FrameTickHandle&) = delete;

  bool active() const override { return _state->id != 0 && _state->widget; }

 private:
  static gboolean onTick(GtkWidget*, GdkFrameClock* clock, gpointer data) {
    // The callback may stop its own timer, which destroys the handle: keep the state here.
    const std::shared_ptr<State> state = *static_cast<std::shared_ptr<State>*>(data);
    if (!state->id || !state->tick) return G_SOURCE_REMOVE;
    const double frameMs = static_cast<double>(gdk_frame_clock_get_frame_time(clock)) / 1000.0;
    bool again = false;
    try {
      auto tick = state->tick;
      again = tick(frameMs);
    } catch (const std::exception& e) {
      g_debug("frame tick threw: %s", e.what());
    } catch (...) {
      g_debug("frame tick threw");
    }
    if (!again) state->id = 0;
    return again ? G_SOURCE_CONTINUE : G_SOURCE_REMOVE;
  }
  static void onDrop(gpointer data) {
    auto* state = static_cast<std::shared_ptr<State>*>(data);
    (*state)->id = 0;
    delete state;
  }

  std::shared_ptr<State> _state;
};

}  // namespace

Timer PassageScrollPort::eachFrame(std::function<bool(double frameMs)> tick) {
  return Timer(std::make_unique<FrameTickHandle>(GTK_WIDGET(_widget.gobj()), std::move(tick)));
}

void openProseRef(const ScreenContext& context, const RefMatch& ref) {
  ScreenContext own = context;
  openScreen("BibleReaderScreen", own,
             {{"book", std::to_string(ref.book.number())},
              {"chapter", std::to_string(ref.chapter)},
              {"verse", std::to_string(ref.verse.value_or(1))}});
}

}  // namespace cv
