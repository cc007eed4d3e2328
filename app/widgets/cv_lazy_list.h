// A vertical list that builds and lays out only the rows near its viewport. Rows are placed
// at their offset minus the scroll position inside the list's own window, so no widget is ever
// as tall as the whole list (X windows stop at 32,767 px).
#pragma once

#include <gtkmm.h>

#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "platform/scoped_connection.h"
#include "platform/timer.h"
#include "widgets/cv_deferred_build.h"
#include "widgets/cv_own_window.h"

namespace cv {

// Main thread only. Row heights are measured when a row is built (height for the list's
// width); unbuilt rows count at the height estimate, or without one at the mean measured
// height, until they are.
class CvLazyList : public CvOwnWindowContainer {
 public:
  // Makes the widget of row `index`; called when the row comes near the viewport.
  using Builder = std::function<std::unique_ptr<Gtk::Widget>(int index)>;

  CvLazyList();
  ~CvLazyList() override;

  void setBuilder(Builder builder);
  // The height row `index` will take at the rows' `width`, for rows not built yet; a negative
  // answer counts the mean instead. Answers are kept until the width changes, the rows are
  // reset or remeasure() is called.
  using HeightEstimate = std::function<double(int index, int width)>;
  void setHeightEstimate(HeightEstimate estimate);
  // Rows added or removed at the end keep the scroll position and the built rows before.
  void setRowCount(int count);
  int rowCount() const { return static_cast<int>(_rows.size()); }
  // Drops every built row (new content); the scroll position stays unless changed.
  void resetRows(int count);
  // A widget shown before the first row, built once and kept (for example a search screen's
  // chips and cards, which scroll with the results). It is measured again whenever it
  // resizes; hidden, it takes no space.
  void setHeader(std::unique_ptr<Gtk::Widget> header);
  Gtk::Widget* header() const { return _header.get(); }
  // A widget shown after the last row, built once and kept (for example a note card). It is
  // measured again whenever it resizes; hidden, it takes no space.
  void setFooter(std::unique_ptr<Gtk::Widget> footer);
  Gtk::Widget* footer() const { return _footer.get(); }
  // Space above the header (or the first row) and below the footer, logical pixels. A new
  // bottom alone lays out no row unless the scroll position must move to stay within bounds,
  // so it may change on every frame (as a bar over the list's end comes and goes).
  void setInsets(int top, int bottom);

  bool isBuilt(int index) const;
  Gtk::Widget* rowWidget(int index) const;
  // Calls `fn` on every built row (to update rows in place on a state change).
  void forEachBuilt(const std::function<void(int index, Gtk::Widget& row)>& fn) const;
  // The row's measured or estimated offset from the top of the content (below the header).
  double rowTop(int index) const;
  // The row's measured height, or the estimate while it has not been measured.
  double rowHeight(int index) const;
  // Scrolls so the row's estimated top meets the viewport's top (clamped); the caller checks
  // after the next frame whether the row is built and where it landed.
  void scrollToRow(int index);
  // Re-measures every built row and estimates the others afresh (after content changed size);
  // the row at the viewport's top stays there. A new width keeps it there as well.
  void remeasure();
  // Re-measures the built rows among `indexes` alone (their content changed, nothing else did):
  // the other rows keep their heights and estimates, and the row at the viewport's top stays
  // there. Unbuilt or unknown indexes are skipped.
  void remeasureRows(const std::vector<int>& indexes);
  // Keeps row `index` built and mapped while it is out of view, until another row is held or
  // -1 releases it: a row whose press is being dragged loses the pointer's grab, and with it
  // the drag, when its window is unmapped. It stays at its real offset, clipped by the list.
  void holdRow(int index);
  int heldRow() const { return _held; }

  // A position set to the end (End, the wheel or the bar to the bottom) stays at the end while
  // the rows it brings into view are built and measured, until it is moved elsewhere or rows
  // are added, removed or reset: the end reckoned from estimates moves as they are measured.
  Glib::RefPtr<Gtk::Adjustment> vadjustment() const { return _adjustment; }
  // True while the list moves its own scroll position: to keep the row at the viewport's top
  // in place as heights change, or to clamp it to new bounds. A watcher of the adjustment that
  // reacts to scrolling by the user or a caller ignores the changes made meanwhile.
  bool correctingScroll() const { return _correcting; }
  // Whether the scroll bar shows: only while the content is taller than the viewport.
  bool scrollbarShown() const { return _scrollbar.get_child_visible(); }
  double contentHeight() const;

