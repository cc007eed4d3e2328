// The word actions popup.
#include "screens/bible/word_actions_popup.h"

#include <cmath>

#include "widgets/cv_icon.h"
#include "widgets/word_action_bar.h"
#include "widgets/word_action_bar_model.h"

namespace cv {

// Builds a row of icon and label buttons and floats it over the host overlay beside an anchor
// rectangle. setActions() and setAnchor() may come in either order: each calls updateVisibility(),
// which shows the popup only when it has both, and queues a resize. The overlay then asks for the
// child's position, and position() answers with the place chosen by WordPopupLayout and keeps it
// in _placed.
WordActionsPopup::WordActionsPopup(Gtk::Overlay& host) : _host(host) {
  set_name("wordActionsPopup");
  get_style_context()->add_class("cv-word-popup");
  _css = Gtk::CssProvider::create();
  get_style_context()->add_provider(_css, GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  set_halign(Gtk::ALIGN_START);
  set_valign(Gtk::ALIGN_START);
  _row.set_margin_start(6);
  _row.set_margin_end(6);
  _row.set_margin_top(2);
  _row.set_margin_bottom(2);
  add(_row);
  _row.show();
  // Keeps a show_all() on the host from revealing the popup; updateVisibility() alone decides
  // that, which is why the row is shown by itself above.
  set_no_show_all(true);
  _host.add_overlay(*this);
  // The false connects this handler ahead of the overlay's default one, so its answer is the one
  // used.
  _positionWatch = _host.signal_get_child_position().connect(
      [this](Gtk::Widget* child, Gdk::Rectangle& rect) { return position(child, rect); }, false);
}

WordActionsPopup::~WordActionsPopup() {
  // The handler captures this, so it is cut off before the removal below can lead to another
  // layout.
  _positionWatch.disconnect();
  // The cast reaches the container's remove(widget), which Gtk::Bin hides behind its own remove()
  // without arguments.
  if (get_parent() == &_host) static_cast<Gtk::Container&>(_host).remove(*this);
}

void WordActionsPopup::setActions(std::vector<WordAction> actions, const Theme& theme,
                                  double textScale) {
  _row.clear();  // an entry may be running its own click
  _entries.clear();
  _actions = std::move(actions);
  const double scale = selectionTextScale(textScale);
  const Rgb on = theme.colors.onInverseSurface;
  for (std::size_t i = 0; i < _actions.size(); ++i) {
    auto* button = Gtk::make_managed<Gtk::Button>();
    button->set_relief(Gtk::RELIEF_NONE);
    auto* box = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 6);
    auto* icon = Gtk::make_managed<CvIcon>(_actions[i].icon, CvIconFont::material, 16);
    icon->setColor(on);
    auto* label = Gtk::make_managed<Gtk::Label>(_actions[i].label);
    label->set_ellipsize(Pango::ELLIPSIZE_END);
    label->set_single_line_mode(true);
    styleLabel(*label, 13 * scale, 600, false, on);
    box->pack_start(*icon, Gtk::PACK_SHRINK);
    box->pack_start(*label, Gtk::PACK_SHRINK);
    button->add(*box);
    button->signal_clicked().connect([this, i] {
      // The button keeps an index and not the action, so the index is checked against the list as
      // it stands at the click.
      if (i >= _actions.size()) return;
      // A copy: the tap may rebuild the popup's owner, which can replace the actions.
      if (auto fn = _actions[i].onTap) fn();
    });
    button->show_all();
    _row.append(*button);
    _entries.push_back(button);
  }
  _css->load_from_data(".cv-word-popup { background-color: " + theme.colors.inverseSurface.hex() +
                       "; border-radius: 10px; box-shadow: 0 3px 6px rgba(0,0,0,0.3); }"
                       " .cv-word-popup button { padding: 4px 8px; min-height: 0; }");
  updateVisibility();
  queue_resize();
}

void WordActionsPopup::setAnchor(std::optional<CvRect> anchor) {
  if (anchor == _anchor) return;
  _anchor = anchor;
  updateVisibility();
  queue_resize();
}

void WordActionsPopup::updateVisibility() {
  set_visible(_anchor.has_value() && !_actions.empty());
  // A hidden popup has no place, so placed() does not report an old one.
  if (!get_visible()) _placed.reset();
}

bool WordActionsPopup::position(Gtk::Widget* child, Gdk::Rectangle& rect) {
  // Returning false leaves the host's other overlay children to its default placement.
  if (child != this) return false;
  const double areaW = _host.get_allocated_width();
  const double areaH = _host.get_allocated_height();
  int minW = 0, natW = 0, minH = 0, natH = 0;
  get_preferred_width(minW, natW);
  const double w = std::min<double>(natW, WordPopupLayout::maxWidth(areaW));
  // The height is asked for at the capped width, because the cap can make the row narrower than
  // its natural width.
  get_preferred_height_for_width(static_cast<int>(w), minH, natH);
  const double h = std::min<double>(natH, areaH);
  const CvPoint at =
      WordPopupLayout{_anchor.value_or(CvRect{})}.positionFor(areaW, areaH, w, h);
  rect.set_x(static_cast<int>(std::lround(at.x)));
  rect.set_y(static_cast<int>(std::lround(at.y)));
  // The fraction is dropped, and a size below 1 is raised to 1 so the rectangle is never empty.
  rect.set_width(std::max(1, static_cast<int>(w)));
  rect.set_height(std::max(1, static_cast<int>(h)));
  _placed = CvRect{at.x, at.y, w, h};
  return true;
}

}  // namespace cv
