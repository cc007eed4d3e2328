// The Bible search screen.
#include "screens/bible/bible_search_screen.h"

#include <algorithm>
#include <chrono>

#include "data/bible_reference.h"
#include "data/repository.h"
#include "data/verse_spans.h"
#include "l10n.h"
#include "platform/frame_scheduler.h"
#include "platform/future.h"
#include "platform/text.h"
#include "theme.h"
#include "widgets/cv_activatable_row.h"
#include "widgets/cv_icon.h"
#include "widgets/cv_rich_text.h"
#include "widgets/cv_theme_host.h"
#include "widgets/version_sheet.h"

namespace cv {

namespace {
// Searches the chosen Bibles and lists the hits by verse while they stream in. Typing waits for a
// short pause, while Enter, a recent search and a new scope search at once; all of them lead to
// _run, which clears the old results and gets the Bibles, and then to _start, which opens the
// stream. _onFrame keeps the newest frame and _applyFrame adds it to _groups, at most once per
// drawn frame. Each run raises _generation, and callbacks with an older number do nothing. The row
// count must follow _groups, as rows are built from it by index.
constexpr char32_t kCloseGlyph = 0xE5CD;     // Material "close"
constexpr char32_t kBookGlyph = 0xEA19;      // Material "menu_book"
constexpr auto kDebounce = std::chrono::milliseconds(280);

// `value` is the scope passed to searchBibles and `key` names the chip's label text.
struct ScopeChip {
  const char* value;
  const char* key;
};
// _scopeChips is filled in this order and _updateChips pairs the two by index.
constexpr ScopeChip kScopes[] = {{"all", "all"}, {"O", "oldTestament"}, {"N", "newTestament"}};

// Gives one string to compare version lists by, so the same keys in another order count as a
// change.
std::string joined(const std::vector<std::string>& keys) {
  std::string out;
  for (const std::string& k : keys) out += (out.empty() ? "" : ",") + k;
  return out;
}

std::vector<std::string> scopedVersionsOf(const AppState& app) {
  const std::vector<std::string> chosen = app.searchVersions();
  return scopedVersions(chosen, app.bibleLang(), app.repo().versions());
}
}  // namespace

BibleSearchScreen::BibleSearchScreen(ScreenContext& context)
    : _context(context),
      _clear(kCloseGlyph, L::get("cancel"), CvIconFont::material, 20) {
  set_name("BibleSearchScreen");

  _clear.set_name("bibleSearchClear");
  _clear.set_valign(Gtk::ALIGN_CENTER);
  // Emptying the field fires its changed signal, so _onChanged does the rest.
  _clear.signal_clicked().connect([this] { field().set_text(""); });

  // The box keeps its height of 3 pixels while the bar is hidden, so the page does not jump when a
  // search starts or ends.
  _progressBox.set_size_request(-1, 3);
  _progressBar.set_name("bibleSearchProgress");
  _progressBar.set_no_show_all(true);
  _progressBox.pack_start(_progressBar, Gtk::PACK_SHRINK);

  // The chips, status, recent searches, card and empty text head the result list and scroll
  // with it.
  auto top = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  top->set_name("bibleSearchTop");
  // The list takes ownership in setListHeader below; this pointer is kept for filling the box.
  _top = top.get();

  // Chip row: the versions chip (when there is a choice), then the scope chips.
  _chips.set_selection_mode(Gtk::SELECTION_NONE);
  _chips.set_homogeneous(false);
  _chips.set_column_spacing(8);
  _chips.set_row_spacing(8);
  _chips.set_max_children_per_line(8);
  _chips.set_halign(Gtk::ALIGN_START);
  _versionsChip.set_name("bibleSearchVersions");
  _versionsChip.get_style_context()->add_class("cv-chip");
  _versionsChip.set_relief(Gtk::RELIEF_NONE);
  {
    // The icon sits where the other chips' text starts, and the label's own padding is the
    // gap after it: the icon is a label too, so the chip's label padding is taken off it.
    auto* box = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 0);
    auto* icon = Gtk::make_managed<CvIcon>(kBookGlyph, CvIconFont::material, 16);
    icon->set_name("bibleSearchVersionsIcon");
    icon->get_style_context()->add_class("cv-primary");
    static const Glib::RefPtr<Gtk::CssProvider> unpadded = [] {
      auto css = Gtk::CssProvider::create();
      css->load_from_data("label { padding: 0; }");
      return css;
    }();
    // One step above the application priority, so this rule wins over a stylesheet added at that
    // level.
    icon->get_style_context()->add_provider(unpadded, GTK_STYLE_PROVIDER_PRIORITY_APPLICATION + 1);
    icon->set_margin_start(8);
    box->pack_start(*icon, Gtk::PACK_SHRINK);
    box->pack_start(_versionsLabel, Gtk::PACK_SHRINK);
    box->show_all();  // the chip itself is left out of show_all
    _versionsChip.add(*box);
  }
  _versionsChip.signal_clicked().connect([this] { showBibleSearchVersionPicker(_context); });
  _versionsChip.set_no_show_all(true);
  _chips.add(_versionsChip);
  for (const ScopeChip& s : kScopes) {
    auto* chip = Gtk::make_managed<Gtk::Button>(L::get(s.key));
    chip->set_name(std::string("scope_") + s.value);
    chip->get_style_context()->add_class("cv-chip");
    chip->set_relief(Gtk::RELIEF_NONE);
    const std::string value = s.value;
    chip->signal_clicked().connect([this, value] { _setScope(value); });
    _chips.add(*chip);
    _scopeChips.push_back(chip);
  }
  // Gtk::FlowBox wraps each chip in a child that can take focus as well, which would make two Tab
  // stops per chip. This has to follow the last add.
  for (Gtk::Widget* child : _chips.get_children()) child->set_can_focus(false);  // the chips take it
  _top->pack_start(_chips, Gtk::PACK_SHRINK);

