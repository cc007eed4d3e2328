// The hymnals hub.
#include "screens/hymns/hymnals_hub_screen.h"

#include "app_state.h"
#include "data/repository.h"
#include "l10n.h"
#include "routes/screen_registry.h"
#include "screens/hymns/hymn_views.h"
#include "screens/hymns/hymnal_model.h"
#include "theme.h"
#include "widgets/cv_icon.h"
#include "widgets/cv_layout.h"
#include "widgets/cv_navigator.h"
#include "widgets/cv_page_keys.h"
#include "widgets/cv_theme_host.h"

namespace cv {
namespace {

// A card: the icon in a round badge, the title in bold over the count line, a chevron.
class HymnalCardView : public CvActivatableRow {
 public:
  // Copies what it needs from the card into widgets and keeps no reference to it, as the hub's
  // cards are gone once its constructor's loop ends.
  explicit HymnalCardView(const HymnalCard& card) {
    set_name(card.target == HymnalCard::Target::main ? "hymnalCard_new" : "hymnalCard_cis");
    get_style_context()->add_class("cv-card");
    auto* line = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 16);
    line->set_margin_start(16);
    line->set_margin_end(12);
    line->set_margin_top(16);
    line->set_margin_bottom(16);
    // An icon name other than "translate" falls back to the book.
    auto* icon = Gtk::make_managed<CvIcon>(card.icon == "translate" ? hymn_glyph::kTranslate : hymn_glyph::kBook,
                                           CvIconFont::material, 24);
    // The size matches the circle of radius 24 drawn in on_draw; change both together.
    icon->set_size_request(48, 48);
    icon->get_style_context()->add_class("cv-primary");
    // Kept so that on_draw can find where the icon was placed; the box owns the widget.
    _badge = icon;
    line->pack_start(*icon, Gtk::PACK_SHRINK);
    auto* texts = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
    texts->set_valign(Gtk::ALIGN_CENTER);
    auto* title = Gtk::make_managed<Gtk::Label>();
    title->set_name("hymnalCardTitle");
    // Escaped because the title becomes markup, where a bare "&" would be an error.
    title->set_markup("<b>" + Glib::Markup::escape_text(card.title) + "</b>");
    title->set_xalign(0);
    title->get_style_context()->add_class("cv-title-medium");
    auto* subtitle = Gtk::make_managed<Gtk::Label>(card.subtitle);
    subtitle->set_name("hymnalCardSubtitle");
    subtitle->set_xalign(0);
    subtitle->get_style_context()->add_class("cv-row-subtitle");
    texts->pack_start(*title, Gtk::PACK_SHRINK);
    texts->pack_start(*subtitle, Gtk::PACK_SHRINK);
    line->pack_start(*texts, Gtk::PACK_EXPAND_WIDGET);
    auto* chevron = Gtk::make_managed<CvIcon>(hymn_glyph::kChevron, CvIconFont::material, 24);
    chevron->get_style_context()->add_class("cv-muted");
    line->pack_start(*chevron, Gtk::PACK_SHRINK);
    add(*line);
  }

 protected:
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override {
    // The icon's round badge, under the row's own painting of its children.
    const ColorScheme& c = cvThemeOf(*this).colors;
    Gtk::Allocation own = get_allocation();
    Gtk::Allocation a = _badge->get_allocation();
    // Saved and restored so that the badge's colour does not carry over into the row's own
    // drawing.
    cr->save();
    cvSetSource(cr, c.primaryContainer);
    // GTK gives a child's allocation relative to the nearest window, while drawing starts at this
    // row's corner. A row without its own window must subtract its own position: a row at 16 with
    // the icon at 32 gives x = 16. With its own window, the child's position already fits.
    const double x = a.get_x() - (get_has_window() ? 0 : own.get_x());
    const double y = a.get_y() - (get_has_window() ? 0 : own.get_y());
    // The centre is the middle of the icon: with x = 16 and a width of 48 it lies at 40, and the
    // circle spans 16 to 64.
    cr->arc(x + a.get_width() / 2.0, y + a.get_height() / 2.0, 24, 0, 2 * M_PI);
    cr->fill();
    cr->restore();
    return CvActivatableRow::on_draw(cr);
  }

 private:
  Gtk::Widget* _badge = nullptr;
};

}  // namespace

// The cards are read from the repository once, here; the page does not listen for changes, so the
// counts stay as they were when it opened.
HymnalsHubScreen::HymnalsHubScreen(ScreenContext& context)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL), _context(context), _bar(L::get("hymns")) {
  set_name("HymnalsHubScreen");
  get_style_context()->add_class("cv-page");
  pack_start(_bar, Gtk::PACK_SHRINK);
  _scroll.set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  _scroll.set_name("hymnalsHubScroll");
  // The bottom is 0 here because _pad, the box around the column, adds the bottom space on the
  // next line.
  cvBindPagePadding(_column, CvInsets{16, 8, 16, 0});
  cvBindBottomInset(_pad, 16);
  for (const HymnalCard& card : hymnalHubCards(_context.state.repo())) {
    auto* view = Gtk::make_managed<HymnalCardView>(card);
    if (card.enabled) {
      // Copied because `card` belongs to a temporary vector that ends with the loop, while the
      // handler runs on a later click.
      const HymnalCard::Target target = card.target;
      view->signal_activated().connect([this, target] {
        openScreen(target == HymnalCard::Target::multilingual ? "CisHymnalScreen" : "HymnalScreen",
                   _context);
      });
    } else {
      // No handler is connected on this branch either, so a disabled card has nothing to run even
      // if it were activated.
      view->set_can_focus(false);
      view->set_sensitive(false);
    }
    _column.pack_start(*view, Gtk::PACK_SHRINK);
    // Plain pointers in display order; the column owns the views.
    _cards.push_back(view);
  }
  _pad.pack_start(_column, Gtk::PACK_SHRINK);
  _scroll.add(_pad);
  // The adjustment is fetched when a key needs it, not stored, so the keys act on the one in use
  // by then.
  cvBindPageKeys(*this, [this] { return _scroll.get_vadjustment(); });
  pack_start(_scroll, Gtk::PACK_EXPAND_WIDGET);
  show_all();
}

}  // namespace cv
