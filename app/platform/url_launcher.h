// Hands web, e-mail and local file links to the desktop's default handler.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace cv {

// How a link is opened. On the desktop both go to the default handler of the link's scheme or
// file type; `externalApplication` asks that a web page leave the app for the browser.
enum class LaunchMode { platformDefault, externalApplication };

class UrlLauncher {
 public:
  virtual ~UrlLauncher() = default;
  // Whether some installed handler would take the link. Main thread only.
  virtual bool canLaunch(const std::string& url) const = 0;
  // Opens the link with the desktop's handler; false when it is refused or nothing opened it.
  // Main thread only.
  virtual bool launch(const std::string& url, LaunchMode mode) = 0;
  bool launch(const std::string& url) { return launch(url, LaunchMode::platformDefault); }
};

// True for an absolute http, https, mailto or file URL with no control characters or spaces.
// Other schemes could start arbitrary registered handlers, so they are never launched.
bool isLaunchableUrl(std::string_view url);

// The default handler through GIO (no shell is involved).
class GioUrlLauncher final : public UrlLauncher {
 public:
  using UrlLauncher::launch;
  bool canLaunch(const std::string& url) const override;
  bool launch(const std::string& url, LaunchMode mode) override;
};

// Forwards to a launcher service with `bool canLaunch(const std::string&) const` and
// `bool launch(const std::string&)`, such as the engine's URL-launcher plugin, after the same
// scheme rule. The service opens every link in its default way. It must outlive this object.
template <class Service>
class ForwardingUrlLauncher final : public UrlLauncher {
 public:
  using UrlLauncher::launch;
  explicit ForwardingUrlLauncher(Service& service) : _service(service) {}
  bool canLaunch(const std::string& url) const override {
    return isLaunchableUrl(url) && _service.canLaunch(url);
  }
  bool launch(const std::string& url, LaunchMode) override {
    return isLaunchableUrl(url) && _service.launch(url);
  }

 private:
  Service& _service;
};

}  // namespace cv
