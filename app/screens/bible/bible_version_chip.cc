// The primary-version chip.
#include "screens/bible/bible_version_chip.h"

#include "data/repository.h"
#include "data/study_data.h"
#include "widgets/cv_icon.h"
#include "widgets/version_sheet.h"
#include "widgets/version_sheet_model.h"

namespace cv {

namespace {
// Shows the primary Bible version as an icon and a label inside a flat button. The constructor
// fills the label once and then subscribes, so later state changes pass through the same _refresh;
// a click hands the screen context to the version picker.
constexpr char32_t kBookOpenGlyph = 0xE0E6;  // open book outline (Phosphor)
}

BibleVersionChip::BibleVersionChip(ScreenContext& context) : _context(context) {
  set_name("bibleVersionChip");
  get_style_context()->add_class("cv-chip");
  set_relief(Gtk::RELIEF_NONE);
  set_halign(Gtk::ALIGN_START);
  auto* icon = Gtk::make_managed<CvIcon>(kBookOpenGlyph, CvIconFont::phosphorRegular, 16);
  icon->get_style_context()->add_class("cv-primary");
  icon->set_margin_start(8);
  _box.pack_start(*icon, Gtk::PACK_SHRINK);
  _label.set_name("bibleVersionChipLabel");
  _box.pack_start(_label, Gtk::PACK_SHRINK);
  add(_box);
  _box.show_all();
  _refresh();
  _sub = _context.state.listen([this] { _refresh(); });
}

void BibleVersionChip::_refresh() {
  const Glib::ustring text = versionChipLabel(_context.state.repo(), _context.state.bibleLang());
  // Skips the label update only when the text is unchanged and the label agrees with it on being
  // empty or not. On the first call with no version available, both are empty and nothing is set.
  if (text == _text && !_label.get_text().empty() == !text.empty()) return;
  _text = text;
  _label.set_text(text);
}

void BibleVersionChip::on_clicked() { showBibleVersionPicker(_context); }

}  // namespace cv
