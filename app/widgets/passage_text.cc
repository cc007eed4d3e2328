// A passage unit: overlays merged into one rich-text view, note icons, selection gestures.
#include "widgets/passage_text.h"

#include <cassert>

#include "l10n.h"
#include "platform/text.h"
#include "widgets/cv_icon.h"
#include "widgets/cv_theme_host.h"
#include "widgets/note_editor.h"
#include "widgets/passage_scope.h"

namespace cv {

RichStyle passageBaseStyle(const Theme& theme) {
  RichStyle style;
  style.families = {"PT Serif"};
  style.size = 17;
  style.lineHeight = 1.5;
  style.color = Rgba{theme.colors.onSurface};
  return style;
}

namespace {

// Built once, on first use, for a view that has neither a scope nor a theme host above it.
const Theme& fallbackTheme() {
  static const Theme theme = buildTheme(Brightness::light);
  return theme;
}

}  // namespace

// The paragraph is handed closures over _text rather than values, so hit-tests read the layout,
// position and size as they are at that moment. The closures capture `this`, so the view must stay
// at one address.
PassageText::PassageText(int unit, std::u16string text, Span span, std::vector<TextRange> matches)
    : _unit(unit),
      _plain(std::move(text)),
      _span(std::move(span)),
      _matches(std::move(matches)),
      _paragraph(LayoutParagraph::Source{
          [this]() -> const RichLayout* { return &_text.layout(); },
          [this]() -> std::optional<CvPoint> {
            auto box = toplevelBoxOf(_text);
            if (!box) return std::nullopt;
            return CvPoint{box->x, box->y};
          },
          [this] {
            const auto a = _text.get_allocation();
            return std::pair<double, double>(a.get_width(), a.get_height());
          }}) {
  // Selection ranges and note positions are offsets into _plain but are drawn on the span; if the
  // two texts differed, they would mark the wrong characters.
  assert(spanText(_span) == _plain && "a passage unit's span must spell its text");
  _text.set_name("passage-unit-" + std::to_string(_unit));
  _text.add_events(Gdk::BUTTON_PRESS_MASK | Gdk::BUTTON_RELEASE_MASK | Gdk::POINTER_MOTION_MASK |
                   Gdk::BUTTON_MOTION_MASK);
  add(_text);
  _text.show();
  // Connected ahead of the default handler, which would otherwise answer first with the overlay's
  // own placement.
  signal_get_child_position().connect(sigc::mem_fun(*this, &PassageText::_iconPosition), false);

  _press = Gtk::GestureLongPress::create(_text);
  _drag = Gtk::GestureDrag::create(_text);
  _press->set_button(GDK_BUTTON_PRIMARY);
  _drag->set_button(GDK_BUTTON_PRIMARY);
  // Grouped gestures share the state of the press, so recognising the hold does not cancel the
  // drag that has to follow it.
  _drag->group(_press);
  // Ahead of the text's own handlers: in the bubble phase the motion of the held button never
  // reaches them, and a hold would select the held word only.
  _press->set_propagation_phase(Gtk::PHASE_CAPTURE);
  _drag->set_propagation_phase(Gtk::PHASE_CAPTURE);
  _press->signal_pressed().connect([this](double x, double y) { holdStarted(x, y); });
  _drag->signal_drag_update().connect([this](double, double) {
    double x = 0, y = 0;
    if (_drag->get_point(_drag->get_last_updated_sequence(), x, y)) holdMoved(x, y);
  });
  _drag->signal_drag_end().connect([this](double dx, double dy) {
    if (_holding) {
      holdEnded();
      return;
    }
    double x = 0, y = 0;
    // A release that ends no hold counts as a click if it moved less than 8 px on both axes: (5,
    // -7) does, (8, 0) does not. Start plus offset is the release point.
    if (std::abs(dx) < 8 && std::abs(dy) < 8 && _drag->get_start_point(x, y)) clicked(x + dx, y + dy);
  });
  _drag->signal_cancel().connect([this](GdkEventSequence*) {
    // A cancelled press must end the hold too, or the selection would go on treating its last
    // point as a live drag.
    if (_holding) holdEnded();
  });
  restyle();
}

PassageText::~PassageText() {
  // The key and the handle link live on in the selection, so they must drop their pointers to
  // _paragraph before it is destroyed.
  _unregisterTargets();
  if (_scope) _scope->removeUnitView(*this);
}

CvPoint PassageText::_global(double x, double y) const {
  const auto [gx, gy] = _text.toToplevel(x, y);
  return {gx, gy};
}

void PassageText::holdStarted(double x, double y) {
  if (!_scope) return;
  _holding = true;
  _scope->selection().start(_global(x, y));
}

void PassageText::holdMoved(double x, double y) {
  // The drag reports motion from the press onwards; until the long press is recognised, that
  // motion must not extend a selection.
  if (!_scope || !_holding) return;
  _scope->selection().update(_global(x, y));
}

void PassageText::holdEnded() {
  _holding = false;
  if (_scope) _scope->selection().end();
}

void PassageText::clicked(double x, double y) {
  if (!_scope) return;
  // A link, or a note icon, answers its own tap and nothing else happens.
  if (TapHandler tap = _text.tapHandlerAt(x, y)) {
    (*tap)();
    return;
  }
  PassageSelection& selection = _scope->selection();
  const auto hit = selection.offsetAt(_global(x, y));
  if (hit && hit->unit == _unit) {
    const int n = static_cast<int>(_plain.size());
    if (const PassageNote* note = _notes ? passageNoteAt(*_notes, _unit, n, hit->offset) : nullptr) {
      _openNote(note->key, passageNoteTitle(*note, _scope->info().title));
      return;
    }
  }
  selection.clear();
}

void PassageText::_openNote(const std::string& key, const std::string& title) {
  if (!_scope) return;
  showNoteEditor(*this, _scope->context().state, key, title);
}

void PassageText::on_hierarchy_changed(Gtk::Widget* previous) {
  Gtk::Overlay::on_hierarchy_changed(previous);
  _attachScope();
}

void PassageText::_attachScope() {
  PassageScope* scope = PassageScope::maybeOf(*this);
  if (scope == _scope) return;
  _detachScope();
  _scope = scope;
  if (_scope) {
    PassageSelection& selection = _scope->selection();
    _key = selection.keyFor(_unit);
    _selectionListener = selection.listen([this] { _selectionChanged(); });
    _scope->addUnitView(*this);
    // A view that is already mapped gets no further on_map() for this scope, so it registers here;
    // an unmapped one waits for on_map().
    if (get_mapped()) _registerTargets();
  }
  restyle();
}

void PassageText::_detachScope() {
  // Runs first, while _key and _link still point at what must forget this view. The listener goes
  // before _scope becomes null, because _selectionChanged() uses _scope unchecked.
  _unregisterTargets();
  _selectionListener.reset();
  if (_scope) _scope->removeUnitView(*this);
  _scope = nullptr;
  _key.reset();
  _link = nullptr;
  _shown.reset();
}

void PassageText::scopeGone(PassageScope& scope) {
  if (_scope != &scope) return;
  _detachScope();
}

void PassageText::on_map() {
  Gtk::Overlay::on_map();
  _registerTargets();
}

void PassageText::on_unmap() {
  _unregisterTargets();
  Gtk::Overlay::on_unmap();
}

void PassageText::_registerTargets() {
  if (_key) _key->target = &_paragraph;
  if (_scope) _followLink(_scope->selection().selection());
}

void PassageText::_unregisterTargets() {
  // Views of the same unit share one key, so another view may have registered in the meantime; its
  // target is left in place.
  if (_key && _key->target == &_paragraph) _key->target = nullptr;
  if (_link) _link->detach(&_paragraph);
}

void PassageText::_followLink(const std::optional<WordSelection>& sel) {
  HandleLink* wanted = nullptr;
  // With a selection over units 2 to 4, units 2 and 4 hold a link and unit 3 holds none.
  if (_scope && sel && (sel->firstVerse() == _unit || sel->lastVerse() == _unit)) {
    wanted = &_scope->selection().linkFor(_unit);
  }
  if (_link && _link != wanted) _link->detach(&_paragraph);
  _link = wanted;
  if (!_link) return;
  // The handles sit at this text's painted origin, in toplevel coordinates.
  _link->attach(&_paragraph, [this]() -> std::optional<CvPoint> {
    const auto box = toplevelBoxOf(_text);
    if (!box) return std::nullopt;
    return CvPoint{box->x, box->y};
  });
}

std::optional<TextRange> PassageText::_selectedHere(const std::optional<WordSelection>& sel) const {
  if (!sel) return std::nullopt;
  auto range = sel->rangeIn(_unit, static_cast<int>(_plain.size()));
  // An empty range counts as no selection, so a unit that is merely touched does not look changed
  // and lay its text out again.
  if (!range || range->start >= range->end) return std::nullopt;
  return range;
}

// A drag notifies every unit on each new focus word; only the units whose selected part
// changed lay their text out again.
void PassageText::_selectionChanged() {
  const auto sel = _scope->selection().selection();
  if (_selectedHere(sel) != _shownSelection) {
    restyle();
    return;
  }
  // An unchanged part can still gain or lose an end: when unit 3 is wholly selected and the
  // selection grows from units 2-3 to 2-4, its range stays the same but the end handle moves on to
  // unit 4.
  _followLink(sel);
}

void PassageText::setSpan(Span span) {
  assert(spanText(span) == _plain && "a passage unit's span must spell its text");
  _span = std::move(span);
  restyle();
}

void PassageText::restyle() {
  if (!_scope) {
    _shownSelection.reset();
    _shown.reset();
    const CvThemeHost* host = CvThemeHost::of(*this);
    _text.setText(flattenSpan(_span, passageBaseStyle(host ? host->theme() : fallbackTheme())),
                  host ? host->textScale() : 1.0);
    ++_builds;
    _ownedButtons.clear();
    _noteButtons.clear();
    _clicks.clear();
    _noteOffsets.clear();
    _notes.reset();
    return;
  }
  _show(_layers());
}

void PassageText::stateChanged() {
  if (!_scope) return;
  PassageUnitLayers layers = _layers();
  // A state change that leaves this unit's look alone skips the new text layout.
  if (_shown && sameLook(*_shown, layers)) {
    // The tap rule reads the passage's notes as they are now.
    _notes = layers.notes;
    return;
  }
  _show(std::move(layers));
}

PassageUnitLayers PassageText::_layers() const {
  const ScreenContext& context = _scope->context();
  const int n = static_cast<int>(_plain.size());
  return passageUnitLayers(context.state, context.theme.theme(), _scope->info(), _unit, n, _matches,
                           _scope->selection().selection(), _scope->notes());
}

void PassageText::_show(PassageUnitLayers layers) {
  const ScreenContext& context = _scope->context();
  const Theme& theme = context.theme.theme();
  const auto sel = _scope->selection().selection();
  _shownSelection = _selectedHere(sel);
  Span merged = overlaySpan(_span, layers.overlays);
  _notes = layers.notes;
  if (!layers.icons.empty()) {
    // The icons follow the whole text, so offsets from 0 to _plain.size() mean the same in the
    // merged span as in _plain.
    std::vector<Span> children{merged};
    for (const PassageNote& note : layers.icons) {
      const std::string title = passageNoteTitle(note, _scope->info().title);
      InlineView icon;
      icon.glyph = static_cast<char16_t>(kNoteGlyph);
      icon.families = {cvIconFamily(CvIconFont::material)};
      icon.size = 16;
      icon.color = Rgba{theme.colors.tertiary};
      icon.accessibleName = L::get("myNote");
      // Key and title are copied into the handler, which lives on after `note` and the loop are
      // gone.
      icon.onTap = std::make_shared<const std::function<void()>>(
          [this, key = note.key, title] { _openNote(key, title); });
      children.push_back(SpanNode::inlineView(std::move(icon)));
    }
    merged = SpanNode::parent(std::move(children));
  }
  _shown = std::move(layers);
  std::vector<InlineViewAt> views;
  _text.setText(flattenSpan(merged, passageBaseStyle(theme), &views), context.theme.textScale());
  ++_builds;

  // One transparent click target per icon, over its glyph, named for assistive technology.
  const bool same = views.size() == _noteButtons.size();
  if (!same) {
    _clicks.clear();
    _noteButtons.clear();
    _ownedButtons.clear();
    for (std::size_t i = 0; i < views.size(); ++i) {
      _ownedButtons.push_back(std::make_unique<Gtk::Button>());
      Gtk::Button* button = _ownedButtons.back().get();
      button->set_relief(Gtk::RELIEF_NONE);
      button->set_name("passage-note-icon");
      button->get_style_context()->add_class("passage-note-icon");
      button->set_opacity(0.0);
      add_overlay(*button);
      button->show();
      _noteButtons.push_back(button);
    }
  }
  _noteOffsets.clear();
  _clicks.resize(views.size());
  for (std::size_t i = 0; i < views.size(); ++i) {
    Gtk::Button* button = _noteButtons[i];
    _noteOffsets.push_back(views[i].offset);
    button->set_tooltip_text(views[i].view->accessibleName);
    button->get_accessible()->set_name(views[i].view->accessibleName);
    // A reused button would otherwise run its earlier icon's tap beside the new one. The shared
    // pointer held by the lambda keeps the handler alive after `views` is gone.
    _clicks[i].disconnect();
    _clicks[i] = button->signal_clicked().connect([tap = views[i].view->onTap] {
      if (tap) (*tap)();
    });
  }

  // The handle link follows this text while it holds one end of the selection.
  _followLink(sel);
}

// Centres a 24 px square on the icon's glyph: a box at x = 100 that is 16 wide has its centre at
// 108, which puts the button at 96. For other children it returns false, and the overlay places
// them itself.
bool PassageText::_iconPosition(Gtk::Widget* widget, Gdk::Rectangle& rect) {
  for (std::size_t i = 0; i < _noteButtons.size(); ++i) {
    if (_noteButtons[i] != widget || i >= _noteOffsets.size()) continue;
    const TextBox box = _text.layout().charBox(_noteOffsets[i]);
    const int size = 24;
    rect.set_x(static_cast<int>(box.x + box.width / 2 - size / 2.0));
    rect.set_y(static_cast<int>(box.y + box.height / 2 - size / 2.0));
    rect.set_width(size);
    rect.set_height(size);
    return true;
  }
  return false;
}

}  // namespace cv
