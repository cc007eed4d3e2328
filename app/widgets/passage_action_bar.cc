// The passage action bar: values from the selection and AppState, actions through AppState.
#include "widgets/passage_action_bar.h"

#include "l10n.h"
#include "platform/clipboard.h"
#include "platform/text.h"
#include "share_gtk.h"
#include "widgets/cv_theme_host.h"
#include "widgets/cv_toast_host.h"
#include "widgets/note_editor.h"
#include "widgets/passage_scope.h"

namespace cv {

namespace {

// Built on the first call and kept. It only serves to construct the word bar; _rebuild then passes
// the host's theme through update.
const Theme& fallbackTheme() {
  static const Theme theme = buildTheme(Brightness::light);
  return theme;
}

}  // namespace

PassageActionBar::PassageActionBar() : Gtk::Box(Gtk::ORIENTATION_VERTICAL) {
  set_name("passage-action-bar");
  get_style_context()->add_class("passage-action-bar");
  pack_start(_width, false, false);
  _width.show();
  // Keeps a show_all on a parent from revealing the empty bar; _rebuild alone decides when _width
  // is visible.
  _width.set_no_show_all(true);
  _width.hide();
}

PassageActionBar::~PassageActionBar() {
  // The key is shared and may outlive this bar, so the pointer to it is cleared, but only if no
  // other bar has become the target since.
  if (_key && _key->target == this) _key->target = nullptr;
}

// Most pages are opened and left without a selection: the bar's many widgets wait for one.
WordActionBar& PassageActionBar::_word() {
  if (!_bar) {
    _bar = std::make_unique<WordActionBar>(WordActionBarInputs{}, fallbackTheme(), 1.0);
    // The unique_ptr keeps ownership. _bar is declared after _width and so is destroyed before it.
    _width.add(*_bar);
  }
  return *_bar;
}

std::optional<CvRect> PassageActionBar::globalBox() const {
  if (!_values) return std::nullopt;
  return toplevelBoxOf(*this);
}

void PassageActionBar::on_hierarchy_changed(Gtk::Widget* previous) {
  Gtk::Box::on_hierarchy_changed(previous);
  _attachScope();
}

// Moves the bar from one scope to another: the old key, listeners and theme connection are
// released before the new scope's are taken. An unchanged scope returns early and keeps its
// subscriptions.
void PassageActionBar::_attachScope() {
  PassageScope* scope = PassageScope::maybeOf(*this);
  if (scope == _scope) return;
  if (_key && _key->target == this) _key->target = nullptr;
  _key.reset();
  _selectionListener.reset();
  _stateListener.reset();
  _themeChanged.disconnect();
  _scope = scope;
  if (_scope) {
    _key = _scope->selection().barKey();
    _key->target = this;
    _selectionListener = _scope->selection().listen([this] { _rebuild(); });
    _stateListener = _scope->context().state.listen([this] { _rebuild(); });
    _themeChanged = _scope->context().theme.signal_changed().connect([this] { _rebuild(); });
  }
  // Also runs without a scope, so that values from the old one are cleared and the bar hides.
  _rebuild();
}

// Needs both _scope and _values, which _rebuild checks before calling it.
WordActionBarInputs PassageActionBar::_inputs() {
  WordActionBarInputs in;
  in.title = _scope->info().title;
  in.quote = text::toU8(passageQuoteShown(_values->quote));
  in.style = _values->style;
  // The swatches answer for the values of the build that drew them.
  in.colorSelected = [state = &_scope->context().state, info = _scope->info(),
                      values = *_values](const std::string& color) {
    return passageColorSelected(*state, info, values, color);
  };
  in.canRemove = _values->canRemove;
  // The callbacks hold the bar and not the values, so each action checks the scope and uses the
  // values current at the time of the click.
  PassageActionBar* self = this;
  in.onColor = [self](const std::string& color) { self->chooseColor(color); };
  in.onStyle = [self] { self->cycleStyle(); };
  in.onRemove = [self] { self->remove(); };
  in.onCopy = [self] { self->copy(); };
  in.onShare = [self] { self->share(); };
  in.onNote = [self] { self->note(); };
  in.onClose = [self] { self->close(); };
  return in;
}

// Selection, state and theme changes all lead here, and the values are derived anew each time.
// With nothing to show it returns before _word(), so hiding never creates the word bar.
void PassageActionBar::_rebuild() {
  _values.reset();
  if (_scope) _values = passageBarValues(_scope->context().state, _scope->info(), _scope->selection());
  if (!_values) {
    _width.hide();
    return;
  }
  const CvThemeHost& theme = _scope->context().theme;
  _word().update(_inputs(), theme.theme(), theme.textScale());
  _width.show();
}

// Answers from the swatch as drawn, not from the state; before the word bar exists no colour is
// selected.
bool PassageActionBar::colorSelected(const std::string& color) {
  if (!_bar) return false;
  for (HighlightColorSwatch* swatch : _bar->colorSwatches()) {
    if (swatch->get_name() == "colorSwatch-" + color) return swatch->selected();
  }
  return false;
}

void PassageActionBar::chooseColor(const std::string& color) {
  if (!_scope || !_values) return;
  // A copy is needed because the state change can run _rebuild through the listener, which resets
  // _values while the call still reads them.
  const PassageBarValues values = *_values;
  passageSetColor(_scope->context().state, _scope->info(), values, color);
}

void PassageActionBar::cycleStyle() {
  if (!_scope || !_values) return;
  // Copied as in chooseColor; here the selection's style changes as well, and its listener also
  // leads to _rebuild.
  const PassageBarValues values = *_values;
  passageCycleStyle(_scope->context().state, _scope->info(), _scope->selection(), values);
}

void PassageActionBar::remove() {
  if (!_scope || !_values || !_values->canRemove) return;
  const PassageBarValues values = *_values;
  passageRemove(_scope->context().state, _scope->info(), _scope->selection(), values);
}

void PassageActionBar::copy() {
  if (!_scope || !_values) return;
  ScreenContext& context = _scope->context();
  // Takes the full selected text with its own line breaks, not the collapsed quote the bar
  // displays.
  context.clipboard.setText(withReference(_values->text, _scope->info().title));
  context.toasts.hideCurrent();
  context.toasts.show(L::get("copied"));
}

void PassageActionBar::share() {
  if (!_scope || !_values) return;
  shareFrom(_scope->context(), withReference(_values->text, _scope->info().title));
}

void PassageActionBar::note() {
  if (!_scope || !_values) return;
  // The note key needs the selection's anchor and focus, which _values does not hold.
  const auto selection = _scope->selection().selection();
  if (!selection) return;
  const std::string heading = passageNoteHeading(_scope->info().title, _values->quote);
  // The heading serves as both title and reference, so the quote in it is the one shortened by
  // passageNoteHeading.
  showNoteEditor(*this, _scope->context().state, passageNoteKey(_scope->info().itemKey, *selection),
                 heading, heading);
}

void PassageActionBar::close() {
  // Only the selection is cleared; the bar itself hides in _rebuild once there are no values.
  if (_scope) _scope->selection().clear();
}

}  // namespace cv
