// App-links plugin: serves the incoming links (http/https URLs among the entry arguments).
#include "app_links/app_links_plugin.h"

#include <map>
#include <memory>

#include "cv_engine/services.h"

namespace cv::plugins {

// Turns the program's entry arguments into a stream of incoming links. Registration copies the
// arguments, filters them down to web URLs and hands the result to a shared stream object. The
// first subscriber receives those links from an idle callback, after subscribe has returned; later
// subscribers get none of them.
std::vector<std::string> incomingLinks(const std::vector<std::string>& arguments) {
  std::vector<std::string> links;
  for (const auto& argument : arguments) {
    gchar* scheme = g_uri_parse_scheme(argument.c_str());
    if (scheme == nullptr) continue;
    // The scheme alone is not enough: "https:page" has the right scheme but lacks "://" and is
    // dropped by the test below.
    const bool web = g_ascii_strcasecmp(scheme, "http") == 0 || g_ascii_strcasecmp(scheme, "https") == 0;
    g_free(scheme);
    if (web && argument.find("://") != std::string::npos) links.push_back(argument);
  }
  return links;
}

namespace {

class AppLinkStream final : public engine::LinkStream,
                            public std::enable_shared_from_this<AppLinkStream> {
 public:
  explicit AppLinkStream(std::vector<std::string> pending) : _pending(std::move(pending)) {}

  unsigned subscribe(LinkHandler onLink) override {
    const unsigned id = _nextId++;
    _handlers[id] = std::move(onLink);
    if (!_handedOut) {
      // Set even when nothing is pending, so the hand-over is decided once, by the first
      // subscription.
      _handedOut = true;
      if (!_pending.empty()) scheduleDelivery(id, std::move(_pending));
      _pending.clear();
    }
    return id;
  }

  void unsubscribe(unsigned id) override { _handlers.erase(id); }

 private:
  struct Delivery {
    std::weak_ptr<AppLinkStream> stream;
    unsigned id;
    std::vector<std::string> links;
  };

  void scheduleDelivery(unsigned id, std::vector<std::string> links) {
    // The weak pointer needs the stream to be owned by a shared_ptr, and it lets the stream die
    // while a delivery is still queued.
    auto* delivery = new Delivery{weak_from_this(), id, std::move(links)};
    g_idle_add_full(
        G_PRIORITY_DEFAULT_IDLE,
        [](gpointer data) -> gboolean {
          auto* d = static_cast<Delivery*>(data);
          for (const auto& link : d->links) {
            // Locked and looked up again for each link, since a handler may unsubscribe or release
            // the stream; the remaining links are then dropped.
            auto stream = d->stream.lock();
            if (!stream) break;
            auto it = stream->_handlers.find(d->id);
            if (it == stream->_handlers.end()) break;
            LinkHandler handler = it->second;  // the handler may unsubscribe itself
            handler(link);
          }
          return G_SOURCE_REMOVE;
        },
        delivery, [](gpointer data) { delete static_cast<Delivery*>(data); });
  }

  std::vector<std::string> _pending;
  bool _handedOut = false;
  unsigned _nextId = 1;
  std::map<unsigned, LinkHandler> _handlers;
};

}  // namespace
}  // namespace cv::plugins

void app_links_plugin_register_with_registrar(CvPluginRegistrar* registrar) {
  std::vector<std::string> arguments;
  for (const gchar* const* a = cv_plugin_registrar_get_entry_arguments(registrar); *a != nullptr; ++a) {
    arguments.emplace_back(*a);
  }
  cv_plugin_registrar_set_service(
      registrar, std::make_shared<cv::plugins::AppLinkStream>(cv::plugins::incomingLinks(arguments)));
}
