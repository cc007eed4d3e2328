// Note cards under a passage.
#include "widgets/note_card.h"
#include "widgets/cv_wrap_label.h"

#include <glib.h>

#include "l10n.h"
#include "platform/text.h"
#include "widgets/cv_icon.h"
#include "widgets/note_editor.h"

namespace cv {
namespace {

// Lists a passage's notes as tappable cards, its own note ahead of those passageNotes returns.
// _collect takes a snapshot of the notes as plain values, _refresh compares it with the one on
// screen and rebuilds when they differ, and _buildCard turns one entry into widgets. The
// constructor and the AppState listener both go through _refresh, so _shown stays the record of
// what is displayed.
constexpr char32_t kStickyNoteGlyph = 0xF1FC;  // sticky_note_2
constexpr char32_t kEditGlyph = 0xE3C9;        // edit

// g_utf8_strup returns a newly allocated string, so it is copied and then released with g_free. It
// also uppercases letters beyond ASCII, which a bytewise conversion would miss.
std::string upper(const std::string& s) {
  gchar* up = g_utf8_strup(s.c_str(), -1);
  std::string out = up;
  g_free(up);
  return out;
}

}  // namespace

NoteCard::NoteCard(AppState& state, std::string itemKey, std::string title)
    : CvRowBox(Gtk::ORIENTATION_VERTICAL), _state(state), _itemKey(std::move(itemKey)), _title(std::move(title)) {
  set_name("noteCard");
  // Keeps a parent's show_all from revealing the box while it has no notes; visibility is decided
  // in _refresh.
  set_no_show_all(true);
  _refresh();
  _watch = _state.listen([this] { _refresh(); });
}

std::vector<NoteCard::Shown> NoteCard::_collect() const {
  std::vector<Shown> out;
  if (const RichNote* own = _state.richNote(_itemKey); own != nullptr && own->isNotEmpty()) {
    out.push_back({_itemKey, _title, own->ref, notePreviewRuns(*own)});
  }
  for (PassageNote& n : passageNotes(_state, _itemKey)) {
    // A note with no reference, or an empty one, opens under the passage's title.
    std::string title = (n.note.ref && !n.note.ref->empty()) ? *n.note.ref : _title;
    out.push_back({std::move(n.key), std::move(title), n.note.ref, notePreviewRuns(n.note)});
  }
  return out;
}

void NoteCard::_refresh() {
  std::vector<Shown> now = _collect();
  // Notifications that leave this passage's notes alone end here, and the existing widgets stay in
  // place.
  if (now == _shown && get_children().size() == now.size()) return;
  _shown = std::move(now);
  clear();
  for (const Shown& s : _shown) {
    Gtk::Widget& card = _buildCard(s);
    // The box opts out of show_all, so one from a parent would not reach the cards; each is shown
    // here.
    card.show_all();
    append(card);
  }
  // Without a note the card takes no room at all.
  set_visible(!_shown.empty());
}

std::vector<std::string> NoteCard::noteKeys() const {
  std::vector<std::string> keys;
  for (const Shown& s : _shown) keys.push_back(s.key);
  return keys;
}

void NoteCard::openCard(std::size_t index) {
  if (index >= _shown.size()) return;
  const Shown s = _shown[index];
  showNoteEditor(*this, _state, s.key, s.title);
}

// Run lengths count UTF-16 units while Pango wants UTF-8 bytes, so the runs are joined and each
// boundary is looked up. For a plain "é" followed by a bold "ab", the bold run covers units 1 to
// 3, which are bytes 2 to 4. A run with several mask bits gets one attribute per bit over the same
// range.
Pango::AttrList NoteCard::attributesOf(const std::vector<NoteRun>& runs) {
  Pango::AttrList attrs;
  std::u16string all;
  for (const NoteRun& r : runs) all += r.text;
  const std::vector<int> bytes = text::utf8OffsetsOf(all);
  std::size_t at = 0;
  for (const NoteRun& r : runs) {
    const std::size_t end = at + r.text.size();
    const auto start = static_cast<guint>(bytes[at]);
    const auto stop = static_cast<guint>(bytes[end]);
    const auto add = [&](Pango::Attribute attr) {
      attr.set_start_index(start);
      attr.set_end_index(stop);
      attrs.insert(attr);
    };
    if ((r.mask & note_mask::bold) != 0) add(Pango::Attribute::create_attr_weight(Pango::WEIGHT_BOLD));
    if ((r.mask & note_mask::italic) != 0) add(Pango::Attribute::create_attr_style(Pango::STYLE_ITALIC));
    if ((r.mask & note_mask::underline) != 0) add(Pango::Attribute::create_attr_underline(Pango::UNDERLINE_SINGLE));
    at = end;
  }
  // No start or end is set, so the factor applies to the entire text.
  Pango::Attribute lineHeight = Glib::wrap(pango_attr_line_height_new(1.4));
  attrs.insert(lineHeight);
  return attrs;
}

Gtk::Widget& NoteCard::_buildCard(const Shown& shown) {
  auto* tap = Gtk::make_managed<Gtk::EventBox>();
  tap->set_name("noteCardItem");
  tap->set_visible_window(false);
  tap->add_events(Gdk::BUTTON_RELEASE_MASK);
  // The handler outlives this call and _shown may be replaced meanwhile, so it captures its own
  // copies.
  const std::string key = shown.key;
  const std::string title = shown.title;
  tap->signal_button_release_event().connect([this, key, title](GdkEventButton* ev) {
    if (ev->button != 1) return false;
    showNoteEditor(*this, _state, key, title);
    return true;
  });

  auto* card = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  card->get_style_context()->add_class("cv-note-card");
  tap->add(*card);

  auto* head = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL);
  head->get_style_context()->add_class("cv-note-card-head");
  auto* sticky = Gtk::make_managed<CvIcon>(kStickyNoteGlyph, CvIconFont::material, 16);
  sticky->set_margin_end(6);
  head->pack_start(*sticky, Gtk::PACK_SHRINK);
  auto* kicker = Gtk::make_managed<Gtk::Label>(upper(L::get("myNote")));
  kicker->get_style_context()->add_class("cv-note-card-kicker");
  kicker->set_xalign(0);
  head->pack_start(*kicker, Gtk::PACK_EXPAND_WIDGET);
  head->pack_end(*Gtk::make_managed<CvIcon>(kEditGlyph, CvIconFont::material, 15), Gtk::PACK_SHRINK);
  card->pack_start(*head, Gtk::PACK_SHRINK);

  if (shown.ref && !shown.ref->empty()) {
    auto* ref = Gtk::make_managed<CvWrapLabel>(*shown.ref);
    ref->set_name("noteCardRef");
    ref->get_style_context()->add_class("cv-note-card-ref");
    ref->set_xalign(0);
    ref->set_line_wrap(true);
    ref->set_margin_top(6);
    card->pack_start(*ref, Gtk::PACK_SHRINK);
  }

  std::u16string preview;
  for (const NoteRun& run : shown.preview) preview += run.text;
  auto* body = Gtk::make_managed<CvWrapLabel>(text::toU8(preview));
  body->set_name("noteCardText");
  body->get_style_context()->add_class("cv-note-card-text");
  body->set_xalign(0);
  body->set_line_wrap(true);
  body->set_line_wrap_mode(Pango::WRAP_WORD_CHAR);
  body->set_margin_top(8);
  Pango::AttrList attrs = attributesOf(shown.preview);
  body->set_attributes(attrs);
  card->pack_start(*body, Gtk::PACK_SHRINK);
  return *tap;
}

}  // namespace cv
