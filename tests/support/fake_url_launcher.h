// A URL launcher for tests: records every link and mode and answers with settable results.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/url_launcher.h"

namespace cv {

class FakeUrlLauncher final : public UrlLauncher {
 public:
  using UrlLauncher::launch;
  bool canLaunch(const std::string& url) const override {
    _asked.push_back(url);
    return _handler;
  }
  bool launch(const std::string& url, LaunchMode mode) override {
    _urls.push_back(url);
    _modes.push_back(mode);
    if (_throws) throw std::runtime_error("launcher failed");
    return _result;
  }
  const std::vector<std::string>& urls() const { return _urls; }
  const std::vector<LaunchMode>& modes() const { return _modes; }
  // The links canLaunch was asked about.
  const std::vector<std::string>& asked() const { return _asked; }
  void setResult(bool result) { _result = result; }         // true by default
  void setHasHandler(bool handler) { _handler = handler; }  // true by default
  void setThrows(bool throws) { _throws = throws; }

 private:
  std::vector<std::string> _urls;
  std::vector<LaunchMode> _modes;
  mutable std::vector<std::string> _asked;
  bool _result = true;
  bool _handler = true;
  bool _throws = false;
};

}  // namespace cv
