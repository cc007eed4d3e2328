// The hymn editor.
#include "screens/hymns/hymn_edit_screen.h"

#include <algorithm>

#include "l10n.h"
#include "platform/text.h"
#include "screens/hymns/hymn_views.h"
#include "widgets/cv_dialog.h"
#include "widgets/cv_layout.h"
#include "widgets/cv_navigator.h"
#include "widgets/cv_page_keys.h"

namespace cv {
namespace {

// Builds an editing form from the stored or built-in text and writes it back through the hymn edit
// model. The constructor fills the title, one growing field per verse and the chorus; save() reads
// them all, plans the result to look for a problem, and either shows it and stays or stores the
// edit and closes. The order of _verses is the order of the text being edited, so a field's
// position is the old index by which highlights are moved. Reverting goes through a dialog whose
// answer arrives later in a callback.
std::u16string textOf(Gtk::TextView& view) { return text::toU16(view.get_buffer()->get_text().raw()); }

// One line of the view's font, logical pixels.
int lineHeightOf(Gtk::TextView& view) {
  int w = 0, h = 0;
  view.create_pango_layout("Xg")->get_pixel_size(w, h);
  // At least 1, so the line limits cannot collapse to zero.
  return std::max(h, 1);
}

// A scrolled text field as tall as its text at the width it gets, between `minLines` and
// `maxLines` lines of its font; past that it scrolls inside. The height is worked out from the
// text laid out at the view's width (a scrolled window alone asks its child for a height
// without a width, and a text view answers that from what it has laid out so far).
class GrowingField : public Gtk::ScrolledWindow {
 public:
  // A text change and a style change can both alter the height, so each queues a new size request.
  // The field keeps only a reference to the view, which has to live as long as the field uses it.
  GrowingField(Gtk::TextView& view, int minLines, int maxLines)
      : _view(view), _minLines(minLines), _maxLines(maxLines) {
    set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
    add(view);
    view.get_buffer()->signal_changed().connect(sigc::mem_fun(*this, &GrowingField::queue_resize));
    view.signal_style_updated().connect(sigc::mem_fun(*this, &GrowingField::queue_resize));
  }

 protected:
  Gtk::SizeRequestMode get_request_mode_vfunc() const override { return Gtk::SIZE_REQUEST_HEIGHT_FOR_WIDTH; }

  void get_preferred_height_vfunc(int& minimum, int& natural) const override {
    // Asked without a width, the text cannot be wrapped yet, so the smallest allowed height is the
    // answer.
    minimum = natural = _chromeHeight() + _viewMargins() + _minLines * lineHeightOf(_view);
  }

  void get_preferred_height_for_width_vfunc(int width, int& minimum, int& natural) const override {
    minimum = natural = _chromeHeight() + _contentHeight(width);
  }

 private:
  // The field's own border and padding, logical pixels.
  struct Chrome {
    int horizontal = 0, vertical = 0;
  };
  Chrome _chrome() const {
    auto style = const_cast<GrowingField*>(this)->get_style_context();
    const Gtk::StateFlags state = style->get_state();
    const Gtk::Border b = style->get_border(state);
    const Gtk::Border p = style->get_padding(state);
    return Chrome{b.get_left() + b.get_right() + p.get_left() + p.get_right(),
                  b.get_top() + b.get_bottom() + p.get_top() + p.get_bottom()};
  }
  int _chromeHeight() const { return _chrome().vertical; }
  int _viewMargins() const { return _view.get_top_margin() + _view.get_bottom_margin(); }

  // The view's height for the field's `width`, clamped to the line counts, logical pixels.
  int _contentHeight(int width) const {
    // The layout has to wrap where the view will, so border, padding and side margins come off
    // first. A result of zero or less leaves the layout unwrapped.
    const int textWidth = width - _chrome().horizontal - _view.get_left_margin() - _view.get_right_margin();
    auto layout = _view.create_pango_layout(_view.get_buffer()->get_text());
    layout->set_wrap(Pango::WRAP_WORD_CHAR);
    if (textWidth > 0) layout->set_width(textWidth * PANGO_SCALE);
    int w = 0, h = 0;
    layout->get_pixel_size(w, h);
    const int line = lineHeightOf(_view);
    // With a 20 pixel line and limits of 2 and 12, an empty field gets 40 pixels, a text of 100
    // keeps 100 and one of 300 stops at 240, each plus the margins. std::clamp needs _minLines not
    // to exceed _maxLines.
    return _viewMargins() + std::clamp(h, _minLines * line, _maxLines * line);
  }

