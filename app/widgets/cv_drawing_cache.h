// What is kept for drawing (pictures, painted surfaces, Pango layouts) under one byte budget.
#pragma once

#include <cairomm/surface.h>
#include <gdkmm/pixbuf.h>
#include <pangomm/context.h>
#include <pangomm/layout.h>
#include <sigc++/trackable.h>

#include <array>
#include <cstddef>
#include <functional>
#include <list>
#include <string>
#include <unordered_map>
#include <utility>

#include "cv_tokens.h"
#include "platform/future.h"

namespace cv {

// A least-recently-used store of what drawing keeps, by kind and key, under one byte budget:
// picture loads, surfaces painted once and composited again, Pango layouts and the contexts they
// stand on. When the kept bytes pass the budget, or the entries pass kMaxEntries, the least
// recently used are let go: a widget that holds an entry keeps it valid (they are reference
// counted); only the cache's hold goes. The entry used last is kept even when it alone is over
// the budget. Main thread only.
//
// What an entry counts: a picture its pixel bytes once its load completes, with the bytes of the
// surface made from it (surfaceOf); a failed load (a null picture) is kept too, at no bytes, so a
// missing picture is read once. An image surface stride × height; another surface (one similar
// to a window, held by the display server) the pixels of its key's size at its scale, 4 bytes
// each, 1 for alpha only. A layout, an estimate: kLayoutBytes and kLayoutBytesPerByte for each
// byte of its text (its lines, runs, glyphs and attributes once shaped); a context kContextBytes.
class CvDrawingCache : public sigc::trackable {
 public:
  using Picture = Glib::RefPtr<Gdk::Pixbuf>;
  using Surface = Cairo::RefPtr<Cairo::Surface>;
  using Layout = Glib::RefPtr<Pango::Layout>;
  using Context = Glib::RefPtr<Pango::Context>;
  enum class Kind { picture, surface, layout, context };
  static constexpr std::size_t kKinds = 4;
  static constexpr std::size_t kDefaultBudget = std::size_t(24) << 20;
  static constexpr std::size_t kMaxEntries = 256;
  static constexpr std::size_t kLayoutBytes = 1024;
  static constexpr std::size_t kLayoutBytesPerByte = 40;
  static constexpr std::size_t kContextBytes = 1024;

  // What a kept surface was painted from: surfaces under equal keys have the same pixels, so the
  // key holds every input of the paint (what `colour` cannot hold goes into `name`).
  struct SurfaceKey {
    std::string name;
    int width = 0, height = 0;  // logical px
    int scale = 1;              // device px a logical px
    Rgb colour{};
    const void* device = nullptr;  // the window the surface is similar to; null for an image
  };

  explicit CvDrawingCache(std::size_t budgetBytes = kDefaultBudget) : _budget(budgetBytes) {}
  CvDrawingCache(const CvDrawingCache&) = delete;
  CvDrawingCache& operator=(const CvDrawingCache&) = delete;

  // The app's one drawing cache. Never destroyed, so nothing kept outlives the type system at
  // exit.
  static CvDrawingCache& app();

  // The kept load of picture `key`, now the most recent; null when none is kept.
  const Future<Picture>* find(const std::string& key);
  // Keeps `load` under `key` as the most recent (replacing a load kept there).
  void keep(const std::string& key, Future<Picture> load);
  // Files the load kept under `from` under `to` instead, where it keeps its place; when `to`
  // holds a load already, the one under `from` is let go.
  void rekey(const std::string& from, const std::string& to);

  // `picture` as a Cairo image surface, made on the first call and kept with the picture, so a
  // picture painted again and again is converted once; counted while the picture is kept here.
  // Null for null.
  Surface surfaceOf(const Picture& picture);

  // The surface kept under `key`, now the most recent; else the one `paint` makes, kept (a null
  // one is not).
  Surface surface(const SurfaceKey& key, const std::function<Surface()>& paint);
  // The layout kept under `key`, now the most recent; else the one `make` makes, kept. The key
  // names the context, the text and every attribute; a holder must not change a kept layout.
  Layout layout(const std::string& key, const std::function<Layout()>& make);
  // The context kept under `key` (what it was set up from), or the one `make` makes, kept.
  Context context(const std::string& key, const std::function<Context()>& make);

  // The size a source of `sourceW` × `sourceH` is decoded at to cover `width` × `height`: the
  // asked size, or when that would scale the source up, the largest box of the asked shape
  // inside the source (painting scales it up). A width or height of 0 or less asks for the
  // source's own size.
  static std::pair<int, int> coverSize(int sourceW, int sourceH, int width, int height);
  // The own size of the source behind `sourceKey`, once a load of it has told (0 × 0 before).
  std::pair<int, int> sourceSize(const std::string& sourceKey) const;
  void rememberSourceSize(const std::string& sourceKey, int width, int height);

  // Bytes of everything kept, and of one kind (a picture's with the surface made from it).
  std::size_t keptBytes() const { return _bytes; }
  std::size_t keptBytes(Kind kind) const { return _kindBytes[std::size_t(kind)]; }
  std::size_t budget() const { return _budget; }
  // Entries kept, of every kind.
  std::size_t size() const { return _entries.size(); }

 private:
  struct Entry {
    Kind kind;
    std::string key;  // the kind's letter, then its key
    Future<Picture> load;
    Surface surface;
    Glib::RefPtr<Glib::Object> object;  // a layout or a context
    std::size_t bytes = 0;
  };
  using Entries = std::list<Entry>;
  using Made =
      std::pair<Glib::RefPtr<Glib::Object>, std::size_t>;  // a layout or context, its bytes
  Entry* _found(const std::string& key);
  Glib::RefPtr<Glib::Object> _object(Kind kind, std::string key, const std::function<Made()>& make);
  void _add(Entry entry);
  void _count(Entry& entry, std::size_t bytes);
  void _counted(const Future<Picture>& load);
  void _evict(Entries::iterator it);
  void _trim();

  std::size_t _budget;
  std::size_t _bytes = 0;
  std::array<std::size_t, kKinds> _kindBytes{};
  Entries _entries;  // most recent first
  std::unordered_map<std::string, Entries::iterator> _index;
  std::unordered_map<std::string, std::pair<int, int>> _sourceSizes;
};

}  // namespace cv
