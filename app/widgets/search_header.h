// The common layout of the search screens (an app bar, the search field row, views under the
// field and the screen's body) and the recent-searches block shown while a query is blank.
#pragma once

#include <gtkmm.h>

#include <functional>
#include <string>
#include <vector>

#include "app_state.h"
#include "platform/timer.h"
#include "widgets/cv_app_bar.h"
#include "widgets/cv_icon.h"
#include "widgets/cv_icon_button.h"
#include "widgets/cv_layout.h"
#include "widgets/cv_row_box.h"
#include "widgets/search_header_model.h"

namespace cv {

// The metrics of the window `context` sits in. The desktop has no on-screen keyboard and no
// safe areas, so both insets are 0 and the header never turns compact there.
SearchMediaMetrics searchMediaMetricsOf(const Gtk::Widget& context);
// `extra` plus the larger of the bottom safe inset and the keyboard inset of `context`'s window.
double searchListBottomInset(const Gtk::Widget& context, double extra = 0);

// Main thread only. The builders are called with the compact flag when the scaffold is built
// and again whenever the mode changes; each returns its views (possibly none). A returned view
// that is managed is destroyed when a later build replaces it; a view the screen owns as a
// member is only taken out, so the screen may return it again.
class SearchHeaderScaffold : public Gtk::Box {
 public:
  using Views = std::vector<Gtk::Widget*>;
  using Builder = std::function<Views(bool compact)>;

  struct Options {
    std::string title;
    std::string fieldKey;  // the entry's widget name
    std::string hintText;
    bool autofocus = false;
    std::function<void(const Glib::ustring& text)> onChanged;
    std::function<void(const Glib::ustring& text)> onSubmitted;  // Enter in the field
    Builder actions;
    Builder trailing;
    Builder suffix;
    Builder below;
    std::function<Gtk::Widget*(bool compact)> body;
    // The window metrics; the window's own when unset (tests inject a keyboard).
    std::function<SearchMediaMetrics()> metrics;
  };

  explicit SearchHeaderScaffold(Options options);

  // Computes the mode again and rebuilds the parts when it changed (called on every resize).
  void refresh();

  bool compact() const { return _compact; }
  bool tight() const { return _tight; }
  Gtk::Entry& field() { return _entry; }
  CvAppBar& appBar() { return _bar; }
  // The back button of the compact row (hidden otherwise or on the root of a stack).
  Gtk::Button& rowBackButton() { return _rowBack; }
  // The row's views after the field (trailing, then the actions in compact mode).
  Gtk::Box& rowEnd() { return _rowEnd; }
  Gtk::Box& header() { return _header; }

 protected:
  void on_size_allocate(Gtk::Allocation& allocation) override;
  void on_map() override;

 private:
  void _build(bool compact, bool tight);
  static void _fill(CvRowBox& box, Views views);

  Options _options;
  bool _built = false;
  bool _compact = false;
  bool _tight = false;
  CvAppBar _bar;
  CvRowBox _actionsBox{Gtk::ORIENTATION_HORIZONTAL};
  CvContentWidth _headerWidth;
  Gtk::Box _header{Gtk::ORIENTATION_VERTICAL};
  Gtk::Box _row{Gtk::ORIENTATION_HORIZONTAL, 4};
  CvIconButton _rowBack;
  Gtk::Box _fieldBox{Gtk::ORIENTATION_HORIZONTAL};
  CvIcon _searchIcon;
  Gtk::Entry _entry;
  CvRowBox _suffixBox{Gtk::ORIENTATION_HORIZONTAL};
  CvRowBox _rowEnd{Gtk::ORIENTATION_HORIZONTAL};
  CvRowBox _belowBox{Gtk::ORIENTATION_VERTICAL};
  CvRowBox _bodyBox{Gtk::ORIENTATION_VERTICAL};
  Gtk::Widget* _body = nullptr;
  Timer _refreshSoon;
};

// The stored recent searches, newest first: a header with "clear all", one row per query (a
// tap picks it, its close button removes it) and a closing divider; nothing for an empty
// history. Follows the state.
class RecentSearches : public Gtk::Box {
 public:
  RecentSearches(AppState& app, std::function<void(const std::string& query)> onPick);

  // The row buttons and their close buttons, in history order.
  const std::vector<Gtk::Button*>& rowButtons() const { return _rowButtons; }
  const std::vector<Gtk::Button*>& removeButtons() const { return _removeButtons; }
  Gtk::Button& clearAllButton() { return _clearAll; }
  // Whether the block shows anything (not for an empty history).
  bool shown() const { return _content.get_visible(); }

 private:
  void _refresh();

  AppState& _app;
  std::function<void(const std::string&)> _onPick;
  std::vector<std::string> _shown;
  bool _first = true;
  Gtk::Box _content{Gtk::ORIENTATION_VERTICAL};
  Gtk::Box _head{Gtk::ORIENTATION_HORIZONTAL};
  Gtk::Label _title;
  Gtk::Button _clearAll;
  CvRowBox _rows{Gtk::ORIENTATION_VERTICAL};
  Gtk::Separator _divider;
  std::vector<Gtk::Button*> _rowButtons;
  std::vector<Gtk::Button*> _removeButtons;
  AppState::Subscription _sub;
};

}  // namespace cv
