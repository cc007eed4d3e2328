// The search header scaffold and the recent-searches block.
#include "widgets/search_header.h"

#include <cmath>

#include "widgets/cv_navigator.h"

namespace cv {

namespace {
// Lays out a search page's bar, field row and body, and lists recent searches.
// SearchHeaderScaffold derives two flags, compact and tight, from the media metrics; refresh
// compares them with the current ones and _build applies a change. Mapping and size changes lead
// back to refresh, so the layout follows the window. The caller's option callbacks supply the
// parts, and they are called again only when compact changes. RecentSearches is separate: it
// listens to the app state and rebuilds its rows when the history differs from what it last
// showed.
constexpr char32_t kSearchGlyph = 0xE8B6;   // Material "search"
constexpr char32_t kHistoryGlyph = 0xE889;  // Material "history"
constexpr char32_t kCloseGlyph = 0xE5CD;    // Material "close"

// The page at index 0 is the bottom of the stack, so there is nothing to go back to from it.
bool canGoBack(const Gtk::Widget& w) {
  const CvNavigator* nav = CvNavigator::of(w);
  return nav != nullptr && nav->pageIndexOf(w) > 0;
}
}  // namespace

SearchMediaMetrics searchMediaMetricsOf(const Gtk::Widget& context) {
  SearchMediaMetrics m;
  const CvMedia media = cvMediaOf(context);
  // A height that is infinite or not a number becomes 0, so later calculations get a finite value.
  m.height = std::isfinite(media.height) ? media.height : 0;
  m.textScale = media.textScale;
  return m;
}

double searchListBottomInset(const Gtk::Widget& context, double extra) {
  return searchListBottomInset(searchMediaMetricsOf(context), extra);
}

// The bar's title is read from _options after options has been moved from, so _options must be
// declared before _bar in the class.
SearchHeaderScaffold::SearchHeaderScaffold(Options options)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
      _options(std::move(options)),
      _bar(_options.title),
      _headerWidth(720, true),
      _rowBack(CvAppBar::kBackGlyph, "Back", CvIconFont::material, 20),
      _searchIcon(kSearchGlyph, CvIconFont::material, 20) {
  get_style_context()->add_class("cv-page");
  _bar.get_style_context()->add_class("cv-appbar");
  pack_start(_bar, Gtk::PACK_SHRINK);
  _bar.addAction(_actionsBox);

  _rowBack.set_size_request(40, 40);
  // Keeps show_all from revealing the button; refresh and _build decide whether it shows.
  _rowBack.set_no_show_all(true);
  _rowBack.signal_clicked().connect([this] {
    if (CvNavigator* nav = CvNavigator::of(*this)) nav->pop();
  });
  _row.pack_start(_rowBack, Gtk::PACK_SHRINK);

  // The box and the entry get distinct names: a fieldKey of "q" names the box "qBox" and the entry
  // "q".
  _fieldBox.set_name(_options.fieldKey.empty() ? "searchField" : _options.fieldKey + "Box");
  _fieldBox.get_style_context()->add_class("cv-search-field");
  _searchIcon.get_style_context()->add_class("cv-muted");
  _searchIcon.set_margin_start(12);
  _fieldBox.pack_start(_searchIcon, Gtk::PACK_SHRINK);
  if (!_options.fieldKey.empty()) _entry.set_name(_options.fieldKey);
  _entry.set_has_frame(false);
  _entry.get_style_context()->add_class("cv-search-entry");
  _entry.set_placeholder_text(_options.hintText);
  _entry.set_input_purpose(Gtk::INPUT_PURPOSE_FREE_FORM);
  _entry.set_activates_default(false);
  _fieldBox.pack_start(_entry, Gtk::PACK_EXPAND_WIDGET);
  _fieldBox.pack_start(_suffixBox, Gtk::PACK_SHRINK);
  _row.pack_start(_fieldBox, Gtk::PACK_EXPAND_WIDGET);
  _row.pack_start(_rowEnd, Gtk::PACK_SHRINK);
  _header.pack_start(_row, Gtk::PACK_SHRINK);
  _header.pack_start(_belowBox, Gtk::PACK_SHRINK);
  _headerWidth.add(_header);
  pack_start(_headerWidth, Gtk::PACK_SHRINK);
  _bodyBox.set_vexpand(true);
  pack_start(_bodyBox, Gtk::PACK_EXPAND_WIDGET);

  // This signal also fires when code sets the text, so onChanged is not limited to typing.
  _entry.signal_changed().connect([this] {
    if (_options.onChanged) _options.onChanged(_entry.get_text());
  });
  _entry.signal_activate().connect([this] {
    if (_options.onSubmitted) _options.onSubmitted(_entry.get_text());
  });

  // Must come before refresh, since show_all would make the bar visible again after a compact
  // build had hidden it.
  show_all();
  refresh();
}

void SearchHeaderScaffold::refresh() {
  const SearchMediaMetrics m = _options.metrics ? _options.metrics() : searchMediaMetricsOf(*this);
  const bool compact = compactSearchHeader(m);
  const bool tight = tightSearchHeader(m);
  if (_built && compact == _compact && tight == _tight) {
    // Whether there is a page to go back to depends on the navigator, not on the metrics, so it is
    // checked even when both flags are unchanged.
    _rowBack.set_visible(_compact && canGoBack(*this));
    return;
  }
  _build(compact, tight);
}

void SearchHeaderScaffold::_fill(CvRowBox& box, Views views) {
  for (Gtk::Widget* w : views) {
    // Null entries are skipped, so a callback may return one for a part it leaves out.
    if (w != nullptr) box.append(*w);
  }
}

void SearchHeaderScaffold::_build(bool compact, bool tight) {
  // A change of tight alone touches only margins and style classes. The parts and the body are
  // then kept, along with whatever state their widgets hold.
  const bool modeChanged = !_built || compact != _compact;
  _built = true;
  _compact = compact;
  _tight = tight;

  _bar.set_visible(!compact);
  const int vertical = tight ? 0 : 4;
  _row.set_margin_start(compact ? 4 : 16);
  _row.set_margin_end(compact ? 8 : 16);
  _row.set_margin_top(vertical);
  _row.set_margin_bottom(vertical);
  _rowBack.set_visible(compact && canGoBack(*this));
  auto style = _fieldBox.get_style_context();
  if (compact) {
    style->add_class("cv-dense");
    _searchIcon.set_size_request(36, 36);
  } else {
    style->remove_class("cv-dense");
    _searchIcon.set_size_request(-1, -1);
  }
  auto entryStyle = _entry.get_style_context();
  if (compact && tight) {
    entryStyle->add_class("cv-tight");
  } else {
    entryStyle->remove_class("cv-tight");
  }
  if (!modeChanged) return;

  _actionsBox.clear();
  _rowEnd.clear();
  _suffixBox.clear();
  _belowBox.clear();
  // The bar is hidden in compact mode, so the actions move to the end of the field row, after the
  // trailing widgets. The argument tells the callback which place it is filling.
  if (!compact && _options.actions) _fill(_actionsBox, _options.actions(false));
  if (_options.trailing) _fill(_rowEnd, _options.trailing(compact));
  if (compact && _options.actions) _fill(_rowEnd, _options.actions(true));
  if (_options.suffix) {
    Views views = _options.suffix(compact);
    if (compact) {
      for (Gtk::Widget* w : views) {
        // Matches the size given to the search icon in compact mode.
        if (w != nullptr) w->set_size_request(36, 36);
      }
    }
    _fill(_suffixBox, std::move(views));
  }
  if (_options.below) _fill(_belowBox, _options.below(compact));
  _bodyBox.clear();
  // Reset before the callback runs, so _body does not point at the old body when there is no
  // callback.
  _body = nullptr;
  if (_options.body) {
    _body = _options.body(compact);
    if (_body != nullptr) {
      _body->set_vexpand(true);
      _bodyBox.append(*_body, Gtk::PACK_EXPAND_WIDGET);
    }
  }
}

void SearchHeaderScaffold::on_size_allocate(Gtk::Allocation& allocation) {
  Gtk::Box::on_size_allocate(allocation);
  // A mode change rebuilds the parts, which must not happen inside an allocation.
  const SearchMediaMetrics m = _options.metrics ? _options.metrics() : searchMediaMetricsOf(*this);
  if (compactSearchHeader(m) != _compact || tightSearchHeader(m) != _tight) {
    // By the time this runs the size may have changed back. refresh measures again, and then
    // rebuilds nothing.
    _refreshSoon = Timer::idle([this] {
      refresh();
      return false;
    });
  }
}

void SearchHeaderScaffold::on_map() {
  Gtk::Box::on_map();
  // The constructor ran before this widget had a parent, so the navigator and the media of its
  // surroundings are looked up again here.
  refresh();
  // Runs on each mapping, so the entry takes the focus again when the page is shown again.
  if (_options.autofocus) _entry.grab_focus();
}

// ---- recent searches ----

RecentSearches::RecentSearches(AppState& app, std::function<void(const std::string&)> onPick)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL), _app(app), _onPick(std::move(onPick)) {
  set_name("recentSearches");
  _title.set_name("recentSearchesTitle");
  _title.get_style_context()->add_class("cv-search-kicker");
  _title.set_halign(Gtk::ALIGN_START);
  _head.set_margin_start(16);
  _head.set_margin_end(8);
  _head.pack_start(_title, Gtk::PACK_EXPAND_WIDGET);
  _clearAll.set_name("clearAll");
  _clearAll.get_style_context()->add_class("cv-text-button");
  _clearAll.set_relief(Gtk::RELIEF_NONE);
  // The handler changes only the app state; the rows are updated by _refresh, which the listener
  // runs.
  _clearAll.signal_clicked().connect([this] { _app.clearSearchHistory(); });
  _head.pack_end(_clearAll, Gtk::PACK_SHRINK);
  _content.pack_start(_head, Gtk::PACK_SHRINK);
  _content.pack_start(_rows, Gtk::PACK_SHRINK);
  _divider.set_margin_start(16);
  _divider.set_margin_end(16);
  _divider.set_margin_top(8);
  _divider.set_margin_bottom(8);
  _content.pack_start(_divider, Gtk::PACK_SHRINK);
  pack_start(_content, Gtk::PACK_SHRINK);
  show_all();
  _content.set_no_show_all(true);  // shown by the history alone, whatever shows its parents
  _refresh();
  _sub = _app.listen([this] { _refresh(); });
}

