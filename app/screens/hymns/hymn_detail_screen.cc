// The hymn page and its number dialog.
#include "screens/hymns/hymn_detail_screen.h"

#include <cmath>

#include "data/item_keys.h"
#include "l10n.h"
#include "platform/frame_scheduler.h"
#include "platform/text.h"
#include "routes/screen_registry.h"
#include "screens/hymns/hymn_presentation_screen.h"
#include "screens/hymns/hymn_views.h"
#include "share_gtk.h"
#include "theme.h"
#include "widgets/cv_icon.h"
#include "widgets/cv_layout.h"
#include "widgets/cv_navigator.h"
#include "widgets/cv_page_keys.h"
#include "widgets/cv_theme_host.h"
#include "widgets/cv_toast_host.h"
#include "widgets/display_settings.h"
#include "widgets/highlight_palette_model.h"
#include "widgets/note_card.h"
#include "widgets/note_editor.h"
#include "widgets/record_read.h"
#include "widgets/swipe_navigator.h"

namespace cv {
namespace {

// Builds the hymn page, its verse and chorus blocks and the dialog that jumps to a number. The
// constructor sets up the widgets once, and from then on the app state drives the page: taps, the
// bookmark and the language segments write to the state, whose listener runs _refresh. That
// compares the text the state now gives with the copy in _shown and rebuilds the blocks only when
// it differs; otherwise it updates them in place. Going to another hymn, by a swipe, an arrow or
// the dialog, replaces the screen, so one page keeps one hymn and one item key.
void setClass(Gtk::Widget& w, const char* name, bool on) {
  auto style = w.get_style_context();
  if (on) {
    style->add_class(name);
  } else {
    style->remove_class(name);
  }
}

}  // namespace

// ---- blocks

HymnBlockView::HymnBlockView(const HymnBlock& block) : _block(block) {
  set_name(block.chorus ? "hymnChorus" : "hymnVerse_" + std::to_string(block.number));
  auto* box = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 6);
  // The wider start margin keeps the chorus text clear of the 4 px bar that on_draw paints along
  // that edge, leaving 16 px between them.
  box->set_margin_start(block.chorus ? 20 : 14);
  box->set_margin_end(14);
  box->set_margin_top(12);
  box->set_margin_bottom(12);
  _label.set_text(block.label);
  _label.set_xalign(0);
  _label.get_style_context()->add_class("cv-kicker");
  _label.get_style_context()->add_class(block.chorus ? "cv-secondary" : "cv-primary");
  _text.set_text(text::toU8(block.text));
  _text.set_xalign(0);
  _text.set_line_wrap(true);
  _text.set_line_wrap_mode(Pango::WRAP_WORD_CHAR);
  _text.set_name("hymnBlockText");
  _text.setWidthFromMetrics(true);  // the block fills the column's width
  box->pack_start(_label, Gtk::PACK_SHRINK);
  box->pack_start(_text, Gtk::PACK_SHRINK);
  add(*box);
  show_all();
}

void HymnBlockView::setHighlighted(bool highlighted) {
  // _refresh calls this for all the blocks after a state change, so the early return limits the
  // redraw to blocks whose highlight really changed. A highlight alters paint and not size, so no
  // new layout is asked for.
  if (_block.highlighted == highlighted) return;
  _block.highlighted = highlighted;
  queue_draw();
}

void HymnBlockView::setFont(const std::optional<std::string>& families, double scale) {
  // The size 17 is also the line size hymnBlocksInView counts with. Made smaller here alone, more
  // blocks could fit the first frame than that count allows, and the page would open with a gap at
  // its foot.
  setLabelFont(_text, families, 17, 400, _block.chorus, scale);
}

bool HymnBlockView::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
  const Theme& theme = cvThemeOf(*this);
  const double w = get_allocated_width();
  const double h = get_allocated_height();
  cr->save();
  // A highlight takes the place of the chorus tint instead of being laid over it. The chorus bar
  // is painted after either fill, so a highlighted chorus can still be told from a verse.
  if (_block.highlighted) {
    const Rgba fill = highlightColor(theme);
    cvRoundedRectPath(cr, 0, 0, w, h, 12);
    cvSetSource(cr, fill.rgb, fill.alpha);
    cr->fill();
  } else if (_block.chorus) {
    cvRoundedRectPath(cr, 0, 0, w, h, 12);
    cvSetSource(cr, theme.colors.secondaryContainer, 0.5);
    cr->fill();
  }
  if (_block.chorus) {
    cr->rectangle(0, 6, 4, h - 12);
    cvSetSource(cr, theme.colors.secondary);
    cr->fill();
  }
  cr->restore();
  // The base class draws last, so what it paints lies over the fills above.
  return CvActivatableRow::on_draw(cr);
}

