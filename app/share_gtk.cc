// shareFrom over a clipboard and the window's toast host.
#include "share_gtk.h"

#include "share.h"
#include "widgets/cv_toast_host.h"

namespace cv {

Future<void> shareFrom(ScreenContext& context, const std::string& text, const std::optional<std::string>&) {
  return shareText(context.clipboard, &context.toasts, text);
}

Future<void> shareFrom(Gtk::Widget& context, const std::string& text, Clipboard& clipboard) {
  return shareText(clipboard, CvToastHost::of(context), text);
}

}  // namespace cv
