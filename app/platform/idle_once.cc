// One-off idle callbacks tied to an owner's life.
#include "platform/idle_once.h"

#include <glib.h>

#include "platform/future.h"

namespace cv {
namespace {

// GLib passes back the heap-allocated function as `data`. Returning G_SOURCE_REMOVE destroys the
// source, which in turn calls release, so the function runs at most once.
gboolean runOnce(gpointer data) {
  callLogged("idle callback", *static_cast<std::function<void()>*>(data));
  return G_SOURCE_REMOVE;
}

void release(gpointer data) { delete static_cast<std::function<void()>*>(data); }

}  // namespace

void idleOnce(const sigc::trackable& owner, std::function<void()> fn, int priority) {
  GSource* source = g_idle_source_new();
  g_source_set_priority(source, priority);
  // The source owns the new function object and frees it through release, even if it is destroyed
  // before running.
  g_source_set_callback(source, &runOnce, new std::function<void()>(whileAlive(owner, std::move(fn))), &release);
  g_source_attach(source, g_main_context_default());
  // The context holds its own reference once attached, so the source outlives this one.
  g_source_unref(source);
}

}  // namespace cv
