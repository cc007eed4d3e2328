// shareFrom over the system clipboard and the window's toast host.
#include "share_gtk.h"

#include "platform/clipboard_gtk.h"
#include "share.h"
#include "widgets/cv_toast_host.h"

namespace cv {
namespace {

Clipboard* gOverride = nullptr;

Clipboard& defaultClipboard() {
  static SystemClipboard system;
  return gOverride != nullptr ? *gOverride : system;
}

}  // namespace

void setShareClipboard(Clipboard* clipboard) { gOverride = clipboard; }

Future<void> shareFrom(Gtk::Widget& context, const std::string& text, Clipboard& clipboard) {
  return shareText(clipboard, CvToastHost::of(context), text);
}

Future<void> shareFrom(Gtk::Widget& context, const std::string& text, const std::optional<std::string>&) {
  return shareFrom(context, text, defaultClipboard());
}

}  // namespace cv
