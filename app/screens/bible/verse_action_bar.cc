// The reader's verse action bar.
#include "screens/bible/verse_action_bar.h"

#include <algorithm>

#include "l10n.h"
#include "platform/text.h"
#include "widgets/cv_layout.h"
#include "widgets/cv_sideways_wheel.h"
#include "widgets/highlight_palette_model.h"
#include "widgets/word_action_bar.h"
#include "widgets/word_action_bar_model.h"

namespace cv::detail {
namespace {

// Builds a bar with a header, a row of highlight swatches and a row of action buttons that scrolls
// sideways, and keeps it in step with its inputs. The constructor creates the widgets once and
// connects them to handlers that look up their action in `_in` when used. It then finishes through
// update, which replaces `_in`, pushes the new values into the existing widgets and calls apply
// for colours and sizes. A later update therefore changes both what the bar shows and what its
// buttons do, with no reconnecting.
constexpr double kWheelStep = 56;  // logical pixels per wheel notch

// Runs a copy of the action: an action that changes AppState rebuilds the bar, which replaces
// the inputs the action lives in.
void call(const std::function<void()>& action) {
  // The copy lives until the call returns, even if the original is destroyed meanwhile. An empty
  // action is skipped.
  if (auto fn = action) fn();
}

}  // namespace

// Starts from the scroller's own answer and only ever raises it, so that the row fits at the width
// it will really get, plus its scroll bar when it overflows.
void ActionRowScroll::get_preferred_height_for_width_vfunc(int width, int& minimum,
                                                           int& natural) const {
  Gtk::ScrolledWindow::get_preferred_height_for_width_vfunc(width, minimum, natural);
  const Gtk::Widget* row = get_child();
  const Gtk::Widget* bar = get_hscrollbar();
  if (row == nullptr || bar == nullptr || !row->get_visible()) return;
  // The row is laid out at its least width once that exceeds the scroller's (its buttons'
  // labels then wrap onto more lines than at its natural width), and the scroll bar shows.
  int rowMinimum = 0, rowNatural = 0;
  row->get_preferred_width(rowMinimum, rowNatural);
  int rowLow = 0, rowHigh = 0;
  // A row needing at least 500 in a width of 360 is measured at 500, and the scroll bar's height
  // is added below. A row needing 300 is measured at the full 360 and gets no such addition.
  row->get_preferred_height_for_width(std::max(rowMinimum, width), rowLow, rowHigh);
  minimum = std::max(minimum, rowLow);
  natural = std::max(natural, rowHigh);
  if (rowMinimum <= width) return;
  int barMinimum = 0, barNatural = 0;
  bar->get_preferred_height(barMinimum, barNatural);
  // The bar's natural height goes into the minimum as well, so even the tightest allocation leaves
  // room for it.
  minimum += barNatural;
  natural += barNatural;
}

// The order matters: when both flags are set, the filled icon wins.
char32_t bookmarkIcon(const VerseBarInputs& values) {
  if (values.allBookmarked) return verse_bar_icons::kBookmarkFilled;
  if (values.someBookmarked) return verse_bar_icons::kBookmarkAdd;
  return verse_bar_icons::kBookmarkEmpty;
}

VerseActionBar::VerseActionBar(VerseActionBarInputs inputs, const Theme& theme, double textScale)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL), _in(std::move(inputs)),
      _brush(verse_bar_icons::kBrush, CvIconFont::material, 16),
      _closeIcon(selection_icons::kClose, CvIconFont::material, 20) {
  set_name("verseActionBar");
  get_style_context()->add_class("cv-verse-action-bar");
  // Starts out empty; apply loads the rules once the theme's colours are known.
  _css = Gtk::CssProvider::create();
  get_style_context()->add_provider(_css, GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);

  // Header: brush, reference over the hint, close.
  _reference.set_name("verseActionBarReference");
  _hint.set_name("verseActionBarHint");
  _hint.set_text(L::get("dragToSelect"));
  for (Gtk::Label* l : {&_reference, &_hint}) {
    l->set_ellipsize(Pango::ELLIPSIZE_END);
    l->set_lines(1);
    l->set_xalign(0);
    l->set_single_line_mode(true);
  }
  // Keeps the show_all at the end of the constructor from revealing the hint, whose visibility
  // update decides.
  _hint.set_no_show_all(true);
  _texts.pack_start(_reference, Gtk::PACK_SHRINK);
  _texts.pack_start(_hint, Gtk::PACK_SHRINK);
  _texts.set_valign(Gtk::ALIGN_CENTER);
  _brush.set_valign(Gtk::ALIGN_CENTER);
  _close.set_name("verseActionBarClose");
  _close.set_relief(Gtk::RELIEF_NONE);
  _close.get_style_context()->add_class("cv-compact");
  _close.add(_closeIcon);
  _close.set_tooltip_text(L::get("cancel"));
  _close.set_valign(Gtk::ALIGN_CENTER);
  _close.signal_clicked().connect([this] { call(_in.onClose); });
  _header.pack_start(_brush, Gtk::PACK_SHRINK);
  _header.pack_start(_texts, Gtk::PACK_EXPAND_WIDGET);
  _header.pack_end(_close, Gtk::PACK_SHRINK);
  _header.set_margin_start(16);
  _header.set_margin_end(8);
  _header.set_margin_top(10);
  _column.pack_start(_header, Gtk::PACK_SHRINK);

  // Highlight row: the five colours, the style, removal.
  for (std::string_view name : kHighlightNames) {
    // An owned string, because the handler below captures it by value and runs long after this
    // loop has ended.
    const std::string color(name);
    auto* swatch = Gtk::make_managed<HighlightColorSwatch>(
        highlightSwatch(color), _in.values.activeColors.contains(color), [this, color] {
          // A copy: the action notifies, and the rebuild it causes replaces the inputs.
          if (auto fn = _in.onColor) fn(color);
        });
    swatch->set_name("colorSwatch-" + color);
    // Pushed in the order of kHighlightNames; update relies on this when it pairs swatch i with
    // name i.
    _colors.push_back(swatch);
    _swatches.pack_start(*swatch, Gtk::PACK_EXPAND_PADDING);
  }
  _style = Gtk::make_managed<HighlightStyleSwatch>(_in.values.style, [this] { call(_in.onStyle); });
  _style->set_name("styleSwatch");
  _remove = Gtk::make_managed<HighlightRemoveSwatch>(_in.values.anyHighlighted, [this] { call(_in.onRemove); });
  _remove->set_name("removeSwatch");
  _swatches.pack_start(*_style, Gtk::PACK_EXPAND_PADDING);
  _swatches.pack_start(*_remove, Gtk::PACK_EXPAND_PADDING);
  _swatches.set_margin_start(8);
  _swatches.set_margin_end(8);
  _column.pack_start(_swatches, Gtk::PACK_SHRINK);

  // Action row.
  auto button = [this](char32_t icon, const char* key, const char* name, std::function<void()> VerseActionBarInputs::*fn) {
    // The handler holds a pointer to the member, not the action itself, so each press runs
    // whatever action `_in` holds at that moment.
    auto* b = Gtk::make_managed<ActionBarButton>(icon, L::get(key), false, [this, fn] { call(_in.*fn); });
    b->set_name(name);
    _actions.pack_start(*b, Gtk::PACK_SHRINK);
    return b;
  };
  _copy = button(selection_icons::kCopy, "copy", "verseCopyButton", &VerseActionBarInputs::onCopy);
  _study = button(verse_bar_icons::kStudy, "study", "verseStudyButton", &VerseActionBarInputs::onStudy);
  _share = button(selection_icons::kShare, "share", "verseShareButton", &VerseActionBarInputs::onShare);
  _image = button(verse_bar_icons::kImage, "shareImage", "verseImageButton", &VerseActionBarInputs::onImage);
  _note = button(selection_icons::kNoteAdd, "note", "verseNoteButton", &VerseActionBarInputs::onNote);
  _bookmark = button(bookmarkIcon(_in.values), "bookmark", "verseBookmarkButton", &VerseActionBarInputs::onBookmark);
  _strongs = button(verse_bar_icons::kTranslate, "strongsAction", "verseStrongsButton", &VerseActionBarInputs::onStrongs);
  _strongs->set_no_show_all(true);
  _actionScroll.set_name("verseActionRow");
  // With vertical scrolling off, the row must get its full height from the layout, which is what
  // ActionRowScroll's height request provides.
  _actionScroll.set_policy(Gtk::POLICY_AUTOMATIC, Gtk::POLICY_NEVER);
  // A classic scrollbar, so a mouse user sees there is more and can drag it.
  _actionScroll.set_overlay_scrolling(false);
  _actionScroll.set_propagate_natural_height(true);
  _actionScroll.add(_actions);
  _actionScroll.add_events(Gdk::SCROLL_MASK | Gdk::SMOOTH_SCROLL_MASK);
  // The false connects this handler ahead of the scroller's default one, so returning true keeps
  // the default scrolling from acting on the same event.
  _actionScroll.signal_scroll_event().connect([this](GdkEventScroll* e) { return onActionWheel(e); }, false);
  _actionScroll.set_margin_start(8);
  _actionScroll.set_margin_end(8);
  _actionScroll.set_margin_bottom(10);
  _column.pack_start(_actionScroll, Gtk::PACK_SHRINK);

  _width = Gtk::make_managed<CvContentWidth>(640, true);
  _width->add(_column);
  pack_start(*_width, Gtk::PACK_SHRINK);
  show_all();
  // Comes last because update uses the swatches and buttons made above. The by-value parameter
  // takes the contents of `_in` first, and the body then moves them back, so this is not a
  // self-move.
  update(std::move(_in), theme, textScale);
}

