// Hands web, e-mail and local file links to the desktop's default handler.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace cv {

class UrlLauncher {
 public:
  virtual ~UrlLauncher() = default;
  // Opens the link with the desktop's handler; false when it is refused or nothing opened it.
  // Main thread only.
  virtual bool launch(const std::string& url) = 0;
};

// True for an absolute http, https, mailto or file URL with no control characters or spaces.
// Other schemes could start arbitrary registered handlers, so they are never launched.
bool isLaunchableUrl(std::string_view url);

// The default handler through GIO (no shell is involved).
class GioUrlLauncher final : public UrlLauncher {
 public:
  bool launch(const std::string& url) override;
};

// Forwards to a launcher service with `bool launch(const std::string&)`, such as the engine's
// URL-launcher plugin, after the same scheme rule. The service must outlive this object.
template <class Service>
class ForwardingUrlLauncher final : public UrlLauncher {
 public:
  explicit ForwardingUrlLauncher(Service& service) : _service(service) {}
  bool launch(const std::string& url) override {
    return isLaunchableUrl(url) && _service.launch(url);
  }

 private:
  Service& _service;
};

}  // namespace cv