  _status.set_name("bibleSearchStatus");
  _status.get_style_context()->add_class("cv-search-status");
  _status.set_xalign(0);
  _status.set_margin_top(8);
  _status.set_size_request(-1, 4);
  _top->pack_start(_status, Gtk::PACK_SHRINK);
  _narrow.set_name("narrowSearch");
  _narrow.get_style_context()->add_class("cv-search-narrow");
  _narrow.set_xalign(0);
  _narrow.set_line_wrap(true);
  _narrow.set_text(L::get("narrowSearch"));
  _narrow.set_no_show_all(true);
  _top->pack_start(_narrow, Gtk::PACK_SHRINK);

  _recent = std::make_unique<RecentSearches>(_context.state, [this](const std::string& q) { _useQuery(q); });
  _recent->set_margin_top(8);
  _top->pack_start(*_recent, Gtk::PACK_SHRINK);
  _card = std::make_unique<ReferenceSuggestions>(_context, false);
  _card->set_margin_top(8);
  _top->pack_start(*_card, Gtk::PACK_SHRINK);
  _empty.set_name("bibleSearchEmpty");
  _empty.get_style_context()->add_class("cv-muted");
  _empty.set_justify(Gtk::JUSTIFY_CENTER);
  _empty.set_line_wrap(true);
  _empty.set_margin_top(32);
  _empty.set_no_show_all(true);
  _top->pack_start(_empty, Gtk::PACK_SHRINK);
  _top->set_margin_top(4);  // the list's page padding holds it at the sides

  list().set_name("bibleSearchResults");
  // The index refers to _groups at the time the row is built, so _groups must be changed before
  // the row count is.
  setRows([this](int index) { return _buildGroup(index); });
  setListInsets(0, static_cast<int>(searchListBottomInset(*this, 16)));
  setListHeader(std::move(top));

