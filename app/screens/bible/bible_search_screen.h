// The full-text search over the Bible versions chosen for search: the field, the versions and
// scope chips, the status line, the recent searches or the go-to-reference card, and the hits
// grouped by verse in a lazy list.
#pragma once

#include <gtkmm.h>

#include <memory>
#include <string>
#include <vector>

#include "app_state.h"
#include "data/bible_search.h"
#include "platform/timer.h"
#include "screens/bible/bible_search_model.h"
#include "routes/screen_context.h"
#include "widgets/cv_icon_button.h"
#include "widgets/cv_list_page.h"
#include "widgets/reference_suggestions.h"
#include "widgets/search_header.h"

namespace cv {

// Main thread only. Typing searches 280 ms after the last change; Enter searches at once and
// records the query. A running search appends the verse groups of each new frame once per
// drawn frame; a new search, or closing the screen, cancels it.
class BibleSearchScreen : public CvListPage {
 public:
  explicit BibleSearchScreen(ScreenContext& context);
  ~BibleSearchScreen() override;

  Gtk::Entry& field() { return searchHeader()->field(); }
  CvLazyList& results() { return list(); }
  const std::vector<VerseGroup>& groups() const { return _groups; }
  const std::vector<std::string>& versions() const { return _versions; }
  const std::string& scope() const { return _scope; }
  bool running() const { return _running; }
  bool truncated() const { return _truncated; }
  // How many searches have started scanning (each run that reached searchBibles).
  int searchesStarted() const { return _started; }
  Gtk::Label& statusLabel() { return _status; }
  Gtk::Label& narrowLabel() { return _narrow; }
  Gtk::Label& emptyLabel() { return _empty; }
  Gtk::Button& versionsChip() { return _versionsChip; }
  Gtk::Button& scopeChip(int index) { return *_scopeChips.at(static_cast<std::size_t>(index)); }
  Gtk::Button& clearButton() { return _clear; }
  RecentSearches& recentSearches() { return *_recent; }
  ReferenceSuggestions& referenceCard() { return *_card; }

 private:
  void _onChanged(const Glib::ustring& text);
  void _submit();
  void _setScope(const std::string& scope);
  void _useQuery(const std::string& query);
  void _run();
  void _start(unsigned generation, const std::vector<std::shared_ptr<const Bible>>& bibles);
  void _onFrame(unsigned generation, const BibleSearchFrame& frame);
  void _applyFrame();
  void _clearResults();
  void _refresh();
  void _updateStatus();
  void _updateChips();
  std::unique_ptr<Gtk::Widget> _buildGroup(int index);
  void _open(int index, const std::string* version);

  ScreenContext _context;
  Glib::ustring _query;
  std::string _scope = "all";
  std::vector<std::string> _versions{"kjv"};
  Timer _debounce;
  BibleSearchSubscription _subscription;
  unsigned _generation = 0;
  std::vector<VerseGroup> _groups;
  std::size_t _consumed = 0;  // hits of the current search already grouped
  double _progress = 0;
  bool _running = false;
  bool _truncated = false;
  int _started = 0;
  // The newest frame not yet shown, and whether a flush waits for the next drawn frame.
  BibleSearchFrame _pending;
  bool _hasPending = false;
  bool _flushQueued = false;

  CvIconButton _clear;
  Gtk::Box _progressBox{Gtk::ORIENTATION_VERTICAL};
  Gtk::ProgressBar _progressBar;
  Gtk::Box* _top = nullptr;  // the result list's header, owned by the list
  // The chips at their natural widths from the left, wrapped when the page is narrower: its
  // natural width is its shown chips' on one line (a filling flow box stretches them).
  class ChipWrap : public Gtk::FlowBox {
   protected:
    void get_preferred_width_vfunc(int& minimum, int& natural) const override;
  };
  ChipWrap _chips;
  Gtk::Button _versionsChip;
  Gtk::Label _versionsLabel;
  std::vector<Gtk::Button*> _scopeChips;
  Gtk::Label _status;
  Gtk::Label _narrow;
  std::unique_ptr<RecentSearches> _recent;
  std::unique_ptr<ReferenceSuggestions> _card;
  Gtk::Label _empty;
  AppState::Subscription _sub;
};

}  // namespace cv
