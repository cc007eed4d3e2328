// The Bible reader screen.
#include "screens/bible/bible_reader_screen.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "data/item_keys.h"
#include "data/repository.h"
#include "data/study_data.h"
#include "l10n.h"
#include "screens/bible/bible_version_chip.h"
#include "screens/bible/reader_bars.h"
#include "screens/bible/reader_jump_list.h"
#include "screens/bible/reader_layout_gtk.h"
#include "screens/bible/reader_selection.h"
#include "screens/bible/split_version_chip.h"
#include "screens/bible/strongs_sheet.h"
#include "screens/bible/verse_jump_sheet.h"
#include "screens/bible/verse_study_sheet.h"
#include "screens/bible/verse_tile.h"
#include "widgets/cv_icon_button.h"
#include "widgets/cv_layout.h"
#include "widgets/cv_lazy_list.h"
#include "widgets/cv_page_keys.h"
#include "widgets/cv_rich_text.h"
#include "widgets/cv_theme_host.h"
#include "widgets/note_action.h"
#include "widgets/note_card.h"
#include "widgets/selection_handles.h"
#include "widgets/swipe_navigator.h"
#include "widgets/verse_grid_model.h"
#include "widgets/version_sheet.h"
#include "widgets/word_action_bar.h"

namespace cv {
namespace {

constexpr char32_t kChevronLeft = 0xE5CB;
constexpr char32_t kChevronRight = 0xE5CC;
constexpr char32_t kOpenBook = 0xEA19;  // menu_book
constexpr char32_t kTag = 0xE54E;       // local_offer
constexpr char32_t kColumns = 0xE870;      // two columns (Phosphor; regular and fill)
constexpr char32_t kListNumbers = 0xE2F6;  // numbered list (Phosphor)

constexpr double kListMaxWidth = 640;
constexpr double kSplitMaxWidth = 720;
constexpr int kListTop = 8;
constexpr int kListBottom = 24;  // above the system's bottom inset, which is 0 on the desktop
constexpr int kEstimateSlice = 32;  // rows composed and measured per idle slice
constexpr double kHeightUnknown = -2;  // a row height not measured yet

Gtk::Widget& chevronButtonContent(Gtk::Button& button, char32_t glyph, bool iconFirst, const std::string& name) {
  auto* box = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 2);
  auto* icon = Gtk::make_managed<CvIcon>(glyph, CvIconFont::material, CvAppBar::kIconSize);
  auto* label = Gtk::make_managed<Gtk::Label>(L::get("chapter"));
  label->set_ellipsize(Pango::ELLIPSIZE_END);
  label->set_lines(1);
  label->set_single_line_mode(true);
  if (iconFirst) {
    box->pack_start(*icon, Gtk::PACK_SHRINK);
    box->pack_start(*label, Gtk::PACK_SHRINK);
  } else {
    box->pack_start(*label, Gtk::PACK_SHRINK);
    box->pack_start(*icon, Gtk::PACK_SHRINK);
  }
  button.set_name(name);
  button.set_relief(Gtk::RELIEF_NONE);
  // A text button in the theme's accent, as the app's other text buttons; without the class
  // the toolkit's own button colour (dark grey) shows, which reads as dimmed on a dark page.
  button.get_style_context()->add_class("cv-text-button");
  button.add(*box);
  return button;
}

}  // namespace

