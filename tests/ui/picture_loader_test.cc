// The picture loader on the built bundle: a bundled tile decoded and scaled to cover the asked
// size, a missing or broken picture completing with nothing, and one load per picture and size.
#include <gtest/gtest.h>
#include <gtkmm.h>

#include "routes/screen_context.h"
#include "support/app_harness.h"
#include "support/memory_asset_bundle.h"
#include "support/pump_until.h"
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

}  // namespace
}  // namespace cv
