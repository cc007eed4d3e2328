// The doctrine lesson editor.
#include "screens/devotion/lesson_edit_screen.h"

#include <cmath>

#include "l10n.h"
#include "platform/text.h"
#include "widgets/cv_icon.h"
#include "widgets/cv_icon_button.h"
#include "widgets/cv_layout.h"
#include "widgets/cv_navigator.h"
#include "widgets/cv_page_keys.h"
#include "screens/devotion/devotion_page.h"

namespace cv {
namespace {

constexpr char32_t kRestoreGlyph = 0xE8B3;  // Material "restore"
constexpr char32_t kDeleteGlyph = 0xE872;   // Material "delete"
constexpr char32_t kAddGlyph = 0xE145;      // Material "add"
// The text's inset in a field, as the one-line field's padding in the theme.
constexpr int kFieldPadX = 11;
constexpr int kFieldPadY = 8;

// The type choice's items and their values, in order.
constexpr std::pair<const char*, const char*> kTypes[] = {{"p", "blockPara"}, {"head", "blockHead"}, {"day", "blockDay"}};

std::u16string textOf(Gtk::TextView& view) { return text::u16(view.get_buffer()->get_text().raw()); }

// Whether a wheel turn of `event` can move `adj` (a vertical one); a sideways turn cannot.
bool wheelMoves(const Gtk::Adjustment& adj, const GdkEventScroll& event) {
  double dy = 0;
  switch (event.direction) {
    case GDK_SCROLL_UP: dy = -1; break;
    case GDK_SCROLL_DOWN: dy = 1; break;
    case GDK_SCROLL_SMOOTH: dy = std::isfinite(event.delta_y) ? event.delta_y : 0; break;
    case GDK_SCROLL_LEFT:
    case GDK_SCROLL_RIGHT: break;
  }
  if (dy < 0) return adj.get_value() > adj.get_lower() + 0.5;
  if (dy > 0) return adj.get_value() < adj.get_upper() - adj.get_page_size() - 0.5;
  return false;
}

Gtk::Label& fieldLabel(const std::string& key) {
  auto& label = *Gtk::make_managed<Gtk::Label>(L::get(key));
  label.set_xalign(0);
  label.get_style_context()->add_class("cv-variant");
  label.get_style_context()->add_class("cv-body-small");
  return label;
}

}  // namespace

LessonEditScreen::LessonEditScreen(ScreenContext& context, int number, std::string lang, Lesson lesson)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL), _context(context), _number(number), _lang(std::move(lang)),
      _lesson(std::move(lesson)), _bar(L::get("editLesson") + " #" + std::to_string(number)) {
  set_name("LessonEditScreen");
  get_style_context()->add_class("cv-page");
  if (_context.state.hasLessonEdit(_number, _lang)) {
    _revert = &_bar.addIconAction(kRestoreGlyph, L::get("revertOriginal"), [this] { revert(); });
    _revert->set_name("lessonRevert");
  }
  auto& saveButton = *Gtk::make_managed<Gtk::Button>(L::get("save"));
  saveButton.set_name("lessonSave");
  saveButton.get_style_context()->add_class("cv-text-button");
  saveButton.signal_clicked().connect([this] { save(); });
  _bar.addAction(saveButton);

  LessonEditStart start = lessonEditStart(_context.state, _number, _lang, _lesson);
  _revertKeepsIndices = start.revertKeepsIndices;
  for (LessonEditEntry& entry : start.entries) _blocks.emplace_back().entry = std::move(entry);

  _title.set_name("lessonEditTitle");
  _title.set_text(text::u8(start.edit.title()));
  _title.get_style_context()->add_class("cv-outlined-field");
  _column.pack_start(fieldLabel("title"), Gtk::PACK_SHRINK);
  _column.pack_start(_title, Gtk::PACK_SHRINK);
  // A lesson without a title cannot be listed or named: a save without one is refused here.
  _titleError.set_name("lessonEditTitleError");
  _titleError.set_xalign(0);
  _titleError.set_line_wrap(true);
  _titleError.get_style_context()->add_class("cv-error");
  _titleError.get_style_context()->add_class("cv-body-small");
  _titleError.set_no_show_all(true);
  _column.pack_start(_titleError, Gtk::PACK_SHRINK);
  _title.signal_changed().connect([this] {
    if (_titleError.get_visible() && !text::trim(text::u16(_title.get_text().raw())).empty()) _titleError.hide();
  });
  const std::pair<Gtk::TextView*, Gtk::ScrolledWindow*> longFields[] = {{&_memoryVerse, &_memoryFrame},
                                                                          {&_aim, &_aimFrame}};
  const std::u16string* values[] = {&start.edit.memoryVerse(), &start.edit.aim()};
  const char* labels[] = {"memoryVerseLabel", "aimLabel"};
  const char* names[] = {"lessonEditMemoryVerse", "lessonEditAim"};
  for (int i = 0; i < 2; ++i) {
    auto [view, frame] = longFields[i];
    view->set_name(names[i]);
    view->get_buffer()->set_text(text::u8(*values[i]));
    _outlineTextField(*frame, *view);
    _limitLines(*frame, *view, 2, 5);
    _column.pack_start(fieldLabel(labels[i]), Gtk::PACK_SHRINK);
    _column.pack_start(*frame, Gtk::PACK_SHRINK);
  }
  _column.pack_start(*Gtk::make_managed<Gtk::Separator>(Gtk::ORIENTATION_HORIZONTAL), Gtk::PACK_SHRINK);
  _column.pack_start(_blockBox, Gtk::PACK_SHRINK);
  auto& add = *Gtk::make_managed<Gtk::Button>();
  add.set_name("lessonAddParagraph");
  add.get_style_context()->add_class("cv-outlined-button");
  auto& addBox = *Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 6);
  addBox.pack_start(*Gtk::make_managed<CvIcon>(kAddGlyph, CvIconFont::material, 18), Gtk::PACK_SHRINK);
  addBox.pack_start(*Gtk::make_managed<Gtk::Label>(L::get("addParagraph")), Gtk::PACK_SHRINK);
  addBox.set_halign(Gtk::ALIGN_CENTER);
  add.add(addBox);
  add.set_halign(Gtk::ALIGN_START);
  add.signal_clicked().connect([this] { addParagraph(); });
  _column.pack_start(add, Gtk::PACK_SHRINK);

  cvBindPagePadding(_column, CvInsets{16, 12, 16, 0});
  cvBindBottomInset(_inset, 24);
  _inset.pack_start(_column, Gtk::PACK_SHRINK);
  _scroller.set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  _scroller.add(_inset);
  // The column at its natural height, so each field has the lines its text takes (up to its
  // limit) and the page is what scrolls; at its minimum every field would stay at its least.
  if (auto* viewport = dynamic_cast<Gtk::Viewport*>(_scroller.get_child())) {
    viewport->set_vscroll_policy(Gtk::SCROLL_NATURAL);
  }
  cvBindPageKeys(*this, [this] { return _scroller.get_vadjustment(); });
  pack_start(_bar, Gtk::PACK_SHRINK);
  pack_start(_scroller, Gtk::PACK_EXPAND_WIDGET);
  _rebuildBlocks();
  show_all();
}

