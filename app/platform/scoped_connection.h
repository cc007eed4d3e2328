// A member connection that is broken when its owner dies or when another takes its place.
#pragma once

#include <sigc++/connection.h>

#include <utility>

namespace cv {

// Owns one sigc::connection (to a sigc or a GLib signal, an idle or a timeout source) and
// disconnects it in its destructor, when a new connection is assigned, and on disconnect().
// Disconnecting a connection whose signal or source is gone already is harmless. Move-only:
// a move hands the connection over and leaves the source empty. As a member it breaks when its
// owner's destructor reaches it, so declare it after any member whose signal it listens to
// (members die in reverse order) and its handler never runs on a half-destroyed owner.
// Main thread only, like the signals it holds.
// The connection is its private base, so nothing outside reaches it but through these members.
class ScopedConnection : private sigc::connection {
 public:
  ScopedConnection() = default;
  ScopedConnection(sigc::connection held) : sigc::connection(std::move(held)) {}  // NOLINT: implicit
  ~ScopedConnection() { sigc::connection::disconnect(); }

  ScopedConnection(ScopedConnection&& other) noexcept : sigc::connection(other._held()) { other._release(); }
  ScopedConnection& operator=(ScopedConnection&& other) noexcept {
    if (this != &other) {
      sigc::connection::disconnect();
      _held() = other._held();
      other._release();
    }
    return *this;
  }
  // Breaks the connection held so far and holds `held`.
  ScopedConnection& operator=(sigc::connection held) {
    sigc::connection::disconnect();
    _held() = std::move(held);
    return *this;
  }
  ScopedConnection(const ScopedConnection&) = delete;
  ScopedConnection& operator=(const ScopedConnection&) = delete;

  using sigc::connection::connected;
  using sigc::connection::disconnect;
  // While blocked the handler is skipped; the connection stays.
  void block() { sigc::connection::block(); }
  void unblock() { sigc::connection::unblock(); }

 private:
  sigc::connection& _held() { return *this; }
  // Forgets the connection without breaking it (it was handed over).
  void _release() { _held() = sigc::connection(); }
};

}  // namespace cv