  SearchHeaderScaffold::Options o;
  o.title = L::get("searchBible");
  o.fieldKey = "bibleSearchField";
  o.hintText = L::get("searchBibleHint");
  o.autofocus = true;
  o.onChanged = [this](const Glib::ustring& t) { _onChanged(t); };
  o.onSubmitted = [this](const Glib::ustring&) { _submit(); };
  // The suffix and the line below are members, not new widgets, so the visibility _updateStatus
  // gave them carries over if the header asks again.
  o.suffix = [this](bool) { return SearchHeaderScaffold::Views{&_clear}; };
  o.below = [this](bool) { return SearchHeaderScaffold::Views{&_progressBox}; };
  useSearchHeader(std::move(o)).appBar().titleLabel().get_style_context()->add_class("cv-search-title");
  show_all();

  // Set before the first _refresh, which then finds the same versions and does not queue a search.
  _versions = scopedVersionsOf(_context.state);
  // The folded copies of the searched Bibles in memory, so the first search finds them built.
  for (const std::string& key : _versions) {
    // Only Bibles already in memory are prepared here, and none is loaded for it; _start does the
    // same for those that arrive later.
    if (auto bible = _context.state.repo().bibleIfLoaded(ContentRepository::canonBibleKey(key))) {
      _context.state.repo().bibleFolds().ensure(bible);
    }
  }
  _refresh();
  _sub = _context.state.listen([this] { _refresh(); });
  // _buildGroup writes the theme's colours into each row's text, so a theme change needs the rows
  // built again, with the same count. track_obj drops the connection when this screen is
  // destroyed.
  _context.theme.signal_changed().connect(sigc::track_obj([this] { resetRows(rowCount()); }, *this));
}

// Asks for the width that puts the visible chips on one line: chips of 60, 110 and 120 with gaps
// of 8 give 290 + 16 = 306.
void BibleSearchScreen::ChipWrap::get_preferred_width_vfunc(int& minimum, int& natural) const {
  Gtk::FlowBox::get_preferred_width_vfunc(minimum, natural);
  int line = 0, shown = 0;
  for (const Gtk::Widget* child : get_children()) {
    const auto* slot = dynamic_cast<const Gtk::Bin*>(child);
    // The FlowBox child around a hidden chip can still be visible, so the chip inside is tested
    // too. Otherwise a hidden versions chip would add a gap.
    if (!child->get_visible() || slot == nullptr || slot->get_child() == nullptr || !slot->get_child()->get_visible()) {
      continue;
    }
    int m = 0, n = 0;
    child->get_preferred_width(m, n);
    line += n;
    ++shown;
  }
  // With no chip shown the gap count would be -1, hence the 0. GTK needs the natural width to be
  // no less than the minimum.
  natural = std::max(minimum, line + std::max(0, shown - 1) * static_cast<int>(get_column_spacing()));
}

// The timer and the stream call back into this screen without a guard on its lifetime, so both
// must be cancelled here.
BibleSearchScreen::~BibleSearchScreen() {
  _debounce.cancel();
  _subscription.cancel();
}

void BibleSearchScreen::_onChanged(const Glib::ustring& text) {
  // Stored first, because _refresh reads _query. The card and status follow each keystroke, while
  // the search itself waits for the timer.
  _query = text;
  _refresh();
  _debounce = _context.timers.once(kDebounce, [this] { _run(); });
}

void BibleSearchScreen::_submit() {
  // A blank query is neither searched nor added to the history. One character passes this test,
  // and _run then stops at searchableQuery.
  if (text::trim(std::string_view(_query.raw())).empty()) return;
  _context.state.pushSearch(_query.raw());
  _run();
}

void BibleSearchScreen::_setScope(const std::string& scope) {
  // Choosing the current scope again would clear the results only to search for the same ones.
  if (scope == _scope) return;
  _scope = scope;
  _updateChips();
  _run();
}

void BibleSearchScreen::_useQuery(const std::string& query) {
  field().set_text(query);  // one "changed": _onChanged stores it
  field().set_position(-1);
  // set_text fires no signal when the field already holds this text, so the query is stored here
  // as well.
  _query = query;
  _context.state.pushSearch(query);
  _run();
}

// _groups, _consumed and the row count go back to zero together, since _consumed counts the hits
// already in _groups. _flushQueued is left alone: a callback already queued still runs, and finds
// either nothing pending or a frame of the newer search.
void BibleSearchScreen::_clearResults() {
  _groups.clear();
  _consumed = 0;
  _hasPending = false;
  _pending = BibleSearchFrame{};
  resetRows(0);
}

