// The outlined section card.
#include "screens/sabbath_school/cv_section_card.h"

namespace cv {
namespace {

// Builds the card as one row of icon, texts and trailing mark, styled through CSS classes, and
// leaves input to its base class. The constructor lays out the parts, then hands the initial state
// to setExpanded, which picks the mark of an expandable card.
constexpr char32_t kExpandMore = 0xE5CF;    // Material expand_more
constexpr char32_t kExpandLess = 0xE5CE;    // Material expand_less
constexpr char32_t kChevronRight = 0xE5CC;  // Material chevron_right

}  // namespace

CvSectionCard::CvSectionCard(char32_t glyph, const std::string& title, const std::string& subtitle, bool expandable,
                             bool expanded)
    : _expandable(expandable),
      _expanded(expanded),
      _icon(glyph, CvIconFont::material, 22),
      _indicator(kChevronRight, CvIconFont::material, 20) {
  get_style_context()->add_class("cv-card");
  get_style_context()->add_class("cv-section-card");
  _icon.get_style_context()->add_class("cv-accent");
  _title.set_text(title);
  _title.set_xalign(0);
  _title.set_line_wrap(true);
  _title.get_style_context()->add_class("cv-row-title");
  _texts.pack_start(_title, false, false);
  // An empty subtitle is never packed, so show_all cannot reveal it and the box adds no spacing
  // under the title.
  if (!subtitle.empty()) {
    _subtitle.set_text(subtitle);
    _subtitle.set_xalign(0);
    _subtitle.set_line_wrap(true);
    _subtitle.get_style_context()->add_class("cv-row-subtitle");
    _texts.pack_start(_subtitle, false, false);
  }
  _texts.set_valign(Gtk::ALIGN_CENTER);
  _indicator.get_style_context()->add_class("cv-muted");
  _row.set_margin_top(14);
  _row.set_margin_bottom(14);
  _row.set_margin_start(16);
  _row.set_margin_end(16);
  _row.pack_start(_icon, false, false);
  _row.pack_start(_texts, true, true);
  _row.pack_end(_indicator, false, false);
  add(_row);
  setExpanded(expanded);
  show_all();
}

// The state is stored for either sort of card, but the early return leaves a card that is not
// expandable with the chevron set at construction.
void CvSectionCard::setExpanded(bool expanded) {
  _expanded = expanded;
  if (!_expandable) return;
  _indicator.setGlyph(expanded ? kExpandLess : kExpandMore);
}

}  // namespace cv