BibleReaderScreen::BibleReaderScreen(ScreenContext& context, int book, int chapter, std::optional<int> verse)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
      _context(context),
      _state(context.state),
      _book(book),
      _chapter(chapter),
      _commentaryIcon(kOpenBook, CvIconFont::material, kReaderChipIconSize),
      _strongsIcon(kTag, CvIconFont::material, kReaderChipIconSize) {
  set_name("BibleReaderScreen");
  get_style_context()->add_class("cv-page");
  _verses = readerPage(_state, _book, _chapter).verses;

  // App bar: split view, jump to verse, the chapter's note.
  _splitToggle = &_bar.addIconAction(kColumns, L::get("splitView"), [this] { _toggleSplit(); });
  _splitToggle->set_name("splitToggle");
  _splitToggle->icon().setFont(CvIconFont::phosphorRegular);
  _splitToggle->set_no_show_all(true);
  _jumpButton = &_bar.addIconAction(kListNumbers, L::get("jumpToVerse"), [this] { _openVerseJump(); });
  _jumpButton->set_name("jumpToVerse");
  _jumpButton->icon().setFont(CvIconFont::phosphorRegular);
  _noteSlot.set_name("readerNoteSlot");
  _bar.addAction(_noteSlot);
  pack_start(_bar, Gtk::PACK_SHRINK);

  // Loading page.
  _spinner.set_name("readerLoading");
  _spinner.set_size_request(36, 36);
  _spinner.set_halign(Gtk::ALIGN_CENTER);
  _spinner.set_valign(Gtk::ALIGN_CENTER);
  _loadingPage.pack_start(_spinner, Gtk::PACK_EXPAND_WIDGET);
  _body.add(_loadingPage, "loading");

  // Chip row.
  _chips.set_name("readerChips");
  _chips.set_selection_mode(Gtk::SELECTION_NONE);
  _chips.set_homogeneous(false);
  _chips.set_column_spacing(8);
  _chips.set_row_spacing(4);
  _chips.set_max_children_per_line(8);
  _chips.set_halign(Gtk::ALIGN_FILL);
  _chips.set_valign(Gtk::ALIGN_START);
  _versionChip = Gtk::make_managed<BibleVersionChip>(_context);
  _chips.add(*_versionChip);
  _secondChip = Gtk::make_managed<SplitVersionChip>([this] { _pickSecond(); },
                                                    [this] { _state.setBibleSplitLang(std::nullopt); });
  _chips.add(*_secondChip);
  _commentaryChip.set_name("commentaryChip");
  _commentaryChip.get_style_context()->add_class("cv-chip");
  _commentaryChip.set_relief(Gtk::RELIEF_NONE);
  _commentaryIcon.get_style_context()->add_class("cv-primary");
  _commentaryIcon.set_margin_start(8);
  _commentaryBox.pack_start(_commentaryIcon, Gtk::PACK_SHRINK);
  _commentaryLabel.set_name("commentaryChipLabel");
  _commentaryBox.pack_start(_commentaryLabel, Gtk::PACK_SHRINK);
  _commentaryChip.add(_commentaryBox);
  _commentaryChip.signal_clicked().connect([this] { _openChapterStudy(); });
  _chips.add(_commentaryChip);
  _strongsChip.set_name("strongsChip");
  _strongsChip.get_style_context()->add_class("cv-chip");
  _strongsChip.get_style_context()->add_class("cv-filter-chip");
  _strongsChip.set_relief(Gtk::RELIEF_NONE);
  _strongsIcon.get_style_context()->add_class("cv-primary");
  _strongsIcon.set_margin_start(8);
  _strongsBox.pack_start(_strongsIcon, Gtk::PACK_SHRINK);
  _strongsLabel.set_text(L::get("strongsMarkWords"));
  _strongsBox.pack_start(_strongsLabel, Gtk::PACK_SHRINK);
  _strongsChip.add(_strongsBox);
  _strongsChip.signal_toggled().connect([this] {
    if (!_settingChip) _state.setStrongsMarking(_strongsChip.get_active());
  });
  _chips.add(_strongsChip);
  for (Gtk::Widget* child : _chips.get_children()) child->set_can_focus(false);
  _chips.set_margin_top(8);
  _content.pack_start(_chips, Gtk::PACK_SHRINK);

  // The verse list.
  _list = Gtk::make_managed<CvLazyList>();
  _list->set_name("readerList");
  _list->setInsets(kListTop, kListBottom);
  _list->setBuilder([this](int index) { return _buildRow(index); });
  cvBindPageKeys(*this, [this] { return _list->vadjustment(); });
  _measure = RichMeasure::forContext(create_pango_context());
  _list->setHeightEstimate([this](int index, int width) { return _estimateRow(index, width); });
  _swipe = Gtk::make_managed<SwipeNavigator>(*_list, [this] { _turnLater(true); }, [this] { _turnLater(false); });
  _swipe->set_name("readerSwipe");
  // The arrow keys turn the chapter while anything of the screen has the focus (a chapter
  // button or chip just clicked), not only the list.
  _swipe->setKeyScope(*this);
  _listOverlay.set_name("readerListOverlay");
  _listOverlay.add(*_swipe);
  _pane.pack_start(_listOverlay, Gtk::PACK_EXPAND_WIDGET);

  // Bottom area: the chapter bar under the list, and the slot for the selection bars over both.
  // A bar rising there leaves the list its size: a list that shrank would lay out and paint
  // every row it shows again, on each tap that shows or hides the bar.
  _bottom.set_name("readerBottom");
  _selectionSlot.set_name("readerSelectionBars");
  _selectionSlot.set_valign(Gtk::ALIGN_END);
  // Inside the window's allocation a new scroll range for the list would be lost (the list's
  // request for a layout goes no further than the ancestors being allocated): it is set after.
  _selectionSlot.signal_size_allocate().connect([this](Gtk::Allocation& a) {
    _barHeight = a.get_height();
    if (_coverSoon.active()) return;
    // A timeout of zero runs before the next frame, as the allocation's own layout pass ends.
    _coverSoon =
        _context.timers.once(std::chrono::milliseconds(0), [this] { _coverList(_barHeight); });
  });
  _chapterBar.set_name("chapterBar");
  _chapterBar.set_margin_start(8);
  _chapterBar.set_margin_end(8);
  _chapterBar.set_margin_top(4);
  _chapterBar.set_margin_bottom(4);
  chevronButtonContent(_prevButton, kChevronLeft, true, "prevChapter");
  chevronButtonContent(_nextButton, kChevronRight, false, "nextChapter");
  _nextButton.set_halign(Gtk::ALIGN_END);
  _prevButton.signal_clicked().connect([this] {
    if (auto to = _prev()) goTo(to->book, to->chapter);
  });
  _nextButton.signal_clicked().connect([this] {
    if (auto to = _next()) goTo(to->book, to->chapter);
  });
  _chapterLabel.set_name("chapterLabel");
  _chapterLabel.set_single_line_mode(true);
  _chapterLabel.get_style_context()->add_class("cv-muted");
  _chapterBar.pack_start(_prevButton, Gtk::PACK_SHRINK);
  _chapterBar.set_center_widget(_chapterLabel);
  _chapterBar.pack_end(_nextButton, Gtk::PACK_SHRINK);
  _bottom.pack_start(_chapterBar, Gtk::PACK_SHRINK);
  // The shell's floating tab bar covers the bottom of the page: the bottom bars stay above it.
  // The list ends above the bottom area, so its own end inset needs no share of it.
  cvBindBottomInset(_bottom);
  cvBindBottomInset(_selectionSlot);
  _pane.pack_start(_bottom, Gtk::PACK_SHRINK);
  _barOverlay.set_name("readerBarOverlay");
  _barOverlay.add(_pane);
  _barOverlay.add_overlay(_selectionSlot);
  // The bar is as tall as it needs at the page's width (an overlay would measure it at its
  // natural width, where its action row needs no scroll bar, and cut the row's labels).
  _barOverlay.signal_get_child_position().connect(
      [this](Gtk::Widget* child, Gdk::Rectangle& rect) {
        if (child != &_selectionSlot) return false;
        // In the overlay's own space.
        const int width = _barOverlay.get_allocated_width();
        const int areaHeight = _barOverlay.get_allocated_height();
        int minimum = 0, natural = 0;
        _selectionSlot.get_preferred_height_for_width(width, minimum, natural);
        const int height = std::min(natural, areaHeight);
        rect = Gdk::Rectangle(0, areaHeight - height, width, height);
        return true;
      },
      false);
  _content.pack_start(_barOverlay, Gtk::PACK_EXPAND_WIDGET);

  _body.add(_content, "page");
  pack_start(_body, Gtk::PACK_EXPAND_WIDGET);
  show_all();

  // First build: the read record carries the verse input unchanged; the commentary loads and
  // notifies, which brings the commentary chip and the rows' icons.
  _state.recordRead(bibleKey(_book, _chapter), std::nullopt, verse);
  _state.ensureStudyData();

  // ---- word and verse selection ----
  _selLayout = std::make_unique<ReaderLayoutGtk>(
      *_list, _listOverlay, [this](int v) { return paragraphOf(v); }, [this] { return _cover; });
  _selection = std::make_unique<ReaderSelection>(*_selLayout);
  _selection->setOnRebuild([this] { _selectionChanged(); });
  // The list keeping its top row in place as rows change height is no scroll of the reader's.
  _scrollWatch = _list->vadjustment()->signal_value_changed().connect([this] {
    if (!_list->correctingScroll()) _selection->onListScroll();
  });
  _listMoveWatch = _listOverlay.signal_size_allocate().connect([this](Gtk::Allocation&) { _keepDragRows(); });
  _handles = std::make_unique<SelectionHandles>(_listOverlay, _context.frames, SelectionHandlesInputs{});
  _bars = std::make_unique<ReaderBars>(*this, _context);
  // ---- end of word and verse selection ----

  _jumpList = std::make_unique<ReaderJumpList>(*_list);
  _jump = std::make_unique<VerseJump>(
      *_jumpList, _context.frames, _context.timers,
      [this] { return bibleVerseCount(_state, _book, _chapter); },
      [this](std::optional<int> v) {
        _flash = v;
        _refresh(false, true);
      });
  // Opening at a verse: scrolled to the same way as a jump, once the chapter shows (a jump
  // started behind the loading page would find no list and give up).
  if (verse && *verse > 1) _openVerse = verse;

  _watch = _state.listen([this] { _refreshWhenShown(false); });
  _themeWatch = _context.theme.signal_changed().connect([this] { _refreshWhenShown(true); });
  _refresh();
}

