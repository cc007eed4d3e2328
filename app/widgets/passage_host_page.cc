// A prose page on the passage hosting contract.
#include "widgets/passage_host_page.h"

#include <algorithm>
#include <cmath>

#include "app_state.h"
#include "cv_tokens.h"
#include "data/repository.h"
#include "widgets/cv_layout.h"
#include "widgets/cv_lazy_list.h"
#include "widgets/cv_page_keys.h"
#include "widgets/cv_theme_host.h"
#include "widgets/prose_links.h"
#include "widgets/record_read.h"
#include "widgets/selection_handles_model.h"

namespace cv {

namespace {

// Builds a scrolling page of text units whose words can be selected. The constructor picks a lazy
// list or a scrolled column, puts a scroll port between that body and the selection's controller,
// lays the action bar over it and wraps the result in the scope and the record widgets. Unit views
// come out of _newUnit, through the list's builder or makeUnit, and a new accent sends the built
// ones through restyleUnits. After a release, a queued step measures the handles against the bar
// and scrolls them clear, borrowing end space in _barRoom until the selection is gone.
constexpr int kSideInset = 20;
constexpr int kUnitSpacing = 14;
constexpr int kEndSpace = 24;  // below the last unit, above the tab bar

}  // namespace

PassageHostPage::PassageHostPage(const ScreenContext& context, Setup setup, std::map<int, std::u16string> texts)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
      _context(context),
      _listed(std::move(setup.units)),
      _look(std::move(setup.look)),
      _texts(std::move(texts)),
      _selection(
          _controller, [this](int unit) { return textOf(unit); }, [this] { return units(); }),
      _scope(_context, _selection, std::move(setup.info), std::move(setup.openRef)) {
  set_name("passage-host");
  // The port is made further down, so the lookup runs on demand and gives an empty pointer until
  // then.
  cvBindPageKeys(*this, [this] { return _port ? _port->adjustment() : Glib::RefPtr<Gtk::Adjustment>(); });
  _linkAccent = Rgba{tokensOf(_context.theme.theme()).accent};
  // A mem_fun slot on a widget is cut by sigc when the widget goes, so no connection is kept.
  _context.theme.signal_changed().connect(sigc::mem_fun(*this, &PassageHostPage::_themeChanged));
  Gtk::Widget* body = nullptr;
  if (setup.body == Body::lazyList) {
    _list = std::make_unique<CvLazyList>();
    _list->set_name("passage-list");
    _list->set_vexpand(true);
    _list->setBuilder([this](int row) -> std::unique_ptr<Gtk::Widget> {
      // The screen's unit list may name a unit without a text, on which _texts.at in _newUnit
      // would throw; such a row gets no view.
      if (row < 0 || row >= static_cast<int>(_rowUnits.size()) || !_texts.count(_rowUnits[row])) return nullptr;
      const int unit = _rowUnits[row];
      std::unique_ptr<PassageText> view = _newUnit(unit);
      view->set_margin_start(kSideInset);
      view->set_margin_end(kSideInset);
      view->set_margin_bottom(_look ? _look(unit).spaceBelow : kUnitSpacing);
      return view;
    });
    cvFollowBottomInset(*_list, [this](int inset) {
      _tabInset = inset;
      _applyEndSpace();
    });
    _port = std::make_unique<PassageScrollPort>(*_list, _controller);
    // Fills _rowUnits, through which the builder turns a row into its unit.
    reloadRows();
    body = _list.get();
  } else {
    _column.set_name("passage-column");
    _column.set_margin_start(kSideInset);
    _column.set_margin_end(kSideInset);
    _column.set_spacing(kUnitSpacing);
    cvFollowBottomInset(_column, [this](int inset) {
      _tabInset = inset;
      _applyEndSpace();
    });
    // The scroller starts empty; _seatColumn adds the column later.
    _scroll = std::make_unique<Gtk::ScrolledWindow>();
    _scroll->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
    _scroll->set_vexpand(true);
    _port = std::make_unique<PassageScrollPort>(*_scroll, _controller);
    body = _scroll.get();
  }
  _stack.add(*body);
  // The bar stays above the window's floating tab bar.
  _bar.set_valign(Gtk::ALIGN_END);
  cvBindBottomInset(_bar);
  _stack.add_overlay(_bar);
  _scope.add(_stack);

  // Each record wraps whatever is outermost so far: with both keys set the nesting from outside in
  // is _read, _progress, _scope.
  Gtk::Widget* outer = &_scope;
  if (!setup.progressKey.empty()) {
    _progress = std::make_unique<RecordProgress>(_context.state, setup.progressKey, *outer);
    outer = _progress.get();
  }
  if (!setup.readKey.empty()) {
    _read = std::make_unique<RecordRead>(_context.state, setup.readKey, *outer);
    outer = _read.get();
  }
  pack_start(*outer, true, true);

  // In a lazy list the row a press started in stays built while the drag scrolls it away, so
  // the gesture keeps its pointer grab.
  if (_list) _holdListener = _selection.listen([this] { _holdSelectedRow(); });
  _afterRelease.askForFrames(true);
  _releaseListener = _selection.released().listen([this] { _uncoverSoon(); });
  // _uncoverFocus only adds to _barRoom, so the room is given back here once nothing is selected.
  _roomListener = _selection.listen([this] {
    if (_selection.active() || _barRoom == 0) return;
    _barRoom = 0;
    _applyEndSpace();
  });
  show_all();
}

PassageHostPage::~PassageHostPage() { dispose(); }

void PassageHostPage::on_hierarchy_changed(Gtk::Widget* previous) {
  Gtk::Box::on_hierarchy_changed(previous);
  // get_toplevel gives the topmost ancestor even when that is no window, hence the second test.
  if (get_toplevel() && get_toplevel()->get_is_toplevel()) _seatColumn();
}

void PassageHostPage::show_all_vfunc() {
  Gtk::Box::show_all_vfunc();
  if (!_list && !_column.get_parent()) _column.show_all();
}

void PassageHostPage::_seatColumn() {
  // Runs at each change of hierarchy; once the column has a parent there is nothing left to do.
  if (_list || _column.get_parent()) return;
  _scroll->add(_column);
}

// The flag lets the destructor follow an explicit call. Dropping the listeners and the queued step
// first means none of them calls into the page while it is taken down.
void PassageHostPage::dispose() {
  if (_disposed) return;
  _disposed = true;
  _holdListener.reset();
  _releaseListener.reset();
  _roomListener.reset();
  _afterRelease.clear();
  _selection.dispose();
}

bool PassageHostPage::consumeBack() {
  if (!_selection.active()) return false;
  _selection.clear();
  return true;
}

std::optional<std::u16string> PassageHostPage::textOf(int unit) const {
  auto it = _texts.find(unit);
  if (it == _texts.end()) return std::nullopt;
  return it->second;
}

// The screen's list is passed on unfiltered, so users of it must expect units without a text. The
// fallback is ascending because the map is ordered by unit.
std::vector<int> PassageHostPage::units() const {
  if (_listed) return _listed();
  std::vector<int> out;
  out.reserve(_texts.size());
  for (const auto& entry : _texts) out.push_back(entry.first);
  return out;
}

Span PassageHostPage::_unitSpan(int unit, const UnitLook& look) {
  // Noted on each call, so _themeChanged compares with the accent the newest links carry.
  _linkAccent = Rgba{tokensOf(_context.theme.theme()).accent};
  return proseLinkSpan(_context.state.repo().bibleBooks(), _texts.at(unit), look.style, _linkAccent,
                       look.tint, [this](const RefMatch& ref) { _scope.openRef(ref); });
}

std::unique_ptr<PassageText> PassageHostPage::_newUnit(int unit) {
  UnitLook look = _look ? _look(unit) : UnitLook{};
  // The span is made before the look's matches are moved out.
  Span span = _unitSpan(unit, look);
  return std::make_unique<PassageText>(unit, _texts.at(unit), std::move(span), std::move(look.matches));
}

// The links carry the accent of the theme they were made in: a new brightness remakes them.
void PassageHostPage::_themeChanged() {
  if (Rgba{tokensOf(_context.theme.theme()).accent} == _linkAccent) return;
  restyleUnits();
}

void PassageHostPage::restyleUnits() {
  for (PassageText* view : _scope.unitViews()) {
    if (_texts.count(view->unit()) == 0) continue;
    // Only the look's style and tint count here; its matches and the space below are read when a
    // view is made.
    const UnitLook look = _look ? _look(view->unit()) : UnitLook{};
    view->setSpan(_unitSpan(view->unit(), look));
  }
}

// The view is released to Gtk::manage, so the container the screen packs it in owns it.
PassageText& PassageHostPage::makeUnit(int unit) { return *Gtk::manage(_newUnit(unit).release()); }

void PassageHostPage::reloadRows() {
  if (!_list) return;
  _rowUnits = units();
  // The held row is an index into the old list, so it is let go before the rows change; the next
  // selection change looks it up again.
  _list->holdRow(-1);
  _list->resetRows(static_cast<int>(_rowUnits.size()));
}

PassageText* PassageHostPage::unitView(int unit) const {
  for (PassageText* view : _scope.unitViews()) {
    if (view->unit() == unit) return view;
  }
  return nullptr;
}

Gtk::Widget& PassageHostPage::scrollable() {
  if (_list) return *_list;
  return *_scroll;
}

Glib::RefPtr<Gtk::Adjustment> PassageHostPage::adjustment() const { return _port->adjustment(); }

// Listened for only with a lazy list, so _list needs no check. With rows for units 3, 5 and 8 and
// the anchor in 5, row 1 is held; -1 holds none.
void PassageHostPage::_holdSelectedRow() {
  const auto sel = _selection.selection();
  int row = -1;
  if (sel) {
    auto it = std::find(_rowUnits.begin(), _rowUnits.end(), sel->anchor.verse);
    if (it != _rowUnits.end()) row = static_cast<int>(it - _rowUnits.begin());
  }
  if (_list->heldRow() != row) _list->holdRow(row);
}

void PassageHostPage::_applyEndSpace() {
  // A tab inset of 50 and a bar room of 30, for example, give 50 + 24 + 30 = 104.
  const int space = _tabInset + kEndSpace + _barRoom;
  if (_list) {
    _list->setInsets(16, space);
  } else if (_column.get_margin_bottom() != space) {
    _column.set_margin_bottom(space);
  }
}

void PassageHostPage::_uncoverSoon() {
  // The step runs after a drawn frame, when the bar and the lines are laid out (its build asks
  // for the frames it waits on: a page at rest draws none).
  _afterRelease.clear();
  // `grown` lives in the queued closure: it lasts over the frames of one release and starts false
  // for the next.
  _afterRelease.queue([this, grown = false]() mutable { return _uncoverFocus(grown); });
}

CvStep PassageHostPage::_uncoverFocus(bool& grown) {
  const auto sel = _selection.selection();
  if (!sel || _selection.dragging() || !_bar.showing()) return CvStep::done;
  const auto bar = _bar.globalBox();
  const auto viewport = _selection.viewportRect();
  // Without a box for the bar or the viewport there is nothing to measure against yet, so the step
  // tries again.
  if (!bar || !viewport) return CvStep::nextFrame;
  const HandleToGlobal toGlobal = [this](int unit, CvPoint local) {
    return _selection.globalOf(unit, local);
  };
  const bool start = focusIsStart(*sel);
  const auto focus = _selection.handleAt(start);
  if (!focus) return CvStep::done;
  double distance = scrollToUncover(*focus, start, bar->top(), toGlobal);
  // The other handle is lifted as well where it shows, as far as the focus's line stays in view.
  const auto other = _selection.handleAt(!start);
  // A handle's point lies at the bottom of its line; taking off the line height gives the line's
  // top.
  const auto focusTop = toGlobal(focus->unit, {focus->point.x, focus->point.y - focus->lineHeight});
  if (focusTop && handleShown(other, viewport, toGlobal)) {
    // If the focus needs 10, the other handle 60, and the focus's line starts 40 below the
    // viewport's top, the result is max(10, min(60, 40)) = 40.
    distance = std::max(distance, std::min(scrollToUncover(*other, !start, bar->top(), toGlobal),
                                           focusTop->y - viewport->top()));
  }
  if (distance <= 0) return CvStep::done;
  // With 80 to scroll and only 30 left, 80 > 30.5 and the room grows by 50. The half pixel absorbs
  // rounding, and `grown` keeps a second run from adding room again.
  if (distance > _port->maxOffset() - _port->offset() + 0.5 && !grown) {
    // A lazy list takes its new end at once; a column takes it in the next frame's layout.
    grown = true;
    _barRoom += static_cast<int>(std::ceil(distance - (_port->maxOffset() - _port->offset())));
    _applyEndSpace();
    if (distance > _port->maxOffset() - _port->offset() + 0.5) return CvStep::nextFrame;
  }
  // Whole pixels: a part offset is drawn rounded, which can leave the handle a pixel under.
  _port->jumpTo(std::min(std::ceil(_port->offset() + distance), _port->maxOffset()));
  return CvStep::done;
}

}  // namespace cv
