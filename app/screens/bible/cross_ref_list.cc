// The cross-reference tab's rows.
#include "screens/bible/cross_ref_list.h"

#include <chrono>

#include "app_state.h"
#include "data/repository.h"
#include "l10n.h"
#include "platform/clipboard.h"
#include "platform/text.h"
#include "widgets/cv_icon.h"
#include "widgets/cv_toast_host.h"
#include "widgets/cv_wrap_label.h"
#include "screens/bible/study_views.h"

namespace cv {
namespace {
// Shows each target passage as a clickable row that can also be copied. The constructor builds the
// rows once, or a notice when there are no targets; refresh() recomputes the models and redraws
// only rows whose model changed, in the same widgets. A press can reach both the button's click
// and a gesture, so a row's `held` flag tells _tap() that the press was already used for copying.
// The targets stay as given, so a row, its model and the index in its handlers keep belonging
// together.
constexpr char32_t kChevronGlyph = 0xE5CC;  // chevron_right
constexpr std::chrono::milliseconds kCopiedFor{1000};
}  // namespace

CrossRefList::CrossRefList(const ScreenContext& context, std::vector<CrossRef> refs, std::string language,
                           OpenFn onOpen)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
      _context(context),
      _refs(std::move(refs)),
      _language(std::move(language)),
      _onOpen(std::move(onOpen)) {
  set_name("crossRefList");
  // Nothing more is built: _rows stays empty, so a later refresh() has no row to touch and
  // scroller() gives null.
  if (_refs.empty()) {
    pack_start(makeStudyEmpty(L::get("noCrossRefs")), Gtk::PACK_EXPAND_WIDGET);
    return;
  }
  _scroll.set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  _scroll.set_propagate_natural_height(true);
  _list.set_margin_top(4);
  _list.set_margin_bottom(8);
  _scroll.add(_list);
  pack_start(_scroll, Gtk::PACK_EXPAND_WIDGET);
  _build();
  _scroll.show_all();
}

void CrossRefList::_build() {
  const auto models = crossRefRows(_context.state.repo(), _context.state.bibleLang(), _language, _refs);
  _rows.reserve(models.size());
  for (std::size_t i = 0; i < models.size(); ++i) {
    // The reference is meant for this pass only; the handlers below keep the index instead and
    // look the row up in _rows.
    Row& row = _rows.emplace_back(models[i]);
    if (i > 0) {
      auto* rule = Gtk::make_managed<Gtk::Separator>(Gtk::ORIENTATION_HORIZONTAL);
      rule->set_margin_start(20);
      rule->set_margin_end(20);
      _list.pack_start(*rule, Gtk::PACK_SHRINK);
    }
    auto* button = Gtk::make_managed<Gtk::Button>();
    button->set_name("crossRefRow_" + std::to_string(i));
    button->set_relief(Gtk::RELIEF_NONE);
    button->get_style_context()->add_class("cv-list-row");
    auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 4);
    column->set_margin_top(6);
    column->set_margin_bottom(6);
    auto* top = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    row.label = Gtk::make_managed<Gtk::Label>();
    row.label->set_xalign(0);
    row.label->set_ellipsize(Pango::ELLIPSIZE_END);
    row.label->get_style_context()->add_class("cv-body-small");
    row.label->get_style_context()->add_class("cv-primary");
    top->pack_start(*row.label, Gtk::PACK_SHRINK);
    row.badge = Gtk::make_managed<Gtk::Label>();
    row.badge->set_markup("<b>KJV</b>");
    row.badge->set_name("crossRefKjvBadge");
    row.badge->get_style_context()->add_class("cv-body-small");
    row.badge->get_style_context()->add_class("cv-muted");
    top->pack_start(*row.badge, Gtk::PACK_SHRINK);
    auto* chevron = Gtk::make_managed<CvIcon>(kChevronGlyph, CvIconFont::material, 18);
    chevron->get_style_context()->add_class("cv-muted");
    top->pack_end(*chevron, Gtk::PACK_SHRINK);
    column->pack_start(*top, Gtk::PACK_SHRINK);
    row.text = Gtk::make_managed<CvWrapLabel>();
    row.text->set_name("crossRefText");
    row.text->set_xalign(0);
    row.text->set_line_wrap(true);
    row.text->set_line_wrap_mode(Pango::WRAP_WORD_CHAR);
    row.text->get_style_context()->add_class("cv-row-title");
    column->pack_start(*row.text, Gtk::PACK_SHRINK);
    button->add(*column);
    row.button = button;

    const int index = static_cast<int>(i);
    button->signal_clicked().connect([this, index] { _tap(index); });
    // A held primary button, or a right click, copies the row.
    row.hold = Gtk::GestureLongPress::create(*button);
    // In the capture phase the gesture sees the press before the button's own handling does.
    row.hold->set_propagation_phase(Gtk::PHASE_CAPTURE);
    // Each new press starts clean, so a long press whose release brought no click can't swallow
    // the next click.
    row.hold->signal_begin().connect([this, index](GdkEventSequence*) { _rows[static_cast<std::size_t>(index)].held = false; });
    row.hold->signal_pressed().connect([this, index](double, double) {
      // Set before the release, so that a click it may still bring is dropped by _tap(). Claiming
      // the sequence tells GTK that this gesture, not another one, handles the press.
      _rows[static_cast<std::size_t>(index)].held = true;
      _rows[static_cast<std::size_t>(index)].hold->set_state(Gtk::EVENT_SEQUENCE_CLAIMED);
      copyRow(index);
    });
    row.menu = Gtk::GestureMultiPress::create(*button);
    row.menu->set_button(GDK_BUTTON_SECONDARY);
    row.menu->signal_pressed().connect([this, index](int, double, double) { copyRow(index); });

    _show(row);
    _list.pack_start(*button, Gtk::PACK_SHRINK);
  }
}