void BibleReaderScreen::_refreshWhenShown(bool restyle) {
  _restyleKept = _restyleKept || restyle;
  _shown.run("refresh", [this] {
    const bool restyleNow = _restyleKept;
    _restyleKept = false;
    _refresh(restyleNow);
  });
}

BibleReaderScreen::~BibleReaderScreen() {
  _coverSoon.cancel();
  _bars.reset();
  _listMoveWatch.disconnect();
  _scrollWatch.disconnect();
  _themeWatch.disconnect();
  _watch.reset();
}

Glib::RefPtr<Gtk::Adjustment> BibleReaderScreen::scrollAdjustment() const { return _list->vadjustment(); }

NoteCard* BibleReaderScreen::noteCard() { return dynamic_cast<NoteCard*>(_list->footer()); }

VerseTile* BibleReaderScreen::tileOf(int verse) const {
  return dynamic_cast<VerseTile*>(_list->rowWidget(verse - 1));
}

CvRichText* BibleReaderScreen::paragraphOf(int verse) const {
  VerseTile* tile = tileOf(verse);
  return tile != nullptr ? &tile->paragraph() : nullptr;
}

void BibleReaderScreen::setBottomBar(bool selectionBar) {
  // Covered, the chapter bar keeps its room (and the list its size) but is neither drawn nor
  // reached by a click or the focus. The slot itself stays shown, empty while no bar is in it:
  // hiding it would redraw all of the list and the chapter bar, not only where the bar was.
  _chapterBar.set_child_visible(!selectionBar);
  if (!selectionBar) _coverList(0);
}

