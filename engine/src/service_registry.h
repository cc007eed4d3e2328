// The registry the plugins fill and the app reads: services by plugin name.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "cv_engine/services.h"

namespace cv::engine {

class ServiceTable final : public ServiceRegistry {
 public:
  Service* find(const std::string& name) const override {
    auto it = _services.find(name);
    return it == _services.end() ? nullptr : it->second.get();
  }
  void put(const std::string& name, std::shared_ptr<Service> service) {
    _services[name] = std::move(service);
  }

 private:
  std::map<std::string, std::shared_ptr<Service>> _services;
};

}  // namespace cv::engine