void CrossRefList::_show(Row& row) {
  const CrossRefRow& m = row.model;
  row.label->set_markup("<b>" + Glib::Markup::escape_text(text::u8(m.label)) + "</b>");
  row.badge->set_visible(m.text.fromKjv);
  // The constructor calls show_all() after the rows are built, which would bring back a hidden
  // badge; this flag follows the visibility to prevent that.
  row.badge->set_no_show_all(!m.text.fromKjv);
  auto style = row.text->get_style_context();
  if (m.shown.empty()) {
    row.text->set_markup("<i>" + Glib::Markup::escape_text(L::get("verseOmitted")) + "</i>");
    // A refresh can turn a row from text to this note, so attributes set for the former text are
    // cleared; the other branch undoes the style class in turn.
    Pango::AttrList none;
    row.text->set_attributes(none);
    style->add_class("cv-variant");
  } else {
    row.text->set_text(text::u8(m.shown));
    applyReadingFont(*row.text, _context.state);
    style->remove_class("cv-variant");
  }
}

void CrossRefList::refresh(const std::string& language) {
  _language = language;
  const auto models = crossRefRows(_context.state.repo(), _context.state.bibleLang(), _language, _refs);
  for (std::size_t i = 0; i < _rows.size() && i < models.size(); ++i) {
    if (_rows[i].model == models[i]) continue;
    _rows[i].model = models[i];
    _show(_rows[i]);
  }
}

void CrossRefList::_tap(int i) {
  Row& row = _rows.at(static_cast<std::size_t>(i));
  if (row.held) {
    row.held = false;
    return;
  }
  // Calling an empty std::function would throw, so without a handler the click does nothing.
  if (!row.model.canOpen || !_onOpen) return;
  _onOpen(row.model.ref.book(), row.model.ref.chapter(), row.model.ref.verse());
}

void CrossRefList::copyRow(int i) {
  const Row& row = _rows.at(static_cast<std::size_t>(i));
  if (!row.model.canCopy) return;
  // Copies text.text, which is a separate field from the `shown` string on the row.
  _context.clipboard.setText(crossRefCopyText(row.model.text.text, row.model.label));
  _context.toasts.hideCurrent();
  _context.toasts.show(L::get("copied"), kCopiedFor);
}

}  // namespace cv