void BibleSearchScreen::_run() {
  // Also drops the timer that the field's change has just started, so Enter or a recent search
  // does not run twice.
  _debounce.cancel();
  _subscription.cancel();
  // Loading the Bibles is not cancelled, so a load that ends late is recognised by its old number
  // alone.
  const unsigned generation = ++_generation;
  _clearResults();
  _truncated = false;
  _progress = 0;
  if (!searchableQuery(text::toU16(_query.raw()))) {
    _running = false;
    _updateStatus();
    return;
  }
  // Set before the Bibles are fetched, so the progress bar also covers the time they take to load.
  _running = true;
  _updateStatus();

  ContentRepository& repo = _context.state.repo();
  bool missing = false;
  std::vector<std::shared_ptr<const Bible>> bibles;
  for (const std::string& key : _versions) {
    auto bible = repo.bibleIfLoaded(ContentRepository::canonBibleKey(key));
    // The null is still added, to keep the list in step with _versions, but one missing Bible
    // sends the whole set through ensureBibles.
    if (!bible) missing = true;
    bibles.push_back(std::move(bible));
  }
  if (!missing) {
    _start(generation, bibles);
    return;
  }
  // Load what is missing, then search once with what came back: a version that cannot be
  // loaded searches as the empty Bible rather than being waited for again.
  repo.ensureBibles(_versions).onComplete(*this, [this, generation](const Future<std::vector<ContentRepository::BiblePtr>>& f) {
    std::vector<std::shared_ptr<const Bible>> loaded;
    // After a failed load the list stays empty and _start finds a Bible for each version itself.
    if (f.hasValue()) loaded = f.value();
    _start(generation, loaded);
  });
}

// `bibles` is matched to _versions by index and may be shorter or hold nulls. Each gap is filled
// with the repository's loaded copy, or else with the empty Bible, so the search always gets one
// Bible per version.
void BibleSearchScreen::_start(unsigned generation, const std::vector<std::shared_ptr<const Bible>>& bibles) {
  if (generation != _generation) return;
  ContentRepository& repo = _context.state.repo();
  BibleSearchVersions versions;
  for (std::size_t i = 0; i < _versions.size(); ++i) {
    std::shared_ptr<const Bible> bible = i < bibles.size() ? bibles[i] : nullptr;
    if (!bible) bible = repo.bibleIfLoaded(ContentRepository::canonBibleKey(_versions[i]));
    if (!bible) bible = Bible::empty();
    if (!bible->isEmpty()) repo.bibleFolds().ensure(bible);  // built once, for later searches
    versions.emplace_back(_versions[i], std::move(bible));
  }
  BibleSearchOptions options;
  options.folds = &repo.bibleFolds();
  ++_started;
  BibleSearchStream stream =
      searchBibles(std::move(versions), repo.bibleBooks(), text::toU16(_query.raw()), _scope, options);
  _subscription = stream.listen([this, generation](const BibleSearchFrame& frame) { _onFrame(generation, frame); },
                                [this, generation] {
                                  // Turns the progress off when the stream stops without a last
                                  // frame marked done. If a frame is still waiting, _applyFrame
                                  // sets _running from it instead.
                                  if (generation != _generation || _hasPending || !_running) return;
                                  _running = false;
                                  _updateStatus();
                                });
}

void BibleSearchScreen::_onFrame(unsigned generation, const BibleSearchFrame& frame) {
  if (generation != _generation) return;
  // Overwriting a waiting frame loses nothing, because each frame carries all hits so far. Three
  // frames before one draw make a single list update, from the third.
  _pending = frame;
  _hasPending = true;
  if (_flushQueued) return;
  _flushQueued = true;
  // At most one list update per drawn frame; the frame itself has to be asked for.
  _context.frames.afterNextFrame(whileAlive(*this, [this] { _applyFrame(); }));
  queue_draw();
}