void BibleReaderScreen::_coverList(int barHeight) {
  const int cover = std::max(0, barHeight - _bottom.get_allocated_height());
  if (cover == _cover) return;
  _cover = cover;
  _list->setInsets(kListTop, kListBottom + cover);
}

const std::set<int>& BibleReaderScreen::selected() const { return _selection->selected(); }

std::optional<WordSelection> BibleReaderScreen::wordSelection() const { return _selection->wordSel(); }

void BibleReaderScreen::_wantStrongs() {
  if (_strongsWanted) return;
  _strongsWanted = true;
  _refresh();
}

void BibleReaderScreen::refresh() { _refresh(); }

// ---- the page ----

bool BibleReaderScreen::_ensureBible(const std::string& key) {
  if (!_bibleAsked.insert(key).second) return false;
  _state.ensureBibleLoaded(key).onComplete(*this, [this, key](const Future<void>&) {
    _bibleAsked.erase(key);
    if (_state.repo().bibleIfLoaded(key)) return;  // its notification has refreshed the page
    _bibleFailed.insert(key);
    _refresh();
  });
  return true;
}

void BibleReaderScreen::_refresh(bool restyle, bool tintOnly) {
  _page = readerPage(_state, _book, _chapter, _bibleFailed);
  // A label given its own text again lays itself out anew, and the bar with it.
  if (_bar.title() != _page.title) _bar.setTitle(_page.title);
  _updateSplitViews();
  if (!_page.bible && !_bibleFailed.contains(_page.versionKey)) {
    _ensureBible(_page.versionKey);
    _loading = true;
    _noteSlot.hide();
    _body.set_visible_child(_loadingPage);
    _spinner.start();
    _bars->update();
    return;
  }
  if (_loading) {
    _loading = false;
    _spinner.stop();
  }
  // The second version shows once its Bible is in memory; its load notifies.
  if (_page.secondToLoad) _ensureBible(*_page.secondToLoad);
  if (_openVerse) {
    const int verse = *_openVerse;
    _openVerse.reset();
    _useExactEstimates();
    _jump->jumpTo(verse);
  }
  _noteSlot.show();
  _body.set_visible_child(_content);

  const int count = _page.verseCount();
  _syncStrongs(_page.kjv && (_page.strongsMarking || _strongsWanted), count);
  _syncCrossRefs(_page.kjv, count);
  _verses = _page.verses;
  _selection->setVerses(_verses);

  _rowState = _readerState();
  // The rows' heights hold across a change of the selection or the flash, which only tint rows;
  // anything else may reshape them.
  if (!tintOnly) {
    _estimateTexts.clear();
    _estimateHeights.clear();
    _heightsWidth = -1;
  }
  const ReaderState& state = _rowState;
  _updateItemViews();
  _updateChips();
  _updateChapterBar();
  _applyPadding();
  const int rows = readerItemCount(state) - 1;
  if (_list->rowCount() != rows) _list->setRowCount(rows);
  _updateRows(state, restyle, tintOnly);
  _exactEstimatesAfterFrame();
  _prepareBarsAfterFrame();
  _updateHandles();
  if (restyle) {
    _bars->restyle();
  } else {
    _bars->update();
  }
}

void BibleReaderScreen::_syncStrongs(bool wanted, int verseCount) {
  ContentRepository& repo = _state.repo();
  if (!_strongsSpans.sync(wanted, _book, _chapter, verseCount, repo.loadedStrongs())) return;
  repo.strongs().onComplete(*this, [this](const Future<ContentRepository::StrongsPtr>& f) {
    const auto* index = f.peek();
    _strongsSpans.setIndex(index && *index ? *index : StrongsIndex::empty());
    _refresh();
  });
}

void BibleReaderScreen::_syncCrossRefs(bool wanted, int verseCount) {
  ContentRepository& repo = _state.repo();
  if (!_crossRefSpans.sync(wanted, _book, _chapter, verseCount, repo.loadedCrossRefs())) return;
  repo.crossRefs().onComplete(*this, [this](const Future<ContentRepository::CrossRefsPtr>& f) {
    const auto* index = f.peek();
    _crossRefSpans.setIndex(index && *index ? *index : CrossRefsTsk::empty());
    _refresh();
  });
}

