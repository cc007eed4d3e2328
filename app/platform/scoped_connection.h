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
class ScopedConnection {
 public:
  ScopedConnection() = default;
  ScopedConnection(sigc::connection connection) : _connection(std::move(connection)) {}  // NOLINT: implicit
  ~ScopedConnection() { _connection.disconnect(); }

  ScopedConnection(ScopedConnection&& other) noexcept : _connection(other._connection) {
    other._connection = sigc::connection();
  }
  ScopedConnection& operator=(ScopedConnection&& other) noexcept {
    if (this != &other) {
      _connection.disconnect();
      _connection = other._connection;
      other._connection = sigc::connection();
    }
    return *this;
  }
  // Breaks the connection held so far and holds `connection`.
  ScopedConnection& operator=(sigc::connection connection) {
    _connection.disconnect();
    _connection = std::move(connection);
    return *this;
  }
  ScopedConnection(const ScopedConnection&) = delete;
  ScopedConnection& operator=(const ScopedConnection&) = delete;

  void disconnect() { _connection.disconnect(); }
  bool connected() const { return _connection.connected(); }
  // While blocked the handler is skipped; the connection stays.
  void block() { _connection.block(); }
  void unblock() { _connection.unblock(); }

 private:
  sigc::connection _connection;
};

}  // namespace cv
