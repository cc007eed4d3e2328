// The engine view: loads the compiled app once realized, paints its first frame, hosts its widgets.
#include <dlfcn.h>

#include <string>
#include <vector>

#include "cv_engine/app_context.h"
#include "cv_engine/engine.h"
#include "view_internal.h"

namespace {

// Starts the compiled app inside a GTK container and tells the host when its first frame exists.
// Realizing the view queues startApp, which loads the library, hands its entry a ViewContext and
// then calls paintFirstFrame. That moves the app's root into an off-screen window, where a draw
// followed by the clock's after-paint leads to finishFirstFrame, which moves the root back and
// emits the signal. ViewContext copies the paths and arguments when built but refers to the live
// service table, so it also sees services added later.
class ViewContext final : public cv::engine::AppContext {
 public:
  ViewContext(GtkContainer* parent, CvProject* project, const cv::engine::ServiceTable& services)
      : _parent(parent),
        _assets(cv_project_get_assets_path(project)),
        _data(cv_project_get_data_path(project)),
        _services(services) {
    for (const gchar* const* a = cv_project_get_entry_arguments(project); *a != nullptr; ++a) {
      _arguments.emplace_back(*a);
    }
  }
  GtkContainer* parentContainer() const override { return _parent; }
  const std::vector<std::string>& entryArguments() const override { return _arguments; }
  const std::string& assetDirectory() const override { return _assets; }
  const std::string& dataDirectory() const override { return _data; }
  const cv::engine::ServiceRegistry& services() const override { return _services; }

 private:
  // Not a counted reference: the view owns this context, so counting it would form a cycle and
  // keep both alive.
  GtkContainer* _parent;
  std::vector<std::string> _arguments;
  std::string _assets;
  std::string _data;
  const cv::engine::ServiceTable& _services;
};

guint gFirstFrameSignal = 0;

}  // namespace

struct _CvView {
  GtkBin parent_instance;
  CvProject* project;
  GdkRGBA background;
  cv::engine::ServiceTable* services;
  ViewContext* context;
  void* app_module;  // kept open for the life of the process: the app registers types and callbacks
  guint start_source;
  gboolean started;
  gboolean first_frame_sent;
  // The window the app's first frame is painted in while the real one is still hidden.
  GtkWidget* first_frame_window;
  gulong after_paint_handler;
  GdkFrameClock* first_frame_clock;
  gboolean first_frame_drawn;
};

static void cv_view_registry_iface_init(CvPluginRegistryInterface* iface);

G_DEFINE_TYPE_WITH_CODE(CvView, cv_view, GTK_TYPE_BIN,
                        G_IMPLEMENT_INTERFACE(CV_TYPE_PLUGIN_REGISTRY, cv_view_registry_iface_init))

