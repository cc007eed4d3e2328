// Helpers for UI tests: main-loop pumping, starting the bundle as a child process, X window queries.
#include "support/ui_support.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <glib/gstdio.h>
#include <signal.h>
#include <sys/wait.h>

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>

#include "platform/future.h"
#include "platform/worker_pool.h"

namespace cv::test {

namespace {
// Supplies the UI tests with main-loop waiting, temporary folders, child processes and X window
// checks. Most waits go through runUntil, which keeps dispatching the default GLib context, so
// child exits, stderr data and posted tasks are handled while a test waits. A typical run copies
// or picks a bundle, starts it through ChildProcess, polls the X server for its window and asks
// that window to close. The child's watches and the log handlers hold raw object pointers, so
// their destructors detach them. The temporary root below is shared, and is set before folders are
// made in it.
std::string gTempRoot;

// Xlib's default handler ends the process on a protocol error. A window can vanish between being
// listed and being queried, so such errors are dropped here.
int ignoreXErrors(Display*, XErrorEvent*) { return 0; }

// Reads one property of `window` as bytes; empty when absent.
std::string readProperty(Display* display, Window window, Atom property, Atom type, int* format,
                         unsigned long* count) {
  Atom actualType = None;
  int actualFormat = 0;
  unsigned long items = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  std::string bytes;
  // An absent property still gives Success, with the type left at None, so both are checked. The
  // length 4096 counts 32-bit units, which caps a value at 16384 bytes. When absent, `format` and
  // `count` stay untouched, so callers zero them first.
  if (XGetWindowProperty(display, window, property, 0, 4096, False, type, &actualType,
                         &actualFormat, &items, &after, &data) == Success &&
      data != nullptr && actualType != None) {
    // Xlib hands 32-bit items over as an array of long, whatever the size of long. On a 64-bit
    // system one pid item therefore takes 8 bytes, not 4, while a 12-byte title of format 8 takes
    // 12 times 1.
    const std::size_t unit = actualFormat == 32 ? sizeof(long) : static_cast<std::size_t>(actualFormat / 8);
    bytes.assign(reinterpret_cast<const char*>(data), items * unit);
    *format = actualFormat;
    *count = items;
  }
  if (data != nullptr) XFree(data);
  return bytes;
}
}  // namespace

bool runUntil(const std::function<bool()>& predicate, int timeoutMs) {
  // The monotonic clock counts microseconds, so 30000 ms becomes 30000000. Widening before the
  // multiplication keeps long timeouts from overflowing int.
  const gint64 deadline = g_get_monotonic_time() + static_cast<gint64>(timeoutMs) * 1000;
  GMainContext* context = g_main_context_default();
  while (true) {
    if (predicate()) return true;
    // One last check, since the final iteration may have run past the deadline and still met the
    // condition.
    if (g_get_monotonic_time() >= deadline) return predicate();
    // Wake at least every 10 ms so conditions outside the loop (other processes) are seen.
    guint tick = g_timeout_add(10, [](gpointer) -> gboolean { return G_SOURCE_REMOVE; }, nullptr);
    g_main_context_iteration(context, TRUE);
    // If another source woke the loop, the tick is still pending and would pile up with each
    // round. If it fired, it is already gone and the lookup gives null; g_source_remove on its id
    // would log a critical instead.
    GSource* source = g_main_context_find_source_by_id(context, tick);
    if (source != nullptr) g_source_destroy(source);
  }
}

bool drainWorkers(WorkerPool& pool, int timeoutMs) {
  // One task per thread, each waiting until all have started: the tasks ahead of them in the
  // queue have all ended by then. The last to start posts the marker behind what they posted.
  struct Gate {
    std::mutex mutex;
    std::condition_variable opened;
    unsigned arrived = 0;
    bool open = false;
    std::atomic<bool> done{false};
  };
  // Shared with the tasks because they can outlive this call when it times out.
  auto gate = std::make_shared<Gate>();
  const unsigned threads = pool.size();
  for (unsigned i = 0; i < threads; ++i) {
    pool.submit([gate, threads, timeoutMs] {
      std::unique_lock lock(gate->mutex);
      // With 4 threads, the first three tasks wait and release the mutex, and the fourth makes
      // `arrived` 4, opens the gate and posts the marker.
      if (++gate->arrived == threads) {
        gate->open = true;
        gate->opened.notify_all();
        postToMain([gate] { gate->done = true; });
        return;
      }
      // Never holds the pool for good: past the time the threads go back to work.
      if (!gate->opened.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return gate->open; })) {
        gate->open = true;
        gate->opened.notify_all();
      }
    });
  }
  return runUntil([&] { return gate->done.load(); }, timeoutMs);
}