// ---- number dialog

HymnNumberDialog::HymnNumberDialog() : CvDialog(L::get("goToNumber"), static_cast<Gtk::Widget*>(nullptr)) {
  set_name("hymnNumberDialog");
  _field.set_name("hymnNumberField");
  // A visible caption over the field, a hint in it, and the caption as its accessible name.
  _caption.set_name("hymnNumberCaption");
  _caption.set_text(L::get("number"));
  _caption.set_xalign(0);
  _caption.get_style_context()->add_class("cv-section-label");
  _caption.set_mnemonic_widget(_field);
  _field.set_placeholder_text(L::get("hymnNumberHint"));
  _field.get_accessible()->set_name(L::get("number"));
  _field.get_accessible()->set_description(L::get("goToNumber"));
  _field.set_input_purpose(Gtk::INPUT_PURPOSE_DIGITS);
  // Enter is handled by the activate signal below, which calls _submit, so the field does not also
  // trigger a default button.
  _field.set_activates_default(false);
  _field.get_style_context()->add_class("cv-field");
  // Every change keeps the digits only, so pasted text with letters or blanks is cleaned too.
  _field.signal_changed().connect([this] {
    // The set_text below emits changed again while this handler is still running; the flag makes
    // that nested call return at once.
    if (_filtering) return;
    const std::string typed = _field.get_text();
    const std::string digits = hymnNumberDigits(typed);
    // Text that is already all digits is left alone, so ordinary typing never has its cursor
    // moved.
    if (digits == typed) return;
    _filtering = true;
    const int cursor = _field.get_position();
    _field.set_text(digits);
    // The cursor was read before set_text replaced the text, and the new text may be shorter: from
    // "No 12" with the cursor at 5, "12" remains and the cursor goes to 2.
    _field.set_position(std::min<int>(cursor, static_cast<int>(Glib::ustring(digits).size())));
    _filtering = false;
  });
  _field.signal_activate().connect([this] { _submit(); });
  _body.pack_start(_caption, Gtk::PACK_SHRINK);
  _body.pack_start(_field, Gtk::PACK_SHRINK);
  setBody(_body);
  _cancel = &addAction(L::get("cancel"), std::any{});
  _go = &addButton(L::get("go"), Style::filled, [this] { _submit(); });
  show_all();
  // Once the dialog stands in the window: the field takes the keys at once.
  _focusSoon = Timer::idle([this] {
    _field.grab_focus();
    return false;
  });
}

// Shared by Enter and the Go button. "12" closes the dialog with 12; an empty field, or a number
// too large for an int, closes it with no number. The result must stay an int, because
// showHymnNumberDialog reads it back as one.
void HymnNumberDialog::_submit() {
  const std::optional<int> number = parseHymnNumber(_field.get_text().raw());
  if (number) {
    close(*number);
  } else {
    close();
  }
}

Future<std::optional<int>> showHymnNumberDialog(ScreenContext& context) {
  auto& dialog = *Gtk::make_managed<HymnNumberDialog>();
  return cvShowDialog(context.navigator, dialog).then([](const std::any& r) { return cvResultAs<int>(r); });
}

// ---- the page