namespace {

void emitFirstFrame(CvView* self) {
  if (self->first_frame_sent) return;
  // Set before emitting, so a handler that gets back here cannot emit a second time.
  self->first_frame_sent = TRUE;
  g_signal_emit(self, gFirstFrameSignal, 0);
}

gboolean emitFirstFrameIdle(gpointer data) {
  CvView* self = CV_VIEW(data);
  emitFirstFrame(self);
  g_object_unref(self);
  return G_SOURCE_REMOVE;
}

// Moves the app's root widget from the first-frame window back into the view.
void finishFirstFrame(CvView* self) {
  if (self->first_frame_clock != nullptr) {
    g_signal_handler_disconnect(self->first_frame_clock, self->after_paint_handler);
    g_clear_object(&self->first_frame_clock);
    self->after_paint_handler = 0;
  }
  GtkWidget* window = self->first_frame_window;
  self->first_frame_window = nullptr;
  if (window != nullptr) {
    GtkWidget* child = gtk_bin_get_child(GTK_BIN(window));
    if (child != nullptr) {
      // The window may hold the last reference to the child, so removing it without this one could
      // destroy the widget before it is added to the view.
      g_object_ref(child);
      gtk_container_remove(GTK_CONTAINER(window), child);
      gtk_container_add(GTK_CONTAINER(self), child);
      g_object_unref(child);
    }
    gtk_widget_destroy(window);
  }
  emitFirstFrame(self);
}

gboolean onFirstFrameDraw(GtkWidget*, cairo_t*, gpointer data) {
  CV_VIEW(data)->first_frame_drawn = TRUE;
  return FALSE;
}

void onFirstFrameAfterPaint(GdkFrameClock*, gpointer data) {
  CvView* self = CV_VIEW(data);
  // A frame clock can finish a cycle in which the window was not drawn; wait for one after a draw.
  if (!self->first_frame_drawn) return;
  // Leave the frame clock's emission before the widgets move.
  g_object_ref(self);
  g_idle_add_full(G_PRIORITY_HIGH_IDLE,
                  [](gpointer d) -> gboolean {
                    CvView* view = CV_VIEW(d);
                    // Dispose may have destroyed the window before this idle ran; the extra
                    // reference keeps the view's memory valid but does not prevent disposal.
                    if (view->first_frame_window != nullptr) finishFirstFrame(view);
                    g_object_unref(view);
                    return G_SOURCE_REMOVE;
                  },
                  self, nullptr);
  // Disconnected at once, so a second after-paint cannot queue another idle.
  g_signal_handler_disconnect(self->first_frame_clock, self->after_paint_handler);
  self->after_paint_handler = 0;
  g_clear_object(&self->first_frame_clock);
}

// The host's window stays hidden until the first frame, and hidden widgets are never painted.
// So the app's root widget paints its first frame in an off-screen window of the window's size;
// after that paint it moves back into the view and "first-frame" is emitted.
void paintFirstFrame(CvView* self) {
  GtkWidget* child = gtk_bin_get_child(GTK_BIN(self));
  if (child == nullptr) {
    // Nothing to paint but the background: announce the frame from the main loop.
    g_idle_add(emitFirstFrameIdle, g_object_ref(self));
    return;
  }
  // A window without a default size reports -1. A default of 800 by 600 becomes the size request;
  // with either side at -1 no request is made and the off-screen window follows the child's own
  // size.
  int width = -1;
  int height = -1;
  GtkWidget* toplevel = gtk_widget_get_toplevel(GTK_WIDGET(self));
  if (GTK_IS_WINDOW(toplevel)) gtk_window_get_default_size(GTK_WINDOW(toplevel), &width, &height);

  GtkWidget* window = gtk_offscreen_window_new();
  self->first_frame_window = window;
  if (width > 0 && height > 0) gtk_widget_set_size_request(window, width, height);
  g_object_ref(child);
  gtk_container_remove(GTK_CONTAINER(self), child);
  gtk_container_add(GTK_CONTAINER(window), child);
  g_object_unref(child);
  // Connected after the default handler, so the flag is set once the window has drawn its child.
  g_signal_connect_after(window, "draw", G_CALLBACK(onFirstFrameDraw), self);
  gtk_widget_show(window);
  GdkFrameClock* clock = gtk_widget_get_frame_clock(window);
  // Without a clock no after-paint would come, so the root goes back and the signal is emitted
  // before this function returns.
  if (clock == nullptr) {
    finishFirstFrame(self);
    return;
  }
  self->first_frame_clock = GDK_FRAME_CLOCK(g_object_ref(clock));
  self->after_paint_handler =
      g_signal_connect(clock, "after-paint", G_CALLBACK(onFirstFrameAfterPaint), self);
  gtk_widget_queue_draw(window);
}

// Loads the compiled app and runs its entry with the view as the parent.
gboolean startApp(gpointer data) {
  CvView* self = CV_VIEW(data);
  // The source ends with this call, so its id is forgotten; otherwise dispose would try to remove
  // a source that no longer exists.
  self->start_source = 0;
  const gchar* path = cv_project_get_app_library_path(self->project);
  self->app_module = dlopen(path, RTLD_NOW | RTLD_LOCAL);
  if (self->app_module == nullptr) {
    g_warning("Could not load the app from %s: %s", path, dlerror());
  } else {
    auto entry = reinterpret_cast<cv::engine::AppEntry>(
        dlsym(self->app_module, cv::engine::kAppEntrySymbol));
    if (entry == nullptr) {
      g_warning("The app in %s has no entry %s", path, cv::engine::kAppEntrySymbol);
    } else {
      self->context = new ViewContext(GTK_CONTAINER(self), self->project, *self->services);
      const int status = entry(self->context);
      if (status != 0) g_warning("The app's entry failed with status %d", status);
    }
  }
  // Also runs when loading or the entry failed: with no child, the signal is still emitted from an
  // idle, so a host that shows its window on it is not left waiting.
  paintFirstFrame(self);
  return G_SOURCE_REMOVE;
}

void cv_view_realize(GtkWidget* widget) {
  GTK_WIDGET_CLASS(cv_view_parent_class)->realize(widget);
  CvView* self = CV_VIEW(widget);
  // A widget can be unrealized and realized again, but the app is started only once.
  if (self->started) return;
  self->started = TRUE;
  // Started from the main loop, so the plugins registered right after realizing come first.
  self->start_source = g_idle_add_full(G_PRIORITY_HIGH_IDLE, startApp, self, nullptr);
}

gboolean cv_view_draw(GtkWidget* widget, cairo_t* cr) {
  CvView* self = CV_VIEW(widget);
  gdk_cairo_set_source_rgba(cr, &self->background);
  cairo_paint(cr);
  return GTK_WIDGET_CLASS(cv_view_parent_class)->draw(widget, cr);
}

void cv_view_size_allocate(GtkWidget* widget, GtkAllocation* allocation) {
  gtk_widget_set_allocation(widget, allocation);
  GtkWidget* child = gtk_bin_get_child(GTK_BIN(widget));
  if (child != nullptr && gtk_widget_get_visible(child)) {
    // The view has no GdkWindow of its own, so its child's coordinates share the same origin: a
    // view at (0, 40) sized 800 by 560 gives its child exactly that rectangle, not one starting at
    // (0, 0).
    GtkAllocation inner = *allocation;
    gtk_widget_size_allocate(child, &inner);
  }
}

void cv_view_dispose(GObject* object) {
  CvView* self = CV_VIEW(object);
  // Dispose can run more than once, so each handle is reset as it is released. The queued start
  // holds no reference to the view and must be cancelled here.
  if (self->start_source != 0) {
    g_source_remove(self->start_source);
    self->start_source = 0;
  }
  if (self->first_frame_clock != nullptr) {
    g_signal_handler_disconnect(self->first_frame_clock, self->after_paint_handler);
    g_clear_object(&self->first_frame_clock);
  }
  if (self->first_frame_window != nullptr) {
    // The app's root may still be inside this window, and is then destroyed with it.
    GtkWidget* window = self->first_frame_window;
    self->first_frame_window = nullptr;
    gtk_widget_destroy(window);
  }
  G_OBJECT_CLASS(cv_view_parent_class)->dispose(object);
}

void cv_view_finalize(GObject* object) {
  CvView* self = CV_VIEW(object);
  // The app's widgets are gone by now (destroyed in dispose); services and context go last.
  delete self->context;
  // The context refers to this table, so it is deleted first. It is null if the entry was never
  // reached, and deleting null does nothing.
  delete self->services;
  g_clear_object(&self->project);
  G_OBJECT_CLASS(cv_view_parent_class)->finalize(object);
}

CvPluginRegistrar* cv_view_get_registrar_for_plugin(CvPluginRegistry* registry, const gchar* name) {
  // Each call makes a new registrar; two with the same name write to the same slot of the service
  // table.
  return cv_plugin_registrar_new(CV_VIEW(registry), name);
}

}  // namespace

