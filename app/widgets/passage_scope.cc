// The passage scope with its one state listener, the scrolled list as a scroll port with its
// frame ticks, and the prose reference opener.
#include "widgets/passage_scope.h"

#include <algorithm>
#include <memory>

#include "routes/screen_registry.h"
#include "widgets/cv_lazy_list.h"
#include "widgets/cv_theme_host.h"
#include "widgets/frame_ticks.h"
#include "widgets/passage_text.h"

namespace cv {

// Holds what the unit views of one passage share: a snapshot of its notes, one state listener and
// one theme watch. Views join through addUnitView and leave through removeUnitView; a state change
// replaces the notes before the views are told, while a theme change only restyles them. The
// scroll port ties a GTK adjustment to the selection's controller: value changes go out as
// notifications, and jumps come in through jumpTo. Tapped references go to the screen's own opener
// or, without one, to the reader screen.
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
  // The list was moved out first, so a removeUnitView made from scopeGone finds it empty and
  // cannot disturb this loop.
  for (PassageText* view : views) view->scopeGone(*this);
}

void PassageScope::addUnitView(PassageText& view) {
  // A view added twice is listed once and so hears of each change once.
  if (std::find(_views.begin(), _views.end(), &view) == _views.end()) _views.push_back(&view);
}

void PassageScope::removeUnitView(PassageText& view) { std::erase(_views, &view); }

// The notes are replaced by a new vector rather than edited, so a holder of the old pointer keeps
// a complete list.
void PassageScope::_stateChanged() {
  // One scan of the notes for the whole passage; each unit lays its text out again only when
  // what it shows changed.
  _notes = std::make_shared<const std::vector<PassageNote>>(passageNotesIn(_context.state, _info.itemKey));
  // Walks a copy, because a view's update may attach or detach views. The check before each call
  // skips a pointer whose view has left meanwhile and may be gone.
  const std::vector<PassageText*> views = _views;
  for (PassageText* view : views) {
    if (std::find(_views.begin(), _views.end(), view) != _views.end()) view->stateChanged();
  }
}

void PassageScope::_themeChanged() {
  // Copied and checked again for the same reason as in _stateChanged.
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
  // The walk starts at the parent, so a scope passed in finds the one around it, not itself.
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
  // GTK gives a widget a 1 by 1 allocation before its first layout, so a side of 1 counts as no
  // size.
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
  // Fires for the user's scrolling and for jumpTo alike.
  _changed = _adjustment->signal_value_changed().connect([this] { _controller.notify(); });
  _controller.attach(this);
}

// The controller holds a plain pointer to the port, so it must be detached before the port goes.
PassageScrollPort::~PassageScrollPort() {
  _changed.disconnect();
  _controller.detach(this);
}

double PassageScrollPort::offset() const { return _adjustment->get_value(); }

double PassageScrollPort::maxOffset() const {
  // Content of 300 in a page of 500 gives 0, not -200.
  return std::max(0.0, _adjustment->get_upper() - _adjustment->get_page_size());
}

// GTK keeps the value within the adjustment's range and signals only a real change.
void PassageScrollPort::jumpTo(double offset) { _adjustment->set_value(offset); }

std::optional<CvRect> PassageScrollPort::globalBox() const { return toplevelBoxOf(_widget); }

Timer PassageScrollPort::eachFrame(std::function<bool(double frameMs)> tick) {
  return frameTicks(_widget, std::move(tick));
}

void openProseRef(const ScreenContext& context, const RefMatch& ref) {
  ScreenContext own = context;
  // Arguments travel as strings: book 43, chapter 3 without a verse becomes "43", "3" and "1".
  openScreen("BibleReaderScreen", own,
             {{"book", std::to_string(ref.book.number())},
              {"chapter", std::to_string(ref.chapter)},
              {"verse", std::to_string(ref.verse.value_or(1))}});
}

}  // namespace cv
