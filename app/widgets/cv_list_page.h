// The page of a list screen: the app bar (or the search header), an optional header row that
// stays put, one state view for loading / empty / error, and the lazy list with the page
// padding and the bottom inset, whose section headings the page builds.
#pragma once

#include <gtkmm.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "widgets/cv_app_bar.h"
#include "widgets/cv_lazy_list.h"
#include "widgets/cv_layout_rules.h"
#include "widgets/cv_state_view.h"
#include "widgets/search_header.h"

namespace cv {

// A section heading above a row: a tinted band across the list's width.
struct CvListHeading {
  std::string text;
  std::string name = "listHeading";  // the heading label's widget name
};

// Main thread only. A screen derives from it (or holds one), gives it a row builder, and
// tells it the row count and its state. Row indexes are the screen's own: a heading is built
// by the page at the top of the row that starts its section, so scrolling to, holding or
// finding row i is always the screen's row i. The last row ends `bottomExtra` above the
// floating tab bar, which the page follows as it appears, hides or moves between scopes.
class CvListPage : public Gtk::Box {
 public:
  // Makes row `index`'s widget when it comes near the viewport.
  using RowBuilder = std::function<std::unique_ptr<Gtk::Widget>(int index)>;
  // The heading shown above row `index` (the first row of its section), or none.
  using HeadingOf = std::function<std::optional<CvListHeading>(int index)>;

  // The app bar shows `title` and the back arrow when the page was pushed.
  explicit CvListPage(const std::string& title = {});

  CvAppBar& appBar() { return _bar; }
  // Puts the search header in place of the app bar; the state view and the list become the
  // header's body. Call once, from the screen's constructor (the builders may use its members).
  SearchHeaderScaffold& useSearchHeader(SearchHeaderScaffold::Options options);
  SearchHeaderScaffold* searchHeader() { return _search.get(); }

  // A row between the bar and the list that does not scroll (a count line, a filter row),
  // lined up with the rows by the page padding of `insets`. The page holds it from now on.
  void setHeader(Gtk::Widget& header, CvInsets insets = CvInsets{16, 0, 16, 8});
  // The same, running to the page's edges at every width (a picture under the bar): it keeps
  // its own content in line with the rows.
  void setEdgeHeader(Gtk::Widget& header);
  Gtk::Widget* header() const { return _header; }
  // A widget above the first row that scrolls with the rows (chips, cards, a status line).
  void setListHeader(std::unique_ptr<Gtk::Widget> header) { _list.setHeader(std::move(header)); }

  void setRows(RowBuilder builder, HeadingOf heading = {});
  // Rows added or removed at the end keep the built rows and the scroll position.
  void setRowCount(int count) { _list.setRowCount(count); }
  // New content: every built row is dropped and built again when needed.
  void resetRows(int count) { _list.resetRows(count); }
  int rowCount() const { return _list.rowCount(); }
  // Row `index`'s widget (its heading included) while it is built, else null.
  Gtk::Widget* rowWidget(int index) const { return _list.rowWidget(index); }
  // Space above the first row (or the list header) and under the last, besides the inset of
  // the floating tab bar, logical pixels.
  void setListInsets(int top, int bottomExtra);

  // The body shows the state view in place of the list.
  void showLoading();
  void showEmpty(const std::string& text);
  void showError(const std::string& text);
  // The body shows the list.
  void showList();
  bool listShown() const { return _stack.get_visible_child() == &_list; }

  CvStateView& stateView() { return _state; }
  CvLazyList& list() { return _list; }
  const CvLazyList& list() const { return _list; }

 private:
  std::unique_ptr<Gtk::Widget> _build(int index);
  void _applyInsets();

  // Before the widgets: the list's builder and inset handler use them until it is gone.
  RowBuilder _rows;
  HeadingOf _heading;
  int _insetTop = 0;
  int _bottomExtra = 16;
  int _tabInset = 0;
  CvAppBar _bar;
  std::unique_ptr<SearchHeaderScaffold> _search;
  Gtk::Box _body{Gtk::ORIENTATION_VERTICAL};
  Gtk::Widget* _header = nullptr;
  Gtk::Stack _stack;
  CvStateView _state;
  CvLazyList _list;
};

}  // namespace cv