ReaderState BibleReaderScreen::_readerState() const {
  ReaderState s;
  s.book = _book;
  s.chapter = _chapter;
  s.title = _page.title;
  s.versionKey = _page.versionKey;
  s.verses = _verses;
  s.red = _page.red;
  s.italics = _page.italics;
  if (_page.splitActive()) {
    s.secondVerses = _page.secondVerses;
    s.secondLabel = _page.secondAbbreviation;
    s.secondRed = _page.secondRed;
    s.secondItalics = _page.secondItalics;
  }
  s.strongsMarking = _page.strongsMarking;
  if (s.strongsMarking) s.strongsSpans = _strongsSpans.spans();
  s.flash = _flash;
  s.selected = _selection->selected();
  s.wordSelection = _selection->wordSel();
  s.narrow = _narrow;
  auto* self = const_cast<BibleReaderScreen*>(this);
  s.actions.openStrongs = [self](int verse, int code) {
    self->openStrongs(verse, code < 0 ? std::nullopt : std::optional<int>(code));
  };
  s.actions.toggleVerse = [self](int verse) { self->onVerseTap(verse); };
  s.actions.longPressStart = [self](int verse, ReaderPoint p) { self->onLongPressStart(verse, p); };
  s.actions.dragUpdate = [self](ReaderPoint p) { self->onDragUpdate(p); };
  s.actions.dragEnd = [self] { self->onDragEnd(); };
  return s;
}

std::unique_ptr<Gtk::Widget> BibleReaderScreen::_buildRow(int index) {
  auto tile = std::make_unique<VerseTile>(verseTileInputs(_rowState, _state, index), _context.theme.theme(),
                                          _context.theme.textScale());
  tile->set_margin_start(std::max(0, _paddingLeft));
  tile->set_margin_end(std::max(0, _paddingRight));
  return tile;
}

// The first frame of a chapter shows the rows its viewport holds, which are built and measured
// as widgets; composing and measuring the whole chapter for the rows below would hold that
// frame back. After it, the rows are composed and measured in short idle slices, and the list
// takes their heights once all are known.
void BibleReaderScreen::_exactEstimatesAfterFrame() {
  if (_exactEstimates || _exactDue) return;
  _exactDue = true;
  _afterFrame.queue([this, generation = _estimateGeneration] {
    return _estimateSlice(generation) ? CvStep::again : CvStep::done;
  });
}

void BibleReaderScreen::_prepareBarsAfterFrame() {
  if (_barsPrepared) return;
  _barsPrepared = true;
  _afterFrame.queueOnce([this] { _bars->prepare(); });
}

bool BibleReaderScreen::_estimateSlice(int generation) {
  if (generation != _estimateGeneration || _exactEstimates) return false;
  const int rows = _list->rowCount();
  const int width = _estimateWidth;
  // Slices measured at another width (the window was resized meanwhile) start again.
  if (width <= 0 || width != _sliceWidth || _estimateTexts.size() > static_cast<std::size_t>(rows) ||
      _estimateHeights.size() != _estimateTexts.size()) {
    _estimateTexts.clear();
    _estimateHeights.clear();
    _sliceWidth = width;
  }
  if (width <= 0) {
    _useExactEstimates();
    return false;
  }
  const Theme& theme = _context.theme.theme();
  const double scale = _context.theme.textScale();
  const int from = static_cast<int>(_estimateTexts.size());
  const int to = std::min(rows, from + kEstimateSlice);
  std::vector<const RichText*> batch;
  for (int i = from; i < to; ++i) {
    _estimateTexts.push_back(VerseTile::paragraphFor(verseTileInputs(_rowState, _state, i), theme));
  }
  for (int i = from; i < to; ++i) {
    if (const auto& t = _estimateTexts[static_cast<std::size_t>(i)]) batch.push_back(&*t);
  }
  _measure->prepare(batch, scale);
  const int inner = width - std::max(0, _paddingLeft) - std::max(0, _paddingRight);
  for (int i = from; i < to; ++i) {
    const auto& t = _estimateTexts[static_cast<std::size_t>(i)];
    _estimateHeights.push_back(t ? VerseTile::heightFor(*t, scale, inner, *_measure) : -1);
  }
  if (to < rows) return true;
  _heightsWidth = width;
  _useExactEstimates();
  return false;
}

void BibleReaderScreen::_useExactEstimates() {
  _exactDue = false;
  if (_exactEstimates) return;
  _exactEstimates = true;
  _list->remeasure();
}

