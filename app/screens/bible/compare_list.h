// The compare tab: the verse in every available version, the primary one ticked; a click makes
// a row's version the primary Bible, its copy button copies the row.
#pragma once

#include <gtkmm.h>

#include <string>
#include <vector>

#include "routes/screen_context.h"
#include "screens/bible/compare_list_model.h"

namespace cv {

// Main thread only. Starts loading every version once, when made and not ready; shows a
// progress indicator until they are all in memory. refresh() follows the primary version in
// place.
class BibleCompareList : public Gtk::Box {
 public:
  BibleCompareList(const ScreenContext& context, int book, int chapter, int verse);

  void refresh();
  bool ready() const { return _ready; }
  int rowCount() const { return static_cast<int>(_rows.size()); }
  const CompareRow& rowModel(int i) const { return _rows.at(static_cast<std::size_t>(i)).model; }
  Gtk::Button& rowButton(int i) const { return *_rows.at(static_cast<std::size_t>(i)).button; }
  Gtk::Button& copyButton(int i) const { return *_rows.at(static_cast<std::size_t>(i)).copy; }
  bool ticked(int i) const;
  // How many loads of every version this list started (0 or 1).
  int loadsStarted() const { return _loads; }

 private:
  struct Row {
    explicit Row(CompareRow m) : model(std::move(m)) {}
    CompareRow model;
    Gtk::Button* button = nullptr;
    Gtk::Button* copy = nullptr;
    Gtk::Widget* mark = nullptr;
    Gtk::Label* text = nullptr;
  };
  // Scrolls the rows once they are taller than it may be, and asks for the height the rows take
  // at the width it is given: a plain scrolled window asks for their height at their natural
  // width, where each text is one line, and its sheet comes out too short for them.
  class RowsScroll : public Gtk::ScrolledWindow {
   protected:
    Gtk::SizeRequestMode get_request_mode_vfunc() const override { return Gtk::SIZE_REQUEST_HEIGHT_FOR_WIDTH; }
    void get_preferred_height_for_width_vfunc(int width, int& minimum, int& natural) const override;
  };

  void _load();
  void _rebuild();
  void _copy(int i);

  ScreenContext _context;
  int _book, _chapter, _verse;
  bool _ready = false;
  int _loads = 0;
  RowsScroll _scroll;
  Gtk::Box _list{Gtk::ORIENTATION_VERTICAL};
  Gtk::Widget* _spinner = nullptr;
  std::vector<Row> _rows;
  std::vector<std::string> _keys;
};

}  // namespace cv
