// Real pointer and keyboard input for UI tests: moves the X server's pointer, presses its
// buttons and its keys (XTest), so the server and GDK route the events as they route a user's:
// to the window under the pointer, with the implicit grab of a held button, and keys to the
// window that has the keyboard focus, then on to its focus widget.
#pragma once

#include <gtkmm.h>

namespace cv::test {

// A widget-local point in root (screen) coordinates.
Gdk::Point rootPointOf(Gtk::Widget& widget, double x, double y);

// Main thread only; each call flushes the X connection and lets GDK see the events.
void pointerMoveTo(int rootX, int rootY);
void pointerMoveTo(Gtk::Widget& widget, double x, double y);
// Moves there in small steps, as a hand drags: a held button's drag sees a stream of motion.
// (A single far jump while a button is held can reach the client as no motion at all.)
void pointerGlideTo(int rootX, int rootY);
void pointerButton(bool press, unsigned button = 1);
// Rotates the wheel by `clicks` steps (positive: down).
void pointerWheel(int clicks);
// Presses and releases the key of `keyval` on the X keyboard (with Alt held when `alt`). The
// server sends it to the focused X window: with no window manager, the one under the pointer.
void keyTap(unsigned keyval, bool alt = false);

}  // namespace cv::test
