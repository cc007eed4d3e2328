// Work a page's listeners put off while the page is out of sight: under another page of its
// navigator, or in a tab not shown. A restyle or a notification then only keeps the work, which
// runs once when the page maps again.
#pragma once

#include <gtkmm.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/scoped_connection.h"

namespace cv {

// A member of the page it watches. Main thread only.
class CvWhenShown {
 public:
  explicit CvWhenShown(Gtk::Widget& page);
  ~CvWhenShown();
  CvWhenShown(const CvWhenShown&) = delete;
  CvWhenShown& operator=(const CvWhenShown&) = delete;

  // The page is in a shown window but not mapped itself. A page outside any window, or in a
  // window not shown, counts as in sight: its work runs at once, as it did before.
  bool outOfSight() const;
  // Runs `work` now while the page is in sight, else keeps it until the page next maps. Work
  // kept under the same key runs once, the latest given; keys run in the order first kept.
  void run(const std::string& key, std::function<void()> work);
  bool keeping() const { return !_kept.empty(); }

 private:
  void _flush();

  Gtk::Widget& _page;
  std::vector<std::pair<std::string, std::function<void()>>> _kept;
  ScopedConnection _mapped;
};

}  // namespace cv
