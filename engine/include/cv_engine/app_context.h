// What the engine hands the compiled app when it starts it: parent widget, arguments, folders, services.
#pragma once

#include <gtk/gtk.h>

#include <string>
#include <vector>

#include "cv_engine/services.h"

namespace cv::engine {

// Owned by the engine view; valid until the view is finalized, which outlives every child widget.
class AppContext {
 public:
  virtual ~AppContext() = default;
  // The engine view (a GtkBin): the app adds its one root widget here.
  virtual GtkContainer* parentContainer() const = 0;
  // The command-line arguments after the program name, in order.
  virtual const std::vector<std::string>& entryArguments() const = 0;
  // <executable dir>/data/assets: the asset tree and its manifest.
  virtual const std::string& assetDirectory() const = 0;
  // <executable dir>/data.
  virtual const std::string& dataDirectory() const = 0;
  // Filled by the plugins before the app's entry runs.
  virtual const ServiceRegistry& services() const = 0;
};

// The one C entry the compiled app exports. Returns 0 on success.
using AppEntry = int (*)(const AppContext* context);
inline constexpr const char* kAppEntrySymbol = "corvella_app_main";

}  // namespace cv::engine
