// The launch benchmark's baseline: a plain gtkmm window of the app's size, shown, painted once,
// then the program ends.
#include <gtkmm.h>

namespace {

struct FirstPaint {
  Glib::RefPtr<Gtk::Application> app;
  bool drawn = false;
};

void onAfterPaint(GdkFrameClock*, gpointer data) {
  auto* paint = static_cast<FirstPaint*>(data);
  if (!paint->drawn) return;
  Glib::signal_idle().connect_once([app = paint->app] { app->quit(); });
}

}  // namespace

int main(int argc, char** argv) {
  FirstPaint paint{
      Gtk::Application::create(argc, argv, "org.corvella.BareWindow", Gio::APPLICATION_NON_UNIQUE)};
  Gtk::Window window;
  window.set_default_size(560, 900);
  window.signal_draw().connect([&paint](const Cairo::RefPtr<Cairo::Context>&) {
    paint.drawn = true;
    return false;
  });
  window.signal_realize().connect([&] {
    g_signal_connect(gtk_widget_get_frame_clock(GTK_WIDGET(window.gobj())), "after-paint",
                     G_CALLBACK(onAfterPaint), &paint);
  });
  // The painted frame reaches the server before the program ends.
  paint.app->signal_shutdown().connect([] { gdk_display_sync(gdk_display_get_default()); });
  return paint.app->run(window);
}