// A message sent through g_log goes to the handler set for its domain instead of the default one,
// so it is collected here and does not reach the log writer that fails UI tests.
LogWatch::LogWatch() {
  for (const char* domain : {"GLib", "GLib-GObject", "Gtk", "Gdk"}) {
    const guint id = g_log_set_handler(domain, static_cast<GLogLevelFlags>(G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_WARNING),
                                       &LogWatch::onLog, this);
    _handlers.emplace_back(domain, id);
  }
}

LogWatch::~LogWatch() {
  for (const auto& [domain, id] : _handlers) g_log_remove_handler(domain.c_str(), id);
}

void LogWatch::onLog(const gchar* domain, GLogLevelFlags, const gchar* message, gpointer self) {
  static_cast<LogWatch*>(self)->_messages.push_back(std::string(domain ? domain : "") + ": " + message);
}

// The predicate never holds, so runUntil uses up the whole time. The drain that follows is capped
// at 10000 rounds, so a source that keeps requeuing itself cannot hang the test.
void pumpFor(int ms) {
  runUntil([] { return false; }, ms);
  // A descheduled test may reach the deadline before the loop ran: drain what is due.
  for (int i = 0; i < 10000 && g_main_context_pending(nullptr); ++i) g_main_context_iteration(nullptr, FALSE);
}

// Falls back to the system's temporary folder when setTempRoot was not called before.
const std::string& tempRoot() {
  if (gTempRoot.empty()) gTempRoot = g_get_tmp_dir();
  return gTempRoot;
}

void setTempRoot(const std::string& path) { gTempRoot = path; }

std::string makeTempDir(const std::string& stem) {
  std::string pattern = tempRoot() + "/" + stem + "-XXXXXX";
  // g_mkdtemp replaces the X characters in place, so it needs a writable, null-terminated buffer.
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  if (g_mkdtemp(buffer.data()) == nullptr) return {};
  return buffer.data();
}

// The error_code overload reports failure instead of throwing; what was copied before the failure
// stays in `to`.
bool copyTree(const std::string& from, const std::string& to) {
  std::error_code error;
  std::filesystem::copy(from, to,
                        std::filesystem::copy_options::recursive |
                            std::filesystem::copy_options::copy_symlinks |
                            std::filesystem::copy_options::overwrite_existing,
                        error);
  return !error;
}

// terminate() comes first because it pumps the loop, which may still call back into this object.
// The stderr watch goes next, and the last unref closes the pipe.
ChildProcess::~ChildProcess() {
  terminate();
  if (_errWatch != 0) g_source_remove(_errWatch);
  if (_errChannel != nullptr) g_io_channel_unref(_errChannel);
}

bool ChildProcess::start(const std::vector<std::string>& argv,
                         const std::map<std::string, std::string>& env) {
  // `_pid` keeps its value after the child ends, so an object runs one child only. After a failed
  // spawn it is back at 0 and start() may be tried again.
  if (_pid != 0 || argv.empty()) return false;
  std::vector<gchar*> args;
  for (const auto& a : argv) args.push_back(const_cast<gchar*>(a.c_str()));
  args.push_back(nullptr);
  gchar** envp = g_get_environ();
  // g_environ_setenv consumes the list it is given and may return a moved one, so the result must
  // replace `envp`.
  for (const auto& [key, value] : env) envp = g_environ_setenv(envp, key.c_str(), value.c_str(), TRUE);

  gint errFd = -1;
  GError* error = nullptr;
  const gboolean ok = g_spawn_async_with_pipes(
      nullptr, args.data(), envp, G_SPAWN_DO_NOT_REAP_CHILD, nullptr, nullptr, &_pid, nullptr,
      nullptr, &errFd, &error);
  g_strfreev(envp);
  if (!ok) {
    // The spawn error takes the place of the child's output, so stderrText() tells why nothing
    // started.
    _stderr = error->message;
    g_error_free(error);
    _pid = 0;
    return false;
  }
  // The watch gets the exit status only because the spawn flag left the child unreaped.
  _watch = g_child_watch_add(_pid, &ChildProcess::onChildExit, this);
  _errChannel = g_io_channel_unix_new(errFd);
  g_io_channel_set_close_on_unref(_errChannel, TRUE);
  // A null encoding passes the bytes through unchecked, so output that is not valid UTF-8 does not
  // stop the reading. Non-blocking mode lets the read loop in onStderr end when the pipe is empty
  // rather than stall the main loop.
  g_io_channel_set_encoding(_errChannel, nullptr, nullptr);
  g_io_channel_set_flags(_errChannel, G_IO_FLAG_NONBLOCK, nullptr);
  _errWatch = g_io_add_watch(_errChannel, static_cast<GIOCondition>(G_IO_IN | G_IO_HUP | G_IO_ERR),
                             &ChildProcess::onStderr, this);
  return true;
}

