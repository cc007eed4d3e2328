// The note editor dialog over the styled-text model; the text view feeds the model every edit
// and cursor move and shows its masks as tags.
#include "widgets/note_editor.h"

#include <array>
#include <utility>

#include "app_state.h"
#include "data/item_keys.h"
#include "l10n.h"
#include "platform/text.h"
#include "platform/timer.h"
#include "widgets/cv_dialog.h"
#include "widgets/cv_icon_button.h"
#include "widgets/cv_theme_host.h"
#include "widgets/note_editor_model.h"

namespace cv {
namespace {

// Material icon code points.
constexpr char32_t kBoldGlyph = 0xE238;       // format_bold
constexpr char32_t kItalicGlyph = 0xE23F;     // format_italic
constexpr char32_t kUnderlineGlyph = 0xE249;  // format_underlined

constexpr int kContentWidth = 420;
constexpr int kMinLines = 6;
constexpr int kMinLinesCompact = 2;
constexpr int kMaxLines = 8;

// Edits one note under a fixed key. The buffer holds what is typed and the controller holds the
// text with its style masks: buffer signals push text and selection into the controller through
// _syncFromBuffer, and the controller's change callback redraws tags, buttons and hint. AppState
// is written in _save and _delete alone, so Cancel drops the edits.
class NoteEditorDialog : public CvDialog {
 public:
  NoteEditorDialog(AppState& state, std::string noteKey, const std::string& title,
                   const std::optional<std::string>& reference);

 protected:
  void on_map() override;

 private:
  struct Format {
    int mask;
    char32_t glyph;
    const char* tooltip;
    const char* name;
  };
  // The index ties three arrays together: _tags[i] and _formatButtons[i] belong to kFormats[i], so
  // a reorder here needs the same reorder where the tags are created.
  static constexpr std::array<Format, 3> kFormats = {{{note_mask::bold, kBoldGlyph, "bold", "noteBold"},
                                                      {note_mask::italic, kItalicGlyph, "italic", "noteItalic"},
                                                      {note_mask::underline, kUnderlineGlyph, "underlineStyle",
                                                       "noteUnderline"}}};

  void _syncFromBuffer();
  void _applyTags();
  void _updateButtons();
  void _setLines(int minLines);
  void _save();
  void _delete();

  AppState& _state;
  std::string _key;
  bool _hadNote = false;
  std::optional<std::string> _reference;
  // Declared after _key, because its initialiser reads _key to find the stored note.
  detail::NoteController _controller;
  // The marks the buffer's tags were last drawn from; empty at first, which matches a buffer
  // without tags.
  std::vector<int> _taggedMarks;
  // True while code fills the buffer; _syncFromBuffer then returns at once.
  bool _applying = false;

