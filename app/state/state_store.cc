// AppState's guarded access to the preference store.
#include "state/state_store.h"

#include <glib.h>

#include <exception>
#include <stdexcept>

#include "state/state_life.h"

namespace cv {

// Puts a catch around the reads, writes and updates passed to PrefsStore, so a throwing or absent
// store shows up as a missing value or a failed result. Until open() has run there is no store,
// and the same fallbacks apply. Failed writes of user data also reach the lost-data callback,
// through StateLife when the result arrives later and directly when it was waited for. Updates and
// refreshes advance a shared ticket count that StoredCollection uses to order their results.
void logCaught(const char* what) {
  try {
    // Rethrowing recovers the type of the exception being handled; with none in flight this would
    // call std::terminate.
    throw;
  } catch (const std::exception& e) {
    g_debug("%s: %s", what, e.what());
  } catch (...) {
    g_debug("%s: unknown exception", what);
  }
}

// `life` is kept by reference, so it must outlive this object.
StateStore::StateStore(const StateLife& life, std::function<void()> onUserDataLost)
    : _life(life), _onUserDataLost(std::move(onUserDataLost)) {}

void StateStore::open(const std::function<std::unique_ptr<PrefsStore>()>& openPrefs) {
  try {
    _prefs = openPrefs ? openPrefs() : std::make_unique<PrefsStore>();
  } catch (...) {
    logCaught("preference store could not be opened; running without one");
    _prefs.reset();
  }
  // Set even when opening failed, so opening() can tell "not tried yet" from "tried, no store".
  _opened = true;
  if (_prefs && !_prefs->usable()) g_debug("preference store is unusable: settings and user data will not be kept");
}

StoreOpening StateStore::opening() const {
  if (!_opened) return {};
  if (!_prefs) return {PrefsStore::OpenState::Unusable, PrefsStore::OpenFailure::other, {}, {}};
  return StoreOpening::of(*_prefs);
}

template <typename T>
std::optional<T> StateStore::_guarded(const std::string& key,
                                      std::optional<T> (PrefsStore::*get)(const std::string&) const) const {
  if (!_prefs) return std::nullopt;
  try {
    return ((*_prefs).*get)(key);
  } catch (...) {
    // The key then reads as absent, and its next write replaces what the store held.
    logCaught(("preference read failed for " + key).c_str());
    return std::nullopt;
  }
}

std::optional<std::string> StateStore::str(const std::string& key) const { return _guarded(key, &PrefsStore::getString); }
std::optional<std::int64_t> StateStore::num(const std::string& key) const { return _guarded(key, &PrefsStore::getInt); }
std::optional<bool> StateStore::flag(const std::string& key) const { return _guarded(key, &PrefsStore::getBool); }
std::optional<double> StateStore::real(const std::string& key) const { return _guarded(key, &PrefsStore::getDouble); }
std::optional<std::vector<std::string>> StateStore::strList(const std::string& key) const {
  return _guarded(key, &PrefsStore::getStringList);
}

std::vector<std::string> StateStore::keys() const {
  if (!_prefs) return {};
  try {
    return _prefs->keys();
  } catch (...) {
    logCaught("preference key listing failed");
    return {};
  }
}

Future<bool> StateStore::_op(const std::function<Future<bool>(PrefsStore&)>& op, bool userData, const char* what) {
  Future<bool> result;
  try {
    // Thrown to share the catch below, so a missing store and a throwing one end in the same
    // completed false.
    if (!_prefs) throw std::runtime_error("store not open");
    result = op(*_prefs);
  } catch (...) {
    logCaught(what);
    result = Future<bool>::ready(false);
  }
  if (userData) {
    _life.after(result, [this](const Future<bool>& done) {
      // A future that completed without a value counts as a failure, and value() is not called on
      // it.
      if (!(done.hasValue() && done.value()) && _onUserDataLost) _onUserDataLost();
    });
  }
  return result;
}

Future<bool> StateStore::write(const std::string& key, PrefsStore::Value value, bool userData) {
  // Capturing by reference works because _op runs the lambda before it returns.
  return _op([&](PrefsStore& store) { return store.write(key, std::move(value)); }, userData, "preference write failed");
}

Future<bool> StateStore::writeList(const std::string& key, std::vector<std::string> list, bool userData) {
  return write(key, PrefsStore::Value(std::move(list)), userData);
}

Future<bool> StateStore::remove(const std::string& key, bool userData) {
  return _op([&](PrefsStore& store) { return store.remove(key); }, userData, "preference removal failed");
}

Future<PrefsStore::Updated> StateStore::update(std::vector<std::string> keys, PrefsStore::UpdateFn fn,
                                               bool userData) {
  // Counted before anything can fail, because StoredCollection has already tagged its mutations
  // with lastTicket() + 1. With the count at 4 it tags 5, and this makes it 5 even without a
  // store, so the next write gets 6 and the two are not confused.
  ++_tickets;
  Future<PrefsStore::Updated> result;
  try {
    if (!_prefs) throw std::runtime_error("store not open");
    result = _prefs->update(std::move(keys), std::move(fn));
  } catch (...) {
    logCaught("preference update failed");
    result = Future<PrefsStore::Updated>::ready(PrefsStore::Updated{});
  }
  if (userData) {
    _life.after(result, [this](const Future<PrefsStore::Updated>& done) {
      if (!(done.hasValue() && done.value().ok) && _onUserDataLost) _onUserDataLost();
    });
  }
  return result;
}

PrefsStore::Updated StateStore::updateAndWait(std::vector<std::string> keys, PrefsStore::UpdateFn fn, bool userData) {
  ++_tickets;
  PrefsStore::Updated result;
  try {
    if (!_prefs) throw std::runtime_error("store not open");
    result = _prefs->updateAndWait(std::move(keys), std::move(fn));
  } catch (...) {
    logCaught("preference update failed");
    result = PrefsStore::Updated{};
  }
  // Runs before the caller has the result, so during the callback StoredCollection::changeAndWait
  // has not yet applied the failed mutation to its held value.
  if (!result.ok && userData && _onUserDataLost) _onUserDataLost();
  return result;
}

Future<std::vector<std::string>> StateStore::refresh() {
  ++_tickets;
  try {
    if (_prefs) return _prefs->refresh();
  } catch (...) {
    logCaught("preference refresh failed");
  }
  // An empty list reads as "no key changed", so reloadIfAny leaves held collections as they are.
  return Future<std::vector<std::string>>::ready({});
}

std::optional<PrefsStore::Value> StateStore::value(const std::string& key) const {
  if (!_prefs) return std::nullopt;
  try {
    return _prefs->get(key);
  } catch (...) {
    logCaught(("preference read failed for " + key).c_str());
    // StoredCollection decodes this none as an absent key, so a failed read looks the same as a
    // missing one.
    return std::nullopt;
  }
}

}  // namespace cv
