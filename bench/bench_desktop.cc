// The benchmarks' stand-in for a window manager, on GDK's own X connection.
#include "bench_desktop.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <gdk/gdkx.h>

namespace cv::bench {

void standInForAWindowManager() {
  GdkDisplay* display = gdk_display_get_default();
  if (display == nullptr || !GDK_IS_X11_DISPLAY(display)) return;
  Display* x = GDK_DISPLAY_XDISPLAY(display);
  const Window root = DefaultRootWindow(x);
  const Atom check = XInternAtom(x, "_NET_SUPPORTING_WM_CHECK", False);
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  // Asks for one 32-bit item; when the root lacks the property, type stays None and count 0, so
  // the set-up below goes ahead.
  XGetWindowProperty(x, root, check, 0, 1, False, XA_WINDOW, &type, &format, &count, &after, &data);
  if (data != nullptr) XFree(data);
  if (type == XA_WINDOW && count == 1) return;
  // Never mapped: it exists only to carry the properties.
  const Window w = XCreateSimpleWindow(x, root, -10, -10, 1, 1, 0, 0, 0);
  const Atom name = XInternAtom(x, "_NET_WM_NAME", False);
  const Atom utf8 = XInternAtom(x, "UTF8_STRING", False);
  // Xlib takes format 32 data as an array of longs, which is what Window and Atom are, so their
  // addresses pass unconverted.
  const auto* wid = reinterpret_cast<const unsigned char*>(&w);
  XChangeProperty(x, w, check, XA_WINDOW, 32, PropModeReplace, wid, 1);
  XChangeProperty(x, w, name, utf8, 8, PropModeReplace, reinterpret_cast<const unsigned char*>("bench"), 5);
  // Set on the root after the window's own properties, so a client following it finds them in
  // place.
  XChangeProperty(x, root, check, XA_WINDOW, 32, PropModeReplace, wid, 1);
  const Atom supported[] = {check, name};
  XChangeProperty(x, root, XInternAtom(x, "_NET_SUPPORTED", False), XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(supported), 2);
  // Sends the buffered requests and waits until the server has handled them; False keeps queued
  // events.
  XSync(x, False);
}

}  // namespace cv::bench