HymnDetailScreen::HymnDetailScreen(ScreenContext& context, Hymn hymn, std::string hymnalId, HymnList siblings)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
      _context(context),
      _hymn(std::move(hymn)),
      _hymnalId(std::move(hymnalId)),
      _siblings(siblings ? std::move(siblings) : std::make_shared<const std::vector<Hymn>>()),
      _itemKey(hymnKey(_hymnalId, _hymn.number())),
      _bar("#" + std::to_string(_hymn.number())) {
  // The initialisers have already turned a null sibling list into an empty one, so the code below
  // may dereference _siblings without a check. They also build _itemKey from the members, since
  // the parameters have been moved from by then.
  set_name("HymnDetailScreen");
  get_style_context()->add_class("cv-page");

  // App bar.
  _bar.addIconAction(hymn_glyph::kSlides, L::get("presentationMode"), [this] { present(); }).set_name("hymnPresent");
  _bar.addIconAction(hymn_glyph::kTextSize, L::get("display"), [this] {
    showDisplaySettings(*this, _context.state);
  }).set_name("hymnDisplay");
  // The handler changes the state and leaves the button alone; the new glyph arrives through the
  // listener and _refresh. The pointer has to be set before the first _refresh, which uses it in
  // _updateFavourite.
  _fav = &_bar.addIconAction(hymn_glyph::kBookmarkOff, L::get("bookmark"), [this] {
    _context.state.toggleFavHymnal(_hymnalId, _hymn.number());
  });
  _fav->set_name("hymnFavourite");
  _menu.set_name("hymnMenu");
  _menu.set_relief(Gtk::RELIEF_NONE);
  _menu.set_tooltip_text(L::get("more"));
  _menu.get_style_context()->add_class("cv-icon-button");
  _menu.set_valign(Gtk::ALIGN_CENTER);
  auto* moreIcon = Gtk::make_managed<CvIcon>(hymn_glyph::kMore, CvIconFont::material, CvAppBar::kIconSize);
  _menu.add(*moreIcon);
  _menuBox.set_margin_top(6);
  _menuBox.set_margin_bottom(6);
  const auto addItem = [this](const char* name, const std::string& label, std::function<void()> run) {
    auto* item = Gtk::make_managed<Gtk::ModelButton>();
    item->set_name(name);
    item->property_text() = label;
    item->signal_clicked().connect(std::move(run));
    _menuBox.pack_start(*item, Gtk::PACK_SHRINK);
  };
  addItem("hymnMenuEdit", L::get("edit"), [this] { openEditor(); });
  addItem("hymnMenuNote", L::get("note"), [this] { openNote(); });
  addItem("hymnMenuShare", L::get("share"), [this] { share(); });
  _menuBox.show_all();
  _menuPopover.add(_menuBox);
  // Without the show transition the menu takes its grab as it opens: taken at the transition's
  // end, the grab cancelled a press already on an item, whose release then ran nothing.
  _menuPopover.set_transitions_enabled(false);
  _menuPopover.get_style_context()->add_class("cv-menu");
  _menu.set_popover(_menuPopover);
  _bar.addAction(_menu);
  pack_start(_bar, Gtk::PACK_SHRINK);

  // Column.
  _number.set_name("hymnNumber");
  _number.set_xalign(0);
  _number.set_text(std::to_string(_hymn.number()));
  _number.get_style_context()->add_class("cv-primary");
  _column.pack_start(_number, Gtk::PACK_SHRINK);
  _title.set_name("hymnTitle");
  _title.set_xalign(0);
  _title.set_line_wrap(true);
  _column.pack_start(_title, Gtk::PACK_SHRINK);

  _langToggle.set_name("hymnLanguageToggle");
  _langToggle.set_halign(Gtk::ALIGN_START);
  // Only a hymn with an English text shows the toggle, so only it builds the segments' labels.
  for (auto [button, lang, key] : {std::tuple{&_segSn, "sn", "shona"}, std::tuple{&_segEn, "en", "english"}}) {
    if (!_hymn.hasEnglish()) break;
    button->set_label(L::get(key));
    button->set_name(std::string("hymnLang_") + lang);
    button->get_style_context()->add_class("cv-segment");
    // A copy with a name of its own, because a C++17 lambda cannot capture a structured binding.
    const std::string value = lang;
    button->signal_toggled().connect([this, value] {
      // _refresh sets the segments itself, which also emits toggled. Without this check, showing
      // the current language would write it back to the state and start another refresh.
      if (_settingSegments) return;
      _context.state.setHymnLang(value);
      _refresh();  // a choice of the shown language keeps its segment checked
    });
    _langToggle.pack_start(*button, Gtk::PACK_SHRINK);
  }
  _segSn.get_style_context()->add_class("cv-first");
  _segEn.get_style_context()->add_class("cv-last");
  // Keeps the show_all at the end of the constructor from revealing the toggle, whose visibility
  // _refresh decides. That call then skips the children as well, so they are shown separately
  // here. The edited mark and the dial button follow the same pattern.
  _langToggle.set_no_show_all(true);
  _langToggle.show_all_children();
  _column.pack_start(_langToggle, Gtk::PACK_SHRINK);

  _hint.set_name("hymnHint");
  auto* touch = Gtk::make_managed<CvIcon>(hymn_glyph::kTouch, CvIconFont::material, 16);
  touch->get_style_context()->add_class("cv-muted");
  _hint.pack_start(*touch, Gtk::PACK_SHRINK);
  auto* hintText = Gtk::make_managed<Gtk::Label>(L::get("tapToHighlight"));
  hintText->get_style_context()->add_class("cv-muted");
  hintText->get_style_context()->add_class("cv-body-small");
  hintText->set_xalign(0);
  // The hint gives way when the line is narrow, so the edited mark packed at the end keeps its
  // room.
  hintText->set_ellipsize(Pango::ELLIPSIZE_END);
  _hint.pack_start(*hintText, Gtk::PACK_EXPAND_WIDGET);
  _editMark.set_name("hymnEditedMark");
  auto* pencil = Gtk::make_managed<CvIcon>(hymn_glyph::kEdit, CvIconFont::material, 16);
  pencil->get_style_context()->add_class("cv-secondary");
  _editMark.pack_start(*pencil, Gtk::PACK_SHRINK);
  auto* editedText = Gtk::make_managed<Gtk::Label>(L::get("editedLocally"));
  editedText->get_style_context()->add_class("cv-secondary");
  editedText->get_style_context()->add_class("cv-body-small");
  _editMark.pack_start(*editedText, Gtk::PACK_SHRINK);
  _editMark.set_no_show_all(true);
  _editMark.show_all_children();
  _hint.pack_end(_editMark, Gtk::PACK_SHRINK);
  _column.pack_start(_hint, Gtk::PACK_SHRINK);
  _column.pack_start(_noteHolder, Gtk::PACK_SHRINK);
  _blocks.set_name("hymnBlocks");
  _column.pack_start(_blocks, Gtk::PACK_SHRINK);

  cvBindPagePadding(_column, CvInsets{16, 12, 16, 0}, 640);
  _pad.pack_start(_column, Gtk::PACK_SHRINK);
  cvBindBottomInset(_pad, 96);  // room for the floating button
  _scroll.set_name("hymnScroll");
  _scroll.set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  _scroll.add(_pad);
  cvBindPageKeys(*this, [this] { return _scroll.get_vadjustment(); });

  // Starts with no actions; _updateSwipe sets them further down, once the page is put together.
  _swipe = Gtk::make_managed<SwipeNavigator>(_scroll, nullptr, nullptr);
  // The whole page lets the arrows turn it: a turn may leave the focus on the dial-pad button
  // or the app bar (the stack hands the new page's focus on), and the next arrow still turns.
  _swipe->setKeyScope(*this);
  _overlay.add(*_swipe);
  _dial.set_name("hymnDialPad");
  _dial.set_tooltip_text(L::get("goToNumber"));
  _dial.get_style_context()->add_class("cv-filled-button");
  _dial.add(*Gtk::make_managed<CvIcon>(hymn_glyph::kDialpad, CvIconFont::material, 24));
  _dial.set_halign(Gtk::ALIGN_END);
  _dial.set_valign(Gtk::ALIGN_END);
  _dial.set_margin_end(16);
  _dial.set_size_request(56, 56);
  cvBindBottomInset(_dial, 16);
  _dial.signal_clicked().connect([this] { numberSearch(); });
  _dial.set_no_show_all(true);
  _dial.show_all_children();
  // Set once, since the sibling list is const and stays with the page: with no siblings there is
  // no hymn to jump to.
  _dial.set_visible(!_siblings->empty());
  _overlay.add_overlay(_dialLayer);

  // Built from the inside out: the progress widget is given the overlay and RecordRead is given
  // the progress widget, so RecordRead is the one packed into the page. Both record under the same
  // item key.
  auto* progress = Gtk::make_managed<RecordProgress>(_context.state, _itemKey, _overlay);
  pack_start(*Gtk::make_managed<RecordRead>(_context.state, _itemKey, *progress), Gtk::PACK_EXPAND_WIDGET);
  show_all();

  _updateSwipe();
  // Has to come after show_all. The first refresh hides the blocks that wait for the second frame,
  // and a later show_all would show them too early.
  _refresh();
  _sub = _context.state.listen([this] { _refresh(); });
  // A theme change alters the text scale and the bookmark's colour, which are set on the widgets
  // by hand; the blocks read their colours from the theme as they draw. track_obj drops the
  // connection when the page is destroyed.
  _context.theme.signal_changed().connect(sigc::track_obj([this] {
    _applyFonts();
    _updateFavourite();
  }, *this));
}

