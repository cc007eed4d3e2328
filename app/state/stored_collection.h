// A collection AppState holds in memory and keeps under one or more store keys, changed by
// mutations applied to the value stored now, so two processes on one store lose no change.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "data/prefs_codec.h"
#include "platform/future.h"
#include "platform/prefs_store.h"
#include "state/state_life.h"
#include "state/state_store.h"

namespace cv {

// The held value is what the store held at the last result, with every mutation applied that
// the store has not confirmed yet: those in flight, and those whose write failed (carried by
// the next write, so a failed change stays shown and is stored once a write succeeds).
//
// A mutation is a pure function of plain values: it runs on the held value at once, and on the
// writer thread on the stored value inside the transaction (it may run there more than once).
// It returns whether it changed anything. Main thread only.
template <typename T>
class StoredCollection {
 public:
  using Values = std::vector<std::optional<PrefsStore::Value>>;
  using Mutation = std::function<bool(T&)>;
  // Plain functions, safe on any thread.
  struct Codec {
    // From the stored values of the keys (none: absent or unreadable). Never throws.
    T (*decode)(const Values&);
    // The value of each key; none removes the key.
    Values (*encode)(const T&);
    // Whether a present row reads as the key's form; one that does not is kept aside, once,
    // when it is first replaced.
    bool (*readable)(std::size_t keyIndex, const PrefsStore::Stored&);
    // Whether two values are the same; null: their encodings are compared.
    bool (*same)(const T&, const T&) = nullptr;
  };

  StoredCollection(StateStore& store, std::vector<std::string> keys, const Codec& codec)
      : _store(store), _keys(std::move(keys)), _codec(&codec), _held(codec.decode(Values(_keys.size()))) {}

  const T& value() const { return _held; }
  const std::vector<std::string>& keys() const { return _keys; }
  const Codec& codec() const { return *_codec; }
  // Moves on whenever the held value may have changed.
  std::uint64_t generation() const { return _generation; }

  // Takes the stored value as held (start-up).
  void read() {
    _held = _codec->decode(_storedNow());
    ++_generation;
  }

  // After a refresh that completed as ticket `ticket`: takes the stored value again, with the
  // unconfirmed mutations on top. True when the held value changed.
  bool reload(std::uint64_t ticket) {
    if (ticket < _rebased) return false;  // a later result is held already
    _rebased = ticket;
    return _rebase(_codec->decode(_storedNow()));
  }

  // reload(ticket) when a refresh found any of this collection's keys among `changedKeys`.
  bool reloadIfAny(const std::vector<std::string>& changedKeys, std::uint64_t ticket) {
    for (const auto& key : _keys) {
      if (std::find(changedKeys.begin(), changedKeys.end(), key) != changedKeys.end()) return reload(ticket);
    }
    return false;
  }

  // Applies `m` to the held value at once and, when it changed something, to the stored value.
  // True when it changed something. With `userData`, a failed write raises the storage warning.
  bool change(Mutation m, bool userData = true) {
    bool changed = false;
    _apply(std::move(m), userData, &changed);
    return changed;
  }

  // The same; its write (ready true when nothing changed).
  Future<bool> store(Mutation m, bool userData = true) { return _apply(std::move(m), userData, nullptr); }

  // Applies `m` to the stored value and waits for the transaction; the value it wrote, or none
  // when the write failed (then `m` is held and carried by the next write like any failed one).
  // For a mutation that takes something from the stored value the caller needs at once, such
  // as the next number of a counter.
  std::optional<T> changeAndWait(Mutation m, bool userData = true) {
    const std::uint64_t ticket = _store.lastTicket() + 1;  // the update's, issued next
    _pending.push_back(Entry{m, 0, false});
    PrefsStore::Updated result = _store.updateAndWait(_keys, _updateFn(_carry(ticket)), userData);
    if (!result.ok) {
      m(_held);
      ++_generation;
      _failed(ticket);
      return std::nullopt;
    }
    T written = _codec->decode(result.values);
    std::erase_if(_pending, [&](const Entry& e) { return e.carrier == ticket; });
    _rebased = ticket;
    if (_rebase(written)) _store.merged();
    return written;
  }

 private:
  struct Entry {
    Mutation mutation;
    std::uint64_t carrier;  // the ticket of the write carrying it
    bool failed;
  };

  Values _storedNow() const {
    Values out;
    out.reserve(_keys.size());
    for (const auto& key : _keys) out.push_back(_store.value(key));
    return out;
  }

  // The failed entries and the newest one, now carried by the write of `ticket`.
  std::vector<Mutation> _carry(std::uint64_t ticket) {
    std::vector<Mutation> carried;
    for (std::size_t i = 0; i < _pending.size(); ++i) {
      Entry& e = _pending[i];
      if (e.failed || i + 1 == _pending.size()) {
        e.failed = false;
        e.carrier = ticket;
        carried.push_back(e.mutation);
      }
    }
    return carried;
  }

  PrefsStore::UpdateFn _updateFn(std::vector<Mutation> carried) const {
    return [codec = _codec, carried = std::move(carried)](const std::vector<PrefsStore::Stored>& rows) {
      Values stored;
      stored.reserve(rows.size());
      for (const auto& r : rows) stored.push_back(r.value);
      T value = codec->decode(stored);
      for (const Mutation& m : carried) m(value);
      Values encoded = codec->encode(value);
      std::vector<PrefsStore::Change> changes;
      changes.reserve(rows.size());
      for (std::size_t i = 0; i < rows.size() && i < encoded.size(); ++i) {
        const bool unreadable = rows[i].present && !codec->readable(i, rows[i]);
        if (!unreadable && encoded[i] == rows[i].value) {
          changes.push_back(PrefsStore::Change::keep());
        } else if (encoded[i]) {
          changes.push_back(PrefsStore::Change::write(std::move(*encoded[i]), unreadable));
        } else {
          changes.push_back(PrefsStore::Change::remove(unreadable));
        }
      }
      return changes;
    };
  }

