// The display settings sheet.
#include "widgets/display_settings.h"

#include <glib.h>

#include <array>
#include <vector>

#include "app_state.h"
#include "l10n.h"
#include "theme.h"
#include "widgets/cv_bottom_sheet.h"
#include "widgets/cv_icon.h"
#include "widgets/reading_aids_model.h"
#include "text/reading_fonts_model.h"
#include "widgets/text_scale_slider.h"

namespace cv {
namespace {

constexpr char32_t kLightModeGlyph = 0xE518;  // light_mode
constexpr char32_t kDarkModeGlyph = 0xE51C;   // dark_mode

// One typeface chip. The id is what setTypeface receives and what _sync compares with the state's
// typeface; it also ends the chip's widget name. The labelKey goes through L::get when the sheet
// is built.
struct TypefaceChoice {
  const char* id;
  const char* labelKey;
};
// The reading typefaces in the order the sheet offers them.
constexpr std::array<TypefaceChoice, 4> kTypefaces = {{{"system", "system"},
                                                        {"serif", "typefaceSerif"},
                                                        {"sans", "typefaceSans"},
                                                        {"readable", "typefaceReadable"}}};

// One segment of the theme row; name is the button's widget name, not text that is shown.
struct ModeChoice {
  ThemeMode mode;
  const char* labelKey;
  char32_t glyph;  // 0: none
  const char* name;
};
// Order matters: the first and last entries get the cv-first and cv-last classes, and index i here
// is index i in _modes, whose size of 3 must follow this array's.
constexpr std::array<ModeChoice, 3> kModes = {{{ThemeMode::light, "light", kLightModeGlyph, "themeLight"},
                                               {ThemeMode::dark, "dark", kDarkModeGlyph, "themeDark"},
                                               {ThemeMode::system, "system", 0, "themeSystem"}}};

// Upper-cases UTF-8 text, not just ASCII. GLib allocates the result, so it is copied into out
// before being freed.
std::string upper(const std::string& s) {
  gchar* up = g_utf8_strup(s.c_str(), -1);
  std::string out = up;
  g_free(up);
  return out;
}

// The sheet's content: built once, its controls kept in step with AppState.
class DisplaySettingsView : public Gtk::Box {
 public:
  // Builds every control first, then syncs, then listens, because _sync dereferences the button
  // pointers filled in here. familiesOf is called only during construction, so holding no copy of
  // it is fine.
  DisplaySettingsView(AppState& state, const TypefaceFamilies& familiesOf)
      : Gtk::Box(Gtk::ORIENTATION_VERTICAL), _state(state) {
    set_name("displaySettings");
    set_margin_start(20);
    set_margin_end(20);
    set_margin_bottom(20);

    auto* title = Gtk::make_managed<Gtk::Label>(L::get("display"));
    title->get_style_context()->add_class("cv-sheet-title");
    title->set_xalign(0);
    pack_start(*title, Gtk::PACK_SHRINK);

    _section("theme");
    auto* modes = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL);
    modes->set_halign(Gtk::ALIGN_START);
    // Passing the same group to each button makes them exclusive: turning one on turns the
    // previous one off.
    Gtk::RadioButton::Group modeGroup;
    for (std::size_t i = 0; i < kModes.size(); ++i) {
      const ModeChoice& m = kModes[i];
      auto* button = Gtk::make_managed<Gtk::RadioButton>(modeGroup);
      // Drawn as a plain toggle button, without the round radio indicator.
      button->set_mode(false);
      button->set_name(m.name);
      auto style = button->get_style_context();
      style->add_class("cv-segment");
      if (i == 0) style->add_class("cv-first");
      if (i + 1 == kModes.size()) style->add_class("cv-last");
      auto* inner = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 6);
      if (m.glyph != 0) inner->pack_start(*Gtk::make_managed<CvIcon>(m.glyph, CvIconFont::material, 18), Gtk::PACK_SHRINK);
      inner->pack_start(*Gtk::make_managed<Gtk::Label>(L::get(m.labelKey)), Gtk::PACK_SHRINK);
      button->add(*inner);
      const ThemeMode mode = m.mode;
      button->signal_toggled().connect([this, button, mode] {
        // A switch from light to dark emits toggled twice, once for the button going off and once
        // for the one coming on; only the latter writes the mode. Changes made by _sync are not
        // written back.
        if (_syncing || !button->get_active()) return;
        _state.setThemeMode(mode);
      });
      _modes[i] = button;
      modes->pack_start(*button, Gtk::PACK_SHRINK);
    }
    pack_start(*modes, Gtk::PACK_SHRINK);

