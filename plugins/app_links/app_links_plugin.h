// App-links plugin: serves the incoming links (http/https URLs among the entry arguments).
#pragma once

#include <string>
#include <vector>

#include "cv_engine/engine.h"

// Registers the link stream under "app_links".
void app_links_plugin_register_with_registrar(CvPluginRegistrar* registrar);

namespace cv::plugins {
// The arguments that are incoming links: absolute http or https URLs (scheme in any case), in order.
std::vector<std::string> incomingLinks(const std::vector<std::string>& arguments);
}  // namespace cv::plugins
