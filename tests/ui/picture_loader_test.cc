// The picture loader on the built bundle: a bundled tile decoded and scaled to cover the asked
// size, a missing or broken picture completing with nothing, one load per picture and size,
// never a picture larger than its source, and the drawing cache's byte budget over every kind it
// keeps.
#include <gtest/gtest.h>
#include <gtkmm.h>
#include <pango/pangocairo.h>

#include "routes/screen_context.h"
#include "support/app_harness.h"
#include "support/memory_asset_bundle.h"
#include "support/pump_until.h"
#include "widgets/cv_drawing_cache.h"
#include "widgets/picture_loader.h"

namespace cv {
namespace {

const std::string kBundleData = std::string(CV_BUNDLE_DIR) + "/data";

Glib::RefPtr<Gdk::Pixbuf> await(const Future<Glib::RefPtr<Gdk::Pixbuf>>& future) {
  EXPECT_TRUE(test::waitFor(future));
  return future.hasValue() ? future.value() : Glib::RefPtr<Gdk::Pixbuf>();
}

TEST(PictureLoader, DecodesABundledTileScaledToCoverAndCachesIt) {
  test::AppWindow w(560, 900, kBundleData);
  ScreenContext context = w.app->screenContext(w.tab());
  // A square tile covering a wide box: scaled to the width, cropped to the height.
  auto first = loadPicture(context, "assets/tiles/tile-bible.png", 120, 40);
  auto pixbuf = await(first);
  ASSERT_TRUE(pixbuf);
  EXPECT_EQ(pixbuf->get_width(), 120);
  EXPECT_EQ(pixbuf->get_height(), 40);
  // The same picture and size is the same load; another size is another one.
  EXPECT_TRUE(loadPicture(context, "assets/tiles/tile-bible.png", 120, 40) == first);
  auto natural = await(loadPicture(context, "assets/tiles/tile-bible.png", 0, 0));
  ASSERT_TRUE(natural);
  EXPECT_EQ(natural->get_width(), 256);
}

TEST(PictureLoader, MissingOrBrokenPicturesGiveNothingAndAreReadOnce) {
  test::AppWindow w(560, 900);
  ScreenContext base = w.app->screenContext(w.tab());
  MemoryAssetBundle bundle{{"assets/tiles/broken.png", "not a picture"}};
  ScreenContext context{base.state,    base.navigator, base.theme,  base.toasts, base.clipboard,
                        base.launcher, base.clock,     base.frames, base.timers, bundle, base.userDirs};
  for (const char* path : {"assets/tiles/none.png", "assets/tiles/broken.png"}) {
    SCOPED_TRACE(path);
    auto first = loadPicture(context, path, 48, 48);
    EXPECT_FALSE(await(first));
    EXPECT_TRUE(first.hasValue());
    EXPECT_TRUE(loadPicture(context, path, 48, 48) == first);
    EXPECT_EQ(bundle.loadCount(path), 1);
  }
}

// A PNG of one colour, `width` × `height`, with alpha.
std::string png(int width, int height) {
  auto pixbuf = Gdk::Pixbuf::create(Gdk::COLORSPACE_RGB, true, 8, width, height);
  pixbuf->fill(0x3366ccff);
  gchar* buffer = nullptr;
  gsize size = 0;
  pixbuf->save_to_buffer(buffer, size, "png");
  std::string out(buffer, size);
  g_free(buffer);
  return out;
}

ScreenContext withBundle(const ScreenContext& base, AssetBundle& bundle) {
  return ScreenContext{base.state,     base.navigator, base.theme,   base.toasts,
                       base.clipboard, base.launcher,  base.clock,   base.frames,
                       base.timers,    bundle,         base.userDirs};
}

// A square plate asked for a wide band comes at its own width in the band's shape, never
// enlarged; asks beyond its size then share that one load. Smaller asks still come exact.
TEST(PictureLoader, NeverScalesAPictureAboveItsOwnSize) {
  test::AppWindow w(560, 900);
  MemoryAssetBundle bundle{{"assets/backdrops/plate.png", png(480, 480)}};
  ScreenContext context = withBundle(w.app->screenContext(w.tab()), bundle);
  const std::string path = "assets/backdrops/plate.png";
  auto band = loadPicture(context, path, 1280, 420);
  auto pixbuf = await(band);
  ASSERT_TRUE(pixbuf);
  EXPECT_EQ(pixbuf->get_width(), 480);
  EXPECT_EQ(pixbuf->get_height(), 158);
  EXPECT_TRUE(loadPicture(context, path, 2560, 840) == band) << "the same pixels, the same load";
  auto tall = await(loadPicture(context, path, 300, 900));
  ASSERT_TRUE(tall);
  EXPECT_EQ(tall->get_width(), 160);
  EXPECT_EQ(tall->get_height(), 480);
  auto small = await(loadPicture(context, path, 240, 80));
  ASSERT_TRUE(small);
  EXPECT_EQ(small->get_width(), 240);
  EXPECT_EQ(small->get_height(), 80);
  EXPECT_EQ(bundle.loadCount(path), 3);
}

// The app's pictures are let go, least recently used first, once they pass the budget: the first
// of pictures worth more than the budget is read again, the last is still the same load.
TEST(PictureLoader, AppPicturesStayUnderTheBudget) {
  test::AppWindow w(560, 900);
  MemoryAssetBundle bundle;
  const int count = 8;  // 8 × 4 MB decoded
  for (int i = 0; i < count; ++i)
    bundle.put("assets/backdrops/big-" + std::to_string(i) + ".png", png(1000, 1000));
  ScreenContext context = withBundle(w.app->screenContext(w.tab()), bundle);
  Future<Glib::RefPtr<Gdk::Pixbuf>> last;
  for (int i = 0; i < count; ++i) {
    last = loadPicture(context, "assets/backdrops/big-" + std::to_string(i) + ".png", 0, 0);
    ASSERT_TRUE(await(last));
  }
  EXPECT_LE(CvDrawingCache::app().keptBytes(), CvDrawingCache::app().budget());
  EXPECT_TRUE(loadPicture(context, "assets/backdrops/big-7.png", 0, 0) == last);
  EXPECT_TRUE(await(loadPicture(context, "assets/backdrops/big-0.png", 0, 0)));
  EXPECT_EQ(bundle.loadCount("assets/backdrops/big-0.png"), 2);
}

// The budget counts pictures and the surfaces made from them; what a widget still holds is its
// own, but the cache no longer keeps it.
TEST(PictureLoader, TheCacheCountsPicturesAndSurfacesOnce) {
  test::AppWindow w(560, 900);
  MemoryAssetBundle bundle{
      {"a.png", png(100, 100)}, {"b.png", png(100, 100)}, {"c.png", png(100, 100)}};
  const std::size_t one = 100 * 100 * 4;
  CvDrawingCache cache(2 * one + one / 2);
  auto a = loadPicture(cache, bundle, "a.png", 0, 0);
  auto b = loadPicture(cache, bundle, "b.png", 0, 0);
  ASSERT_TRUE(await(a));
  ASSERT_TRUE(await(b));
  EXPECT_EQ(cache.keptBytes(), 2 * one);
  auto c = loadPicture(cache, bundle, "c.png", 0, 0);
  const Glib::RefPtr<Gdk::Pixbuf> held = await(c);
  ASSERT_TRUE(held);
  EXPECT_EQ(cache.size(), 2u);
  EXPECT_EQ(cache.keptBytes(), 2 * one) << "a, the least recently used, went";
  // Its surface doubles c's share: b goes too, c stays although over the budget alone.
  ASSERT_TRUE(cache.surfaceOf(held));
  EXPECT_EQ(cache.size(), 1u);
  EXPECT_EQ(cache.keptBytes(), 2 * one);
  EXPECT_TRUE(cache.surfaceOf(held)) << "made once";
  EXPECT_EQ(cache.keptBytes(), 2 * one);
  EXPECT_TRUE(loadPicture(cache, bundle, "c.png", 0, 0) == c);
  EXPECT_TRUE(await(loadPicture(cache, bundle, "a.png", 0, 0)));
  EXPECT_EQ(bundle.loadCount("a.png"), 2);
  EXPECT_EQ(bundle.loadCount("c.png"), 1);
  // A cache that goes first leaves its loads to complete harmlessly.
  {
    CvDrawingCache brief;
    auto pending = loadPicture(brief, bundle, "b.png", 10, 10);
    (void)pending;
  }
  EXPECT_TRUE(await(loadPicture(cache, bundle, "b.png", 10, 10)));
}

// An image surface of `w` × `h` px at `scale`, which paints count.
CvDrawingCache::Surface painted(int w, int h, int scale, int& paints) {
  ++paints;
  auto image = Cairo::ImageSurface::create(Cairo::FORMAT_ARGB32, w * scale, h * scale);
  cairo_surface_set_device_scale(image->cobj(), scale, scale);
  return image;
}

// Surfaces, layouts and contexts share the pictures' budget: the least recently used go first,
// whatever their kind, a surface a widget still holds stays valid, and the counters follow.
TEST(DrawingCache, EveryKindSharesOneBudgetLeastRecentlyUsedFirst) {
  const std::size_t one = 100 * 4 * 100;  // a 100 × 100 image surface, stride × height
  CvDrawingCache cache(3 * one);
  int paints = 0;
  const auto keyOf = [](const std::string& name) {
    return CvDrawingCache::SurfaceKey{name, 100, 100, 1};
  };
  const auto get = [&](const std::string& name) {
    return cache.surface(keyOf(name), [&] { return painted(100, 100, 1, paints); });
  };
  CvDrawingCache::Surface a = get("a");
  get("b");
  get("c");
  EXPECT_EQ(cache.keptBytes(), 3 * one);
  EXPECT_EQ(cache.keptBytes(CvDrawingCache::Kind::surface), 3 * one);
  EXPECT_TRUE(get("a") == a) << "kept, and now the most recent";
  EXPECT_EQ(paints, 3);
  // A layout and its context push the least recently used surface out: b, not a.
  Glib::RefPtr<Pango::Context> context = cache.context("font", [] {
    return Glib::wrap(pango_font_map_create_context(pango_cairo_font_map_get_default()));
  });
  const std::string text = "Sunday";
  Glib::RefPtr<Pango::Layout> layout = cache.layout("font|" + text, [&] {
    auto made = Pango::Layout::create(context);
    made->set_text(text);
    return made;
  });
  const std::size_t layoutBytes =
      CvDrawingCache::kLayoutBytes + CvDrawingCache::kLayoutBytesPerByte * text.size();
  EXPECT_EQ(cache.keptBytes(CvDrawingCache::Kind::layout), layoutBytes);
  EXPECT_EQ(cache.keptBytes(CvDrawingCache::Kind::context), CvDrawingCache::kContextBytes);
  EXPECT_EQ(cache.keptBytes(CvDrawingCache::Kind::surface), 2 * one);
  EXPECT_EQ(cache.keptBytes(), 2 * one + layoutBytes + CvDrawingCache::kContextBytes);
  EXPECT_EQ(cache.size(), 4u);
  EXPECT_TRUE(get("a") == a);
  EXPECT_EQ(paints, 3);
  get("b");
  EXPECT_EQ(paints, 4) << "b was let go and is painted again";
  EXPECT_TRUE(cache.layout("font|" + text, [] { return Glib::RefPtr<Pango::Layout>(); }) == layout);
  // A surface over the budget alone lets everything else go, the one a widget holds included,
  // which stays valid for it; the cache keeps the big one.
  const CvDrawingCache::Surface big = cache.surface(CvDrawingCache::SurfaceKey{"big", 200, 200, 1},
                                                    [&] { return painted(200, 200, 1, paints); });
  EXPECT_EQ(cache.size(), 1u);
  EXPECT_EQ(cache.keptBytes(), 4 * one);
  EXPECT_EQ(cache.keptBytes(CvDrawingCache::Kind::layout), 0u);
  EXPECT_EQ(cairo_surface_get_reference_count(a->cobj()), 1u) << "only the widget holds it";
  auto cr = Cairo::Context::create(Cairo::ImageSurface::create(Cairo::FORMAT_ARGB32, 10, 10));
  cr->set_source(a, 0, 0);
  cr->paint();
  EXPECT_EQ(cairo_status(cr->cobj()), CAIRO_STATUS_SUCCESS);
  get("a");
  EXPECT_EQ(paints, 6) << "asked again, a is painted again";
  EXPECT_EQ(cache.keptBytes(), one) << "and the big one went: it was the least recently used";
}

// A surface is found again only under the key of everything its paint depended on, so a change of
// size, scale, colour, window or name (a theme's, a text scale's) paints a new one. A surface the
// display server holds counts its key's pixels, 4 bytes each, 1 with alpha only.
TEST(DrawingCache, SurfacesAreKeptByWhatTheyWerePaintedFrom) {
  CvDrawingCache cache;
  int paints = 0;
  const CvDrawingCache::SurfaceKey base{"card", 40, 20, 1, Rgb{1, 2, 3}, nullptr};
  cache.surface(base, [&] { return painted(40, 20, 1, paints); });
  const int window = 0;
  struct Case {
    const char* what;
    CvDrawingCache::SurfaceKey key;
  };
  const Case cases[] = {
      {"name", {"card|dark", 40, 20, 1, Rgb{1, 2, 3}, nullptr}},
      {"width", {"card", 41, 20, 1, Rgb{1, 2, 3}, nullptr}},
      {"height", {"card", 40, 21, 1, Rgb{1, 2, 3}, nullptr}},
      {"scale", {"card", 40, 20, 2, Rgb{1, 2, 3}, nullptr}},
      {"colour", {"card", 40, 20, 1, Rgb{1, 2, 4}, nullptr}},
      {"window", {"card", 40, 20, 1, Rgb{1, 2, 3}, &window}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const int before = paints;
    cache.surface(c.key, [&] { return painted(c.key.width, c.key.height, c.key.scale, paints); });
    EXPECT_EQ(paints, before + 1);
  }
  cache.surface(base, [&] { return painted(40, 20, 1, paints); });
  EXPECT_EQ(paints, 1 + int(std::size(cases))) << "the first key finds its surface";
  const std::size_t images = cache.keptBytes();
  cache.surface({"server", 30, 10, 2}, [] {
    return CvDrawingCache::Surface(Cairo::RecordingSurface::create(Cairo::CONTENT_COLOR_ALPHA));
  });
  cache.surface({"mask", 30, 10, 2}, [] {
    return CvDrawingCache::Surface(Cairo::RecordingSurface::create(Cairo::CONTENT_ALPHA));
  });
  EXPECT_EQ(cache.keptBytes() - images, std::size_t(60 * 20 * 4 + 60 * 20));
  EXPECT_FALSE(cache.surface({"nothing", 1, 1, 1}, [] { return CvDrawingCache::Surface(); }));
  EXPECT_EQ(cache.size(), 2 + std::size(cases) + 1) << "a null surface is not kept";
}

}  // namespace
}  // namespace cv
