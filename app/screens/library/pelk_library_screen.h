// The catalogue of the library's books: category chips, a search over titles and codes, three
// sorts and one tile per book; a tile opens the book's page.
#pragma once

#include <gtkmm.h>

#include <string>
#include <vector>

#include "models/pelk_book.h"
#include "platform/timer.h"
#include "routes/screen_context.h"
#include "screens/library/pelk_library_model.h"
#include "widgets/cv_icon_button.h"
#include "widgets/cv_list_page.h"

namespace cv {

// Main thread only. Reads the library index only; the query, category and sort start afresh
// each time the screen opens.
class PelkLibraryScreen : public CvListPage {
 public:
  explicit PelkLibraryScreen(ScreenContext& context);

  const std::vector<const PelkBookRef*>& visible() const { return _visible; }
  Gtk::Label& countLabel() { return _count; }
  // "all" first, then one chip per category.
  const std::vector<Gtk::Button*>& chips() const { return _chips; }
  Gtk::Button& sortButton() { return _sort; }
  // Sets the order as the sort menu does.
  void chooseSort(PelkSort sort);
  PelkSort sort() const { return _sortValue; }
  // The sort menu while it is open, else null.
  Gtk::Popover* sortMenu() const { return _menu.get(); }

 private:
  void _rebuild();
  void _choose(const std::u16string& category);
  void _showSortMenu();
  std::unique_ptr<Gtk::Widget> _buildTile(int index);

  ScreenContext _context;
  std::u16string _query;
  std::u16string _category;  // empty: all
  PelkSort _sortValue = PelkSort::title;
  std::vector<std::u16string> _categories;
  std::vector<const PelkBookRef*> _visible;
  CvIconButton _sort;
  Gtk::Box _below{Gtk::ORIENTATION_VERTICAL};
  Gtk::ScrolledWindow _chipScroll;
  Gtk::Box _chipRow{Gtk::ORIENTATION_HORIZONTAL, 8};
  std::vector<Gtk::Button*> _chips;
  Gtk::Label _count;
  std::unique_ptr<Gtk::Popover> _menu;
  Timer _menuDrop;
};

}  // namespace cv
