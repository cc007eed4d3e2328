// Navigation stacks with page transitions and modal layers.
#include "widgets/cv_navigator.h"

#include <algorithm>

namespace cv {
namespace {

// Keeps pages in a Gtk::Stack and lays modals, and pages pushed while a modal is open, over it as
// overlay layers. Going back takes away what is on top, down to the root page, which stays. What
// leaves is hidden or animated out at once but only queued; flushRemoved deletes it from a timer,
// so a handler inside a page or modal can close its own container. _modals and _layers run in
// parallel, a modal and its layer at the same index, and have to change together. Widgets find
// their navigator by walking up the parents to one that carries this key.
constexpr const char* kNavigatorKey = "cv-navigator";

// Hides every page under the top page, unless a transition still shows one. A hidden page is
// neither restyled nor measured, so a text-scale step or a theme change costs what shows only;
// a page shown again restyles then.
void hideCovered(const Gtk::Stack& stack, const std::vector<Gtk::Widget*>& pages) {
  if (stack.get_transition_running()) return;
  // Written as i + 1 < size because size() - 1 would wrap round to a huge number for an empty
  // list.
  for (std::size_t i = 0; i + 1 < pages.size(); ++i) pages[i]->hide();
}

}  // namespace

CvNavigator::CvNavigator() {
  set_data(kNavigatorKey, this);
  get_style_context()->add_class("cv-navigator");
  _stack.set_transition_duration(_transitionMs);
  _stack.set_hhomogeneous(false);
  _stack.set_vhomogeneous(false);
  _stack.set_interpolate_size(false);
  // A push's page below stays in sight until its slide ends.
  _stack.property_transition_running().signal_changed().connect([this] {
    if (!_stack.get_transition_running()) hideCovered(_stack, _pages);
  });
  add(_stack);
  _stack.show();
}

CvNavigator::CvNavigator(Gtk::Widget& rootPage) : CvNavigator() { setRootPage(rootPage); }

void CvNavigator::setRootPage(Gtk::Widget& rootPage) {
  g_return_if_fail(_pages.empty());
  _stack.add(rootPage);
  rootPage.show();
  _pages.push_back(&rootPage);
  _stack.set_visible_child(rootPage);
}

CvNavigator::~CvNavigator() {
  // The pending flush captures this, so it must not fire once the navigator is going.
  _removeTimer.cancel();
  // Children (and so open modals) are gone by now; each ended as dismissed in its destructor.
  for (CvModal* m : _modals) m->_navigator = nullptr;
}

void CvNavigator::forgetModal(CvModal& modal) {
  auto it = std::find(_modals.begin(), _modals.end(), &modal);
  if (it == _modals.end()) return;
  const auto index = it - _modals.begin();
  _modals.erase(it);
  _layers.erase(_layers.begin() + index);
}

void CvNavigator::setTransitionDuration(int ms) {
  _transitionMs = std::max(0, ms);
  _stack.set_transition_duration(_transitionMs);
}

void CvNavigator::push(Gtk::Widget& page) {
  if (!_modals.empty()) {
    pushAbove(page);
    return;
  }
  _stack.add(page);
  page.show();
  _pages.push_back(&page);
  // The stack uses the transition type when the visible child changes, so it has to be set first.
  _stack.set_transition_type(_transitionMs > 0 ? Gtk::STACK_TRANSITION_TYPE_SLIDE_LEFT : Gtk::STACK_TRANSITION_TYPE_NONE);
  _stack.set_visible_child(page);
  hideCovered(_stack, _pages);
  _changed.emit();
}

Future<void> CvNavigator::pushUntilPopped(Gtk::Widget& page) {
  // The promise lives on the heap and is freed by the callback below when the page object is
  // destroyed. For a popped page that is when the flush deletes it, so the future completes after
  // the pop() call has returned, not during it.
  auto* gone = new Promise<void>();
  Future<void> result = gone->future();
  page.add_destroy_notify_callback(gone, [](void* data) -> void* {
    auto* promise = static_cast<Promise<void>*>(data);
    promise->setValue();
    delete promise;
    return nullptr;
  });
  push(page);
  return result;
}

void CvNavigator::replace(Gtk::Widget& page) {
  if (pageOnTop()) {
    popAbove();
    pushAbove(page);
    return;
  }
  // The root is not replaced: with one page, or under a modal, this becomes a push. Otherwise the
  // last entry is overwritten, so root, A replaced by B gives root, B, while A stays in the stack
  // for the crossfade.
  if (!_modals.empty() || _pages.size() <= 1) {
    push(page);
    return;
  }
  Gtk::Widget* leaving = _pages.back();
  _pages.back() = &page;
  _stack.add(page);
  page.show();
  _stack.set_transition_type(_transitionMs > 0 ? Gtk::STACK_TRANSITION_TYPE_CROSSFADE : Gtk::STACK_TRANSITION_TYPE_NONE);
  _stack.set_visible_child(page);
  hideCovered(_stack, _pages);
  leaving->set_sensitive(false);
  _leaving.push_back(leaving);
  scheduleFlush();
  _changed.emit();
}

void CvNavigator::pushAbove(Gtk::Widget& page) {
  auto* layer = Gtk::make_managed<Gtk::EventBox>();
  layer->set_visible_window(true);
  layer->get_style_context()->add_class("cv-page");
  layer->add(page);
  // The modal count records what the page stands on. Pushed over two modals it stores 2; closing
  // one leaves 1, and since 2 > 1 closeModal takes the page down too.
  _above.push_back({layer, &page, _modals.size()});
  add_overlay(*layer);
  layer->show();
  page.show();
  _changed.emit();
}

// Needs a page in _above, and emits nothing: the caller's own step ends with the _changed signal.
void CvNavigator::popAbove() {
  AbovePage top = _above.back();
  _above.pop_back();
  top.layer->hide();
  top.page->set_sensitive(false);
  _deadAbove.push_back(top.layer);
  scheduleFlush();
}

void CvNavigator::scheduleFlush() {
  // A timer already running is kept, so removals close together share one flush. The 30 ms come on
  // top of the animation: for a 250 ms transition the flush is set for 280.
  if (!_removeTimer.active()) {
    _removeTimer = Timer::once(std::chrono::milliseconds(_transitionMs + 30), [this] { flushRemoved(); });
  }
}

bool CvNavigator::pop() {
  if (pageOnTop()) {
    popAbove();
    _changed.emit();
    return true;
  }
  if (!_modals.empty()) {
    closeModal(*_modals.back(), std::any{});
    return true;
  }
  if (_pages.size() <= 1) return false;
  Gtk::Widget* leaving = _pages.back();
  _pages.pop_back();
  // hideCovered may have hidden this page, and the stack does not switch to a hidden child.
  _pages.back()->show();
  _stack.set_transition_type(_transitionMs > 0 ? Gtk::STACK_TRANSITION_TYPE_SLIDE_RIGHT : Gtk::STACK_TRANSITION_TYPE_NONE);
  _stack.set_visible_child(*_pages.back());
  leaving->set_sensitive(false);
  _leaving.push_back(leaving);
  _removeTimer = Timer::once(std::chrono::milliseconds(_transitionMs + 30), [this] { flushRemoved(); });
  _changed.emit();
  return true;
}

bool CvNavigator::requestPop() {
  if (_modals.empty() && _pages.size() > 1) {
    // Only a stack page with no modal open is asked. If it consumes the request it stays, and the
    // answer is still true because the back was handled.
    if (auto* veto = dynamic_cast<CvBackVeto*>(_pages.back()); veto != nullptr && veto->consumeBack()) return true;
  }
  return pop();
}

void CvNavigator::popToRoot() {
  bool changed = false;
  while (!_above.empty()) {
    popAbove();
    changed = true;
  }
  while (!_modals.empty()) {
    closeModal(*_modals.back(), std::any{});
    changed = true;
  }
  if (_pages.size() > 1) {
    for (std::size_t i = 1; i < _pages.size(); ++i) {
      _pages[i]->set_sensitive(false);
      _leaving.push_back(_pages[i]);
    }
    _pages.resize(1);
    _pages.front()->show();
    _stack.set_transition_type(_transitionMs > 0 ? Gtk::STACK_TRANSITION_TYPE_SLIDE_RIGHT : Gtk::STACK_TRANSITION_TYPE_NONE);
    _stack.set_visible_child(*_pages.front());
    _removeTimer = Timer::once(std::chrono::milliseconds(_transitionMs + 30), [this] { flushRemoved(); });
    changed = true;
  }
  if (changed) _changed.emit();
}

void CvNavigator::flushRemoved() {
  // The queues are moved out first: deleting a page can complete a pushUntilPopped future, and
  // code run by that may queue more removals, which must not change the list being walked.
  auto leaving = std::move(_leaving);
  _leaving.clear();
  // A managed widget taken out of its container stays alive in gtkmm: delete it here.
  for (Gtk::Widget* w : leaving) {
    _stack.remove(*w);
    delete w;
  }
  auto dead = std::move(_deadLayers);
  _deadLayers.clear();
  for (Gtk::Overlay* layer : dead) {
    Gtk::Container::remove(*layer);
    delete layer;
  }
  auto deadAbove = std::move(_deadAbove);
  _deadAbove.clear();
  for (Gtk::EventBox* layer : deadAbove) {
    Gtk::Container::remove(*layer);
    delete layer;
  }
}

int CvNavigator::pageIndexOf(const Gtk::Widget& w) const {
  for (const Gtk::Widget* cur = &w; cur != nullptr; cur = cur->get_parent()) {
    if (cur->get_parent() == &_stack) {
      auto it = std::find(_pages.begin(), _pages.end(), cur);
      return it == _pages.end() ? -1 : static_cast<int>(it - _pages.begin());
    }
    // A page standing above the modals counts after the stack's pages (it has one below it).
    if (cur->get_parent() == this) {
      auto it = std::find_if(_above.begin(), _above.end(), [cur](const AbovePage& p) { return p.layer == cur; });
      // With two stack pages, the first page above the modals gets index 2. A modal's layer is not
      // in _above and gives -1.
      return it == _above.end() ? -1 : static_cast<int>(_pages.size() + (it - _above.begin()));
    }
  }
  return -1;
}

Future<std::any> CvNavigator::present(CvModal& modal) {
  if (modal._navigator != nullptr) return modal._promise.future();
  auto* layer = Gtk::make_managed<Gtk::Overlay>();
  layer->get_style_context()->add_class("cv-modal-layer");
  auto* scrim = Gtk::make_managed<Gtk::EventBox>();
  scrim->get_style_context()->add_class("cv-scrim");
  scrim->set_name("scrim");
  scrim->add_events(Gdk::BUTTON_PRESS_MASK | Gdk::BUTTON_RELEASE_MASK);
  scrim->signal_button_press_event().connect(
      [this, &modal](GdkEventButton* event) {
        if (event->button != 1) return false;
        // Just the topmost modal answers its scrim, yet the left press is consumed either way, so
        // it goes no further.
        if (topModal() == &modal && modal.dismissible()) closeModal(modal, std::any{});
        return true;
      },
      false);
  layer->add(*scrim);
  layer->add_overlay(modal);
  layer->signal_get_child_position().connect(
      [this, layer, &modal](Gtk::Widget* child, Gdk::Rectangle& rect) {
        if (child != &modal) return false;
        return positionPanel(*layer, modal, rect);
      },
      false);
  modal._navigator = this;
  _modals.push_back(&modal);
  _layers.push_back(layer);
  add_overlay(*layer);
  layer->show_all();
  modal.child_focus(Gtk::DIR_TAB_FORWARD);
  _changed.emit();
  return modal._promise.future();
}

bool CvNavigator::positionPanel(Gtk::Overlay& layer, CvModal& modal, Gdk::Rectangle& rect) {
  rect = modal.placement(layer.get_allocated_width(), layer.get_allocated_height());
  return true;
}

void CvNavigator::closeModal(CvModal& modal, std::any result) {
  auto it = std::find(_modals.begin(), _modals.end(), &modal);
  if (it == _modals.end()) return;
  const auto index = static_cast<std::size_t>(it - _modals.begin());
  _modals.erase(it);
  Gtk::Overlay* layer = _layers[index];
  // The layer goes at once from sight; it is destroyed later, outside the handler that may
  // have closed it from inside the modal.
  layer->hide();
  _layers.erase(_layers.begin() + static_cast<std::ptrdiff_t>(index));
  _deadLayers.push_back(layer);
  // Cleared before the promise and the signal, so a handler that calls close() again finds the
  // modal closed and does nothing.
  modal._navigator = nullptr;
  // Pages that stood above the closed modal go with it.
  while (!_above.empty() && _above.back().modalsBelow > _modals.size()) popAbove();
  modal._promise.setValue(result);
  modal._closed.emit(result);
  scheduleFlush();
  _changed.emit();
}

bool CvNavigator::dismissTopModal() {
  if (pageOnTop()) return false;
  CvModal* top = topModal();
  if (top == nullptr || !top->dismissible()) return false;
  closeModal(*top, std::any{});
  return true;
}

bool CvNavigator::handleBack() {
  if (pageOnTop()) return pop();
  if (CvModal* top = topModal()) {
    // A modal that may not be dismissed still uses up the back request, so it does not reach the
    // pages below.
    if (top->dismissible()) closeModal(*top, std::any{});
    return true;
  }
  if (_pages.size() > 1) return requestPop();
  return _rootBack ? _rootBack() : false;
}

CvNavigator* CvNavigator::of(const Gtk::Widget& w) {
  // Starts at the parent, so a navigator asked about itself finds the one around it. rootOf starts
  // at the widget itself and keeps the last hit, the outermost.
  for (const Gtk::Widget* cur = w.get_parent(); cur != nullptr; cur = cur->get_parent()) {
    if (void* nav = const_cast<Gtk::Widget*>(cur)->get_data(kNavigatorKey)) return static_cast<CvNavigator*>(nav);
  }
  return nullptr;
}

CvNavigator* CvNavigator::rootOf(const Gtk::Widget& w) {
  CvNavigator* found = nullptr;
  for (const Gtk::Widget* cur = &w; cur != nullptr; cur = cur->get_parent()) {
    if (void* nav = const_cast<Gtk::Widget*>(cur)->get_data(kNavigatorKey)) found = static_cast<CvNavigator*>(nav);
  }
  return found;
}

}  // namespace cv