void BibleSearchScreen::_applyFrame() {
  // Cleared before the early return, or no later frame could queue an update again.
  _flushQueued = false;
  if (!_hasPending) return;
  const BibleSearchFrame frame = std::move(_pending);
  _pending = BibleSearchFrame{};
  _hasPending = false;
  const std::size_t before = _groups.size();
  // Groups only the hits that are new: with 40 consumed and 55 in the frame, those at 40 to 54.
  const std::size_t firstChanged = appendVerseGroups(_groups, frame.hits, _consumed);
  _consumed = frame.hits.size();
  // Growth of a row already built forces a full rebuild, new groups only raise the row count, and
  // a frame without new hits leaves the list alone.
  if (firstChanged < before) {
    resetRows(static_cast<int>(_groups.size()));  // a built group grew (not expected)
  } else if (_groups.size() != before) {
    setRowCount(static_cast<int>(_groups.size()));
  }
  _progress = frame.progress;
  _truncated = frame.truncated;
  _running = !frame.done;
  _updateStatus();
}

void BibleSearchScreen::_refresh() {
  const AppState& app = _context.state;
  const std::vector<std::string> versions = scopedVersionsOf(app);
  if (joined(versions) != joined(_versions)) {
    _versions = versions;
    // _versions is already updated, so a second notification before that frame sees no change and
    // queues no second search.
    _context.frames.afterNextFrame(whileAlive(*this, [this] { _run(); }));
    queue_draw();
  }
  _updateChips();
  const std::u16string query = text::toU16(_query.raw());
  _card->setQuery(parseBibleReference(app.repo().bibleBooks(), query), _query);
  _updateStatus();
}

void BibleSearchScreen::_updateChips() {
  const auto& available = _context.state.repo().versions();
  _versionsChip.set_visible(available.size() > 1);
  _versionsLabel.set_text(searchVersionsChipLabel(_versions, available));
  for (std::size_t i = 0; i < _scopeChips.size(); ++i) {
    auto style = _scopeChips[i]->get_style_context();
    if (_scope == kScopes[i].value) {
      style->add_class("cv-selected");
    } else {
      style->remove_class("cv-selected");
    }
  }
}

// Derives all of these widgets from the current fields, so it must be called after a change to
// _query, _running, _groups, _truncated or _progress.
void BibleSearchScreen::_updateStatus() {
  const std::u16string query = text::toU16(_query.raw());
  const bool blank = text::trim(std::u16string_view(query)).empty();
  const SearchStatus status = searchStatus(query, _running, _groups.size(), _truncated);
  if (_status.get_text() != status.text) _status.set_text(status.text);
  _narrow.set_visible(status.narrow);
  // A blank query shows either the recent searches or, with no history, the hint text from
  // searchEmptyKey.
  _recent->set_visible(blank && !_context.state.searchHistory().empty());
  const std::string emptyKey =
      searchEmptyKey(query, _context.state.searchHistory().empty(), _running, !_groups.empty());
  _empty.set_visible(!emptyKey.empty());
  if (!emptyKey.empty()) _empty.set_text(L::get(emptyKey));
  // Tests the untrimmed query, so a field holding only spaces can still be cleared.
  _clear.set_visible(!_query.empty());
  _progressBar.set_visible(_running);
  _progressBar.set_fraction(_progress);
}

