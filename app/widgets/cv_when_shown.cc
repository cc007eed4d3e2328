// Work put off while a page is out of sight.
#include "widgets/cv_when_shown.h"

namespace cv {

CvWhenShown::CvWhenShown(Gtk::Widget& page) : _page(page) {
  // After the page's own map, so its children are mapped when the work runs.
  _mapped = _page.signal_map().connect([this] { _flush(); }, true);
}

CvWhenShown::~CvWhenShown() { _mapped.disconnect(); }

bool CvWhenShown::outOfSight() const {
  const Gtk::Widget* top = _page.get_toplevel();
  return top != nullptr && top != &_page && gtk_widget_is_toplevel(const_cast<GtkWidget*>(top->gobj())) && top->get_mapped() && !_page.get_mapped();
}

void CvWhenShown::run(const std::string& key, std::function<void()> work) {
  if (!outOfSight()) {
    work();
    return;
  }
  for (auto& [k, kept] : _kept) {
    if (k == key) {
      kept = std::move(work);
      return;
    }
  }
  _kept.emplace_back(key, std::move(work));
}

void CvWhenShown::_flush() {
  // Work may keep more (a refresh that notifies); that waits for the next map only if the page
  // has gone out of sight again meanwhile.
  std::vector<std::pair<std::string, std::function<void()>>> kept = std::move(_kept);
  _kept.clear();
  for (auto& [key, work] : kept) work();
}

}  // namespace cv