double BibleReaderScreen::_estimateRow(int index, int width) const {
  _estimateWidth = width;
  if (!_exactEstimates) return -1;
  const auto rows = static_cast<std::size_t>(_list->rowCount());
  // Heights measured at another width, or not all measured yet (a jump asked for them before
  // the idle slices were done): each is measured when first asked, and kept.
  if (width != _heightsWidth || _estimateHeights.size() != rows) {
    _estimateHeights.assign(rows, kHeightUnknown);
    _heightsWidth = width;
  }
  double& height = _estimateHeights[static_cast<std::size_t>(index)];
  if (height != kHeightUnknown) return height;
  const Theme& theme = _context.theme.theme();
  const double scale = _context.theme.textScale();
  if (_estimateTexts.size() != rows) {
    _estimateTexts.clear();
    std::vector<const RichText*> all;
    for (int i = 0; i < _list->rowCount(); ++i) {
      _estimateTexts.push_back(VerseTile::paragraphFor(verseTileInputs(_rowState, _state, i), theme));
    }
    for (const auto& t : _estimateTexts) {
      if (t) all.push_back(&*t);
    }
    _measure->prepare(all, scale);
  }
  const auto& paragraph = _estimateTexts[static_cast<std::size_t>(index)];
  height = paragraph ? VerseTile::heightFor(*paragraph, scale,
                                            width - std::max(0, _paddingLeft) - std::max(0, _paddingRight), *_measure)
                     : -1;
  return height;
}

void BibleReaderScreen::_updateRows(const ReaderState& state, bool restyle, bool tintOnly) {
  const Theme& theme = _context.theme.theme();
  const double scale = _context.theme.textScale();
  std::vector<int> changed;
  _list->forEachBuilt([&](int index, Gtk::Widget& row) {
    auto* tile = dynamic_cast<VerseTile*>(&row);
    if (tile == nullptr) return;
    VerseTileInputs next = verseTileInputs(state, _state, index);
    if (!restyle && sameTile(tile->inputs(), next)) return;
    tile->update(std::move(next), theme, scale);
    changed.push_back(index);
  });
  if (changed.empty()) return;
  // A new tint leaves every other row as it was, and the estimates of the rows not built stay
  // good: only the rows restyled are measured again.
  if (tintOnly && !restyle) {
    _list->remeasureRows(changed);
  } else {
    _list->remeasure();
  }
}

void BibleReaderScreen::_updateItemViews() {
  if (_noteKey == _page.itemKey && _noteAction != nullptr) return;
  _noteKey = _page.itemKey;
  if (_noteAction != nullptr) {
    _noteSlot.remove(*_noteAction);
    delete _noteAction;
  }
  _noteAction = Gtk::make_managed<NoteAction>(_state, _page.itemKey, _page.title);
  _noteSlot.pack_start(*_noteAction, Gtk::PACK_SHRINK);
  _noteAction->show();
  auto card = std::make_unique<NoteCard>(_state, _page.itemKey, _page.title);
  card->set_margin_start(std::max(0, _paddingLeft));
  card->set_margin_end(std::max(0, _paddingRight));
  _list->setFooter(std::move(card));
}

void BibleReaderScreen::_updateChips() {
  _chips.set_visible(_page.showChipRow);
  auto showChip = [](Gtk::Widget& chip, bool shown) {
    if (Gtk::Widget* holder = chip.get_parent()) holder->set_visible(shown);
  };
  showChip(*_versionChip, _page.showVersionChip);
  showChip(*_secondChip, _page.splitActive());
  if (_page.splitActive()) _secondChip->setLabel(_page.secondChipLabel);
  showChip(_commentaryChip, _page.commentaryLabel.has_value());
  if (_page.commentaryLabel && _commentaryLabel.get_text() != *_page.commentaryLabel) {
    _commentaryLabel.set_text(*_page.commentaryLabel);
  }
  showChip(_strongsChip, _page.showStrongsChip);
  if (_strongsChip.get_active() != _page.strongsChipSelected) {
    _settingChip = true;
    _strongsChip.set_active(_page.strongsChipSelected);
    _settingChip = false;
  }
}

void BibleReaderScreen::_updateChapterBar() {
  _prevButton.set_sensitive(_page.prev.has_value());
  _nextButton.set_sensitive(_page.next.has_value());
  const std::string markup = "<span weight=\"600\">" + Glib::Markup::escape_text(_page.chapterLabel) + "</span>";
  if (_chapterLabel.get_label() != markup) _chapterLabel.set_markup(markup);
  _swipe->setActions(_page.next ? std::function<void()>([this] { _turnLater(true); }) : nullptr,
                     _page.prev ? std::function<void()>([this] { _turnLater(false); }) : nullptr);
}

// A fling or an arrow key turns the page after the gesture that carried it is done with the rows.
void BibleReaderScreen::_turnLater(bool next) {
  _turnSoon = _context.timers.idle([this, next] {
    if (auto to = next ? _next() : _prev()) goTo(to->book, to->chapter);
    return false;
  });
}

double BibleReaderScreen::_listMaxWidth() const {
  return _page.splitActive() ? kSplitMaxWidth : kListMaxWidth;
}

