// The one loading / empty / error view of a page or sheet body: a centred column with a
// spinner while loading, and a muted line of text.
#pragma once

#include <gtkmm.h>

#include <string>

namespace cv {

// Main thread only. The spinner turns only while loading and shown.
class CvStateView : public Gtk::Box {
 public:
  enum class Kind { loading, empty, error };

  // Starts in the loading state with the "loading" text.
  CvStateView();

  // An empty `text` shows the spinner alone.
  void showLoading(const std::string& text);
  void showLoading();
  void showEmpty(const std::string& text);
  void showError(const std::string& text);

  Kind kind() const { return _kind; }
  Gtk::Spinner& spinner() { return _spinner; }
  Gtk::Label& label() { return _label; }

 protected:
  void on_map() override;
  void on_unmap() override;

 private:
  void _show(Kind kind, const std::string& text);

  Kind _kind = Kind::loading;
  Gtk::Spinner _spinner;
  Gtk::Label _label;
};

}  // namespace cv
