// Layout by window width for widgets: the media a widget sees, the context forms of the layout
// functions, a scope that gives its own size to the widgets below, and CvContentWidth.
#pragma once

#include <gtkmm.h>

#include <functional>

#include "widgets/cv_layout_rules.h"

namespace cv {

// What the layout functions read: the width and height the widget's page may use and the
// composed text scale. Width and height are NaN before the window has a size. `bottomInset`:
// logical pixels at the bottom of that space that floating chrome (the tab bar) covers.
struct CvMedia {
  double width = 0;
  double height = 0;
  double textScale = 1;
  double bottomInset = 0;
};

// The nearest enclosing CvMediaScope's size, else the toplevel window's.
CvMedia cvMediaOf(const Gtk::Widget& context);
double cvMaxWidth(const Gtk::Widget& context, double maxWidth);
double cvGutter(const Gtk::Widget& context, double maxWidth = 720);
CvInsets cvPagePadding(const Gtk::Widget& context, CvInsets insets, double maxWidth = 720);
// Applies cvPagePadding as the widget's margins now and again whenever the media width changes.
void cvBindPagePadding(Gtk::Widget& widget, CvInsets insets, double maxWidth = 720);
// Keeps the widget's bottom margin at `extra` plus the media's bottom inset, following the
// enclosing scope as the inset changes and as the widget moves between scopes.
void cvBindBottomInset(Gtk::Widget& widget, int extra = 0);
// The same following, for a widget that pads itself: calls `apply` with the media's bottom
// inset now, whenever the widget moves and after the enclosing scope's inset changes.
void cvFollowBottomInset(Gtk::Widget& widget, std::function<void(int inset)> apply);

// Gives the widgets below it its own allocated size as their media size (the tab viewport
// does this, so pages below a banner lay out in the space they really have).
class CvMediaScope : public Gtk::Bin {
 public:
  CvMediaScope();
  // Space floating chrome covers at the bottom of the scope, logical pixels (0 or more).
  void setBottomInset(int inset);
  int bottomInset() const { return _bottomInset; }
  // Emitted after the size or the bottom inset changed.
  sigc::signal<void()>& signal_media_changed() { return _changed; }

 protected:
  void on_size_allocate(Gtk::Allocation& allocation) override;

 private:
  int _w = -1, _h = -1;
  int _bottomInset = 0;
  sigc::signal<void()> _changed;
};

// Caps its child's width at maxWidth (callers pass 720 or 640), or at cvMaxWidth(context,
// maxWidth) when responsive, and places it at the top centre. Its height is the child's; a
// child that expands vertically gets the full height.
class CvContentWidth : public Gtk::Bin {
 public:
  explicit CvContentWidth(double maxWidth = 720, bool responsive = true);
  void setMaxWidth(double maxWidth);
  void setResponsive(bool responsive);
  double maxWidth() const { return _maxWidth; }
  // The width the child gets in an allocation of `available`.
  int childWidthFor(int available) const;

 protected:
  Gtk::SizeRequestMode get_request_mode_vfunc() const override;
  void get_preferred_width_vfunc(int& minimum, int& natural) const override;
  void get_preferred_height_vfunc(int& minimum, int& natural) const override;
  void get_preferred_height_for_width_vfunc(int width, int& minimum, int& natural) const override;
  void get_preferred_width_for_height_vfunc(int height, int& minimum, int& natural) const override;
  void on_size_allocate(Gtk::Allocation& allocation) override;

 private:
  double _maxWidth;
  bool _responsive;
};

}  // namespace cv
