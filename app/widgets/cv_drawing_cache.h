// What is kept for drawing (decoded pictures and their Cairo surfaces) under one byte budget.
#pragma once

#include <cairomm/surface.h>
#include <gdkmm/pixbuf.h>
#include <sigc++/trackable.h>

#include <cstddef>
#include <list>
#include <string>
#include <unordered_map>
#include <utility>

#include "platform/future.h"

namespace cv {

// A least-recently-used store of picture loads by key. A load counts its pixel bytes once it
// completes, and the bytes of the surface made from it (surfaceOf); when the kept bytes pass
// the budget, or the loads pass kMaxEntries, the least recently used are let go (a widget that
// holds a picture keeps it; only the cache's hold goes). The load used last is kept even when it
// alone is over the budget. Failed loads (a null picture) are kept too, at no bytes, so a missing
// picture is read once. Main thread only.
class CvDrawingCache : public sigc::trackable {
 public:
  using Picture = Glib::RefPtr<Gdk::Pixbuf>;
  static constexpr std::size_t kDefaultBudget = std::size_t(24) << 20;
  static constexpr std::size_t kMaxEntries = 256;

  explicit CvDrawingCache(std::size_t budgetBytes = kDefaultBudget) : _budget(budgetBytes) {}
  CvDrawingCache(const CvDrawingCache&) = delete;
  CvDrawingCache& operator=(const CvDrawingCache&) = delete;

  // The app's pictures. Never destroyed, so no picture outlives the type system at exit.
  static CvDrawingCache& pictures();

  // The kept load of `key`, now the most recent; null when none is kept.
  const Future<Picture>* find(const std::string& key);
  // Keeps `load` under `key` as the most recent (replacing a load kept there).
  void keep(const std::string& key, Future<Picture> load);
  // Files the load kept under `from` under `to` instead, where it keeps its place; when `to`
  // holds a load already, the one under `from` is let go.
  void rekey(const std::string& from, const std::string& to);

  // `picture` as a Cairo image surface, made on the first call and kept with the picture, so a
  // picture painted again and again is converted once; counted while the picture is kept here.
  // Null for null.
  Cairo::RefPtr<Cairo::Surface> surfaceOf(const Picture& picture);

  // The size a source of `sourceW` × `sourceH` is decoded at to cover `width` × `height`: the
  // asked size, or when that would scale the source up, the largest box of the asked shape
  // inside the source (painting scales it up). A width or height of 0 or less asks for the
  // source's own size.
  static std::pair<int, int> coverSize(int sourceW, int sourceH, int width, int height);
  // The own size of the source behind `sourceKey`, once a load of it has told (0 × 0 before).
  std::pair<int, int> sourceSize(const std::string& sourceKey) const;
  void rememberSourceSize(const std::string& sourceKey, int width, int height);

  // Bytes of the pictures and surfaces kept.
  std::size_t keptBytes() const { return _bytes; }
  std::size_t budget() const { return _budget; }
  std::size_t size() const { return _entries.size(); }

 private:
  struct Entry {
    std::string key;
    Future<Picture> load;
    std::size_t bytes = 0;
  };
  using Entries = std::list<Entry>;
  void _counted(const Future<Picture>& load);
  void _evict(Entries::iterator it);
  void _trim();

  std::size_t _budget;
  std::size_t _bytes = 0;
  Entries _entries;  // most recent first
  std::unordered_map<std::string, Entries::iterator> _index;
  std::unordered_map<std::string, std::pair<int, int>> _sourceSizes;
};

}  // namespace cv