  Gtk::Box _column{Gtk::ORIENTATION_VERTICAL};
  Gtk::Label _heading;
  Gtk::Box _formats{Gtk::ORIENTATION_HORIZONTAL};
  std::array<CvIconButton*, 3> _formatButtons{};
  Gtk::Overlay _fieldOverlay;
  Gtk::ScrolledWindow _fieldScroll;
  Gtk::TextView _view;
  Gtk::Label _hint;
  Glib::RefPtr<Gtk::TextTag> _tags[3];
  Timer _focusSoon;
};

const RichNote* storedNote(const AppState& state, const std::string& key) { return state.richNote(key); }

NoteEditorDialog::NoteEditorDialog(AppState& state, std::string noteKey, const std::string& title,
                                   const std::optional<std::string>& reference)
    : CvDialog(L::get("note"), static_cast<Gtk::Widget*>(nullptr)),
      _state(state),
      _key(std::move(noteKey)),
      _controller(storedNote(state, _key)) {
  set_name("noteEditor");
  const RichNote* stored = storedNote(state, _key);
  // A stored but empty note counts as no note, so it gets no delete button.
  _hadNote = stored != nullptr && stored->isNotEmpty();
  // The caller's reference wins over the stored one; without it the stored one is carried along,
  // so saving does not lose it.
  _reference = reference ? reference : (stored != nullptr ? stored->ref : std::nullopt);

  _heading.set_text(_reference.value_or(title));
  _heading.set_name("noteHeading");
  _heading.set_xalign(0);
  _heading.set_line_wrap(true);
  _heading.get_style_context()->add_class("cv-note-heading");
  _column.pack_start(_heading, Gtk::PACK_SHRINK);

  _formats.set_spacing(4);
  _formats.set_margin_top(8);
  _formats.set_margin_bottom(8);
  for (std::size_t i = 0; i < kFormats.size(); ++i) {
    const Format& f = kFormats[i];
    auto* button = Gtk::make_managed<CvIconButton>(f.glyph, L::get(f.tooltip), CvIconFont::material, 20);
    button->set_name(f.name);
    button->get_style_context()->remove_class("cv-icon-button");
    button->get_style_context()->add_class("cv-format-button");
    // A button that cannot take focus leaves it in the text view, so typing can go on after a
    // click.
    button->set_can_focus(false);
    const int mask = f.mask;
    button->signal_clicked().connect([this, mask] {
      _controller.toggleFlag(mask);
      _updateButtons();
    });
    _formatButtons[i] = button;
    _formats.pack_start(*button, Gtk::PACK_SHRINK);
  }
  _column.pack_start(_formats, Gtk::PACK_SHRINK);

  Glib::RefPtr<Gtk::TextBuffer> buffer = _view.get_buffer();
  _tags[0] = buffer->create_tag("bold");
  _tags[0]->property_weight() = Pango::WEIGHT_BOLD;
  _tags[1] = buffer->create_tag("italic");
  _tags[1]->property_style() = Pango::STYLE_ITALIC;
  _tags[2] = buffer->create_tag("underline");
  _tags[2]->property_underline() = Pango::UNDERLINE_SINGLE;

  _view.set_name("noteField");
  _view.set_wrap_mode(Gtk::WRAP_WORD_CHAR);
  _view.set_accepts_tab(false);
  _fieldScroll.set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  _fieldScroll.set_propagate_natural_height(true);
  _fieldScroll.add(_view);
  _fieldScroll.get_style_context()->add_class("cv-note-field");
  _hint.set_text(L::get("noteHint"));
  _hint.set_name("noteHint");
  // The column's show_all below must not reveal the hint over stored text; its visibility follows
  // whether the text is empty.
  _hint.set_no_show_all(true);
  _hint.get_style_context()->add_class("cv-hint");
  _hint.set_halign(Gtk::ALIGN_START);
  _hint.set_valign(Gtk::ALIGN_START);
  _hint.set_margin_start(14);
  _hint.set_margin_top(8);
  _fieldOverlay.add(_fieldScroll);
  _fieldOverlay.add_overlay(_hint);
  _fieldOverlay.set_overlay_pass_through(_hint, true);
  _column.pack_start(_fieldOverlay, Gtk::PACK_EXPAND_WIDGET);
  _column.show_all();
  _setLines(kMinLines);

  // The stored text, then the model's masks on it. Inserting the text reports it to the
  // model, which already holds it: nothing changes there.
  _applying = true;
  buffer->set_text(text::toU8(_controller.text()));
  buffer->place_cursor(buffer->end());
  _applying = false;
  _applyTags();
  _hint.set_visible(_controller.text().empty());

  buffer->signal_changed().connect([this] { _syncFromBuffer(); });
  buffer->signal_mark_set().connect([this](const Gtk::TextIter&, const Glib::RefPtr<Gtk::TextMark>& mark) {
    auto b = _view.get_buffer();
    // The signal fires for any mark in the buffer, but just the two that bound the selection
    // matter to the controller.
    if (mark == b->get_insert() || mark == b->get_selection_bound()) _syncFromBuffer();
  });
  _controller.setOnChanged([this] {
    _applyTags();
    _updateButtons();
    _hint.set_visible(_controller.text().empty());
  });

  // The buttons go to the action row, or under the column when compact.
  _column.set_name("noteEditorBody");
  setBody(_column);
  setContentWidth(kContentWidth);

  if (_hadNote) {
    Gtk::Button& del = addButton(L::get("delete"), Style::text, [this] { _delete(); });
    del.set_name("noteDelete");
    del.get_style_context()->add_class("cv-danger-text");
  }
  addButton(L::get("cancel"), Style::text, [this] { close(); }).set_name("noteCancel");
  addButton(L::get("save"), Style::filled, [this] { _save(); }).set_name("noteSave");

  // The text scale is read when the rule runs, not captured here, so a later change of scale
  // counts.
  setCompactRule([this](int height) { return noteEditorCompact(height, 0, cvTextScaleOf(*this)); });
  signal_compact_changed().connect([this](bool compact) { _setLines(compact ? kMinLinesCompact : kMinLines); });
  _updateButtons();
}

void NoteEditorDialog::on_map() {
  CvDialog::on_map();
  // Focus is requested from an idle callback, once the mapping call has returned; false makes it
  // run a single time.
  _focusSoon = Timer::idle([this] {
    _view.grab_focus();
    return false;
  });
}

// Measures a line in the view's current font. With a 20 pixel line the field is at least 6 * 20 +
// 16 = 136 pixels high, or 56 when compact, and grows with its text up to 176 before it scrolls. A
// measured height of 0 counts as 1.
void NoteEditorDialog::_setLines(int minLines) {
  int w = 0, h = 0;
  _view.create_pango_layout("Ag")->get_pixel_size(w, h);
  const int line = std::max(h, 1);
  _fieldScroll.set_min_content_height(minLines * line + 16);
  _fieldScroll.set_max_content_height(kMaxLines * line + 16);
}

// GTK counts code points while the controller counts UTF-16 units. After one character that needs
// a surrogate pair, the cursor is at GTK offset 1 but at unit 2, so both ends of the selection are
// converted.
void NoteEditorDialog::_syncFromBuffer() {
  if (_applying) return;
  Glib::RefPtr<Gtk::TextBuffer> buffer = _view.get_buffer();
  std::u16string value = text::toU16(buffer->get_text(true).raw());
  const auto unitOf = [&value](const Gtk::TextIter& it) {
    return static_cast<int>(text::utf16OffsetOfCodePoint(value, static_cast<std::size_t>(it.get_offset())));
  };
  const int base = unitOf(buffer->get_iter_at_mark(buffer->get_selection_bound()));
  const int extent = unitOf(buffer->get_iter_at_mark(buffer->get_insert()));
  // Both offsets must be computed before this line, since unitOf reads the string that is moved
  // away here.
  _controller.setValue(std::move(value), {base, extent});
}

void NoteEditorDialog::_applyTags() {
  // Skips the full retagging when these marks are already drawn, as after a mere cursor move.
  if (_controller.marks() == _taggedMarks) return;
  Glib::RefPtr<Gtk::TextBuffer> buffer = _view.get_buffer();
  const std::u16string& t = _controller.text();
  // Tags are wiped and reapplied in full, so a style that was switched off leaves nothing behind.
  // Tagging does not raise the buffer's changed signal, so this does not feed back into
  // _syncFromBuffer.
  buffer->remove_all_tags(buffer->begin(), buffer->end());
  int at = 0;
  for (const NoteRun& run : _controller.runs()) {
    const int end = at + static_cast<int>(run.text.size());
    // Run bounds are turned back from units into code points for the buffer. After a plain run of
    // 2 units, a bold and italic run of 3 covers units 2 to 5 and gets two tags.
    if (run.mask != 0) {
      const auto a = buffer->get_iter_at_offset(static_cast<int>(text::codePointOffsetOf(t, static_cast<std::size_t>(at))));
      const auto b = buffer->get_iter_at_offset(static_cast<int>(text::codePointOffsetOf(t, static_cast<std::size_t>(end))));
      for (std::size_t i = 0; i < 3; ++i) {
        if ((run.mask & kFormats[i].mask) != 0) buffer->apply_tag(_tags[i], a, b);
      }
    }
    at = end;
  }
  _taggedMarks = _controller.marks();
}

void NoteEditorDialog::_updateButtons() {
  for (std::size_t i = 0; i < kFormats.size(); ++i) {
    auto style = _formatButtons[i]->get_style_context();
    if (_controller.hasFlag(kFormats[i].mask)) {
      style->add_class("cv-selected");
    } else {
      style->remove_class("cv-selected");
    }
  }
}

void NoteEditorDialog::_save() {
  // Takes the buffer's final text and selection before the note is built from the controller.
  _syncFromBuffer();
  _state.setRichNote(_key, _controller.toRichNote(_reference));
  close();
}

void NoteEditorDialog::_delete() {
  _state.setRichNote(_key, std::nullopt);
  close();
}

}  // namespace

Future<void> showNoteEditor(Gtk::Widget& context, AppState& state, const std::string& noteKey, const std::string& title,
                            const std::optional<std::string>& reference) {
  auto* dialog = Gtk::make_managed<NoteEditorDialog>(state, noteKey, title, reference);
  // The dialog's result is discarded; an edit reaches callers through AppState, not through this
  // future.
  return cvShowDialog(context, *dialog).then([](const std::any&) {});
}

Future<void> showVerseNoteEditor(Gtk::Widget& context, AppState& state, const std::string& itemKey,
                                 const std::string& reference, int firstIndex, int lastIndex) {
  // The reference is passed twice, as the title and as the reference to save with the note, so it
  // takes precedence over one stored earlier.
  return showNoteEditor(context, state, anchoredNoteKey(itemKey, verseAnchor(firstIndex, lastIndex)), reference,
                        reference);
}

Future<void> showWordNoteEditor(Gtk::Widget& context, AppState& state, const std::string& itemKey,
                                const std::string& reference, const WordSelection& selection) {
  // The selection goes into the key alone; the dialog is the same one for passage, verse and word
  // notes.
  return showNoteEditor(context, state, wordNoteKey(itemKey, selection), reference, reference);
}

}  // namespace cv
