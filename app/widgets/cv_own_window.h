// For containers that draw in a window of their own and own their children (the lazy list, the
// slide pager): the realize of that window, and the release of the children when the widget is
// destroyed from the C side.
#pragma once

#include <gtkmm.h>

#include <functional>

namespace cv {

// Realizes `widget` (one with a window) in a child window of its parent window at its
// allocation, taking its own event mask, exposures and `events`; the window becomes the
// widget's, registered, and the default unrealize unregisters and destroys it. Returns it.
Glib::RefPtr<Gdk::Window> cvRealizeOwnWindow(Gtk::Widget& widget, Gdk::EventMask events = Gdk::EventMask(0));

// A container that draws in a window of its own, made by cvRealizeOwnWindow in its on_realize
// and kept in `_window`: the window shows and hides with the widget and goes at unrealize, and
// what the container draws is clipped to its allocation (GTK draws the children's own windows
// in this pass without that clip, so a child scrolled half out would paint outside).
class CvOwnWindowContainer : public Gtk::Container {
 protected:
  void on_unrealize() override;
  void on_map() override;
  void on_unmap() override;
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;

  Glib::RefPtr<Gdk::Window> _window;
};

// Runs `release` at `widget`'s destroy signal. A widget destroyed from the C side (its parent's
// teardown) lets its children go there, while it is still whole: unparenting them from its
// destructor, which then runs inside its finalization, would hand the dying widget to their
// parent-set handlers. The owner's destructor calls disconnect() before releasing them itself.
class CvDestroyHook {
 public:
  CvDestroyHook(Gtk::Widget& widget, std::function<void()> release);
  CvDestroyHook(const CvDestroyHook&) = delete;
  CvDestroyHook& operator=(const CvDestroyHook&) = delete;
  ~CvDestroyHook() { disconnect(); }
  void disconnect();

 private:
  static void onDestroy(GtkWidget* widget, gpointer self);

  Gtk::Widget& _widget;
  std::function<void()> _release;
  gulong _handler = 0;
};

}  // namespace cv
