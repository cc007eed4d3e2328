// Time-zone plugin: serves the local time-zone name.
#pragma once

#include <optional>
#include <string>

#include "cv_engine/engine.h"

// Registers the time-zone source under "time_zone".
void time_zone_plugin_register_with_registrar(CvPluginRegistrar* registrar);

namespace cv::plugins {
// Picks the zone name from, in order: the TZ variable (a name, or a path into a zoneinfo tree;
// a leading ':' is dropped), the first line of /etc/timezone, the target of the /etc/localtime
// link below a zoneinfo folder. "UTC" when none names a zone.
std::string resolveTimeZone(const std::optional<std::string>& tzVariable,
                            const std::optional<std::string>& etcTimezone,
                            const std::optional<std::string>& localtimeTarget);
// The same, reading the real environment and files.
std::string localTimeZoneName();
}  // namespace cv::plugins
