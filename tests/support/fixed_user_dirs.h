// User folders for tests: fixed paths, usually temporary folders.
#pragma once

#include <string>
#include <utility>

#include "platform/user_dirs.h"

namespace cv {

// Hands back the three paths given at construction unchanged, whatever the user's real folders
// are. No path is checked or created here, so an empty or missing one is returned as it stands.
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
