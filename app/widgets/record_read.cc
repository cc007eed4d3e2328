// Reading history and read progress of reading views.
#include "widgets/record_read.h"

#include "widgets/cv_lazy_list.h"
#include "widgets/reading_aids_model.h"

namespace cv {
namespace {

// The vertical adjustment of `w` or of the first scrolled view below it: a scrolled window, a
// lazy list or another scrollable.
struct Scrolled {
  Gtk::Widget* widget = nullptr;
  Glib::RefPtr<Gtk::Adjustment> adjustment;
};
Scrolled verticalAdjustmentOf(Gtk::Widget& w) {
  if (auto* scrolled = dynamic_cast<Gtk::ScrolledWindow*>(&w)) return {&w, scrolled->get_vadjustment()};
  if (auto* list = dynamic_cast<CvLazyList*>(&w)) return {&w, list->vadjustment()};
  if (auto* scrollable = dynamic_cast<Gtk::Scrollable*>(&w)) {
    if (auto adj = scrollable->get_vadjustment()) return {&w, adj};
  }
  if (auto* container = dynamic_cast<Gtk::Container*>(&w)) {
    for (Gtk::Widget* child : container->get_children()) {
      if (Scrolled found = verticalAdjustmentOf(*child); found.adjustment) return found;
    }
  }
  return {};
}

}  // namespace

RecordRead::RecordRead(AppState& state, std::string key, Gtk::Widget& child)
    : _state(state), _key(std::move(key)) {
  set_name("recordRead");
  set_visible_window(false);
  add(child);
}

void RecordRead::setKey(std::string key) {
  if (key == _key) return;
  _key = std::move(key);
  if (_shown) _record();
}

void RecordRead::on_map() {
  Gtk::EventBox::on_map();
  if (_shown) return;
  _shown = true;
  _record();
}

void RecordRead::_record() {
  if (_recordedKey == _key) return;
  _recordedKey = _key;
  _state.recordRead(_key);
}

RecordProgress::RecordProgress(AppState& state, std::string key, Gtk::Widget& child)
    : _state(state), _key(std::move(key)), _child(child) {
  set_name("recordProgress");
  set_visible_window(false);
  add(child);
  _watch();
}

RecordProgress::~RecordProgress() {
  _valueWatch.disconnect();
  _sizeWatch.disconnect();
  _followSize(nullptr);
  _save();
}

void RecordProgress::_followSize(Gtk::Widget* widget) {
  GtkWidget* next = widget ? widget->gobj() : nullptr;
  if (next == _sizeWidget) return;
  if (_sizeWidget) g_object_remove_weak_pointer(G_OBJECT(_sizeWidget), reinterpret_cast<gpointer*>(&_sizeWidget));
  _sizeWidget = next;
  if (_sizeWidget) g_object_add_weak_pointer(G_OBJECT(_sizeWidget), reinterpret_cast<gpointer*>(&_sizeWidget));
}

void RecordProgress::setKey(std::string key) {
  if (key == _key) return;
  _save();
  _fraction.reset();
  _key = std::move(key);
}

void RecordProgress::on_hierarchy_changed(Gtk::Widget* previous) {
  Gtk::EventBox::on_hierarchy_changed(previous);
  // The child may gain its scrolled view (or a new adjustment) once it is in a window.
  if (verticalAdjustmentOf(_child).adjustment != _adjustment) _watch();
}

void RecordProgress::_watch() {
  _valueWatch.disconnect();
  _sizeWatch.disconnect();
  const Scrolled found = verticalAdjustmentOf(_child);
  _adjustment = found.adjustment;
  _followSize(found.widget);
  if (!_adjustment) return;
  _valueWatch = _adjustment->signal_value_changed().connect([this] { _report(); });
  _sizeWatch = _adjustment->signal_changed().connect([this] { _report(); });
  _report();
}

void RecordProgress::_report() {
  if (!_adjustment) return;
  // Before its first allocation a scrollable may hold a placeholder page (a lazy list's reads as
  // one page of one page): nothing is read yet.
  if (!_sizeWidget || gtk_widget_get_allocated_height(_sizeWidget) <= 1) return;
  if (std::optional<double> f = readFraction(_adjustment->get_value(), _adjustment->get_lower(),
                                             _adjustment->get_upper(), _adjustment->get_page_size())) {
    _fraction = f;
  }
}

void RecordProgress::_save() {
  if (_fraction) _state.recordProgress(_key, *_fraction);
}

}  // namespace cv
