// Decodes bundled pictures on a worker, at most at their own size, into the drawing cache.
#include "widgets/picture_loader.h"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gdk/gdk.h>
#include <glib.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "platform/asset_bundle.h"
#include "platform/worker_pool.h"
#include "routes/screen_context.h"
#include "widgets/cv_drawing_cache.h"

namespace cv {
namespace {

// Decoded pixels as plain bytes: what crosses from the worker to the main thread.
struct Pixels {
  // The picture's own size travels beside the scaled one, so that the main thread can tell the
  // cache how later asks will come out.
  int sourceWidth = 0;
  int sourceHeight = 0;
  int width = 0;
  int height = 0;
  // Bytes from one row to the next, which can be more than width times channels because rows may
  // be padded.
  int rowstride = 0;
  bool alpha = false;
  std::vector<std::uint8_t> bytes;
};

// Gives back one reference, so an OwnedPixbuf must be built from a reference of its own, never a
// borrowed one.
struct PixbufUnref {
  void operator()(GdkPixbuf* p) const { g_object_unref(p); }
};
using OwnedPixbuf = std::unique_ptr<GdkPixbuf, PixbufUnref>;

// Feeds the whole buffer to a loader in one write. Bytes that form no image give null and a debug
// line, not an exception.
OwnedPixbuf decode(const std::vector<std::uint8_t>& data, const std::string& path) {
  GdkPixbufLoader* loader = gdk_pixbuf_loader_new();
  GError* error = nullptr;
  bool ok = gdk_pixbuf_loader_write(loader, data.data(), data.size(), &error) != FALSE;
  // Close even after a failed write, so the loader does not complain when finalised.
  ok = gdk_pixbuf_loader_close(loader, ok ? &error : nullptr) != FALSE && ok;
  OwnedPixbuf result;
  if (ok) {
    // The loader owns its pixbuf, so a reference is added here, before the loader is released
    // below.
    if (GdkPixbuf* pixbuf = gdk_pixbuf_loader_get_pixbuf(loader)) result.reset(GDK_PIXBUF(g_object_ref(pixbuf)));
  }
  if (!result) g_debug("picture %s: not decodable: %s", path.c_str(), error ? error->message : "no image");
  if (error) g_error_free(error);
  g_object_unref(loader);
  return result;
}

// `source` scaled to cover width × height and cropped to it, centred; at the source's own size
// when width or height is 0, and never enlarged (CvDrawingCache::coverSize).
OwnedPixbuf cover(GdkPixbuf* source, int width, int height) {
  const int sw = gdk_pixbuf_get_width(source);
  const int sh = gdk_pixbuf_get_height(source);
  std::tie(width, height) = CvDrawingCache::coverSize(sw, sh, width, height);
  // Nothing to scale: the result shares the source's pixels through a second reference.
  if (sw == width && sh == height) return OwnedPixbuf(GDK_PIXBUF(g_object_ref(source)));
  // The larger ratio makes both sides reach the target. For a 400×200 source and a 100×100 target
  // the ratios are 0.25 and 0.5; 0.5 gives 200×100, and offsetX of -50 cuts 50 pixels from each
  // side.
  const double scale = std::max(double(width) / sw, double(height) / sh);
  // Rounding up, with the target as the floor, keeps a fraction lost in the arithmetic from
  // leaving an unpainted edge.
  const int scaledW = std::max(width, int(std::ceil(sw * scale)));
  const int scaledH = std::max(height, int(std::ceil(sh * scale)));
  OwnedPixbuf target(gdk_pixbuf_new(GDK_COLORSPACE_RGB, gdk_pixbuf_get_has_alpha(source), 8, width, height));
  if (!target) return {};
  const double offsetX = -(scaledW - width) / 2.0;
  const double offsetY = -(scaledH - height) / 2.0;
  // The factors are taken again from the rounded sizes, so the scaled picture ends exactly where
  // the offsets assume. The new pixbuf's memory starts uninitialised, and this call fills the
  // whole of it.
  gdk_pixbuf_scale(source, target.get(), 0, 0, width, height, offsetX, offsetY, double(scaledW) / sw,
                   double(scaledH) / sh, GDK_INTERP_BILINEAR);
  return target;
}

// The worker's half of a load. Its result is plain bytes and numbers; both pixbufs are released
// before it returns.
std::optional<Pixels> decodeAndScale(const std::vector<std::uint8_t>& bytes, const std::string& path, int width,
                                     int height) {
  OwnedPixbuf decoded = decode(bytes, path);
  if (!decoded) return std::nullopt;
  OwnedPixbuf scaled = cover(decoded.get(), width, height);
  if (!scaled) {
    g_debug("picture %s: cannot scale to %dx%d", path.c_str(), width, height);
    return std::nullopt;
  }
  Pixels out;
  out.sourceWidth = gdk_pixbuf_get_width(decoded.get());
  out.sourceHeight = gdk_pixbuf_get_height(decoded.get());
  out.width = gdk_pixbuf_get_width(scaled.get());
  out.height = gdk_pixbuf_get_height(scaled.get());
  out.rowstride = gdk_pixbuf_get_rowstride(scaled.get());
  out.alpha = gdk_pixbuf_get_has_alpha(scaled.get()) != FALSE;
  // toPixbuf counts 3 or 4 bytes per pixel, so any other layout is turned away here.
  if (gdk_pixbuf_get_n_channels(scaled.get()) != (out.alpha ? 4 : 3) ||
      gdk_pixbuf_get_bits_per_sample(scaled.get()) != 8) {
    g_debug("picture %s: unsupported pixel format", path.c_str());
    return std::nullopt;
  }
  const guint8* pixels = gdk_pixbuf_read_pixels(scaled.get());
  // The last row may come without its padding: two rows of three RGB pixels with a rowstride of 12
  // take 12 + 9 = 21 bytes, not 24.
  out.bytes.assign(pixels, pixels + gdk_pixbuf_get_byte_length(scaled.get()));
  return out;
}

Glib::RefPtr<Gdk::Pixbuf> toPixbuf(const std::optional<Pixels>& pixels) {
  if (!pixels) return {};
  auto pixbuf = Gdk::Pixbuf::create(Gdk::COLORSPACE_RGB, pixels->alpha, 8, pixels->width, pixels->height);
  if (!pixbuf) return {};
  // The two buffers can have different rowstrides, so rows are copied one at a time. Leaving out
  // the padding also keeps the last read inside the source bytes.
  const int rowBytes = pixels->width * (pixels->alpha ? 4 : 3);
  guint8* target = pixbuf->get_pixels();
  for (int y = 0; y < pixels->height; ++y) {
    std::memcpy(target + std::size_t(y) * pixbuf->get_rowstride(),
                pixels->bytes.data() + std::size_t(y) * pixels->rowstride, std::size_t(rowBytes));
  }
  return pixbuf;
}

std::string sizeKey(const std::string& source, int width, int height) {
  return source + '\n' + std::to_string(width) + 'x' + std::to_string(height);
}

}  // namespace

Future<Glib::RefPtr<Gdk::Pixbuf>> loadPicture(ScreenContext& context, const std::string& path, int width,
                                              int height) {
  return loadPicture(CvDrawingCache::app(), context.bundle, path, width, height);
}

Future<Glib::RefPtr<Gdk::Pixbuf>> loadPicture(CvDrawingCache& cache, AssetBundle& bundle,
                                              const std::string& path, int width, int height) {
  width = std::max(width, 0);
  height = std::max(height, 0);
  // One absent side drops the other as well: 300×0 and -5×40 both become 0×0, the picture's own
  // size, and share a key.
  if (width == 0 || height == 0) width = height = 0;
  const std::string source =
      std::to_string(reinterpret_cast<std::uintptr_t>(&bundle)) + '\n' + path;
  // Once a load has told the picture's own size, asks that come to the same pixels share a key.
  if (const auto [sw, sh] = cache.sourceSize(source); sw > 0) {
    std::tie(width, height) = CvDrawingCache::coverSize(sw, sh, width, height);
  }
  const std::string key = sizeKey(source, width, height);
  if (const Future<Glib::RefPtr<Gdk::Pixbuf>>* kept = cache.find(key)) return *kept;

  Promise<Glib::RefPtr<Gdk::Pixbuf>> promise;
  Future<Glib::RefPtr<Gdk::Pixbuf>> result = promise.future();
  // Kept before the work starts, so a second ask during the load joins it. A null result is not
  // taken out again here, so asks get it while it is kept.
  cache.keep(key, result);
  // The bytes are read here, as the repository reads its texts, so no worker holds on to a
  // bundle that a closing window may destroy; only the decoding leaves the main thread.
  auto bytes = bundle.loadBytes(path);
  if (!bytes) {
    g_debug("picture %s: missing from the bundle", path.c_str());
    promise.setValue(Glib::RefPtr<Gdk::Pixbuf>());
    return result;
  }
  runOnWorker([bytes = std::move(*bytes), path, width, height] {
    return decodeAndScale(bytes, path, width, height);
  })
      .onComplete([promise, path, source, key, &cache,
                   life = LifeToken(cache)](const Future<std::optional<Pixels>>& done) mutable {
        Glib::RefPtr<Gdk::Pixbuf> pixbuf;
        try {
          // A failure on the worker is rethrown here; the catch below turns it into a null
          // picture.
          const std::optional<Pixels>& pixels = done.value();
          pixbuf = toPixbuf(pixels);
          // `life` tells whether the cache still exists; without it the captured reference must
          // not be touched, though the caller still gets the picture.
          if (pixels && life) {
            cache.rememberSourceSize(source, pixels->sourceWidth, pixels->sourceHeight);
            // Moves the entry to the key that later asks will compute. An 800×600 picture first
            // asked for at 0×0 is kept under "0x0", then under "800x600", which is what a 0×0 ask
            // comes to once the source size is known.
            cache.rekey(key, sizeKey(source, pixels->width, pixels->height));
          }
        } catch (const std::exception& e) {
          g_debug("picture %s: %s", path.c_str(), e.what());
        }
        // Placed after the try block so that the promise is completed on success and on a caught
        // failure alike.
        promise.setValue(std::move(pixbuf));
      });
  return result;
}

Cairo::RefPtr<Cairo::Surface> pictureSurface(const Glib::RefPtr<Gdk::Pixbuf>& picture) {
  return CvDrawingCache::app().surfaceOf(picture);
}

}  // namespace cv
