// URL-launcher plugin: opens web, e-mail and file links in the desktop's default handlers.
#pragma once

#include "cv_engine/engine.h"

// Registers the launcher under "url_launcher".
void url_launcher_plugin_register_with_registrar(CvPluginRegistrar* registrar);