HymnDetailScreen::~HymnDetailScreen() = default;

void HymnDetailScreen::_updateSwipe() {
  const Hymn* next = hymnSibling(*_siblings, _hymn.number(), 1);
  const Hymn* prev = hymnSibling(*_siblings, _hymn.number(), -1);
  // The lambdas keep pointers into the sibling list, which stay valid because the page holds that
  // list and it is const. At either end of the list hymnSibling returns null and an empty function
  // is passed for that side.
  _swipe->setActions(next ? std::function<void()>([this, next] { openHymn(*next); }) : std::function<void()>(),
                     prev ? std::function<void()>([this, prev] { openHymn(*prev); }) : std::function<void()>());
}

void HymnDetailScreen::_refresh() {
  AppState& state = _context.state;
  HymnShownText shown = hymnShownText(state, _hymnalId, _hymn);
  // _hasShown forces the first build, even for a hymn whose text equals the empty _shown. The
  // comparison must come before the move below, which overwrites the old text.
  const bool textChanged = !_hasShown || shown.lang != _shown.lang || shown.edited != _shown.edited ||
                           shown.text.title() != _shown.text.title() || shown.text.verses() != _shown.text.verses() ||
                           shown.text.chorus() != _shown.text.chorus();
  _shown = std::move(shown);
  _hasShown = true;

  const std::string title = text::toU8(_shown.text.title());
  if (_title.get_text() != title) _title.set_text(title);
  _langToggle.set_visible(_hymn.hasEnglish());
  _settingSegments = true;
  // Any language other than "en" checks the Shona segment, so exactly one of the two is checked,
  // even just after a tap has unchecked the current one.
  _segSn.set_active(_shown.lang != "en");
  _segEn.set_active(_shown.lang == "en");
  _settingSegments = false;
  _editMark.set_visible(_shown.edited);

  _updateFavourite();

  // The card is given its title when it is made, so a new title, from a language change or an
  // edit, needs a new card; other state changes keep the one there. The test for an empty holder
  // covers the first run, when an empty title would equal the initial _noteTitle.
  if (_noteTitle != title || _noteHolder.empty()) {
    _noteTitle = title;
    _noteHolder.clear();
    _noteHolder.append(*Gtk::make_managed<NoteCard>(state, _itemKey, title));
  }

  // Each label gets its font once per change: new blocks are styled as they are built.
  const bool typefaceChanged = state.typeface() != _typeface;
  _typeface = state.typeface();
  if (textChanged) {
    _rebuildBlocks();
  } else {
    // Chorus blocks share index -1, so a tap on one updates them all here. The item key holds no
    // language, so highlights carry over between the two texts by verse place.
    for (HymnBlockView* view : _blockViews) view->setHighlighted(state.isHighlighted(_itemKey, view->block().index));
    // Needed only on this branch, because _rebuildBlocks ends by applying the fonts itself.
    if (typefaceChanged) _applyFonts();
  }
}