    _section("typeface");
    auto* chips = Gtk::make_managed<Gtk::FlowBox>();
    chips->set_selection_mode(Gtk::SELECTION_NONE);
    chips->set_row_spacing(8);
    chips->set_column_spacing(8);
    chips->set_homogeneous(false);
    chips->set_max_children_per_line(8);
    Gtk::RadioButton::Group typefaceGroup;
    for (std::size_t i = 0; i < kTypefaces.size(); ++i) {
      const TypefaceChoice& t = kTypefaces[i];
      auto* chip = Gtk::make_managed<Gtk::RadioButton>(typefaceGroup);
      chip->set_mode(false);
      chip->set_name(std::string("typeface-") + t.id);
      chip->get_style_context()->add_class("cv-chip");
      auto* label = Gtk::make_managed<Gtk::Label>("Aa · " + L::get(t.labelKey));
      label->get_style_context()->add_class("cv-chip-label");
      // An empty familiesOf falls back to the reading font list. If the resulting string is empty
      // too, no family attribute is added and the label keeps the font its style gives it.
      const std::string families = familiesOf ? familiesOf(t.id) : joinFamilies(readingFamilyList(t.id));
      Pango::AttrList attrs;
      // An absolute size, in device units: the chip text stays at 15 whatever the font resolution,
      // unlike the two "A" labels by the slider, which are sized in points.
      Pango::Attribute size = Pango::Attribute::create_attr_size_absolute(15 * PANGO_SCALE);
      attrs.insert(size);
      if (!families.empty()) {
        Pango::Attribute family = Pango::Attribute::create_attr_family(families);
        attrs.insert(family);
      }
      label->set_attributes(attrs);
      chip->add(*label);
      const std::string id = t.id;
      chip->signal_toggled().connect([this, chip, id] {
        if (_syncing || !chip->get_active()) return;
        _state.setTypeface(id);
      });
      _typefaces[i] = chip;
      // FlowBox would wrap the chip in a child of its own; making that child here lets its focus
      // be turned off, so the keyboard lands on the chip and not on the cell around it.
      auto* cell = Gtk::make_managed<Gtk::FlowBoxChild>();
      cell->set_can_focus(false);
      cell->add(*chip);
      chips->add(*cell);
    }
    pack_start(*chips, Gtk::PACK_SHRINK);

    _section("textSize");
    auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    auto* small = Gtk::make_managed<Gtk::Label>("A");
    Pango::AttrList smallAttrs;
    Pango::Attribute smallSize = Pango::Attribute::create_attr_size(14 * PANGO_SCALE);
    smallAttrs.insert(smallSize);
    small->set_attributes(smallAttrs);
    row->pack_start(*small, Gtk::PACK_SHRINK);
    _scale.set_name("textScaleSlider");
    cvSetUpTextScaleSlider(_scale, Gtk::POS_TOP, _state, _syncing);
    row->pack_start(_scale, Gtk::PACK_EXPAND_WIDGET);
    auto* large = Gtk::make_managed<Gtk::Label>("A");
    Pango::AttrList largeAttrs;
    Pango::Attribute largeSize = Pango::Attribute::create_attr_size(26 * PANGO_SCALE);
    largeAttrs.insert(largeSize);
    large->set_attributes(largeAttrs);
    row->pack_start(*large, Gtk::PACK_SHRINK);
    pack_start(*row, Gtk::PACK_SHRINK);

    // Shows the stored settings before anything is listened to; the guard in _sync keeps this
    // first pass from writing to the state.
    _sync();
    _watch = _state.listen([this] { _sync(); });
    show_all();
  }

 private:
  // Appends the heading at the end of the box, so each call has to come just before its controls
  // are packed.
  void _section(const char* key) {
    auto* label = Gtk::make_managed<Gtk::Label>(upper(L::get(key)));
    label->get_style_context()->add_class("cv-section-label");
    label->set_xalign(0);
    label->set_margin_top(18);
    label->set_margin_bottom(8);
    pack_start(*label, Gtk::PACK_SHRINK);
  }

  // Brings the controls in line with the state. The toggled handlers run inside set_active, so
  // _syncing must stay true until the last control is set. Only the matching button is touched, as
  // its group turns the other off.
  void _sync() {
    _syncing = true;
    for (std::size_t i = 0; i < kModes.size(); ++i) {
      if (kModes[i].mode == _state.themeMode()) _modes[i]->set_active(true);
    }
    bool known = false;
    for (std::size_t i = 0; i < kTypefaces.size(); ++i) {
      if (_state.typeface() == kTypefaces[i].id) {
        _typefaces[i]->set_active(true);
        known = true;
      }
    }
    // Any other stored id reads as the platform's font.
    if (!known) _typefaces[0]->set_active(true);
    // Compared after textScaleStep, so a slider whose raw value already gives the stored scale is
    // not moved.
    if (textScaleStep(_scale.get_value()) != _state.textScale()) _scale.set_value(_state.textScale());
    _syncing = false;
  }

  // Held by reference: the state must outlive the view.
  AppState& _state;
  // Indexed like kModes and kTypefaces. The buttons are managed, so these pointers own nothing.
  std::array<Gtk::RadioButton*, 3> _modes{};
  std::array<Gtk::RadioButton*, 4> _typefaces{};
  Gtk::Scale _scale{Gtk::ORIENTATION_HORIZONTAL};
  bool _syncing = false;
  // Declared last, so it is destroyed before the other members, which its callback uses through
  // _sync.
  AppState::Subscription _watch;
};

}  // namespace

// Both widgets are managed, so nothing is deleted here. The sheet's result is dropped: the future
// only tells that it has completed.
Future<void> showDisplaySettings(Gtk::Widget& context, AppState& state, TypefaceFamilies familiesOf) {
  auto* view = Gtk::make_managed<DisplaySettingsView>(state, familiesOf);
  auto* sheet = Gtk::make_managed<CvBottomSheet>(*view);
  sheet->set_name("displaySheet");
  sheet->setMaxHeightFraction(0.85);
  return cvShowBottomSheet(context, *sheet).then([](const std::any&) {});
}

}  // namespace cv
