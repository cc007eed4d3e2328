// The compare tab's rows.
#include "screens/bible/compare_list.h"

#include <algorithm>
#include <chrono>

#include "app_state.h"
#include "data/repository.h"
#include "l10n.h"
#include "platform/clipboard.h"
#include "platform/text.h"
#include "widgets/cv_icon.h"
#include "widgets/cv_icon_button.h"
#include "widgets/cv_toast_host.h"
#include "widgets/cv_wrap_label.h"
#include "screens/bible/study_views.h"

namespace cv {
namespace {
// Lists one verse in every version and lets a click choose the primary one. The constructor lays
// out a scroller and a spinner, starts a load if a Bible is missing, then calls refresh(), which
// the finished load calls again. refresh() shows the spinner until every Bible is in memory,
// rebuilds the rows only when their content changed, and then sets the tick. It replaces _rows and
// _keys together and must call _rebuild() next, which fills in the widget pointers that the tick
// loop and ticked() use.
constexpr char32_t kCheckGlyph = 0xE5CA;  // check
constexpr char32_t kCopyGlyph = 0xE14D;   // content_copy
constexpr std::chrono::milliseconds kCopiedFor{1000};
}  // namespace

BibleCompareList::BibleCompareList(const ScreenContext& context, int book, int chapter, int verse)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL), _context(context), _book(book), _chapter(chapter), _verse(verse) {
  set_name("bibleCompareList");
  _scroll.set_name("compareRows");
  _scroll.set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  _scroll.set_propagate_natural_height(true);
  _list.set_margin_bottom(8);
  _scroll.add(_list);
  pack_start(_scroll, Gtk::PACK_EXPAND_WIDGET);
  // A show_all() from a parent would reveal the rows before they are ready, so the scroller opts
  // out. That also keeps show_all() from reaching its child, hence the list is shown by hand.
  _scroll.set_no_show_all(true);
  _list.show();
  auto* spinner = Gtk::make_managed<Gtk::Spinner>();
  spinner->set_name("compareLoading");
  spinner->set_size_request(28, 28);
  spinner->set_halign(Gtk::ALIGN_CENTER);
  spinner->set_valign(Gtk::ALIGN_CENTER);
  spinner->set_margin_top(32);
  spinner->set_margin_bottom(32);
  spinner->start();
  spinner->set_no_show_all(true);
  pack_start(*spinner, Gtk::PACK_EXPAND_WIDGET);
  _spinner = spinner;
  if (!compareReady(_context.state.repo())) _load();
  refresh();
}

void BibleCompareList::RowsScroll::get_preferred_height_for_width_vfunc(int width, int& minimum,
                                                                       int& natural) const {
  // The base class supplies the minimum, which lets the list shrink and scroll; only the natural
  // height is replaced below.
  Gtk::ScrolledWindow::get_preferred_height_for_width_vfunc(width, minimum, natural);
  const Gtk::Widget* child = get_child();
  if (child == nullptr || !child->get_visible()) return;
  int room = width;
  // A scrollbar that is not an overlay takes its width from the rows, and narrower text wraps to
  // more lines. Given 360 with a bar of 14, the rows are measured at 346.
  if (!get_overlay_scrolling()) {
    if (const Gtk::Scrollbar* bar = const_cast<RowsScroll*>(this)->get_vscrollbar()) {
      int barMin = 0, barNat = 0;
      bar->get_preferred_width(barMin, barNat);
      room -= barNat;
    }
  }
  int childMin = 0, childNat = 0;
  // The bar can be wider than the width given, so the child is asked about at least 1. A natural
  // height must not be below the minimum, hence the max.
  child->get_preferred_height_for_width(std::max(1, room), childMin, childNat);
  natural = std::max(minimum, childNat);
}

void BibleCompareList::_load() {
  ++_loads;
  _context.state.repo().ensureAllBibles().onComplete(*this, [this](const auto&) { refresh(); });
}

void BibleCompareList::refresh() {
  const ContentRepository& repo = _context.state.repo();
  _ready = compareReady(repo);
  _spinner->set_visible(!_ready);
  _scroll.set_visible(_ready);
  if (!_ready) return;
  auto rows = compareRows(repo, _book, _chapter, _verse);
  std::vector<std::string> keys;
  for (const CompareRow& r : rows) keys.push_back(r.version.key());
  // Equal keys mean equal lengths, as _keys and _rows are filled from the same rows, so the loop
  // can index both. A version added, dropped or moved already differs here; the loop finds a
  // changed label or text.
  bool same = keys == _keys;
  for (std::size_t i = 0; same && i < rows.size(); ++i) {
    same = rows[i].label == _rows[i].model.label && rows[i].text == _rows[i].model.text;
  }
  if (!same) {
    _keys = std::move(keys);
    _rows.clear();
    for (CompareRow& r : rows) _rows.emplace_back(std::move(r));
    _rebuild();
  }
  // This runs even when no row changed: picking another primary version then only moves the tick
  // and the selected style, and the row widgets stay.
  const std::string current = compareCurrentKey(repo, _context.state.bibleLang());
  for (Row& row : _rows) {
    const bool on = row.model.version.key() == current;
    // Glyph 0 means no tick, which is what ticked() tests. The cast holds because _rebuild()
    // stores a CvIcon in mark.
    static_cast<CvIcon*>(row.mark)->setGlyph(on ? kCheckGlyph : 0);
    if (on) {
      row.button->get_style_context()->add_class("cv-selected");
    } else {
      row.button->get_style_context()->remove_class("cv-selected");
    }
  }
}

