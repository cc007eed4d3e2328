// The Bible reader: one chapter of the primary version as a lazily built list of verse rows,
// with its app bar, chip row, chapter bar, chapter navigation, verse selection and the back
// request that clears a selection before it leaves.
#pragma once

#include <gtkmm.h>

#include <memory>
#include <optional>
#include <set>
#include <string>

#include "app_state.h"
#include "data/crossrefs_tsk.h"
#include "data/strongs.h"
#include "platform/scoped_connection.h"
#include "platform/timer.h"
#include "screens/bible/bible_reader_page_model.h"
#include "routes/screen_context.h"
#include "screens/bible/verse_jump.h"
#include "text/rich_measure.h"
#include "widgets/cv_app_bar.h"
#include "widgets/cv_deferred_build.h"
#include "widgets/cv_icon.h"
#include "widgets/cv_navigator.h"
#include "widgets/cv_when_shown.h"

namespace cv {

class BibleVersionChip;
class CvLazyList;
class CvRichText;
class CvIconButton;
class NoteAction;
class NoteCard;
class SwipeNavigator;
class VerseTile;
class ReaderBars;
class ReaderLayoutGtk;
class ReaderSelection;
class SelectionHandles;
class ReaderJumpList;
class SplitVersionChip;

// Main thread only. Pushed on a navigator by its callers; moves between chapters by itself and
// never pushes another reader. The page values are recomputed on every AppState notification
// and on the screen's own changes; only rows whose inputs changed are redrawn, and the scroll
// position survives every refresh except a chapter change.
//
// Layers: the verse list sits in listOverlay() as its main child; layers that must move with
// the list (selection handles, the word popup) are added there with add_overlay. The chapter
// bar sits under the list. selectionBarSlot() lies over the list's bottom and the chapter bar:
// a bar put in the slot and shown covers the chapter bar, and the list keeps its size, its
// end scrolling clear of the bar (see setBottomBar).
class BibleReaderScreen : public Gtk::Box, public CvBackVeto {
 public:
  // `verse`: the verse to bring into view; none or a value of 1 or less opens at the top.
  BibleReaderScreen(ScreenContext& context, int book, int chapter, std::optional<int> verse);
  ~BibleReaderScreen() override;

  int book() const { return _book; }
  int chapter() const { return _chapter; }
  // The page values of the last refresh.
  const ReaderPage& page() const { return _page; }
  // The loading page shows (the primary Bible is not in memory yet).
  bool loading() const { return _loading; }
  // The verse still to be scrolled into view, and the verse being flashed.
  std::optional<int> pendingVerse() const { return _openVerse ? _openVerse : _jump ? _jump->pending() : std::nullopt; }
  std::optional<int> flash() const { return _flash; }

  // ---- for the selection layer, the action bars and tests ----
  CvAppBar& appBar() { return _bar; }
  CvLazyList& list() { return *_list; }
  Glib::RefPtr<Gtk::Adjustment> scrollAdjustment() const;
  SwipeNavigator& swipeNavigator() { return *_swipe; }
  Gtk::Overlay& listOverlay() { return _listOverlay; }
  // Holds the word and verse action bars; shown, and empty while neither bar shows.
  Gtk::Box& selectionBarSlot() { return _selectionSlot; }
  // Shows the slot over the chapter bar (true) or the chapter bar (false).
  void setBottomBar(bool selectionBar);
  // How far the shown selection bar reaches above the list's bottom edge, logical pixels.
  int barCover() const { return _cover; }
  Gtk::Widget& chapterBar() { return _chapterBar; }
  Gtk::Button& prevButton() { return _prevButton; }
  Gtk::Button& nextButton() { return _nextButton; }
  Gtk::Label& chapterLabel() { return _chapterLabel; }
  // The split-view toggle (hidden with fewer than two versions), the jump action and the
  // second version's chip (hidden while split view is off).
  CvIconButton& splitToggle() { return *_splitToggle; }
  CvIconButton& jumpButton() { return *_jumpButton; }
  SplitVersionChip& secondChip() { return *_secondChip; }
  Gtk::Button& commentaryChip() { return _commentaryChip; }
  Gtk::ToggleButton& strongsChip() { return _strongsChip; }
  NoteAction* noteAction() { return _noteAction; }
  NoteCard* noteCard();
  // The built row of verse v (1-based), or nullptr while it is not built.
  VerseTile* tileOf(int verse) const;
  // The rich-text view of verse v's paragraph, or nullptr while its row is not built.
  CvRichText* paragraphOf(int verse) const;
  // The primary verses as last built (verse n at n - 1), for hit-testing. Never null.
  const std::shared_ptr<const VerseList>& verses() const { return _verses; }
  // The selection as the rows show it.
  const std::set<int>& selected() const;
  std::optional<WordSelection> wordSelection() const;
  // The rows not built yet count at their own paragraphs' heights (false from a chapter's
  // opening until shortly after its first frame, while they count at the mean).
  bool exactEstimates() const { return _exactEstimates; }
  // The window counts as narrow (below 600 logical pixels).
  bool narrow() const { return _narrow; }
  // Spans of the chapter as the rows see them.
  const SpanMap& strongsSpans() const { return _strongsSpans.spans(); }
  const SpanMap& crossRefSpans() const { return _crossRefSpans.spans(); }
  // Recomputes the page now, after the screen's own state changed.
  void refresh();
  // The selection state machine behind the row handlers, and the handles over the list.
  ReaderSelection& selection() { return *_selection; }
  SelectionHandles& selectionHandles() { return *_handles; }
  // The action bars in the selection slot and the word popup over the list.
  ReaderBars& bars() { return *_bars; }