// Lists the buttons from left to right as packed, with the Strong's button at the end only while
// it is shown.
std::vector<ActionBarButton*> VerseActionBar::actionButtons() const {
  std::vector<ActionBarButton*> out{_copy, _study, _share, _image, _note, _bookmark};
  if (strongsShown()) out.push_back(_strongs);
  return out;
}

// Reads the button's own visibility flag, which update sets, so the answer does not depend on
// whether the bar itself is on screen.
bool VerseActionBar::strongsShown() const { return _strongs->get_visible(); }

void VerseActionBar::update(VerseActionBarInputs inputs, const Theme& theme, double textScale) {
  _in = std::move(inputs);
  // Must be bound after the assignment above, since it refers to the new values inside `_in`.
  const VerseBarInputs& v = _in.values;
  const std::string reference = text::toU8(v.reference);
  if (_reference.get_text() != reference) _reference.set_text(reference);
  _hint.set_visible(v.showHint);
  for (std::size_t i = 0; i < _colors.size(); ++i) {
    // Matched by position: `_colors` was filled from the same list of names.
    _colors[i]->setSelected(v.activeColors.contains(std::string(kHighlightNames[i])));
  }
  _style->setStyle(v.style);
  _remove->setEnabled(v.anyHighlighted);
  _bookmark->setIcon(bookmarkIcon(v));
  _bookmark->setActive(v.bookmarkActive());
  // The presence of a handler is the switch: without onStrongs the button is hidden, and a later
  // update that supplies one brings it back.
  _strongs->set_visible(static_cast<bool>(_in.onStrongs));
  apply(theme, textScale);
}

