// Recording what was read and how far: the reading history entry of a shown item, and the read
// fraction of a scrolled view, saved when the view goes away.
#pragma once

#include <gtkmm.h>

#include <optional>
#include <string>

#include "app_state.h"
#include "platform/scoped_connection.h"

namespace cv {

// Shows `child` (managed) and records its item key as read when first shown, and again for
// each new key it is given. Showing it again (after a page above it closed) records nothing.
// Main thread only; `state` outlives it.
class RecordRead : public Gtk::EventBox {
 public:
  RecordRead(AppState& state, std::string key, Gtk::Widget& child);

  void setKey(std::string key);
  const std::string& key() const { return _key; }

 protected:
  void on_map() override;

 private:
  void _record();

  AppState& _state;
  std::string _key;
  bool _shown = false;
  std::optional<std::string> _recordedKey;
};

// Shows `child` (managed) and follows the vertical adjustment of the first scrolled view in it
// (a Gtk::ScrolledWindow, a CvLazyList or another Gtk::Scrollable).
// When it goes away, or when its key changes, it saves the last read fraction (the share of the
// content that has passed through the viewport) under the key it held, if one was taken.
// Main thread only; `state` outlives it.
class RecordProgress : public Gtk::EventBox {
 public:
  RecordProgress(AppState& state, std::string key, Gtk::Widget& child);
  ~RecordProgress() override;

  // Saves the fraction taken so far under the old key, then starts afresh under the new one.
  void setKey(std::string key);
  const std::string& key() const { return _key; }
  std::optional<double> lastFraction() const { return _fraction; }

 protected:
  void on_hierarchy_changed(Gtk::Widget* previous) override;

 private:
  void _watch();
  void _report();
  void _save();
  void _followSize(Gtk::Widget* widget);

  AppState& _state;
  std::string _key;
  Gtk::Widget& _child;
  Glib::RefPtr<Gtk::Adjustment> _adjustment;
  // The scrollable that holds _adjustment, below _child; weak: cleared when it is finalized.
  GtkWidget* _sizeWidget = nullptr;
  ScopedConnection _valueWatch;
  ScopedConnection _sizeWatch;
  std::optional<double> _fraction;
};

}  // namespace cv