void ChildProcess::onChildExit(GPid pid, gint status, gpointer self) {
  auto* process = static_cast<ChildProcess*>(self);
  process->_exited = true;
  process->_status = status;
  process->_watch = 0;
  g_spawn_close_pid(pid);
}

gboolean ChildProcess::onStderr(GIOChannel* channel, GIOCondition condition, gpointer self) {
  auto* process = static_cast<ChildProcess*>(self);
  // Data is read before the hang-up is handled, since both can be reported together and the last
  // output would otherwise be lost.
  if (condition & G_IO_IN) {
    char buffer[4096];
    gsize read = 0;
    while (g_io_channel_read_chars(channel, buffer, sizeof buffer, &read, nullptr) ==
               G_IO_STATUS_NORMAL &&
           read > 0) {
      process->_stderr.append(buffer, read);
    }
  }
  if (condition & (G_IO_HUP | G_IO_ERR)) {
    // Returning G_SOURCE_REMOVE destroys the watch; the zero keeps the destructor from removing it
    // again.
    process->_errWatch = 0;
    return G_SOURCE_REMOVE;
  }
  return G_SOURCE_CONTINUE;
}

// True at once when nothing was started. It waits for the exit only, so the last stderr text may
// need further loop iterations to arrive.
bool ChildProcess::waitForExit(int timeoutMs) {
  if (_pid == 0) return true;
  return runUntil([this] { return _exited; }, timeoutMs);
}

// Allows 3 seconds after each signal and pumps the main loop meanwhile, so other callbacks can run
// during it. Does nothing for a child already seen to exit.
void ChildProcess::terminate() {
  if (_pid == 0) return;
  if (!_exited) {
    kill(_pid, SIGTERM);
    if (!waitForExit(3000)) {
      kill(_pid, SIGKILL);
      waitForExit(3000);
    }
  }
  if (!_exited) {
    // The watch never fired; reap it here so no zombie is left behind.
    if (_watch != 0) g_source_remove(_watch);
    _watch = 0;
    waitpid(_pid, &_status, 0);
    _exited = true;
  }
}

bool startBundle(ChildProcess& process, const std::vector<std::string>& args,
                 const std::string& bundleDir, const std::map<std::string, std::string>& env) {
  const std::string dir = bundleDir.empty() ? std::string(CV_BUNDLE_DIR) : bundleDir;
  std::vector<std::string> argv{dir + "/corvella"};
  argv.insert(argv.end(), args.begin(), args.end());
  return process.start(argv, env);
}

