// The second-version chip.
#include "screens/bible/split_version_chip.h"

#include "l10n.h"

namespace cv {
namespace {

// Builds a chip out of two flat buttons side by side, one around the icon and label and one around
// the close icon, and passes each click to the callback given at construction, while the label
// stays empty until setLabel fills it.
constexpr char32_t kColumnsGlyph = 0xE870;  // two columns (Phosphor)
constexpr char32_t kCloseGlyph = 0xE5CD;    // Material "close"

}  // namespace

SplitVersionChip::SplitVersionChip(std::function<void()> onPress, std::function<void()> onClose)
    : Gtk::Box(Gtk::ORIENTATION_HORIZONTAL),
      _icon(kColumnsGlyph, CvIconFont::phosphorRegular, 18),
      _closeIcon(kCloseGlyph, CvIconFont::material, 18) {
  set_name("splitVersionChip");
  get_style_context()->add_class("cv-chip");
  set_halign(Gtk::ALIGN_START);
  _press.set_name("splitVersionChipPress");
  _press.set_relief(Gtk::RELIEF_NONE);
  _press.set_can_focus(false);
  _icon.get_style_context()->add_class("cv-primary");
  _icon.set_margin_start(8);
  _content.pack_start(_icon, Gtk::PACK_SHRINK);
  _label.set_name("splitVersionChipLabel");
  _content.pack_start(_label, Gtk::PACK_SHRINK);
  _press.add(_content);
  // The handler owns the callback from here on. An empty function makes the click do nothing,
  // where calling it would throw std::bad_function_call.
  _press.signal_clicked().connect([fn = std::move(onPress)] {
    if (fn) fn();
  });
  pack_start(_press, Gtk::PACK_SHRINK);
  _close.set_name("splitVersionChipClose");
  _close.set_relief(Gtk::RELIEF_NONE);
  _close.set_can_focus(false);
  _close.set_tooltip_text(L::get("splitView"));
  _close.set_margin_end(4);
  _close.add(_closeIcon);
  _close.signal_clicked().connect([fn = std::move(onClose)] {
    if (fn) fn();
  });
  pack_start(_close, Gtk::PACK_SHRINK);
  show_all();
}

void SplitVersionChip::setLabel(const std::string& text) {
  // Repeating the same text costs no new layout of the chip, so callers need not track what it
  // shows.
  if (_label.get_text() != text) _label.set_text(text);
}

}  // namespace cv
