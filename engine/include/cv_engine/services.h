// The platform services the app can reach through the engine: one interface per native plugin.
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace cv::engine {

// Base of every service a plugin puts into the registry.
class Service {
 public:
  virtual ~Service() = default;
};

// Incoming links (app-links plugin). Links are delivered later on the main loop, never inside
// subscribe(). The links the process was started with go to the first subscriber only.
class LinkStream : public Service {
 public:
  static constexpr const char* kName = "app_links";
  using LinkHandler = std::function<void(const std::string& link)>;
  // Returns an id (never 0) for unsubscribe().
  virtual unsigned subscribe(LinkHandler onLink) = 0;
  // Unknown or already cancelled ids are ignored. A cancelled handler is never called again.
  virtual void unsubscribe(unsigned id) = 0;
};

// The local time zone (time-zone plugin).
class TimeZoneSource : public Service {
 public:
  static constexpr const char* kName = "time_zone";
  // An IANA name such as "Europe/Berlin", or "UTC" when the system names none.
  virtual std::string localTimeZone() const = 0;
};

// Opening web, e-mail and file links in the desktop's handlers (URL-launcher plugin).
class UrlLauncher : public Service {
 public:
  static constexpr const char* kName = "url_launcher";
  // Whether the URL has a scheme some installed application handles.
  virtual bool canLaunch(const std::string& url) const = 0;
  // Hands the URL to the default handler of its scheme. Returns false when none took it.
  virtual bool launch(const std::string& url) = 0;
};

// The services the plugins registered, by plugin name. Lives as long as the engine view.
class ServiceRegistry {
 public:
  virtual ~ServiceRegistry() = default;
  virtual Service* find(const std::string& name) const = 0;

  // The service of type T (registered under T::kName), or nullptr.
  template <class T>
  T* get() const {
    return dynamic_cast<T*>(find(T::kName));
  }
};

}  // namespace cv::engine