  Future<bool> _apply(Mutation m, bool userData, bool* changed) {
    ++_generation;
    if (!m(_held)) {
      if (changed) *changed = false;
      return Future<bool>::ready(true);
    }
    if (changed) *changed = true;
    const std::uint64_t ticket = _store.lastTicket() + 1;  // the update's, issued next
    _pending.push_back(Entry{std::move(m), 0, false});
    Future<PrefsStore::Updated> result = _store.update(_keys, _updateFn(_carry(ticket)), userData);
    Promise<bool> done;
    _store.life().after(result, [this, ticket, done](const Future<PrefsStore::Updated>& f) mutable {
      const bool ok = f.hasValue() && f.value().ok;
      if (ok) {
        _succeeded(ticket, f.value().values);
      } else {
        _failed(ticket);
      }
      done.setValue(ok);
    });
    return done.future();
  }

  void _succeeded(std::uint64_t ticket, const Values& values) {
    std::erase_if(_pending, [&](const Entry& e) { return e.carrier == ticket && !e.failed; });
    if (ticket < _rebased) return;  // a later result already holds this one
    _rebased = ticket;
    if (_rebase(_codec->decode(values))) _store.merged();
  }

  void _failed(std::uint64_t ticket) {
    for (Entry& e : _pending) {
      if (e.carrier != ticket || e.failed) continue;
      e.failed = true;
      // A later result was taken as held on the belief that this one was stored in it.
      if (ticket < _rebased) {
        e.mutation(_held);
        ++_generation;
      }
    }
  }

  // Holds `stored` with every unconfirmed mutation on top, in the order the store will apply
  // them. True when the held value changed.
  bool _rebase(T stored) {
    std::vector<const Entry*> order;
    for (const Entry& e : _pending) {
      if (e.failed || e.carrier > _rebased) order.push_back(&e);
    }
    constexpr auto kLast = std::numeric_limits<std::uint64_t>::max();
    std::stable_sort(order.begin(), order.end(), [&](const Entry* a, const Entry* b) {
      return (a->failed ? kLast : a->carrier) < (b->failed ? kLast : b->carrier);
    });
    for (const Entry* e : order) e->mutation(stored);
    if (_codec->same ? _codec->same(stored, _held) : _codec->encode(stored) == _codec->encode(_held)) return false;
    _held = std::move(stored);
    ++_generation;
    return true;
  }

  StateStore& _store;
  std::vector<std::string> _keys;
  const Codec* _codec;
  T _held;
  std::uint64_t _generation = 0;
  std::vector<Entry> _pending;
  std::uint64_t _rebased = 0;  // the ticket of the result the held value was last built on
};

namespace stored {

using Values = std::vector<std::optional<PrefsStore::Value>>;

// The text of a stored string value; none for an absent value or one of another type.
inline StoredText text(const std::optional<PrefsStore::Value>& v) {
  if (!v) return std::nullopt;
  if (const auto* s = std::get_if<std::string>(&*v)) return std::string_view(*s);
  return std::nullopt;
}

inline std::optional<PrefsStore::StringList> list(const std::optional<PrefsStore::Value>& v) {
  if (!v) return std::nullopt;
  if (const auto* l = std::get_if<PrefsStore::StringList>(&*v)) return *l;
  return std::nullopt;
}

inline bool textReadable(const PrefsStore::Stored& row, StoredForm form) {
  const auto* s = row.value ? std::get_if<std::string>(&*row.value) : nullptr;
  return s && storedTextReadable(std::string_view(*s), form);
}

inline bool listReadable(const PrefsStore::Stored& row) {
  return row.value && std::holds_alternative<PrefsStore::StringList>(*row.value);
}

template <typename T>
bool same(const T& a, const T& b) {
  return a == b;
}

template <typename T, bool Comparable>
constexpr bool (*sameIf())(const T&, const T&) {
  if constexpr (Comparable) {
    return &same<T>;
  } else {
    return nullptr;
  }
}

// One key holding a collection as codec text; with `emptyRemoves` an empty collection removes
// the key instead of writing it. `Comparable`: T has ==.
template <typename T, T (*Decode)(StoredText), std::string (*Encode)(const T&), StoredForm Form,
          bool EmptyRemoves = false, bool Comparable = true>
struct JsonText {
  static T decode(const Values& v) { return Decode(text(v.at(0))); }
  static Values encode(const T& value) {
    if (EmptyRemoves && value.empty()) return {std::nullopt};
    return {PrefsStore::Value(Encode(value))};
  }
  static bool readable(std::size_t, const PrefsStore::Stored& row) { return textReadable(row, Form); }
  static inline const typename StoredCollection<T>::Codec codec{&decode, &encode, &readable,
                                                                sameIf<T, Comparable>()};
};

// One key holding a string list.
template <typename T, T (*Decode)(const std::optional<PrefsStore::StringList>&),
          PrefsStore::StringList (*Encode)(const T&), bool EmptyRemoves = false>
struct List {
  static T decode(const Values& v) { return Decode(list(v.at(0))); }
  static Values encode(const T& value) {
    if (EmptyRemoves && value.empty()) return {std::nullopt};
    return {PrefsStore::Value(Encode(value))};
  }
  static bool readable(std::size_t, const PrefsStore::Stored& row) { return listReadable(row); }
  static inline const typename StoredCollection<T>::Codec codec{&decode, &encode, &readable, &same<T>};
};

}  // namespace stored

}  // namespace cv