  // The back request: refused while verses or words are selected, and the selection cleared.
  bool consumeBack() override;

  // Moves the screen to another chapter: the selection, flash and pending verse are dropped and
  // the list starts at the top.
  void goTo(int book, int chapter);
  // The verse study sheet on verses from..to, and the Strong's sheet of a verse (on the code of
  // index `codeId` first).
  void openStudy(int from, int to);
  void openStrongs(int verse, std::optional<int> codeId = std::nullopt);
  // Brings the verse into view near the top and flashes it.
  void jumpTo(int verse);

  // ---- what the rows report ("global" points are toplevel coordinates) ----
  void onVerseTap(int verse);
  void onLongPressStart(int verse, ReaderPoint global);
  void onDragUpdate(ReaderPoint global);
  void onDragEnd();
  // Drops the verse and word selection.
  void clearSel();

 protected:
  void on_size_allocate(Gtk::Allocation& allocation) override;

 private:
  // `restyle`: the theme or text scale changed, every row is drawn again. `tintOnly`: only the
  // selection or the flash changed, so the rows keep their heights.
  void _refresh(bool restyle = false, bool tintOnly = false);
  // A notification or restyle refreshes at once while the page shows, else once it shows again.
  void _refreshWhenShown(bool restyle);
  bool _ensureBible(const std::string& key);
  void _syncStrongs(bool wanted, int verseCount);
  void _syncCrossRefs(bool wanted, int verseCount);
  ReaderState _readerState() const;
  std::unique_ptr<Gtk::Widget> _buildRow(int index);
  double _estimateRow(int index, int width) const;
  // Unbuilt rows count at the list's mean height until the chapter's first frame is drawn;
  // after it (or at once, for a jump to a verse) each counts at its measured paragraph.
  void _exactEstimatesAfterFrame();
  // One slice of composing and measuring the rows; false once all are done.
  bool _estimateSlice(int generation);
  void _useExactEstimates();
  // `tintOnly`: the rows restyled are measured again, the others and the estimates are kept.
  void _updateRows(const ReaderState& state, bool restyle, bool tintOnly);
  void _updateChips();
  void _updateSplitViews();
  double _listMaxWidth() const;
  void _updateChapterBar();
  void _updateItemViews();
  void _applyPadding();
  // The selection bar was laid out `barHeight` tall: the list's end gets as much more room as
  // the bar reaches above the chapter bar's place.
  void _coverList(int barHeight);
  // Builds the verse action bar while nothing happens, so the first selection only fills it.
  void _prepareBarsAfterFrame();
  void _turnLater(bool next);
  // A word was long-pressed: Strong's spans are wanted from now on, also while marking is off.
  void _wantStrongs();
  // ---- chapter navigation, split view, the jump sheet ----
  std::optional<ChapterRef> _next() const;
  std::optional<ChapterRef> _prev() const;
  void _openChapterStudy();
  void _toggleSplit();
  void _pickSecond();
  void _openVerseJump();
  // ---- word and verse selection (screens/bible/reader_selection) ----
  void _selectionChanged();
  void _updateHandles();
  // Keeps the verses in place on the screen while a drag is held and the list moves.
  void _keepDragRows();
  // After a word drag ends: scrolls until the focus's line and handle stand above the word bar.
  CvStep _uncoverFocus();

  ScreenContext _context;
  AppState& _state;
  int _book;
  int _chapter;
  std::optional<int> _flash;  // as the jump last reported it
  std::optional<int> _openVerse;  // the verse input, until the chapter first shows
  std::shared_ptr<const VerseList> _verses;
  bool _strongsWanted = false;
  ChapterSpans<StrongsIndex> _strongsSpans;
  ChapterSpans<CrossRefsTsk> _crossRefSpans;
  // Versions asked of the repository by this screen (primary or second), and those whose load
  // ended empty: a key that failed is not asked again; as primary its page shows no verses, as
  // second it shows no split view.
  std::set<std::string> _bibleAsked;
  std::set<std::string> _bibleFailed;

