// Engine-private access from the registrars to the view's service table.
#pragma once

#include "cv_engine/engine.h"
#include "service_registry.h"

cv::engine::ServiceTable* cv_view_get_service_table(CvView* view);
CvProject* cv_view_get_project(CvView* view);
CvPluginRegistrar* cv_plugin_registrar_new(CvView* view, const gchar* name);