void HymnDetailScreen::_updateFavourite() {
  const bool fav = _context.state.isFavHymnal(_hymnalId, _hymn.number());
  _fav->icon().setGlyph(fav ? hymn_glyph::kBookmark : hymn_glyph::kBookmarkOff);
  _fav->icon().setColor(fav ? std::optional<Rgb>(_context.theme.theme().colors.secondary) : std::nullopt);
  setClass(*_fav, "cv-selected", fav);
}

void HymnDetailScreen::_rebuildBlocks() {
  _blocks.clear();
  // These are plain pointers to the widgets just removed from _blocks, so the two must be emptied
  // together.
  _blockViews.clear();
  const std::vector<HymnBlock> blocks = hymnBlocks(_context.state, _itemKey, _shown.text);
  // A page not yet shown lays out, in its first frame, only the blocks that can stand in the
  // navigator's height; the others show after that frame.
  std::size_t inView = blocks.size();
  const int height = _context.navigator.get_allocated_height();
  // A widget not yet laid out reports a height of 1, which says nothing about the page, so all the
  // blocks are then shown at once. So are they on a page already mapped, where a change of
  // language or an edit should not leave the lower verses out for a frame.
  if (!get_mapped() && height > 1) inView = hymnBlocksInView(blocks, _context.theme.textScale(), height);
  for (const HymnBlock& block : blocks) {
    auto* view = Gtk::make_managed<HymnBlockView>(block);
    const int index = block.index;
    // Captures the index by value, since the block itself lives in a list local to this method.
    // The tap only changes the state; the block is repainted when the listener runs _refresh.
    view->signal_activated().connect([this, index] { _context.state.toggleHighlight(_itemKey, index); });
    _blocks.append(*view);
    // Before the push, the size is this block's own place. With inView at 4, places 0 to 3 stay
    // visible and the fifth block is the first one hidden.
    if (_blockViews.size() >= inView) view->hide();
    _blockViews.push_back(view);
  }
  _applyFonts();
  if (inView < blocks.size()) {
    // whileAlive covers a page closed before that frame. The callback reads _blockViews when it
    // runs, so after another rebuild in between it shows the new blocks.
    _context.frames.afterNextFrame(whileAlive(*this, [this] {
      for (HymnBlockView* view : _blockViews) view->show();
    }));
  }
}