  ReaderPage _page;
  ReaderState _rowState;  // what rows are built from, as of the last refresh
  bool _loading = false;
  bool _narrow = false;
  int _paddingLeft = -1, _paddingRight = -1;
  // Sizes rows not built yet, and their paragraphs once built (the views share it).
  std::shared_ptr<RichMeasure> _measure;
  // The rows' paragraphs for estimating, composed together on the first estimate after a
  // change so the chapter's new words are shaped in one batch; empty until then.
  mutable std::vector<std::optional<RichText>> _estimateTexts;
  // The rows' heights at _heightsWidth: by the idle slices, or one by one as the list asks.
  mutable std::vector<double> _estimateHeights;
  mutable int _heightsWidth = -1;
  int _sliceWidth = -1;  // the width the slices under way measure at
  mutable int _estimateWidth = -1;  // the rows' width the list last asked about
  bool _exactEstimates = false;
  int _estimateGeneration = 0;  // a chapter change drops the pending switch to exact estimates
  bool _exactDue = false;
  int _chipsLeft = -1, _chipsRight = -1;
  int _cover = 0;      // see barCover()
  int _barHeight = 0;  // the selection slot's height, as last allocated
  Timer _coverSoon;    // sets the cover right after the allocation that changed the slot
  bool _barsPrepared = false;
  // The rows' exact estimates and the bars' preparation, after the chapter's first frame.
  CvDeferredBuild _afterFrame{_context, CvDeferredBuild::kStepATurn};
  Timer _turnSoon;       // the page turn after the gesture that asked for it
  Timer _refreshSoon;    // the refresh after an allocation that changed the width's layout
  std::string _noteKey;  // item key the app bar's note action and the note card were made for

  CvAppBar _bar;
  CvIconButton* _splitToggle = nullptr;  // managed, in the app bar
  CvIconButton* _jumpButton = nullptr;   // managed, in the app bar
  Gtk::Box _noteSlot{Gtk::ORIENTATION_HORIZONTAL};
  NoteAction* _noteAction = nullptr;
  Gtk::Stack _body;
  Gtk::Box _loadingPage{Gtk::ORIENTATION_VERTICAL};
  Gtk::Spinner _spinner;
  Gtk::Box _content{Gtk::ORIENTATION_VERTICAL};
  Gtk::FlowBox _chips;
  BibleVersionChip* _versionChip = nullptr;
  SplitVersionChip* _secondChip = nullptr;  // managed, in the chip row
  Gtk::Button _commentaryChip;
  Gtk::Box _commentaryBox{Gtk::ORIENTATION_HORIZONTAL, 6};
  CvIcon _commentaryIcon;
  Gtk::Label _commentaryLabel;
  Gtk::ToggleButton _strongsChip;
  Gtk::Box _strongsBox{Gtk::ORIENTATION_HORIZONTAL, 6};
  CvIcon _strongsIcon;
  Gtk::Label _strongsLabel;
  bool _settingChip = false;
  Gtk::Overlay _barOverlay;  // the list and the chapter bar, with the selection bars over them
  Gtk::Box _pane{Gtk::ORIENTATION_VERTICAL};
  Gtk::Overlay _listOverlay;
  CvLazyList* _list = nullptr;       // managed, inside _swipe
  SwipeNavigator* _swipe = nullptr;  // managed, the overlay's main child
  Gtk::Box _bottom{Gtk::ORIENTATION_VERTICAL};
  Gtk::Box _selectionSlot{Gtk::ORIENTATION_VERTICAL};
  Gtk::Box _chapterBar{Gtk::ORIENTATION_HORIZONTAL};
  Gtk::Button _prevButton;
  Gtk::Label _chapterLabel;
  Gtk::Button _nextButton;

  AppState::Subscription _watch;
  ScopedConnection _themeWatch;
  CvWhenShown _shown{*this};
  bool _restyleKept = false;  // a restyle came while out of sight

  // ---- word and verse selection: destroyed before the list and its overlay ----
  std::unique_ptr<ReaderLayoutGtk> _selLayout;
  std::unique_ptr<ReaderSelection> _selection;
  std::unique_ptr<SelectionHandles> _handles;
  ScopedConnection _scrollWatch;
  ScopedConnection _listMoveWatch;
  std::optional<double> _listTop;  // the list's top in the toplevel, as of its last allocation
  std::unique_ptr<ReaderBars> _bars;

  // ---- jumping to a verse: destroyed before the list ----
  std::unique_ptr<ReaderJumpList> _jumpList;
  std::unique_ptr<VerseJump> _jump;
};

}  // namespace cv