bool BibleCompareList::ticked(int i) const {
  return static_cast<CvIcon*>(_rows.at(static_cast<std::size_t>(i)).mark)->glyph() != 0;
}

void BibleCompareList::_rebuild() {
  // get_children() returns a copy of the list, so a child can be deleted, and so leave the box,
  // during the loop.
  for (Gtk::Widget* child : _list.get_children()) delete child;
  for (std::size_t i = 0; i < _rows.size(); ++i) {
    Row& row = _rows[i];
    if (i > 0) {
      auto* rule = Gtk::make_managed<Gtk::Separator>(Gtk::ORIENTATION_HORIZONTAL);
      rule->set_margin_start(20);
      rule->set_margin_end(20);
      _list.pack_start(*rule, Gtk::PACK_SHRINK);
    }
    // The copy button floats over the row's top right corner, beside its label.
    auto* overlay = Gtk::make_managed<Gtk::Overlay>();
    auto* button = Gtk::make_managed<Gtk::Button>();
    button->set_name("compareRow_" + row.model.version.key());
    button->set_relief(Gtk::RELIEF_NONE);
    button->get_style_context()->add_class("cv-list-row");
    auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 4);
    column->set_margin_top(6);
    column->set_margin_bottom(6);
    auto* top = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 6);
    // Keeps the label, which is cut with an ellipsis, clear of the copy button laid over this
    // corner.
    top->set_margin_end(36);
    auto* mark = Gtk::make_managed<CvIcon>(0, CvIconFont::material, 18);
    mark->get_style_context()->add_class("cv-primary");
    mark->set_size_request(20, -1);
    top->pack_start(*mark, Gtk::PACK_SHRINK);
    auto* label = Gtk::make_managed<Gtk::Label>();
    label->set_markup("<b>" + Glib::Markup::escape_text(row.model.version.abbreviation() + " \u00B7 " +
                                                        text::u8(row.model.label)) +
                      "</b>");
    label->set_xalign(0);
    label->set_ellipsize(Pango::ELLIPSIZE_END);
    label->get_style_context()->add_class("cv-body-small");
    label->get_style_context()->add_class("cv-primary");
    top->pack_start(*label, Gtk::PACK_EXPAND_WIDGET);
    column->pack_start(*top, Gtk::PACK_SHRINK);
    auto* text = Gtk::make_managed<CvWrapLabel>();
    text->set_name("compareText");
    text->set_xalign(0);
    text->set_line_wrap(true);
    text->set_line_wrap_mode(Pango::WRAP_WORD_CHAR);
    text->get_style_context()->add_class("cv-row-title");
    if (row.model.text.empty()) {
      text->set_markup("<i>" + Glib::Markup::escape_text(L::get("verseOmitted")) + "</i>");
      text->get_style_context()->add_class("cv-muted");
    } else {
      text->set_text(text::u8(row.model.text));
      applyReadingFont(*text, _context.state);
    }
    column->pack_start(*text, Gtk::PACK_SHRINK);
    button->add(*column);
    const std::string key = row.model.version.key();
    button->signal_clicked().connect([this, key] { _context.state.setBibleLang(key); });
    overlay->add(*button);

    auto* copy = Gtk::make_managed<CvIconButton>(kCopyGlyph, L::get("copy"), CvIconFont::material, 18);
    copy->set_name("compareCopy");
    copy->set_halign(Gtk::ALIGN_END);
    copy->set_valign(Gtk::ALIGN_START);
    copy->set_margin_end(12);
    copy->set_margin_top(2);
    // The index stays right for the button's life, since new rows come with new buttons.
    const int index = static_cast<int>(i);
    copy->signal_clicked().connect([this, index] { _copy(index); });
    // As a sibling above the row's button, not a child of it, the copy button takes its own clicks
    // without also choosing the version.
    overlay->add_overlay(*copy);

    row.button = button;
    row.copy = copy;
    row.mark = mark;
    row.text = text;
    _list.pack_start(*overlay, Gtk::PACK_SHRINK);
  }
  _list.show_all();
}

void BibleCompareList::_copy(int i) {
  const Row& row = _rows.at(static_cast<std::size_t>(i));
  _context.clipboard.setText(compareCopyText(row.model, L::get("verseOmitted")));
  _context.toasts.hideCurrent();
  _context.toasts.show(L::get("copied"), kCopiedFor);
}

}  // namespace cv
