// The desktop application object: owns the process, the window and the engine view.
#pragma once

#include <gtk/gtk.h>

G_DECLARE_FINAL_TYPE(MyApplication, my_application, MY, APPLICATION, GtkApplication)

// Creates the application (non-unique: every start gets its own process and window).
MyApplication* my_application_new();
