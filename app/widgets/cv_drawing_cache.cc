// The drawing cache: what drawing keeps, by kind and key, least recently used first out, under a
// byte budget.
#include "widgets/cv_drawing_cache.h"

#include <gdk/gdk.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace cv {
namespace {

// The letter a picture's key starts with; a surface's starts with s, a layout's l, a context's c.
constexpr char kPicture = 'p';
// The pixbuf carries its converted surface under this quark, so the surface lives as long as the
// pixbuf, whether or not the cache still keeps an entry for it.
const GQuark kSurfaceKey = g_quark_from_static_string("cv-picture-surface");

// Borrowed: the reference belongs to the pixbuf. Null until surfaceOf() has attached a surface.
cairo_surface_t* keptSurface(const Glib::RefPtr<Gdk::Pixbuf>& picture) {
  return static_cast<cairo_surface_t*>(g_object_get_qdata(G_OBJECT(picture->gobj()), kSurfaceKey));
}

// 0 for a surface that is not an image tells surface() to work the size out from its key instead.
std::size_t surfaceBytes(cairo_surface_t* surface) {
  if (cairo_surface_get_type(surface) != CAIRO_SURFACE_TYPE_IMAGE) return 0;
  return std::size_t(std::max(0, cairo_image_surface_get_stride(surface))) *
         std::size_t(std::max(0, cairo_image_surface_get_height(surface)));
}

std::size_t bytesOf(const Glib::RefPtr<Gdk::Pixbuf>& picture) {
  if (!picture) return 0;
  std::size_t bytes = gdk_pixbuf_get_byte_length(picture->gobj());
  if (cairo_surface_t* surface = keptSurface(picture)) bytes += surfaceBytes(surface);
  return bytes;
}

}  // namespace

CvDrawingCache& CvDrawingCache::app() {
  static auto* cache = new CvDrawingCache();
  return *cache;
}

CvDrawingCache::Entry* CvDrawingCache::_found(const std::string& key) {
  const auto it = _index.find(key);
  if (it == _index.end()) return nullptr;
  _entries.splice(_entries.begin(), _entries, it->second);
  return &*it->second;
}

// The old entry under the same key goes first, so its bytes leave the totals. The new one is
// linked in at 0 bytes and then counted, since _count() subtracts what an entry already holds
// before it adds.
void CvDrawingCache::_add(Entry entry) {
  if (const auto it = _index.find(entry.key); it != _index.end()) _evict(it->second);
  const std::size_t bytes = entry.bytes;
  entry.bytes = 0;
  _entries.push_front(std::move(entry));
  _index[_entries.front().key] = _entries.begin();
  _count(_entries.front(), bytes);
}

// The one place the totals change: `_bytes`, the kind's total and the entry's own bytes move
// together. The unsigned subtraction cannot wrap, as both totals include entry.bytes. Going from
// 100 to 300 bytes adds 200 to each total; counting 0 takes the entry out.
void CvDrawingCache::_count(Entry& entry, std::size_t bytes) {
  _bytes = _bytes - entry.bytes + bytes;
  std::size_t& kind = _kindBytes[std::size_t(entry.kind)];
  kind = kind - entry.bytes + bytes;
  entry.bytes = bytes;
}

const Future<CvDrawingCache::Picture>* CvDrawingCache::find(const std::string& key) {
  Entry* entry = _found(kPicture + key);
  return entry ? &entry->load : nullptr;
}

// A pending load is filed at 0 bytes, so until it completes it weighs only on the number of
// entries. _counted() gives it its bytes, at once or on completion.
void CvDrawingCache::keep(const std::string& key, Future<Picture> load) {
  _add(Entry{Kind::picture, kPicture + key, load, {}, {}, 0});
  if (load.isReady()) {
    _counted(load);
  } else {
    load.onComplete(*this, [this](const Future<Picture>& done) { _counted(done); });
  }
  _trim();
}

void CvDrawingCache::rekey(const std::string& from, const std::string& to) {
  const auto it = _index.find(kPicture + from);
  if (it == _index.end() || from == to) return;
  const Entries::iterator entry = it->second;
  if (_index.count(kPicture + to) != 0) {
    _evict(entry);
    return;
  }
  // The list iterator was copied out above, because erasing ends `it`. The index and entry.key
  // must change together: _evict() finds the index row by the entry's key.
  _index.erase(it);
  entry->key = kPicture + to;
  _index[entry->key] = entry;
}

void CvDrawingCache::_counted(const Future<Picture>& load) {
  // By identity, not by key: the load may have been filed under another key meanwhile, or let go.
  const auto it = std::find_if(_entries.begin(), _entries.end(), [&](const Entry& e) {
    return e.kind == Kind::picture && e.load == load;
  });
  if (it == _entries.end()) return;
  _count(*it, load.hasValue() ? bytesOf(load.value()) : 0);
  _trim();
}

