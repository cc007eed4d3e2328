// The own window of a container, and the release of its children at destroy.
#include "widgets/cv_own_window.h"

namespace cv {

Glib::RefPtr<Gdk::Window> cvRealizeOwnWindow(Gtk::Widget& widget, Gdk::EventMask events) {
  GtkWidget* w = GTK_WIDGET(widget.gobj());
  gtk_widget_set_realized(w, TRUE);
  const Gtk::Allocation a = widget.get_allocation();
  GdkWindowAttr attributes{};
  attributes.x = a.get_x();
  attributes.y = a.get_y();
  attributes.width = a.get_width();
  attributes.height = a.get_height();
  attributes.window_type = GDK_WINDOW_CHILD;
  attributes.wclass = GDK_INPUT_OUTPUT;
  attributes.visual = gtk_widget_get_visual(w);
  attributes.event_mask = widget.get_events() | Gdk::EXPOSURE_MASK | events;
  Glib::RefPtr<Gdk::Window> window =
      Gdk::Window::create(widget.get_parent_window(), &attributes, GDK_WA_X | GDK_WA_Y | GDK_WA_VISUAL);
  gtk_widget_set_window(w, GDK_WINDOW(g_object_ref(window->gobj())));  // the widget takes a reference
  gtk_widget_register_window(w, window->gobj());
  return window;
}

void CvOwnWindowContainer::on_unrealize() {
  // _window is the widget's own window: the default handler unregisters and destroys it
  // (unregistering it here first trips GTK's check when it does).
  Gtk::Container::on_unrealize();
  _window.reset();
}

void CvOwnWindowContainer::on_map() {
  Gtk::Container::on_map();
  if (_window) _window->show();
}

void CvOwnWindowContainer::on_unmap() {
  if (_window) _window->hide();
  Gtk::Container::on_unmap();
}

bool CvOwnWindowContainer::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
  cr->save();
  cr->rectangle(0, 0, get_allocated_width(), get_allocated_height());
  cr->clip();
  const bool handled = Gtk::Container::on_draw(cr);
  cr->restore();
  return handled;
}

CvDestroyHook::CvDestroyHook(Gtk::Widget& widget, std::function<void()> release)
    : _widget(widget), _release(std::move(release)) {
  _handler = g_signal_connect(widget.gobj(), "destroy", G_CALLBACK(&CvDestroyHook::onDestroy), this);
}

void CvDestroyHook::onDestroy(GtkWidget*, gpointer self) { static_cast<CvDestroyHook*>(self)->_release(); }

void CvDestroyHook::disconnect() {
  // Destroyed from the C side, the wrapper has let go of its instance by now.
  if (_handler != 0 && _widget.gobj() != nullptr && g_signal_handler_is_connected(_widget.gobj(), _handler)) {
    g_signal_handler_disconnect(_widget.gobj(), _handler);
  }
  _handler = 0;
}

}  // namespace cv
