// XTest pointer input.
#include "support/x_pointer.h"

#include <cstdlib>

#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <X11/extensions/XTest.h>
#include <gdk/gdkx.h>

#include "support/ui_support.h"

namespace cv::test {
namespace {

Display* rawDisplay() { return gdk_x11_display_get_xdisplay(gdk_display_get_default()); }

// The X server keeps a fake button down after its client exits, so a case that failed while
// holding one would leave every later case on the same server pressing into a held button.
// The first use in a process lets go of any button still down.
Display* display() {
  static const bool released = [] {
    Display* d = rawDisplay();
    Window root = 0, child = 0;
    int x = 0, y = 0, wx = 0, wy = 0;
    unsigned mask = 0;
    XQueryPointer(d, DefaultRootWindow(d), &root, &child, &x, &y, &wx, &wy, &mask);
    const unsigned held[] = {Button1Mask, Button2Mask, Button3Mask};
    for (unsigned b = 0; b < 3; ++b) {
      if (mask & held[b]) XTestFakeButtonEvent(d, b + 1, False, CurrentTime);
    }
    XSync(d, False);
    return true;
  }();
  (void)released;
  return rawDisplay();
}

void settle() {
  XFlush(display());
  XSync(display(), False);
  pumpFor(20);
}

}  // namespace

Gdk::Point rootPointOf(Gtk::Widget& widget, double x, double y) {
  Gtk::Widget* top = widget.get_toplevel();
  int tx = 0, ty = 0, ox = 0, oy = 0;
  widget.translate_coordinates(*top, static_cast<int>(x), static_cast<int>(y), tx, ty);
  top->get_window()->get_origin(ox, oy);
  return Gdk::Point(ox + tx, oy + ty);
}

void pointerMoveTo(int rootX, int rootY) {
  XTestFakeMotionEvent(display(), -1, rootX, rootY, CurrentTime);
  settle();
}

void pointerMoveTo(Gtk::Widget& widget, double x, double y) {
  const Gdk::Point p = rootPointOf(widget, x, y);
  pointerMoveTo(p.get_x(), p.get_y());
}

void pointerGlideTo(int rootX, int rootY) {
  Window root = 0, child = 0;
  int x = 0, y = 0, wx = 0, wy = 0;
  unsigned mask = 0;
  XQueryPointer(display(), DefaultRootWindow(display()), &root, &child, &x, &y, &wx, &wy, &mask);
  constexpr int kSteps = 10;
  for (int i = 1; i <= kSteps; ++i) {
    pointerMoveTo(x + (rootX - x) * i / kSteps, y + (rootY - y) * i / kSteps);
  }
  // The last step can go unreported like a far jump; a nudge off and back delivers the target.
  pointerMoveTo(rootX + 1, rootY);
  pointerMoveTo(rootX, rootY);
}

void pointerButton(bool press, unsigned button) {
  XTestFakeButtonEvent(display(), button, press ? True : False, CurrentTime);
  settle();
}

void pointerWheel(int clicks) {
  const unsigned button = clicks > 0 ? 5 : 4;
  for (int i = 0; i < std::abs(clicks); ++i) {
    XTestFakeButtonEvent(display(), button, True, CurrentTime);
    XTestFakeButtonEvent(display(), button, False, CurrentTime);
  }
  settle();
}

void keyTap(unsigned keyval, bool alt) {
  Display* d = display();
  const KeyCode code = XKeysymToKeycode(d, keyval);
  const KeyCode altCode = XKeysymToKeycode(d, XK_Alt_L);
  if (code == 0) return;
  if (alt) XTestFakeKeyEvent(d, altCode, True, CurrentTime);
  XTestFakeKeyEvent(d, code, True, CurrentTime);
  XTestFakeKeyEvent(d, code, False, CurrentTime);
  if (alt) XTestFakeKeyEvent(d, altCode, False, CurrentTime);
  settle();
}

}  // namespace cv::test