void LessonEditScreen::on_map() {
  Gtk::Box::on_map();
  // The title field takes the focus, so typing and the scroll keys work at once.
  auto* top = dynamic_cast<Gtk::Window*>(get_toplevel());
  Gtk::Widget* focus = top != nullptr ? top->get_focus() : nullptr;
  if (focus == nullptr || !focus->is_ancestor(*this)) _title.grab_focus_without_selecting();
}

sigc::connection LessonEditScreen::_limitLines(Gtk::ScrolledWindow& frame, Gtk::TextView& view, int minLines,
                                               int maxLines) {
  // The line height is the view's font's, which it has from the theme only once it is in the
  // window (and again after a change of text scale), so the limits follow its style.
  const auto fit = [&frame, &view, minLines, maxLines] {
    int w = 0, lineHeight = 0;
    view.create_pango_layout("Ag")->get_pixel_size(w, lineHeight);
    const int padding = 2 * kFieldPadY;
    const int low = minLines * lineHeight + padding, high = maxLines * lineHeight + padding;
    // The minimum may never exceed the maximum, also in between the two calls.
    if (high >= frame.get_max_content_height()) {
      frame.set_max_content_height(high);
      frame.set_min_content_height(low);
    } else {
      frame.set_min_content_height(low);
      frame.set_max_content_height(high);
    }
  };
  fit();
  frame.set_propagate_natural_height(true);
  return view.signal_style_updated().connect(sigc::track_obj(fit, frame));
}

