// The row container with deferred destruction of the rows it takes out.
#include "widgets/cv_row_box.h"

#include <algorithm>
#include <vector>

#include "platform/timer.h"

namespace cv {
namespace {

// Managed rows taken out of a row box, waiting for the idle that destroys them. One list for
// every box, so a row moved between boxes is never queued twice. Main thread only.
std::vector<Gtk::Widget*>& dying() {
  static std::vector<Gtk::Widget*> rows;
  return rows;
}
bool idleQueued = false;

void destroyDying() {
  idleQueued = false;
  std::vector<Gtk::Widget*> rows;
  rows.swap(dying());
  // A row put back into some container by other means lives on with its new parent.
  for (Gtk::Widget* row : rows) {
    if (row->get_parent() == nullptr) delete row;
  }
}

void keep(Gtk::Widget& row) {
  auto& rows = dying();
  rows.erase(std::remove(rows.begin(), rows.end(), &row), rows.end());
}

void destroyLater(Gtk::Widget& row) {
  auto& rows = dying();
  if (std::find(rows.begin(), rows.end(), &row) == rows.end()) rows.push_back(&row);
  if (idleQueued) return;
  idleQueued = true;
  // Above redraw priority: the rows are gone before the next frame is laid out.
  static Timer sweep;
  sweep = Timer::idle(
      [] {
        destroyDying();
        return false;
      },
      Glib::PRIORITY_HIGH_IDLE);
}

}  // namespace

CvRowBox::CvRowBox(Gtk::Orientation orientation, int spacing) : Gtk::Box(orientation, spacing) {}

void CvRowBox::append(Gtk::Widget& row, Gtk::PackOptions options) {
  keep(row);
  if (Gtk::Container* parent = row.get_parent()) parent->remove(row);
  pack_start(row, options);
  row.show();
}

void CvRowBox::clear() {
  for (Gtk::Widget* row : get_children()) {
    const bool managed = row->is_managed_();
    remove(*row);
    if (managed) destroyLater(*row);
  }
}

bool CvRowBox::empty() const { return get_children().empty(); }

std::size_t CvRowBox::pendingCount() { return dying().size(); }

}  // namespace cv
