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

// Fixed folders for tests.
class FixedUserDirs final : public UserDirs {
 public:
  FixedUserDirs(std::string downloads, std::string documents, std::string home)
      : _downloads(std::move(downloads)), _documents(std::move(documents)), _home(std::move(home)) {}
  std::string downloads() const override { return _downloads; }
  std::string documents() const override { return _documents; }
  std::string home() const override { return _home; }

 private:
  std::string _downloads;
  std::string _documents;
  std::string _home;
};

}  // namespace cv