void VerseActionBar::apply(const Theme& theme, double textScale) {
  const double scale = selectionTextScale(textScale);
  styleLabel(_reference, 14 * scale, 700, false, theme.colors.onSurface);
  styleLabel(_hint, 11 * scale, 400, false, tokensOf(theme).muted);
  _brush.setColor(theme.colors.primary);
  _closeIcon.setColor(theme.colors.onSurfaceVariant);
  for (auto* s : _colors) s->apply(theme);
  _style->apply(theme);
  _remove->apply(theme);
  // The Strong's button is styled even while hidden, so it already matches the theme when an
  // update reveals it.
  for (ActionBarButton* b : {_copy, _study, _share, _image, _note, _bookmark, _strongs}) b->apply(theme, textScale);
  std::string css = ".cv-verse-action-bar { background-color: " + theme.colors.surfaceContainerHigh.hex() +
                    "; border-radius: 20px 20px 0 0; box-shadow: 0 -3px 10px rgba(0,0,0,0.3);"
                    " transition: border-radius 200ms; }"
                    " .cv-verse-action-bar button.cv-compact { padding: 2px; min-height: 0; min-width: 0; }";
  // update runs this on every change of inputs, so the style sheet is parsed again only when its
  // text differs, which here means a new background colour.
  if (css != _cssText) {
    _cssText = css;
    _css->load_from_data(css);
  }
}

// The row only scrolls sideways: a vertical wheel turn moves it left or right.
bool VerseActionBar::onActionWheel(GdkEventScroll* event) {
  auto adj = _actionScroll.get_hadjustment();
  // How far the row can move in all. Content 500 wide in a page of 360 leaves 140; with nothing to
  // move, the event is left for other handlers.
  const double room = adj->get_upper() - adj->get_page_size() - adj->get_lower();
  if (room <= 0) return false;
  const double delta = cvSidewaysWheelNotches(*event) * kWheelStep;
  if (delta == 0) return false;
  // The highest value is the upper bound less one page, not the upper bound itself. With a room of
  // 140, notches of 56 go from 0 to 56, 112 and then 140.
  const double to = std::clamp(adj->get_value() + delta, adj->get_lower(), adj->get_upper() - adj->get_page_size());
  adj->set_value(to);
  // The event counts as handled even when the row already stands at its end, so a further turn
  // there does not pass on to a surrounding scroller.
  return true;
}

}  // namespace cv::detail
