// The passage selection wired into the shared selection handles.
#include "widgets/passage_selection_handles.h"

#include "widgets/cv_theme_host.h"
#include "widgets/passage_scope.h"

namespace cv {

PassageSelectionHandles::PassageSelectionHandles(Gtk::Overlay& stack) : _stack(stack) {
  _hierarchy = _stack.signal_hierarchy_changed().connect([this](Gtk::Widget*) { _attachScope(); });
  _attachScope();
}

PassageSelectionHandles::~PassageSelectionHandles() {
  _hierarchy.disconnect();
  _themeChanged.disconnect();
  // The handle views leave the stack while it is still whole.
  _handles.reset();
}

void PassageSelectionHandles::_attachScope() {
  PassageScope* scope = PassageScope::maybeOf(_stack);
  if (scope == _scope) return;
  _selectionListener.reset();
  _scrollListener.reset();
  _themeChanged.disconnect();
  _handles.reset();
  _adjustment.reset();
  _scope = scope;
  if (!_scope) return;
  PassageSelection& selection = _scope->selection();
  ScreenContext& context = _scope->context();
  _handles = std::make_unique<SelectionHandles>(_stack, context.frames, _inputs());
  // Right above the content: the action bar and any later layers stay on top of the handles.
  _stack.reorder_overlay(_handles->handleView(true), 0);
  _stack.reorder_overlay(_handles->handleView(false), 1);
  _handles->setColor(context.theme.theme().colors.primary);
  _selectionListener = selection.listen([this] { _update(); });
  // The controller tells of every scroll and of a new scrollable; only the latter needs news.
  _scrollListener = selection.controller().listen([this] {
    auto* port = dynamic_cast<PassageScrollPort*>(_scope->selection().controller().port());
    if ((port ? port->adjustment() : Glib::RefPtr<Gtk::Adjustment>()) != _adjustment) _update();
  });
  _themeChanged = context.theme.signal_changed().connect([this] {
    if (_handles) _handles->setColor(_scope->context().theme.theme().colors.primary);
  });
}

void PassageSelectionHandles::_update() {
  if (_handles) _handles->update(_inputs());
}

SelectionHandlesInputs PassageSelectionHandles::_inputs() {
  PassageSelection& selection = _scope->selection();
  auto* port = dynamic_cast<PassageScrollPort*>(selection.controller().port());
  _adjustment = port ? port->adjustment() : Glib::RefPtr<Gtk::Adjustment>();
  SelectionHandlesInputs in;
  in.active = selection.active();
  in.spotOf = [&selection](bool start) { return selection.handleAt(start); };
  in.linkFor = [&selection](int unit) -> HandleLink& { return selection.linkFor(unit); };
  in.toGlobal = [&selection](int unit, CvPoint local) { return selection.globalOf(unit, local); };
  in.viewportRect = [&selection] { return selection.viewportRect(); };
  in.onGrab = [&selection](bool start) { selection.grabHandle(start); };
  in.onDrag = [&selection](CvPoint global) { selection.update(global); };
  in.onDragEnd = [&selection] { selection.end(); };
  in.scrollController = _adjustment;
  return in;
}

}  // namespace cv
