// The reader's Copy in a real window: the text and a one-second "Copied", or nothing at all
// for an empty text.
#include "screens/bible/reader_copy.h"

#include <gtest/gtest.h>

#include "support/app_harness.h"
#include "support/fake_clipboard.h"
#include "support/ui_support.h"
#include "widgets/cv_toast_host.h"

namespace cv {
namespace {

using test::AppWindow;
using test::runUntil;

TEST(ReaderCopy, CopiesAndConfirmsButNeverAnEmptyText) {
  AppWindow w;
  FakeClipboard clipboard;
  CvToastHost& toasts = w.app->toasts();

  toasts.show("Saved");
  EXPECT_TRUE(copyReaderText(clipboard, toasts, u"For God so loved the world\n\u2014 John 3:16 (KJV)"));
  EXPECT_EQ(clipboard.texts(), (std::vector<std::string>{"For God so loved the world\n\u2014 John 3:16 (KJV)"}));
  EXPECT_EQ(toasts.text(), "Copied") << "in place of the message showing";
  EXPECT_TRUE(toasts.isShowing());
  EXPECT_TRUE(runUntil([&] { return !toasts.isShowing(); }, 5000)) << "it closes by itself";

  // A selection of spaces gives an empty text: the clipboard keeps its text, nothing shows.
  const int shown = toasts.shownCount();
  EXPECT_FALSE(copyReaderText(clipboard, toasts, u""));
  EXPECT_EQ(clipboard.texts().size(), 1u);
  EXPECT_EQ(toasts.shownCount(), shown);
  EXPECT_FALSE(toasts.isShowing());
}

}  // namespace
}  // namespace cv
