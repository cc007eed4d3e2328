// Bundled pictures (backdrops, tiles) decoded off the main thread, kept in the drawing cache.
#pragma once

#include <cairomm/surface.h>
#include <gdkmm/pixbuf.h>

#include <string>

#include "platform/future.h"

namespace cv {

class AssetBundle;
class CvDrawingCache;
struct ScreenContext;

// The picture at `path` of `context.bundle`, decoded and scaled on a worker to cover
// `width` × `height` pixels (centred, the overflow cropped), so it can be painted 1:1; never
// scaled up: where covering would enlarge the picture, it comes at the largest size of that shape
// the picture has (CvDrawingCache::coverSize) and painting scales it. Ask at the size drawn, in
// device pixels. A width or height of 0 or less keeps the picture's own size. Loads are kept in
// the app's drawing cache under its byte budget: while kept, a second call for the same picture
// and size gives the same future. A missing or undecodable picture completes with a null pixbuf
// and leaves a g_debug trace; it never fails the future. Main thread only. Hand the pixbuf to a
// widget only while it lives: `loadPicture(...).onComplete(widget, ...)`.
Future<Glib::RefPtr<Gdk::Pixbuf>> loadPicture(ScreenContext& context, const std::string& path, int width,
                                              int height);
// The same, kept in `cache`.
Future<Glib::RefPtr<Gdk::Pixbuf>> loadPicture(CvDrawingCache& cache, AssetBundle& bundle,
                                              const std::string& path, int width, int height);

// `picture` as a Cairo image surface, converted once and kept with the picture (counted in the
// app's drawing cache). Main thread only; null for null.
Cairo::RefPtr<Cairo::Surface> pictureSurface(const Glib::RefPtr<Gdk::Pixbuf>& picture);

}  // namespace cv
