// The drawing cache: picture loads by key, least recently used first out, under a byte budget.
#include "widgets/cv_drawing_cache.h"

#include <gdk/gdk.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace cv {
namespace {

const GQuark kSurfaceKey = g_quark_from_static_string("cv-picture-surface");

cairo_surface_t* keptSurface(const Glib::RefPtr<Gdk::Pixbuf>& picture) {
  return static_cast<cairo_surface_t*>(g_object_get_qdata(G_OBJECT(picture->gobj()), kSurfaceKey));
}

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

CvDrawingCache& CvDrawingCache::pictures() {
  static auto* cache = new CvDrawingCache();
  return *cache;
}

const Future<CvDrawingCache::Picture>* CvDrawingCache::find(const std::string& key) {
  const auto it = _index.find(key);
  if (it == _index.end()) return nullptr;
  _entries.splice(_entries.begin(), _entries, it->second);
  return &it->second->load;
}

void CvDrawingCache::keep(const std::string& key, Future<Picture> load) {
  if (const auto it = _index.find(key); it != _index.end()) _evict(it->second);
  _entries.push_front(Entry{key, load, 0});
  _index[key] = _entries.begin();
  if (load.isReady()) {
    _counted(load);
  } else {
    load.onComplete(*this, [this](const Future<Picture>& done) { _counted(done); });
  }
  _trim();
}

void CvDrawingCache::rekey(const std::string& from, const std::string& to) {
  const auto it = _index.find(from);
  if (it == _index.end() || from == to) return;
  const Entries::iterator entry = it->second;
  if (_index.count(to) != 0) {
    _evict(entry);
    return;
  }
  _index.erase(it);
  entry->key = to;
  _index[to] = entry;
}

void CvDrawingCache::_counted(const Future<Picture>& load) {
  // By identity, not by key: the load may have been filed under another key meanwhile, or let go.
  const auto it = std::find_if(_entries.begin(), _entries.end(),
                               [&](const Entry& e) { return e.load == load; });
  if (it == _entries.end()) return;
  _bytes -= it->bytes;
  it->bytes = load.hasValue() ? bytesOf(load.value()) : 0;
  _bytes += it->bytes;
  _trim();
}

Cairo::RefPtr<Cairo::Surface> CvDrawingCache::surfaceOf(const Picture& picture) {
  if (!picture) return {};
  cairo_surface_t* surface = keptSurface(picture);
  if (surface == nullptr) {
    surface = gdk_cairo_surface_create_from_pixbuf(picture->gobj(), 1, nullptr);
    g_object_set_qdata_full(G_OBJECT(picture->gobj()), kSurfaceKey, surface,
                            reinterpret_cast<GDestroyNotify>(cairo_surface_destroy));
    // Only the loads kept here are counted: a few, so a look through them is cheap.
    for (const Entry& e : _entries) {
      if (e.load.hasValue() && e.load.value() == picture) {
        const Future<Picture> load = e.load;  // counting may let the entry go
        _counted(load);
        break;
      }
    }
  }
  return Cairo::RefPtr<Cairo::Surface>(new Cairo::Surface(surface, false));
}

void CvDrawingCache::_evict(Entries::iterator it) {
  _bytes -= it->bytes;
  _index.erase(it->key);
  _entries.erase(it);
}

void CvDrawingCache::_trim() {
  while (_entries.size() > 1 && (_bytes > _budget || _entries.size() > kMaxEntries)) {
    _evict(std::prev(_entries.end()));
  }
}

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

void CvDrawingCache::rememberSourceSize(const std::string& sourceKey, int width, int height) {
  if (width > 0 && height > 0) _sourceSizes[sourceKey] = {width, height};
}

}  // namespace cv
