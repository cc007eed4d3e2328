// The row of a resolved entry.
#include "screens/saved/saved_entry_row.h"

#include <numbers>

#include "screens/saved/saved_glyphs.h"
#include "theme.h"
#include "widgets/cv_theme_host.h"

namespace cv {
namespace {
// Builds one list row as a fixed widget tree in the constructor and fills it afterwards through
// setEntry, which can run again on the same row. The icon circle and the two texts sit inside the
// clickable area, and the list puts its own widgets into the trailing box. Colors come from the
// theme around the row, so they are read when it is drawn or mapped, not while it is built. of()
// leads from a list item back to its row.
constexpr int kCircle = 40;
}  // namespace

SavedEntryRow::SavedEntryRow(bool divider) : Gtk::Box(Gtk::ORIENTATION_VERTICAL) {
  set_name("savedEntry");
  if (divider) {
    // The circle's 40 plus the line's spacing of 16 gives 56, where the texts begin.
    _divider.set_margin_start(kCircle + 16);
    _divider.get_style_context()->add_class("cv-divider");
    pack_start(_divider, Gtk::PACK_SHRINK);
  }
  _area.set_name("savedEntryArea");
  _line.set_spacing(16);
  _line.set_margin_top(10);
  _line.set_margin_bottom(10);

  _circle.set_size_request(kCircle, kCircle);
  _circle.signal_draw().connect([this](const Cairo::RefPtr<Cairo::Context>& cr) {
    const Rgb c = cvThemeOf(*this).colors.primaryContainer;
    cr->set_source_rgb(c.r / 255.0, c.g / 255.0, c.b / 255.0);
    cr->arc(kCircle / 2.0, kCircle / 2.0, kCircle / 2.0, 0, 2 * std::numbers::pi);
    cr->fill();
    return false;
  });
  _lead.add(_circle);
  _icon.set_halign(Gtk::ALIGN_CENTER);
  _icon.set_valign(Gtk::ALIGN_CENTER);
  _lead.add_overlay(_icon);
  // The theme is known once the row is in the window.
  _icon.signal_map().connect([this] { _icon.setColor(cvThemeOf(*this).colors.onPrimaryContainer); });
  _lead.set_valign(Gtk::ALIGN_CENTER);
  _line.pack_start(_lead, Gtk::PACK_SHRINK);

  _title.set_name("savedEntryTitle");
  _title.set_xalign(0);
  _title.set_ellipsize(Pango::ELLIPSIZE_END);
  _title.set_single_line_mode(true);
  _title.get_style_context()->add_class("cv-row-title");
  _subtitle.set_name("savedEntryDetail");
  _subtitle.set_xalign(0);
  _subtitle.set_line_wrap(true);
  _subtitle.set_line_wrap_mode(Pango::WRAP_WORD_CHAR);
  _subtitle.set_lines(2);
  _subtitle.set_ellipsize(Pango::ELLIPSIZE_END);
  _subtitle.get_style_context()->add_class("cv-row-subtitle");
  _texts.set_valign(Gtk::ALIGN_CENTER);
  _texts.pack_start(_title, Gtk::PACK_SHRINK);
  _texts.pack_start(_subtitle, Gtk::PACK_SHRINK);
  _line.pack_start(_texts, Gtk::PACK_EXPAND_WIDGET);
  _trailing.set_spacing(4);
  _trailing.set_valign(Gtk::ALIGN_CENTER);
  _line.pack_end(_trailing, Gtk::PACK_SHRINK);
  _area.add(_line);
  pack_start(_area, Gtk::PACK_SHRINK);
  // Trailing widgets are added after this call, so whoever adds them must show them.
  show_all();
}

void SavedEntryRow::setEntry(const SavedEntry& entry, const std::string& subtitle) {
  _key = entry.key;
  _icon.setGlyph(saved_glyphs::forIcon(entry.icon));
  if (_title.get_text() != entry.title) _title.set_text(entry.title);
  if (_subtitle.get_text() != subtitle) _subtitle.set_text(subtitle);
  _subtitle.set_visible(!subtitle.empty());
}

SavedEntryRow* SavedEntryRow::of(Gtk::Widget& item) {
  // The row is itself a Gtk::Box, so this test comes first; otherwise only its children would be
  // searched and the row missed.
  if (auto* row = dynamic_cast<SavedEntryRow*>(&item)) return row;
  if (auto* box = dynamic_cast<Gtk::Box*>(&item)) {
    for (Gtk::Widget* child : box->get_children()) {
      if (auto* row = dynamic_cast<SavedEntryRow*>(child)) return row;
    }
  }
  return nullptr;
}

}  // namespace cv
