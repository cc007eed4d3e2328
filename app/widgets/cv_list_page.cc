// The list page.
#include "widgets/cv_list_page.h"

#include "widgets/cv_layout.h"
#include "widgets/cv_page_keys.h"

namespace cv {

// Puts together a list screen: a bar or search header on top, and below it a stack that shows
// either the state view or the lazy list. When the list wants a row it calls _build, which takes
// the screen's widget and sets a heading over it where the heading callback gives one. The
// caller's insets and the followed tab inset are kept in separate fields and meet in _applyInsets,
// so a change of one leaves the other as it was.
CvListPage::CvListPage(const std::string& title) : Gtk::Box(Gtk::ORIENTATION_VERTICAL), _bar(title) {
  get_style_context()->add_class("cv-page");
  pack_start(_bar, Gtk::PACK_SHRINK);

  _stack.add(_state, "state");
  _list.set_name("listPageRows");
  cvBindPagePadding(_list, CvInsets{16, 0, 16, 0});
  _list.setBuilder([this](int index) { return _build(index); });
  _stack.add(_list, "list");
  _stack.set_vexpand(true);
  _body.pack_start(_stack, Gtk::PACK_EXPAND_WIDGET);
  _body.set_vexpand(true);
  pack_start(_body, Gtk::PACK_EXPAND_WIDGET);
  cvBindPageKeys(*this, [this] { return listShown() ? _list.vadjustment() : Glib::RefPtr<Gtk::Adjustment>(); });
  show_all();
  // The state view was added first, so the list has to be chosen explicitly. GtkStack switches
  // only to a child that is itself visible, hence after show_all().
  _stack.set_visible_child(_list);
  _applyInsets();
  cvFollowBottomInset(_list, [this](int inset) {
    if (inset == _tabInset) return;
    _tabInset = inset;
    _applyInsets();
  });
}

SearchHeaderScaffold& CvListPage::useSearchHeader(SearchHeaderScaffold::Options options) {
  g_return_val_if_fail(!_search, *_search);
  options.body = [this](bool) -> Gtk::Widget* { return &_body; };
  // GTK allows a widget one parent, so the body must leave this box before the scaffold can take
  // it. Bar and body are members and outlive the removal.
  remove(_bar);
  remove(_body);
  _search = std::make_unique<SearchHeaderScaffold>(std::move(options));
  pack_start(*_search, Gtk::PACK_EXPAND_WIDGET);
  _search->show_all();
  return *_search;
}

void CvListPage::setHeader(Gtk::Widget& header, CvInsets insets) {
  cvBindPagePadding(header, insets);
  setEdgeHeader(header);
}

void CvListPage::setEdgeHeader(Gtk::Widget& header) {
  if (_header != nullptr) _body.remove(*_header);
  _header = &header;
  _body.pack_start(header, Gtk::PACK_SHRINK);
  _body.reorder_child(header, 0);
  header.show();
}

void CvListPage::setRows(RowBuilder builder, HeadingOf heading) {
  _rows = std::move(builder);
  _heading = std::move(heading);
  // The count stays; the reset drops the rows made by the former builder.
  _list.resetRows(_list.rowCount());
}

void CvListPage::setListInsets(int top, int bottomExtra) {
  _insetTop = top;
  _bottomExtra = bottomExtra;
  _applyInsets();
}

void CvListPage::_applyInsets() {
  // With the default extra of 16 and a tab inset of 56, the rows end 72 px above the list's
  // bottom.
  _list.setInsets(_insetTop, _bottomExtra + _tabInset);
  // The list's scroll bar (an internal child) stops above the floating tab bar, as the last
  // row does: its margin shortens the full height the list gives it.
  gtk_container_forall(
      GTK_CONTAINER(_list.gobj()),
      [](GtkWidget* child, gpointer inset) {
        if (GTK_IS_SCROLLBAR(child) && gtk_widget_get_margin_bottom(child) != *static_cast<int*>(inset)) {
          gtk_widget_set_margin_bottom(child, *static_cast<int*>(inset));
        }
      },
      &_tabInset);
}

void CvListPage::showLoading() {
  _state.showLoading();
  _stack.set_visible_child(_state);
}

void CvListPage::showEmpty(const std::string& text) {
  _state.showEmpty(text);
  _stack.set_visible_child(_state);
}

void CvListPage::showError(const std::string& text) {
  _state.showError(text);
  _stack.set_visible_child(_state);
}

void CvListPage::showList() {
  _stack.set_visible_child(_list);
}

std::unique_ptr<Gtk::Widget> CvListPage::_build(int index) {
  if (!_rows) return nullptr;
  std::unique_ptr<Gtk::Widget> row = _rows(index);
  if (!row || !_heading) return row;
  const std::optional<CvListHeading> heading = _heading(index);
  if (!heading) return row;
  // The heading is built here, one band for every list; the row keeps its own widget below it.
  auto item = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  item->set_name("listSection");
  auto* label = Gtk::make_managed<Gtk::Label>(heading->text);
  label->set_name(heading->name);
  label->get_style_context()->add_class("cv-list-heading");
  label->set_xalign(0);
  label->set_ellipsize(Pango::ELLIPSIZE_END);
  label->set_margin_top(index == 0 ? 0 : 8);
  item->pack_start(*label, Gtk::PACK_SHRINK);
  // Ownership passes from the pointer to the box: once managed, the row is deleted with its
  // container, and a unique_ptr still holding it would delete it twice.
  Gtk::Widget* held = row.release();
  item->pack_start(*Gtk::manage(held), Gtk::PACK_SHRINK);
  item->show_all();
  return item;
}

}  // namespace cv
