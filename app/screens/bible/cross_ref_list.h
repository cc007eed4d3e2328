// The cross-reference tab: one row per target passage with its label and text; a click opens
// the passage, a long press or a right click copies it.
#pragma once

#include <gtkmm.h>

#include <functional>
#include <string>
#include <vector>

#include "routes/screen_context.h"
#include "widgets/cross_ref_list_model.h"

namespace cv {

// Main thread only. Built for one list of targets; refresh() follows the primary version, the
// King James text arriving and the typeface in place, keeping the scroll position.
class CrossRefList : public Gtk::Box {
 public:
  using OpenFn = std::function<void(int book, int chapter, int verse)>;

  CrossRefList(const ScreenContext& context, std::vector<CrossRef> refs, std::string language, OpenFn onOpen);

  void refresh(const std::string& language);

  const std::vector<CrossRef>& refs() const { return _refs; }
  int rowCount() const { return static_cast<int>(_rows.size()); }
  const CrossRefRow& rowModel(int i) const { return _rows.at(static_cast<std::size_t>(i)).model; }
  Gtk::Button& rowButton(int i) const { return *_rows.at(static_cast<std::size_t>(i)).button; }
  const Glib::RefPtr<Gtk::GestureLongPress>& longPress(int i) const { return _rows.at(static_cast<std::size_t>(i)).hold; }
  const Glib::RefPtr<Gtk::GestureMultiPress>& rightClick(int i) const { return _rows.at(static_cast<std::size_t>(i)).menu; }
  Gtk::ScrolledWindow* scroller() { return _refs.empty() ? nullptr : &_scroll; }
  // What a long press on row `i` does: copies it when it has text.
  void copyRow(int i);

 private:
  struct Row {
    explicit Row(CrossRefRow m) : model(std::move(m)) {}
    CrossRefRow model;
    Gtk::Button* button = nullptr;
    Gtk::Label* label = nullptr;
    Gtk::Label* badge = nullptr;
    Gtk::Label* text = nullptr;
    Glib::RefPtr<Gtk::GestureLongPress> hold;
    Glib::RefPtr<Gtk::GestureMultiPress> menu;
    bool held = false;  // this press was a long press: its release is no click
  };
  void _build();
  void _show(Row& row);
  void _tap(int i);

  ScreenContext _context;
  std::vector<CrossRef> _refs;
  std::string _language;
  OpenFn _onOpen;
  Gtk::ScrolledWindow _scroll;
  Gtk::Box _list{Gtk::ORIENTATION_VERTICAL};
  std::vector<Row> _rows;
};

}  // namespace cv