void LessonEditScreen::_outlineTextField(Gtk::ScrolledWindow& frame, Gtk::TextView& view) {
  // The text wraps at the field's width, so the field asks for none of its own: a text view's
  // width request follows its last layout and would otherwise widen the window.
  frame.set_policy(Gtk::POLICY_EXTERNAL, Gtk::POLICY_AUTOMATIC);
  frame.set_shadow_type(Gtk::SHADOW_IN);
  frame.get_style_context()->add_class("cv-outlined-field");
  view.set_wrap_mode(Gtk::WRAP_WORD_CHAR);
  view.set_left_margin(kFieldPadX);
  view.set_right_margin(kFieldPadX);
  view.set_top_margin(kFieldPadY);
  view.set_bottom_margin(kFieldPadY);
  view.set_accepts_tab(false);
  view.signal_focus_in_event().connect([&frame](GdkEventFocus*) {
    frame.get_style_context()->add_class("cv-focused");
    return false;
  });
  view.signal_focus_out_event().connect([&frame](GdkEventFocus*) {
    frame.get_style_context()->remove_class("cv-focused");
    return false;
  });
  // A scrolled window with an external horizontal policy takes every wheel turn, also one it
  // cannot follow: the turns the field has no room for are the page's.
  frame.signal_scroll_event().connect(
      [this, &frame](GdkEventScroll* event) {
        if (wheelMoves(*frame.get_vadjustment().get(), *event)) return false;
        gtk_widget_event(GTK_WIDGET(_scroller.gobj()), reinterpret_cast<GdkEvent*>(event));
        return true;
      },
      false);
  frame.add(view);
}

void LessonEditScreen::_rebuildBlocks() {
  // The texts typed so far stay with their entries.
  for (Block& b : _blocks) {
    if (b.field != nullptr) b.entry.text = textOf(*b.field);
  }
  _blockBox.clear();
  for (std::size_t i = 0; i < _blocks.size(); ++i) _blockBox.append(_blockEditor(i));
}

Gtk::Widget& LessonEditScreen::_blockEditor(std::size_t index) {
  Block& block = _blocks[index];
  auto& editor = *Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 6);
  editor.set_name("blockEditor_" + std::to_string(index));
  auto& row = *Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  auto& type = *Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 0);
  type.set_name("blockType");
  block.segments.clear();
  for (std::size_t k = 0; k < 3; ++k) {
    auto& segment = *Gtk::make_managed<Gtk::ToggleButton>(L::get(kTypes[k].second));
    segment.set_name(std::string("blockType_") + kTypes[k].first);
    segment.get_style_context()->add_class("cv-segment");
    if (k == 0) segment.get_style_context()->add_class("cv-first");
    if (k == 2) segment.get_style_context()->add_class("cv-last");
    // Another stored type selects nothing and is kept until a segment is chosen.
    segment.set_active(block.entry.type == kTypes[k].first);
    segment.signal_toggled().connect([this, &block, k] { _onTypeToggled(block, k); });
    block.segments.push_back(&segment);
    type.pack_start(segment, Gtk::PACK_SHRINK);
  }
  row.pack_start(type, Gtk::PACK_SHRINK);
  auto& spacer = *Gtk::make_managed<Gtk::Box>();
  row.pack_start(spacer, Gtk::PACK_EXPAND_WIDGET);
  auto& remove = *Gtk::make_managed<CvIconButton>(kDeleteGlyph, L::get("delete"));
  remove.set_name("blockDelete");
  remove.signal_clicked().connect([this, &block] {
    for (std::size_t i = 0; i < _blocks.size(); ++i) {
      if (&_blocks[i] == &block) {
        removeBlock(static_cast<int>(i));
        return;
      }
    }
  });
  row.pack_start(remove, Gtk::PACK_SHRINK);
  editor.pack_start(row, Gtk::PACK_SHRINK);

  auto& frame = *Gtk::make_managed<Gtk::ScrolledWindow>();
  auto& field = *Gtk::make_managed<Gtk::TextView>();
  field.set_name("blockText");
  field.get_buffer()->set_text(text::u8(block.entry.text));
  _outlineTextField(frame, field);
  block.lineLimits = _limitLines(frame, field, block.entry.type == "p" ? 4 : 2, 12);
  editor.pack_start(frame, Gtk::PACK_SHRINK);
  block.field = &field;
  block.frame = &frame;
  editor.show_all();
  return editor;
}

