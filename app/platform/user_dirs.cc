// The user's folders from GLib, with the home folder as the fallback.
#include "platform/user_dirs.h"

#include <glib.h>

namespace cv {

std::string userDirOrHome(const char* special, const std::string& home) {
  if (special != nullptr && *special != '\0' && g_file_test(special, G_FILE_TEST_IS_DIR)) {
    return special;
  }
  return home;
}

std::string SystemUserDirs::home() const {
  const char* dir = g_get_home_dir();
  return dir != nullptr ? std::string(dir) : std::string("/");
}

std::string SystemUserDirs::downloads() const {
  return userDirOrHome(g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD), home());
}

std::string SystemUserDirs::documents() const {
  return userDirOrHome(g_get_user_special_dir(G_USER_DIRECTORY_DOCUMENTS), home());
}

}  // namespace cv
