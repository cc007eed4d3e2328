// The desktop application object: owns the process, the window and the engine view.
#include "my_application.h"

#include <gdk/gdkx.h>

#include "build_config.h"
#include "cv_engine/engine.h"
#include "generated_plugin_registrant.h"
#include "title_area.h"

// Takes over the whole command line of a GtkApplication: it keeps the entry arguments on the
// object, then registers and activates at once. Activation builds a hidden window, embeds the
// engine view with those arguments and registers the plugins on the view. The window is shown only
// when the view reports its first frame. The arguments must be stored before activation reads
// them, and they live until dispose.
struct _MyApplication {
  GtkApplication parent_instance;
  char** entry_arguments;
};

G_DEFINE_TYPE(MyApplication, my_application, GTK_TYPE_APPLICATION)

// Shows the window with the app's first drawn frame, so it never appears empty.
static void first_frame_cb(MyApplication* self, CvView* view) {
  (void)self;
  gtk_widget_show(gtk_widget_get_toplevel(GTK_WIDGET(view)));
}

static void my_application_activate(GApplication* application) {
  MyApplication* self = MY_APPLICATION(application);
  GtkWindow* window = GTK_WINDOW(gtk_application_window_new(GTK_APPLICATION(application)));

  GdkScreen* screen = gtk_window_get_screen(window);
  const bool is_x11 = screen != nullptr && GDK_IS_X11_SCREEN(screen);
  // The X11 call is valid only for an X11 screen, so elsewhere the name stays null.
  const char* wm_name = is_x11 ? gdk_x11_screen_get_window_manager_name(screen) : nullptr;
  if (cv::host::chooseTitleArea(screen != nullptr, is_x11, wm_name) == cv::host::TitleArea::HeaderBar) {
    GtkHeaderBar* header_bar = GTK_HEADER_BAR(gtk_header_bar_new());
    gtk_widget_show(GTK_WIDGET(header_bar));
    gtk_header_bar_set_title(header_bar, "Corvella");
    gtk_header_bar_set_show_close_button(header_bar, TRUE);
    // GTK wants a custom title bar set before the window is realized, which happens further down
    // when the view is realized.
    gtk_window_set_titlebar(window, GTK_WIDGET(header_bar));
  } else {
    gtk_window_set_title(window, "Corvella");
  }

  gtk_window_set_default_size(window, 560, 900);

  // The icon is found relative to the running binary, not the working directory: /opt/app/corvella
  // gives /opt/app/data/app_icon.png. A failed link read or icon load is ignored and the window
  // simply has no icon of its own.
  g_autofree gchar* exe_path = g_file_read_link("/proc/self/exe", nullptr);
  if (exe_path != nullptr) {
    g_autofree gchar* exe_dir = g_path_get_dirname(exe_path);
    g_autofree gchar* icon_path = g_build_filename(exe_dir, "data", "app_icon.png", nullptr);
    gtk_window_set_icon_from_file(window, icon_path, nullptr);
  }

  g_autoptr(CvProject) project = cv_project_new();
  cv_project_set_entry_arguments(project, self->entry_arguments);

  CvView* view = cv_view_new(project);
  GdkRGBA background_color;
  gdk_rgba_parse(&background_color, "#000000");
  cv_view_set_background_color(view, &background_color);
  gtk_widget_show(GTK_WIDGET(view));
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));

  // Connected before the view is realized, so a first frame cannot slip by unheard. The swapped
  // form passes self first and the view second, as first_frame_cb expects.
  g_signal_connect_swapped(view, "first-frame", G_CALLBACK(first_frame_cb), self);
  // The window is still hidden, so nothing else has realized the view yet; GTK realizes the parent
  // window along with it.
  gtk_widget_realize(GTK_WIDGET(view));

  register_plugins(CV_PLUGIN_REGISTRY(view));

  gtk_widget_grab_focus(GTK_WIDGET(view));
}

static gboolean my_application_local_command_line(GApplication* application, gchar*** arguments,
                                                  int* exit_status) {
  MyApplication* self = MY_APPLICATION(application);
  // Drop the program name; the engine gets the rest.
  self->entry_arguments = g_strdupv(*arguments + 1);

  g_autoptr(GError) error = nullptr;
  // Registration runs the startup handler, which must have finished before activation creates
  // widgets.
  if (!g_application_register(application, nullptr, &error)) {
    g_warning("Failed to register: %s", error->message);
    *exit_status = 1;
    return TRUE;
  }

  g_application_activate(application);
  *exit_status = 0;
  // TRUE tells GApplication that the command line is fully handled, so it does no parsing or
  // activation of its own.
  return TRUE;
}

static void my_application_startup(GApplication* application) {
  G_APPLICATION_CLASS(my_application_parent_class)->startup(application);
}

static void my_application_shutdown(GApplication* application) {
  G_APPLICATION_CLASS(my_application_parent_class)->shutdown(application);
}

static void my_application_dispose(GObject* object) {
  MyApplication* self = MY_APPLICATION(object);
  // Clearing the pointer as well as freeing it keeps a repeated dispose harmless.
  g_clear_pointer(&self->entry_arguments, g_strfreev);
  G_OBJECT_CLASS(my_application_parent_class)->dispose(object);
}

static void my_application_class_init(MyApplicationClass* klass) {
  G_APPLICATION_CLASS(klass)->activate = my_application_activate;
  G_APPLICATION_CLASS(klass)->local_command_line = my_application_local_command_line;
  G_APPLICATION_CLASS(klass)->startup = my_application_startup;
  G_APPLICATION_CLASS(klass)->shutdown = my_application_shutdown;
  G_OBJECT_CLASS(klass)->dispose = my_application_dispose;
}

static void my_application_init(MyApplication*) {}

MyApplication* my_application_new() {
  g_set_prgname(cv::build::kAppId);
  return MY_APPLICATION(g_object_new(my_application_get_type(), "application-id", cv::build::kAppId,
                                     "flags", G_APPLICATION_NON_UNIQUE, nullptr));
}
