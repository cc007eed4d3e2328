// The base of routes shown above a navigator's pages: bottom sheets and dialogs.
#pragma once

#include <gtkmm.h>

#include <any>
#include <optional>

#include "platform/future.h"

namespace cv {

class CvNavigator;

class CvModal : public Gtk::EventBox {
 public:
  enum class Kind { sheet, dialog };

  ~CvModal() override;
  Kind kind() const { return _kind; }

  // Closes this route with `result` (an empty value means dismissed). No effect when not open.
  void close(std::any result = {});
  void dismiss() { close({}); }
  bool isOpen() const { return _navigator != nullptr; }
  CvNavigator* navigator() const { return _navigator; }

  // Whether a tap on the scrim, Escape or a back request closes it (default true).
  void setDismissible(bool dismissible) { _dismissible = dismissible; }
  bool dismissible() const { return _dismissible; }

  // Emitted once when the route has closed, with the result it closed with.
  sigc::signal<void(const std::any&)>& signal_closed() { return _closed; }

 protected:
  explicit CvModal(Kind kind);
  // Where the panel goes in a layer of width × height (the navigator's size). By default,
  // centred at its natural size, within the layer.
  virtual Gdk::Rectangle placement(int width, int height);

 private:
  friend class CvNavigator;
  Kind _kind;
  bool _dismissible = true;
  CvNavigator* _navigator = nullptr;
  Promise<std::any> _promise;
  sigc::signal<void(const std::any&)> _closed;
};

// The result a route closed with as a T; nullopt when dismissed or of another type.
template <class T>
std::optional<T> cvResultAs(const std::any& result) {
  if (const T* v = std::any_cast<T>(&result)) return *v;
  return std::nullopt;
}

}  // namespace cv