 protected:
  void forall_vfunc(gboolean includeInternals, GtkCallback callback, gpointer data) override;
  void on_add(Gtk::Widget* widget) override;
  void on_remove(Gtk::Widget* widget) override;
  GType child_type_vfunc() const override;
  Gtk::SizeRequestMode get_request_mode_vfunc() const override;
  void get_preferred_width_vfunc(int& minimum, int& natural) const override;
  void get_preferred_height_vfunc(int& minimum, int& natural) const override;
  void on_size_allocate(Gtk::Allocation& allocation) override;
  void on_realize() override;
  bool on_scroll_event(GdkEventScroll* event) override;

 private:
  struct Row {
    std::unique_ptr<Gtk::Widget> widget;
    double height = -1;  // measured for _measuredWidth, or -1
    mutable double estimate = -2;  // estimated for _width; -2 not asked yet, -1 none
  };
  // A row at the viewport's top and how far into it the top lies; row -1 at the list's top or
  // while the top is above the first row.
  struct TopPlace {
    int row = -1;
    double offset = 0;
  };
  TopPlace topPlace() const;
  // Scrolls so the place's row is at the viewport's top again (within its height), without a
  // layout; nothing for row -1.
  void keepTopPlace(const TopPlace& place);
  // Sets the scroll position as the list's own correction (see correctingScroll()), without a
  // layout.
  void correctTo(double value);
  double heightOf(int index) const;
  double estimate() const;
  // The row's estimate, or -1 without one.
  double estimateOf(int index) const;
  void dropEstimates();
  double headerHeight() const;
  double footerHeight() const;
  void adopt(Gtk::Widget& child);
  // Replaces the header or footer in `slot`.
  void setPart(std::unique_ptr<Gtk::Widget>& slot, double& height, std::unique_ptr<Gtk::Widget> widget);
  // Allocates the header or footer at `top` of the content, or hides it when out of view.
  void place(Gtk::Widget& part, double top, double height, double value, double page);
  void drop(Row& row);
  // Builds, adopts and measures row `index`; false when the builder gives no widget.
  bool build(int index);
  // One step between frames: drops a far row or builds the nearest unbuilt row near the
  // viewport; false when there is nothing left to do.
  bool buildAhead();
  // Rows within half a page above and one page below the viewport are built ahead of need;
  // rows over two pages above or three below are dropped.
  static bool isNear(double top, double height, double value, double page);
  static bool isFar(double top, double height, double value, double page);
  // Unparents and drops every child: at the list's destroy signal, or in its destructor.
  void releaseChildren();
  double measure(Gtk::Widget& widget) const;
  // Builds the unbuilt rows a viewport at the content's end shows, until the end it reckons
  // from them holds, and scrolls there (a layout step while the end is kept).
  void settleAtEnd(double page);
  void relayout();
  void updateAdjustment();

  Builder _builder;
  HeightEstimate _estimate;
  std::vector<Row> _rows;
  std::unique_ptr<Gtk::Widget> _header;
  double _headerHeight = 0;
  std::unique_ptr<Gtk::Widget> _footer;
  double _footerHeight = 0;
  Gtk::Scrollbar _scrollbar;
  Glib::RefPtr<Gtk::Adjustment> _adjustment;
  int _insetTop = 0;
  int _insetBottom = 0;
  int _width = 0;  // the rows' width
  int _measuredWidth = -1;
  int _held = -1;
  mutable double _mean = -1;  // the mean measured height, or -1 until asked again
  bool _inLayout = false;
  bool _correcting = false;
  bool _keepEnd = false;
  ScopedConnection _valueChanged;
  GlibTimerSource _timers;
  // Builds the rows near the viewport and drops far ones, one a turn between frames.
  CvDeferredBuild _ahead{nullptr, _timers, CvDeferredBuild::kStepATurn};
  CvDestroyHook _destroyHook{*this, [this] { releaseChildren(); }};
};

}  // namespace cv