CvDrawingCache::Surface CvDrawingCache::surfaceOf(const Picture& picture) {
  if (!picture) return {};
  cairo_surface_t* surface = keptSurface(picture);
  if (surface == nullptr) {
    surface = gdk_cairo_surface_create_from_pixbuf(picture->gobj(), 1, nullptr);
    // The pixbuf takes over the reference from the create call and drops it when it is finalized.
    // This comes before the recount below, as bytesOf() finds the surface through the pixbuf.
    g_object_set_qdata_full(G_OBJECT(picture->gobj()), kSurfaceKey, surface,
                            reinterpret_cast<GDestroyNotify>(cairo_surface_destroy));
    for (const Entry& e : _entries) {
      if (e.kind == Kind::picture && e.load.hasValue() && e.load.value() == picture) {
        const Future<Picture> load = e.load;  // counting may let the entry go
        _counted(load);
        break;
      }
    }
  }
  // `false` makes the wrapper take a reference of its own, so the caller's surface stays valid
  // after the picture is gone.
  return Surface(new Cairo::Surface(surface, false));
}

CvDrawingCache::Surface CvDrawingCache::surface(const SurfaceKey& key,
                                                const std::function<Surface()>& paint) {
  // Every field of the key goes into the name, the device by its address, so surfaces for two
  // windows never share an entry.
  std::string name = 's' + key.name + '\n' + std::to_string(key.width) + 'x' +
                     std::to_string(key.height) + '@' + std::to_string(key.scale) +
                     key.colour.hex() + '\n' +
                     std::to_string(reinterpret_cast<std::uintptr_t>(key.device));
  if (Entry* kept = _found(name)) return kept->surface;
  Surface made = paint();
  if (!made) return made;
  std::size_t bytes = surfaceBytes(made->cobj());
  // Nothing to read off the surface, so its size is estimated from the key: 100 × 40 at scale 2 is
  // 200 × 80 pixels, 64000 bytes in colour or 16000 for alpha only.
  if (bytes == 0) {
    const bool alpha = cairo_surface_get_content(made->cobj()) == CAIRO_CONTENT_ALPHA;
    bytes = std::size_t(std::max(0, key.width * key.scale)) *
            std::size_t(std::max(0, key.height * key.scale)) * (alpha ? 1 : 4);
  }
  _add(Entry{Kind::surface, std::move(name), {}, made, {}, bytes});
  _trim();
  return made;
}

CvDrawingCache::Layout CvDrawingCache::layout(const std::string& key,
                                              const std::function<Layout()>& make) {
  // A 20 byte text counts 1024 + 40 × 20 = 1824 bytes. Casting back without a check holds because
  // the 'l' prefix keeps layouts apart from the other kinds.
  return Layout::cast_static(_object(Kind::layout, 'l' + key, [&] {
    const Layout made = make();
    return Made(made, made ? kLayoutBytes + kLayoutBytesPerByte * made->get_text().bytes() : 0);
  }));
}

CvDrawingCache::Context CvDrawingCache::context(const std::string& key,
                                                const std::function<Context()>& make) {
  return Context::cast_static(
      _object(Kind::context, 'c' + key, [&] { return Made(make(), kContextBytes); }));
}

// The shared path of layout() and context(): `make` runs only on a miss, and a null result is
// returned without being kept, so the next call tries again.
Glib::RefPtr<Glib::Object> CvDrawingCache::_object(Kind kind, std::string key,
                                                   const std::function<Made()>& make) {
  if (Entry* kept = _found(key)) return kept->object;
  auto [made, bytes] = make();
  if (made) {
    _add(Entry{kind, std::move(key), {}, {}, made, bytes});
    _trim();
  }
  return made;
}

// The entry is erased last, since its bytes and its key are still needed to settle the totals and
// the index.
void CvDrawingCache::_evict(Entries::iterator it) {
  _count(*it, 0);
  _index.erase(it->key);
  _entries.erase(it);
}

// Works from the least recent end and stops at one entry, so a picture of 30 MiB stays under a 24
// MiB budget until something newer is added.
void CvDrawingCache::_trim() {
  while (_entries.size() > 1 && (_bytes > _budget || _entries.size() > kMaxEntries)) {
    _evict(std::prev(_entries.end()));
  }
}

// With a 400 × 300 source, asking 800 × 200 compares 240000 with 80000: the width scales most, so
// the result is 400 × 100. Asking 200 × 600 gives 100 × 300. The products are 64 bit so that large
// sizes do not overflow, and the clamp keeps a very thin shape at 1 pixel or more.
std::pair<int, int> CvDrawingCache::coverSize(int sourceW, int sourceH, int width, int height) {
  if (sourceW <= 0 || sourceH <= 0) return {0, 0};
  if (width <= 0 || height <= 0) return {sourceW, sourceH};
  if (width <= sourceW && height <= sourceH) return {width, height};
  // The side that scales most takes the source's length; the other keeps the asked shape.
  if (std::int64_t(width) * sourceH >= std::int64_t(height) * sourceW) {
    return {sourceW, std::clamp(int(std::lround(double(height) * sourceW / width)), 1, sourceH)};
  }
  return {std::clamp(int(std::lround(double(width) * sourceH / height)), 1, sourceW), sourceH};
}

std::pair<int, int> CvDrawingCache::sourceSize(const std::string& sourceKey) const {
  const auto it = _sourceSizes.find(sourceKey);
  return it == _sourceSizes.end() ? std::pair{0, 0} : it->second;
}

// A size that is not positive is ignored, so one learned earlier stands. Sizes are kept apart from
// the entries and stay known after the picture is let go.
void CvDrawingCache::rememberSourceSize(const std::string& sourceKey, int width, int height) {
  if (width > 0 && height > 0) _sourceSizes[sourceKey] = {width, height};
}

}  // namespace cv
