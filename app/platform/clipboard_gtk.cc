// Puts text on the desktop's clipboard through GTK.
#include "platform/clipboard_gtk.h"

#include <glib.h>
#include <gtkmm/clipboard.h>

namespace cv {

void SystemClipboard::setText(const std::string& text) {
  auto clipboard = Gtk::Clipboard::get(GDK_SELECTION_CLIPBOARD);
  if (!clipboard) return;
  if (g_utf8_validate_len(text.data(), text.size(), nullptr)) {
    clipboard->set_text(text);
    return;
  }
  gchar* valid = g_utf8_make_valid(text.data(), static_cast<gssize>(text.size()));
  clipboard->set_text(valid);
  g_free(valid);
}

}  // namespace cv