void BibleReaderScreen::_applyPadding() {
  // The chip row starts where the verse column starts.
  const CvInsets c = cvPagePadding(*this, CvInsets{16, 8, 16, 0}, _listMaxWidth());
  const int chipsLeft = static_cast<int>(std::lround(c.left));
  const int chipsRight = static_cast<int>(std::lround(c.right));
  if (chipsLeft != _chipsLeft || chipsRight != _chipsRight) {
    _chipsLeft = chipsLeft;
    _chipsRight = chipsRight;
    _chips.set_margin_start(chipsLeft);
    _chips.set_margin_end(chipsRight);
  }
  const CvInsets p = cvPagePadding(*this, CvInsets{16, kListTop, 16, kListBottom}, _listMaxWidth());
  const int left = static_cast<int>(std::lround(p.left));
  const int right = static_cast<int>(std::lround(p.right));
  if (left == _paddingLeft && right == _paddingRight) return;
  _paddingLeft = left;
  _paddingRight = right;
  _list->forEachBuilt([&](int, Gtk::Widget& row) {
    row.set_margin_start(left);
    row.set_margin_end(right);
  });
  if (Gtk::Widget* footer = _list->footer()) {
    footer->set_margin_start(left);
    footer->set_margin_end(right);
  }
  _list->remeasure();
}

void BibleReaderScreen::on_size_allocate(Gtk::Allocation& allocation) {
  Gtk::Box::on_size_allocate(allocation);
  const bool isNarrow = readerNarrow(cvMediaOf(*this).width);
  const CvInsets p = cvPagePadding(*this, CvInsets{16, kListTop, 16, kListBottom}, _listMaxWidth());
  const bool padding = static_cast<int>(std::lround(p.left)) != _paddingLeft ||
                       static_cast<int>(std::lround(p.right)) != _paddingRight;
  if (isNarrow == _narrow && !padding) return;
  _narrow = isNarrow;
  // Margins and row content changed inside an allocation are laid out only in the next pass.
  _refreshSoon = _context.timers.once(std::chrono::milliseconds(0), [this] { _refresh(); });
}

// ---- chapter navigation and sheets ----

std::optional<ChapterRef> BibleReaderScreen::_next() const { return readerNext(_state.repo(), _book, _chapter); }

std::optional<ChapterRef> BibleReaderScreen::_prev() const { return readerPrev(_state.repo(), _book, _chapter); }

void BibleReaderScreen::goTo(int book, int chapter) {
  // Drops the pending verse and the flash (the old chapter's rows lose their tint first); the
  // flash's end reaches no row of the new chapter.
  _openVerse.reset();
  _jump->reset();
  _flash.reset();
  _book = book;
  _chapter = chapter;
  _selection->resetForChapter();
  ++_estimateGeneration;
  _exactEstimates = false;
  _exactDue = false;
  // New rows (and with them their keys) for the new chapter.
  _list->resetRows(0);
  _refresh();
  _list->vadjustment()->set_value(0);
  _state.recordRead(bibleKey(_book, _chapter));
}

void BibleReaderScreen::openStudy(int from, int to) {
  const auto n = _state.repo().studyData().commentsForRange(_book, _chapter, from, to).size();
  showVerseStudySheet(_context, _book, _chapter, n > 0 ? StudyTab::commentary : StudyTab::crossRefs, from, false,
                      to);
}

void BibleReaderScreen::_openChapterStudy() {
  showVerseStudySheet(_context, _book, _chapter, StudyTab::commentary, 1, true);
}

void BibleReaderScreen::openStrongs(int verse, std::optional<int> codeId) {
  showStrongsSheet(_context, _book, _chapter, codeId, verse);
}

// ---- back request ----

bool BibleReaderScreen::consumeBack() {
  if (_loading || (_selection->selected().empty() && !_selection->wordSel())) return false;
  clearSel();
  return true;
}

// ---- word and verse selection: the rows' handlers run ReaderSelection ----

void BibleReaderScreen::clearSel() { _selection->clearSel(); }

void BibleReaderScreen::onVerseTap(int verse) { _selection->onVerseTap(verse); }

void BibleReaderScreen::onLongPressStart(int verse, ReaderPoint global) {
  // The pressed row carries the drag: it stays mapped while the edge auto-scroll moves it away.
  _list->holdRow(verse - 1);
  _selection->onLongPressStart(verse, CvPoint{global.x, global.y});
}

void BibleReaderScreen::onDragUpdate(ReaderPoint global) {
  _selection->onDragUpdate(CvPoint{global.x, global.y});
}

void BibleReaderScreen::onDragEnd() {
  _list->holdRow(-1);
  _selection->onDragEnd();
  // The bar for the selection made shows now (it waits while a press is held).
  _bars->update();
  if (_selection->wordSel()) _afterFrame.queue([this] { return _uncoverFocus(); });
}