static void cv_view_registry_iface_init(CvPluginRegistryInterface* iface) {
  iface->get_registrar_for_plugin = cv_view_get_registrar_for_plugin;
}

static void cv_view_class_init(CvViewClass* klass) {
  GObjectClass* object_class = G_OBJECT_CLASS(klass);
  object_class->dispose = cv_view_dispose;
  object_class->finalize = cv_view_finalize;
  GtkWidgetClass* widget_class = GTK_WIDGET_CLASS(klass);
  widget_class->realize = cv_view_realize;
  widget_class->draw = cv_view_draw;
  widget_class->size_allocate = cv_view_size_allocate;
  gFirstFrameSignal = g_signal_new("first-frame", G_TYPE_FROM_CLASS(klass), G_SIGNAL_RUN_LAST, 0,
                                   nullptr, nullptr, nullptr, G_TYPE_NONE, 0);
}

static void cv_view_init(CvView* self) {
  self->background = GdkRGBA{0.0, 0.0, 0.0, 1.0};
  self->services = new cv::engine::ServiceTable();
  gtk_widget_set_has_window(GTK_WIDGET(self), FALSE);
  gtk_widget_set_can_focus(GTK_WIDGET(self), TRUE);
}

CvView* cv_view_new(CvProject* project) {
  g_return_val_if_fail(CV_IS_PROJECT(project), nullptr);
  CvView* self = CV_VIEW(g_object_new(CV_TYPE_VIEW, nullptr));
  // Set after construction, so a view made with plain g_object_new has no project for startApp to
  // read. The reference is dropped in finalize.
  self->project = CV_PROJECT(g_object_ref(project));
  return self;
}

void cv_view_set_background_color(CvView* view, const GdkRGBA* color) {
  g_return_if_fail(CV_IS_VIEW(view));
  g_return_if_fail(color != nullptr);
  view->background = *color;
  gtk_widget_queue_draw(GTK_WIDGET(view));
}

cv::engine::ServiceTable* cv_view_get_service_table(CvView* view) { return view->services; }

CvProject* cv_view_get_project(CvView* view) { return view->project; }
