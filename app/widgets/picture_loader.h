// Bundled pictures (backdrops, tiles) decoded off the main thread and kept for the app's life.
#pragma once

#include <cairomm/surface.h>
#include <gdkmm/pixbuf.h>

#include <string>

#include "platform/future.h"

namespace cv {

struct ScreenContext;

// The picture at `path` of `context.bundle`, decoded and scaled on a worker to cover
// `width` × `height` pixels (centred, the overflow cropped), so it can be painted 1:1. A width
// or height of 0 or less keeps the picture's own size. Results are cached per bundle, path and
// size for the app's life: a second call for the same picture gives the same future. A missing
// or undecodable picture completes with a null pixbuf and leaves a g_debug trace; it never
// fails the future. Main thread only. Hand the pixbuf to a widget only while it lives:
// `loadPicture(...).onComplete(widget, ...)`.
Future<Glib::RefPtr<Gdk::Pixbuf>> loadPicture(ScreenContext& context, const std::string& path, int width,
                                              int height);

// `picture` as a Cairo image surface, converted on the first call and kept with the pixbuf, so a
// picture painted again and again is converted once. Main thread only; null for null.
Cairo::RefPtr<Cairo::Surface> pictureSurface(const Glib::RefPtr<Gdk::Pixbuf>& picture);

}  // namespace cv