std::unique_ptr<Gtk::Widget> BibleSearchScreen::_buildGroup(int index) {
  // An index that no longer fits _groups gets an empty box, so the list always receives a widget.
  if (index < 0 || static_cast<std::size_t>(index) >= _groups.size()) return std::make_unique<Gtk::Box>();
  const VerseGroup& group = _groups[static_cast<std::size_t>(index)];
  const AppState& app = _context.state;
  const auto& available = app.repo().versions();
  const Theme& theme = cvThemeOf(*this);
  const double scale = cvTextScaleOf(*this);

  auto tile = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  tile->set_name("searchGroup");
  // The divider belongs to the lower row, so added groups need no change to the rows above them.
  if (index > 0) {
    auto* divider = Gtk::make_managed<Gtk::Separator>();
    divider->set_margin_start(16);
    divider->set_margin_end(16);
    tile->pack_start(*divider, Gtk::PACK_SHRINK);
  }
  auto* head = Gtk::make_managed<CvActivatableRow>();
  head->set_name("searchGroupHeader");
  auto* headLabel = Gtk::make_managed<Gtk::Label>(
      text::toU8(verseGroupHeader(group, versionNameLanguage(app.bibleLang(), available))));
  headLabel->get_style_context()->add_class("cv-search-group-head");
  headLabel->set_xalign(0);
  headLabel->set_ellipsize(Pango::ELLIPSIZE_END);
  headLabel->set_margin_top(10);
  headLabel->set_margin_bottom(4);
  head->add(*headLabel);
  // The handler keeps the index, not a reference to the group, since _groups can move its elements
  // as it grows.
  head->signal_activated().connect([this, index] { _open(index, nullptr); });
  tile->pack_start(*head, Gtk::PACK_SHRINK);

  // Depends on the versions searched, not on those found: with two searched, a verse found in only
  // one still shows its badge.
  const bool badges = _versions.size() > 1;
  for (std::size_t h = 0; h < group.hits.size(); ++h) {
    const BibleHit& hit = group.hits[h];
    auto* row = Gtk::make_managed<CvActivatableRow>();
    row->set_name("searchHit");
    auto* line = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    line->set_margin_bottom(6);
    if (badges) {
      auto* badge = Gtk::make_managed<Gtk::Label>(versionBadge(hit.version, available));
      badge->set_name("versionBadge");
      badge->get_style_context()->add_class("cv-version-badge");
      badge->set_valign(Gtk::ALIGN_START);
      badge->set_margin_top(3);
      line->pack_start(*badge, Gtk::PACK_SHRINK);
    }
    std::vector<TextRange> italics;
    for (const auto& [s, e] : app.repo().italicsFor(hit.version).verse(hit.book->number(), hit.chapter, hit.verse)) {
      italics.push_back({s, e});
    }
    RichStyle base;
    base.size = 15;
    base.lineHeight = 1.4;
    base.color = Rgba{theme.colors.onSurface};
    RichStyle bold = base;
    bold.weight = 700;
    bold.background = Rgba{theme.colors.primaryContainer, 0.7};
    RichText rich;
    for (const EmphasisRun& run : emphasise(*hit.text, hit.spans, italics)) {
      // Emphasis and italics are independent, so a match inside an italic passage gets the bold
      // weight, the background and the slant together.
      RichStyle style = run.emphasised ? bold : base;
      style.italic = run.italic;
      rich.runs.push_back(RichRun{run.text, style, nullptr, RichCursor::inherit});
    }
    auto* text = Gtk::make_managed<CvRichText>();
    text->set_name("searchHitText");
    text->setMaxLines(5);
    text->setText(std::move(rich), scale);
    text->set_hexpand(true);
    line->pack_start(*text, Gtk::PACK_EXPAND_WIDGET);
    row->add(*line);
    // Copied for the handler, because the hit lives in _groups and goes when the results are
    // cleared.
    const std::string version = hit.version;
    row->signal_activated().connect([this, index, version] { _open(index, &version); });
    tile->pack_start(*row, Gtk::PACK_SHRINK);
  }
  tile->set_margin_bottom(4);
  tile->show_all();
  return tile;
}

void BibleSearchScreen::_open(int index, const std::string* version) {
  if (index < 0 || static_cast<std::size_t>(index) >= _groups.size()) return;
  const VerseGroup& group = _groups[static_cast<std::size_t>(index)];
  // Built from the group before the calls below change the app state, which this screen listens
  // to.
  const RefMatch ref{*group.book, group.chapter, group.verse, std::nullopt, false};
  AppState& app = _context.state;
  app.pushSearch(_query.raw());
  // A hit makes its own version the current one before the passage opens. The group's header
  // passes nullptr and leaves the version as it is.
  if (version != nullptr && *version != app.bibleLang()) app.setBibleLang(*version);
  openBibleRef(_context, ref);
}

}  // namespace cv
