// Registers the native plugins with the engine view's plugin registry.
#pragma once

#include "cv_engine/engine.h"

void register_plugins(CvPluginRegistry* registry);
