// A box whose rows are replaced as a whole, destroying the rows it takes out after the event.
#pragma once

#include <gtkmm.h>

namespace cv {

// Main thread only. Rows are packed in the order they are appended. clear() takes every row out
// at once; the managed ones (Gtk::make_managed) are then destroyed from an idle of the main loop,
// after the event being handled, because gtkmm 3's remove() frees no managed widget and a row's
// own click often rebuilds its list. A row the caller owns (not managed) is only taken out, so it
// may be appended again. A managed row appended again (here or to another row box) before the
// idle ran is kept. Rows still in the box die with it, as any container's children do.
// Nothing may run a nested main loop inside a row's handler: it would destroy that row early.
class CvRowBox : public Gtk::Box {
 public:
  explicit CvRowBox(Gtk::Orientation orientation = Gtk::ORIENTATION_VERTICAL, int spacing = 0);

  // Packs `row` at the end and shows it; takes it from its old parent first.
  void append(Gtk::Widget& row, Gtk::PackOptions options = Gtk::PACK_SHRINK);
  // Takes every row out; managed rows are destroyed after the current event.
  void clear();
  bool empty() const;
  // Managed rows taken out of any row box and not destroyed yet.
  static std::size_t pendingCount();
};

}  // namespace cv