void HymnDetailScreen::_applyFonts() {
  const double scale = _context.theme.textScale();
  const std::optional<std::string> families = hymnReadingFamilies(_context.state.typeface());
  // The number passes no families, so the reading typeface does not affect it, though the text
  // scale does. Its size 40 and the title's 22 are the ones hymnBlocksInView counts for the head,
  // so change them together.
  setLabelFont(_number, std::nullopt, 40, 800, false, scale);
  setLabelFont(_title, families, 22, 700, false, scale);
  for (HymnBlockView* view : _blockViews) view->setFont(families, scale);
}

void HymnDetailScreen::share() {
  // Shares the text on screen: the language shown, with the user's edit if there is one.
  shareFrom(_context, text::toU8(hymnShareText(_hymn.number(), _shown.text)));
}

void HymnDetailScreen::present() {
  // Over the tab bar: on the outermost stack, with the text as shown (an edit included).
  CvNavigator& outer = _context.outermostNavigator();
  ScreenContext context = _context.on(outer);
  auto* page = dynamic_cast<HymnPresentationScreen*>(
      buildScreen("HymnPresentationScreen", context, _argsFor(_hymn.number())));
  // setImmersiveMode belongs to the concrete screen type, hence the cast; if the registry gives
  // anything else, nothing is pushed. The mode is set before the push, so the page has it when it
  // enters the stack.
  if (page == nullptr) return;
  page->setImmersiveMode(_immersive);
  outer.push(*page);
}

ScreenArgs HymnDetailScreen::_argsFor(int number) const {
  // Screen arguments are strings, so a hymn travels as its hymnal id and number and not as an
  // object.
  return {{"hymnal", _hymnalId}, {"number", std::to_string(number)}};
}

void HymnDetailScreen::openEditor() {
  // The editor starts from the built-in text of the shown language, never from the edit.
  ScreenArgs args = _argsFor(_hymn.number());
  args.set("lang", _shown.lang);
  openScreen("HymnEditScreen", _context, args);
}

void HymnDetailScreen::openNote() {
  // The note is filed under the item key, which has no language in it, so both languages share one
  // note; the title passed is the one now on screen.
  showNoteEditor(*this, _context.state, _itemKey, text::toU8(_shown.text.title()));
}

void HymnDetailScreen::numberSearch() {
  showHymnNumberDialog(_context).onComplete(*this, [this](const Future<std::optional<int>>& f) {
    // A dialog closed without a number ends here quietly. A number found among the siblings opens
    // that hymn, and one that is not, such as 999, brings up the "No results · #999" message and
    // leaves the page as it is.
    if (!f.hasValue() || !f.value()) return;
    const int number = *f.value();
    if (const Hymn* hymn = hymnByNumber(*_siblings, number)) {
      openHymn(*hymn);
    } else {
      _context.toasts.show(hymnNumberMissing(number));
    }
  });
}

void HymnDetailScreen::openHymn(const Hymn& hymn) {
  // Replaces this page instead of stacking a new one on it, so turning through ten hymns does not
  // leave ten pages to go back through.
  replaceScreen("HymnDetailScreen", _context, _argsFor(hymn.number()));
}

}  // namespace cv
