// The main-loop task queue behind postToMain: one FIFO drained by one GLib source.
#include "platform/future.h"

#include <glib.h>

#include <deque>
#include <exception>
#include <mutex>

namespace cv {
namespace {

class MainQueue {
 public:
  void post(MainTask task) {
    std::lock_guard lock(_mutex);
    _tasks.push_back(std::move(task));
    if (_scheduled) return;
    _scheduled = true;
    GSource* source = g_idle_source_new();
    g_source_set_priority(source, G_PRIORITY_DEFAULT);
    g_source_set_callback(source, &MainQueue::dispatch, this, nullptr);
    g_source_set_static_name(source, "cv.postToMain");
    g_source_attach(source, g_main_context_default());
    g_source_unref(source);
  }

 private:
  // Runs the tasks queued before this dispatch began, in order, for at most about a
  // millisecond; tasks they post, and those left when the time is up, wait for the next
  // dispatch, so neither a listener that posts work nor a pile of queued results holds the
  // loop for long in one step.
  static gboolean dispatch(gpointer self) {
    constexpr gint64 kBudgetUs = 1000;
    auto* q = static_cast<MainQueue*>(self);
    std::deque<MainTask> batch;
    {
      std::lock_guard lock(q->_mutex);
      batch.swap(q->_tasks);
    }
    const gint64 start = g_get_monotonic_time();
    while (!batch.empty()) {
      MainTask task = std::move(batch.front());
      batch.pop_front();
      callLogged("main-loop task", [&task] { task(); });
      if (g_get_monotonic_time() - start >= kBudgetUs) break;
    }
    std::lock_guard lock(q->_mutex);
    if (!batch.empty()) {
      // The unrun tasks go back ahead of those posted since, keeping the order of posting.
      for (auto& task : q->_tasks) batch.push_back(std::move(task));
      q->_tasks.swap(batch);
    }
    if (!q->_tasks.empty()) return G_SOURCE_CONTINUE;
    q->_scheduled = false;
    return G_SOURCE_REMOVE;
  }

  std::mutex _mutex;
  std::deque<MainTask> _tasks;
  bool _scheduled = false;
};

// Never destroyed: workers may still post while the process exits.
MainQueue& mainQueue() {
  static auto* queue = new MainQueue();
  return *queue;
}

}  // namespace

void postToMain(MainTask task) { mainQueue().post(std::move(task)); }

bool callLogged(const char* what, const std::function<void()>& fn) noexcept {
  try {
    fn();
    return true;
  } catch (const std::exception& e) {
    g_debug("%s failed: %s", what, e.what());
  } catch (...) {
    g_debug("%s failed with an unknown exception", what);
  }
  return false;
}

}  // namespace cv