  Gtk::TextView& _view;
  int _minLines, _maxLines;
};

}  // namespace

// The bar's title reads _target after the parameter was moved from, so _target must be declared
// before _bar in the class.
HymnEditScreen::HymnEditScreen(ScreenContext& context, HymnEditTarget target)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
      _context(context),
      _target(std::move(target)),
      _bar(L::get("editHymn") + " #" + std::to_string(_target.number)) {
  set_name("HymnEditScreen");
  get_style_context()->add_class("cv-page");
  _revert = &_bar.addIconAction(hymn_glyph::kRestore, L::get("revertOriginal"), [this] { revert(); });
  _revert->set_name("hymnEditRevert");
  // Keeps the show_all() at the end from revealing the button when there is no edit to revert.
  _revert->set_no_show_all(true);
  _revert->set_visible(_context.state.hasHymnEdit(_target.hymnalId, _target.number, _target.lang));
  _save.set_label(L::get("save"));
  _save.set_name("hymnEditSave");
  _save.set_relief(Gtk::RELIEF_NONE);
  _save.get_style_context()->add_class("cv-text-button");
  _save.signal_clicked().connect([this] { save(); });
  _bar.addAction(_save);
  pack_start(_bar, Gtk::PACK_SHRINK);

  const HymnText start = hymnEditStart(_context.state, _target);
  _problem.set_name("hymnEditProblem");
  _problem.set_xalign(0);
  _problem.set_line_wrap(true);
  _problem.get_style_context()->add_class("cv-error");
  _problem.set_no_show_all(true);
  _column.pack_start(_problem, Gtk::PACK_SHRINK);
  auto* titleLabel = Gtk::make_managed<Gtk::Label>(L::get("title"));
  titleLabel->set_xalign(0);
  titleLabel->get_style_context()->add_class("cv-section-label");
  titleLabel->set_mnemonic_widget(_title);
  _column.pack_start(*titleLabel, Gtk::PACK_SHRINK);
  _title.set_name("hymnEditTitle");
  _title.set_text(text::toU8(start.title()));
  _title.get_style_context()->add_class("cv-field");
  _column.pack_start(_title, Gtk::PACK_SHRINK);
  _column.pack_start(_verseBox, Gtk::PACK_SHRINK);
  // Stays at the opening count when fields are added, so save() can tell an emptied text from one
  // that had no verses.
  _startVerses = start.verses().size();
  for (const std::u16string& verse : start.verses()) _addVerseField(verse);
  _addVerse.set_name("hymnEditAddVerse");
  _addVerse.set_label(L::get("addVerse"));
  _addVerse.set_relief(Gtk::RELIEF_NONE);
  _addVerse.set_halign(Gtk::ALIGN_START);
  _addVerse.get_style_context()->add_class("cv-text-button");
  _addVerse.signal_clicked().connect([this] { addVerse(); });
  _column.pack_start(_addVerse, Gtk::PACK_SHRINK);
  _addArea(_column, L::get("chorus"), start.chorus(), 2, 8, &_chorus);
  _chorus.set_name("hymnEditChorus");

  cvBindPagePadding(_column, CvInsets{16, 12, 16, 0});
  _pad.pack_start(_column, Gtk::PACK_SHRINK);
  cvBindBottomInset(_pad, 24);
  _scroll.set_name("hymnEditScroll");
  _scroll.set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  _scroll.add(_pad);
  cvBindPageKeys(*this, [this] { return _scroll.get_vadjustment(); });
  pack_start(_scroll, Gtk::PACK_EXPAND_WIDGET);
  show_all();
}

Gtk::TextView& HymnEditScreen::_addArea(Gtk::Box& into, const std::string& label, const std::u16string& value,
                                        int minLines, int maxLines, Gtk::TextView* given) {
  auto* caption = Gtk::make_managed<Gtk::Label>(label);
  caption->set_xalign(0);
  caption->get_style_context()->add_class("cv-section-label");
  into.pack_start(*caption, Gtk::PACK_SHRINK);
  // The chorus passes its own member; a verse field gets a managed view that its container
  // deletes.
  Gtk::TextView& view = given != nullptr ? *given : *Gtk::make_managed<Gtk::TextView>();
  view.set_wrap_mode(Gtk::WRAP_WORD_CHAR);
  // Tab moves on to the next field instead of typing a tab.
  view.set_accepts_tab(false);
  view.set_left_margin(10);
  view.set_right_margin(10);
  view.set_top_margin(8);
  view.set_bottom_margin(8);
  view.get_buffer()->set_text(text::toU8(value));
  auto* scroll = Gtk::make_managed<GrowingField>(view, minLines, maxLines);
  scroll->set_shadow_type(Gtk::SHADOW_IN);
  scroll->get_style_context()->add_class("cv-note-field");
  into.pack_start(*scroll, Gtk::PACK_SHRINK);
  caption->set_mnemonic_widget(view);
  view.get_accessible()->set_name(label);
  return view;
}

Gtk::TextView& HymnEditScreen::_addVerseField(const std::u16string& value) {
  // Counted before the push below, so the first field is number 1.
  const std::string n = std::to_string(_verses.size() + 1);
  Gtk::TextView& view = _addArea(_verseBox, L::get("verse") + " " + n, value, 2, 12);
  view.set_name("hymnEditVerse_" + n);
  _verses.push_back(&view);
  return view;
}

void HymnEditScreen::addVerse() {
  Gtk::TextView& view = _addVerseField(u"");
  // The constructor's show_all() has already run, so new widgets must be shown here, before the
  // focus goes to one.
  _verseBox.show_all();
  view.grab_focus();
}

bool HymnEditScreen::save() {
  std::vector<std::u16string> verses;
  for (Gtk::TextView* view : _verses) verses.push_back(textOf(*view));
  const std::u16string title = text::toU16(_title.get_text().raw());
  const std::u16string chorus = textOf(_chorus);
  // The check uses the same raw fields that saveHymnEdit plans from again, so what passes here is
  // what gets stored.
  const HymnEditProblem problem = hymnEditProblem(planHymnSave(title, verses, chorus), _startVerses);
  if (problem != HymnEditProblem::none) {
    _problem.set_text(hymnEditProblemText(problem));
    _problem.show();
    // The message is at the top of the column and may be scrolled out of view.
    _scroll.get_vadjustment()->set_value(0);
    if (problem == HymnEditProblem::noTitle) {
      _title.grab_focus();
    } else if (!_verses.empty()) {
      _verses.front()->grab_focus();
    } else {
      _chorus.grab_focus();
    }
    return false;
  }
  saveHymnEdit(_context.state, _target, title, verses, chorus);
  _close();
  return true;
}

void HymnEditScreen::revert() {
  auto* dialog = Gtk::make_managed<CvDialog>(L::get("revertHymnAsk"), L::get("revertHymnWarn"));
  dialog->set_name("hymnRevertDialog");
  dialog->addAction(L::get("cancel"), false).set_name("hymnRevertCancel");
  Gtk::Button& yes = dialog->addAction(L::get("revert"), true, CvDialog::Style::filled);
  yes.set_name("hymnRevertConfirm");
  yes.get_style_context()->add_class("cv-danger");
  _context.outermostNavigator().presentFor<bool>(*dialog).onComplete(*this, [this](const Future<std::optional<bool>>& f) {
    // A future without a value, an empty answer and a plain no all leave the edit in place.
    if (f.hasValue() && f.value().value_or(false)) _revertNow();
  });
}

void HymnEditScreen::_revertNow() {
  revertHymnEdit(_context.state, _target);
  _close();
}

void HymnEditScreen::_close() {
  // Outside a navigator there is nothing to pop and the editor stays.
  if (CvNavigator* nav = CvNavigator::of(*this)) nav->pop();
}

}  // namespace cv