void RecentSearches::_refresh() {
  const std::vector<std::string>& history = _app.searchHistory();
  // _shown starts out empty, so without _first an empty history would return here at once and
  // leave the block visible after the constructor's show_all.
  if (!_first && history == _shown) return;
  _first = false;
  _shown = history;
  const RecentSearchesView view = recentSearchesView(history);
  _content.set_visible(view.visible);
  _title.set_text(view.header);
  _clearAll.set_label(view.clearLabel);
  // The row box and both button lists are emptied together, so that entry i of each list belongs
  // to the same row after the loop.
  _rows.clear();
  _rowButtons.clear();
  _removeButtons.clear();
  for (const RecentSearchesView::Row& row : view.rows) {
    auto* line = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL);
    auto* button = Gtk::make_managed<Gtk::Button>();
    button->set_name("recentSearch");
    button->set_relief(Gtk::RELIEF_NONE);
    button->get_style_context()->add_class("cv-list-row");
    auto* content = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
    auto* icon = Gtk::make_managed<CvIcon>(kHistoryGlyph, CvIconFont::material, 18);
    icon->get_style_context()->add_class("cv-muted");
    content->pack_start(*icon, Gtk::PACK_SHRINK);
    auto* label = Gtk::make_managed<Gtk::Label>(row.query);
    label->get_style_context()->add_class("cv-row-title");
    label->set_ellipsize(Pango::ELLIPSIZE_END);
    label->set_single_line_mode(true);
    label->set_xalign(0);
    content->pack_start(*label, Gtk::PACK_EXPAND_WIDGET);
    button->add(*content);
    // A copy for the two click handlers, because view and its rows are gone once this method
    // returns.
    const std::string query = row.query;
    button->signal_clicked().connect([this, query] {
      if (_onPick) _onPick(query);
    });
    line->pack_start(*button, Gtk::PACK_EXPAND_WIDGET);
    auto* remove = Gtk::make_managed<CvIconButton>(kCloseGlyph, row.tooltip, CvIconFont::material, 18);
    remove->set_name("removeSearch");
    remove->set_margin_end(8);
    remove->set_valign(Gtk::ALIGN_CENTER);
    remove->signal_clicked().connect([this, query] { _app.removeSearch(query); });
    line->pack_start(*remove, Gtk::PACK_SHRINK);
    line->show_all();
    _rows.append(*line);
    _rowButtons.push_back(button);
    _removeButtons.push_back(remove);
  }
}

}  // namespace cv
