// A URL launcher for tests: records every link and answers with a settable result.
#pragma once

#include <string>
#include <vector>

#include "platform/url_launcher.h"

namespace cv {

class FakeUrlLauncher final : public UrlLauncher {
 public:
  bool launch(const std::string& url) override {
    _urls.push_back(url);
    return _result;
  }
  const std::vector<std::string>& urls() const { return _urls; }
  void setResult(bool result) { _result = result; }  // true by default

 private:
  std::vector<std::string> _urls;
  bool _result = true;
};

}  // namespace cv
