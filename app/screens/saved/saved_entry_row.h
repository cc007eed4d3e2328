// One row of a list of resolved entries (saved items, reading history): a filled circle with the
// entry's icon, the title on one line, the detail on at most two, and trailing widgets the list
// adds. The row opens on a click, Enter or Space.
#pragma once

#include <gtkmm.h>

#include <string>
#include <vector>

#include "screens/item_resolver.h"
#include "widgets/cv_activatable_row.h"
#include "widgets/cv_icon.h"

namespace cv {

class SavedEntryRow : public Gtk::Box {
 public:
  // `divider`: a thin line above the row, starting after the icon.
  explicit SavedEntryRow(bool divider);

  // Shows `entry` with `subtitle` as its second line; texts are set as plain text.
  void setEntry(const SavedEntry& entry, const std::string& subtitle);
  const std::string& key() const { return _key; }

  CvActivatableRow& area() { return _area; }
  // Keeps `object` (a gesture on the row) alive as long as the row.
  void keep(Glib::RefPtr<Glib::Object> object) { _kept.push_back(std::move(object)); }
  Gtk::Box& trailing() { return _trailing; }
  Gtk::Label& title() { return _title; }
  Gtk::Label& subtitle() { return _subtitle; }

  // The row of a built list item: the item itself, or the row under its section heading.
  static SavedEntryRow* of(Gtk::Widget& item);

 private:
  std::string _key;
  std::vector<Glib::RefPtr<Glib::Object>> _kept;
  Gtk::Separator _divider{Gtk::ORIENTATION_HORIZONTAL};
  CvActivatableRow _area;
  Gtk::Box _line{Gtk::ORIENTATION_HORIZONTAL};
  Gtk::DrawingArea _circle;
  Gtk::Overlay _lead;
  CvIcon _icon{0, CvIconFont::material, 20};
  Gtk::Box _texts{Gtk::ORIENTATION_VERTICAL};
  Gtk::Label _title;
  Gtk::Label _subtitle;
  Gtk::Box _trailing{Gtk::ORIENTATION_HORIZONTAL};
};

}  // namespace cv