CvStep BibleReaderScreen::_uncoverFocus() {
  const auto sel = _selection->wordSel();
  if (!sel || _selection->dragMode() != DragMode::none) return CvStep::done;
  const WordActionBar* bar = _bars->wordBar();
  if (!bar) return CvStep::done;
  // The list's cover under the bar follows the bar's allocation; the cover ends the list's rect.
  if (!bar->get_mapped() || _coverSoon.active()) return CvStep::nextFrame;
  const auto rect = _selection->listRect();
  const bool start = focusIsStart(*sel);
  const auto spot = _selection->handleSpot(start);
  if (!rect || !spot) return CvStep::done;
  const double distance = scrollToUncover(
      *spot, start, rect->bottom(),
      [this](int verse, CvPoint local) { return _selLayout->toGlobal(verse, local); });
  if (distance > 0) {
    const auto adjustment = _list->vadjustment();
    adjustment->set_value(std::min(adjustment->get_value() + distance,
                                   adjustment->get_upper() - adjustment->get_page_size()));
  }
  return CvStep::done;
}

// The selection changed what the rows show: take its values and rebuild.
void BibleReaderScreen::_selectionChanged() {
  if (_selection->strongsWanted() && !_strongsWanted) {
    _wantStrongs();  // refreshes
    return;
  }
  _refresh(false, true);
}

// A held drag works on the verses where the screen shows them. When something above the list
// changes height meanwhile (the chip row gaining or losing a line as the commentary chip comes),
// the list scrolls by as much as it moved, so the verses stay under the pointer and the drag's
// target, and the edge zone it is judged by, stay where they were.
void BibleReaderScreen::_keepDragRows() {
  const std::optional<CvPoint> origin = ReaderLayoutGtk::toplevelOrigin(_listOverlay);
  const std::optional<double> was = std::exchange(_listTop, origin ? std::optional<double>(origin->y) : std::nullopt);
  if (!origin || !was || *was == origin->y || _selection->dragMode() == DragMode::none) return;
  const auto adjustment = _list->vadjustment();
  adjustment->set_value(adjustment->get_value() + (origin->y - *was));
  // This runs inside the window's allocation, which would drop the list's request for a new
  // one: the list lays its rows out at the new offset now, before the frame is drawn.
  Gtk::Allocation list = _list->get_allocation();
  _list->size_allocate(list);
}

void BibleReaderScreen::_updateHandles() {
  if (!_handles) return;
  SelectionHandlesInputs in;
  in.active = _selection->wordSel().has_value();
  in.spotOf = [this](bool start) { return _selection->handleSpot(start); };
  in.linkFor = [this](int verse) -> HandleLink& {
    HandleLink& link = _selection->handleLinkFor(verse);
    // The verse's paragraph is the target, looked up afresh as rows are built and dropped.
    if (!link.hasTarget()) {
      link.attach(this, [this, verse]() -> std::optional<CvPoint> {
        CvRichText* paragraph = paragraphOf(verse);
        return paragraph ? ReaderLayoutGtk::toplevelOrigin(*paragraph) : std::nullopt;
      });
    }
    return link;
  };
  in.toGlobal = [this](int verse, CvPoint local) { return _selLayout->toGlobal(verse, local); };
  in.viewportRect = [this] { return _selection->listRect(); };
  in.onGrab = [this](bool start) { _selection->grabHandle(start); };
  in.onDrag = [this](CvPoint global) { _selection->onDragUpdate(global); };
  in.onDragEnd = [this] { onDragEnd(); };
  in.scrollController = _list->vadjustment();
  _handles->setColor(_context.theme.theme().colors.primary);
  _handles->update(std::move(in));
}

// ---- split view ----

void BibleReaderScreen::_updateSplitViews() {
  _splitToggle->set_visible(_page.showSplitToggle);
  const bool active = _page.splitActive();
  CvIcon& icon = _splitToggle->icon();
  icon.setFont(active ? CvIconFont::phosphorFill : CvIconFont::phosphorRegular);
  auto style = icon.get_style_context();
  if (active != style->has_class("cv-primary")) {
    if (active) {
      style->add_class("cv-primary");
    } else {
      style->remove_class("cv-primary");
    }
  }
}

void BibleReaderScreen::_toggleSplit() {
  switch (splitToggleAction(_state.bibleSplit(), _state.bibleSplitLang().has_value())) {
    case SplitToggle::turnOff: _state.setBibleSplit(false); break;
    case SplitToggle::pickSecond: _pickSecond(); break;
    case SplitToggle::turnOn: _state.setBibleSplit(true); break;
  }
}

void BibleReaderScreen::_pickSecond() {
  // The answer comes later; a reader popped meanwhile takes no part in it.
  showBibleSecondVersionPicker(_context).onComplete(*this, [this](const Future<std::optional<std::string>>& f) {
    const auto* key = f.peek();
    if (key == nullptr || !*key || !get_mapped()) return;
    _state.setBibleSplitLang(**key);
  });
}

// ---- jumping to a verse ----

void BibleReaderScreen::_openVerseJump() {
  showVerseJumpSheet(_context, _book, _chapter, _flash).onComplete(*this, [this](const Future<std::optional<int>>& f) {
    const auto* verse = f.peek();
    if (verse != nullptr && *verse) jumpTo(**verse);
  });
}

void BibleReaderScreen::jumpTo(int verse) {
  _useExactEstimates();
  _jump->jumpTo(verse);
}

}  // namespace cv
