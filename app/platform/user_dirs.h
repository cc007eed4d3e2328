// The user's folders the app writes into or offers: downloads, documents and home.
#pragma once

#include <string>

namespace cv {

class UserDirs {
 public:
  virtual ~UserDirs() = default;
  virtual std::string downloads() const = 0;
  virtual std::string documents() const = 0;
  virtual std::string home() const = 0;
};

// `special` when it names an existing folder, else `home`.
std::string userDirOrHome(const char* special, const std::string& home);

// The desktop's configured folders (XDG user dirs); a folder that is not configured or does not
// exist falls back to the home folder.
class SystemUserDirs final : public UserDirs {
 public:
  std::string downloads() const override;
  std::string documents() const override;
  std::string home() const override;
};

}  // namespace cv