std::string copyBundle(const std::string& appLibrary, bool withIcon) {
  namespace fs = std::filesystem;
  const fs::path from = CV_BUNDLE_DIR;
  const std::string dir = makeTempDir("bundle");
  if (dir.empty()) return {};
  const fs::path to = dir;
  std::error_code error;
  fs::create_directories(to / "lib", error);
  fs::create_directories(to / "data", error);
  if (error) return {};
  fs::copy_file(from / "corvella", to / "corvella", error);
  if (error) return {};
  for (const auto& entry : fs::directory_iterator(from / "lib", error)) {
    const fs::path name = entry.path().filename();
    // The original must be skipped when a replacement is given, as copy_file below refuses to
    // overwrite an existing file.
    if (!appLibrary.empty() && name == "libapp_snapshot.so") continue;
    fs::copy(entry.path(), to / "lib" / name, fs::copy_options::copy_symlinks, error);
    if (error) return {};
  }
  if (!appLibrary.empty()) {
    fs::copy_file(appLibrary, to / "lib" / "libapp_snapshot.so", error);
    if (error) return {};
  }
  if (withIcon) {
    fs::copy_file(from / "data" / "app_icon.png", to / "data" / "app_icon.png", error);
    if (error) return {};
  }
  if (fs::exists(from / "data" / "assets")) {
    fs::create_directory_symlink(from / "data" / "assets", to / "data" / "assets", error);
    if (error) return {};
  }
  return dir;
}

std::vector<XWindowInfo> topLevelWindows() {
  std::vector<XWindowInfo> result;
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return result;
  // The handler is process-wide, so the previous one is put back at the end. The XSync before that
  // makes late errors arrive while this one is still set.
  auto* previous = XSetErrorHandler(&ignoreXErrors);
  const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", False);
  const Atom netNameAtom = XInternAtom(display, "_NET_WM_NAME", False);
  const Atom utf8Atom = XInternAtom(display, "UTF8_STRING", False);
  const Atom iconAtom = XInternAtom(display, "_NET_WM_ICON", False);

  Window root = DefaultRootWindow(display);
  Window rootReturn = 0;
  Window parent = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  if (XQueryTree(display, root, &rootReturn, &parent, &children, &count) != 0) {
    for (unsigned int i = 0; i < count; ++i) {
      XWindowAttributes attributes;
      // Zero means the window went away after the listing, so it is left out.
      if (XGetWindowAttributes(display, children[i], &attributes) == 0) continue;
      XWindowInfo info;
      info.id = children[i];
      info.mapped = attributes.map_state == IsViewable;
      info.width = attributes.width;
      info.height = attributes.height;
      int format = 0;
      unsigned long items = 0;
      const std::string pidBytes = readProperty(display, children[i], pidAtom, XA_CARDINAL, &format, &items);
      // Format and count are checked before the cast, so the buffer holds at least one whole long;
      // otherwise the pid stays -1.
      if (format == 32 && items >= 1) info.pid = *reinterpret_cast<const long*>(pidBytes.data());
      format = 0;
      items = 0;
      info.title = readProperty(display, children[i], netNameAtom, utf8Atom, &format, &items);
      if (info.title.empty()) {
        // WM_NAME may come in several text types, hence any type is accepted and the bytes are
        // kept unconverted.
        info.title = readProperty(display, children[i], XA_WM_NAME, AnyPropertyType, &format, &items);
      }
      format = 0;
      items = 0;
      info.hasIcon = !readProperty(display, children[i], iconAtom, XA_CARDINAL, &format, &items).empty();
      result.push_back(info);
    }
  }
  if (children != nullptr) XFree(children);
  XSync(display, False);
  XSetErrorHandler(previous);
  XCloseDisplay(display);
  return result;
}

bool requestClose(unsigned long windowId) {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return false;
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = windowId;
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  // With an empty event mask the server delivers the event to the client that created the window.
  // A nonzero result means it was sent, not that the window closed.
  const Status sent = XSendEvent(display, windowId, False, NoEventMask, &event);
  XSync(display, False);
  XCloseDisplay(display);
  return sent != 0;
}

std::vector<XWindowInfo> windowsOfProcess(long pid) {
  std::vector<XWindowInfo> result;
  for (const auto& w : topLevelWindows()) {
    if (w.pid == pid) result.push_back(w);
  }
  return result;
}

bool waitForWindow(long pid, const std::function<bool(const XWindowInfo&)>& predicate,
                   int timeoutMs, XWindowInfo* found) {
  // Each check queries the X server anew, at least about every 10 ms while the loop is idle.
  // `found` is written only on a match.
  return runUntil(
      [&] {
        for (const auto& w : windowsOfProcess(pid)) {
          if (predicate(w)) {
            if (found != nullptr) *found = w;
            return true;
          }
        }
        return false;
      },
      timeoutMs);
}

}  // namespace cv::test