void LessonEditScreen::_onTypeToggled(Block& block, std::size_t segment) {
  if (_syncingTypes) return;
  const bool on = block.segments[segment]->get_active();
  block.entry.type = on ? kTypes[segment].first : "p";  // a cleared choice is a paragraph
  _syncingTypes = true;
  for (std::size_t k = 0; k < block.segments.size(); ++k) {
    block.segments[k]->set_active(block.entry.type == kTypes[k].first);
  }
  _syncingTypes = false;
  if (block.frame != nullptr && block.field != nullptr) {
    block.lineLimits.disconnect();
    block.lineLimits = _limitLines(*block.frame, *block.field, block.entry.type == "p" ? 4 : 2, 12);
  }
}

void LessonEditScreen::clickBlockType(int index, const std::string& value) {
  Block& block = _blocks[static_cast<std::size_t>(index)];
  for (std::size_t k = 0; k < 3; ++k) {
    if (value == kTypes[k].first) block.segments[k]->set_active(!block.segments[k]->get_active());
  }
}

std::string LessonEditScreen::selectedBlockType(int index) const {
  const Block& block = _blocks[static_cast<std::size_t>(index)];
  for (std::size_t k = 0; k < block.segments.size(); ++k) {
    if (block.segments[k]->get_active()) return kTypes[k].first;
  }
  return "";
}

void LessonEditScreen::addParagraph() {
  _blocks.emplace_back().entry = LessonEditEntry{"p", u"", std::nullopt, std::nullopt};
  _rebuildBlocks();
}

void LessonEditScreen::removeBlock(int index) {
  if (index < 0 || index >= blockCount()) return;
  _blocks[static_cast<std::size_t>(index)].field = nullptr;
  _blocks.erase(_blocks.begin() + index);
  _rebuildBlocks();
}

void LessonEditScreen::save() {
  std::vector<LessonEditEntry> entries;
  for (const Block& b : _blocks) {
    LessonEditEntry entry = b.entry;
    if (b.field != nullptr) entry.text = textOf(*b.field);
    entries.push_back(std::move(entry));
  }
  const LessonSavePlan plan =
      planLessonSave(text::u16(_title.get_text().raw()), textOf(_memoryVerse), textOf(_aim), entries);
  if (plan.edit.title().empty()) {
    _titleError.set_text(L::get("lessonTitleRequired"));
    _titleError.show();
    _title.grab_focus_without_selecting();
    return;
  }
  saveLessonEdit(_context.state, _number, _lang, plan);
  _close();
}

void LessonEditScreen::revert() {
  revertLessonEdit(_context.state, _number, _lang, _revertKeepsIndices);
  _close();
}

void LessonEditScreen::_close() {
  if (_context.navigator.pageCount() > 1 && &_context.navigator.topPage() == this) _context.navigator.pop();
}

}  // namespace cv
