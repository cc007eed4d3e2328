// The page of a prose screen that hosts passage selection: the scope, the body of units on a
// scrolled column or a lazy list, the selection handles and the action bar above the floating
// tab bar, the reading history and progress records, and a back request that first clears the
// selection. The screen supplies the units, their texts, the passage's keys and its titles.
#pragma once

#include <gtkmm.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "routes/screen_context.h"
#include "widgets/cv_deferred_build.h"
#include "widgets/cv_navigator.h"
#include "widgets/passage_action_bar.h"
#include "widgets/passage_scope.h"
#include "widgets/passage_selection.h"
#include "widgets/passage_selection_handles.h"
#include "widgets/passage_text.h"

namespace cv {

class CvLazyList;
class RecordProgress;
class RecordRead;

// Main thread only. Lives on a navigator as a page (managed); the context's services outlive it.
class PassageHostPage : public Gtk::Box, public CvBackVeto {
 public:
  enum class Body {
    // A scrolled column the screen fills itself (units, headings, sections) through column().
    column,
    // A lazy list with one row per listed unit, built near the viewport only (long texts).
    lazyList,
  };
  struct UnitLook {
    SpanStyle style;
    std::vector<TextRange> matches;
    int spaceBelow = 14;
    bool tint = true;  // links in the accent, else in the style's own colour
  };
  struct Setup {
    // The scope's item key, edition, title and unit-to-index mapping.
    PassageInfo info;
    Body body = Body::column;
    // Recorded as read when the page is first shown; empty records nothing.
    std::string readKey;
    // The read share of the body is saved under it when the page goes away; empty saves none.
    std::string progressKey;
    // The units listed now, in reading order; none lists every unit that has a text, ascending.
    std::function<std::vector<int>()> units;
    // Where a tapped reference goes; none opens the reader screen at it.
    BibleRefOpener openRef;
    // The look of a unit's view: its base style, the ranges tinted as matches and the space
    // below it in the lazy list; none gives the plain style and the usual space.
    std::function<UnitLook(int unit)> look;
  };

  // `texts`: unit -> its plain text (UTF-16), exactly as its view shows it.
  PassageHostPage(const ScreenContext& context, Setup setup, std::map<int, std::u16string> texts);
  ~PassageHostPage() override;
  PassageHostPage(const PassageHostPage&) = delete;
  PassageHostPage& operator=(const PassageHostPage&) = delete;

  // The hosting contract's callbacks: a unit's text (null for none) and the listed units.
  std::optional<std::u16string> textOf(int unit) const;
  std::vector<int> units() const;
  const std::map<int, std::u16string>& texts() const { return _texts; }

  // A new view of a unit's text with its references linked, for the screen to pack (column
  // body). The unit must have a text.
  PassageText& makeUnit(int unit);
  // The column body the screen lays its parts in (column body only).
  Gtk::Box& column() { return _column; }
  // The lazy body (lazy-list body only): its header and footer are the screen's.
  CvLazyList& list() { return *_list; }
  // Lists the rows again after what units() gives changed (lazy-list body).
  void reloadRows();

  // Gives every built unit's view its span again from the look, in the theme in force: for a
  // screen whose look changed for another reason than a new theme (a new typeface, say).
  void restyleUnits();
  // The view of a unit while it is built and below the scope, else null.
  PassageText* unitView(int unit) const;

  PassageSelection& selection() { return _selection; }
  PassageScope& scope() { return _scope; }
  const PassageScope& scope() const { return _scope; }
  PassageActionBar& bar() { return _bar; }
  PassageSelectionHandles& handles() { return _handles; }
  Gtk::Overlay& stack() { return _stack; }
  // The body's scrollable (the scrolled window or the lazy list) and its vertical offset.
  Gtk::Widget& scrollable();
  Glib::RefPtr<Gtk::Adjustment> adjustment() const;
  RecordProgress* progress() const { return _progress.get(); }
  // The page's own copy of the context it was built with.
  ScreenContext& context() { return _context; }
  const ScreenContext& context() const { return _context; }

  // Stops the selection's auto-scroll for good; the destructor calls it too.
  void dispose();
  // A back request while words are selected clears them and keeps the page.
  bool consumeBack() override;

 protected:
  void on_hierarchy_changed(Gtk::Widget* previous) override;
  // Reaches the column while it waits for a window, as it would in its place.
  void show_all_vfunc() override;

 private:
  std::unique_ptr<PassageText> _newUnit(int unit);
  // Puts the column in its scrolled window (column body): once the page stands in a window, so
  // the scroller's parts take their style there, once.
  void _seatColumn();
  Span _unitSpan(int unit, const UnitLook& look);
  void _themeChanged();
  void _holdSelectedRow();
  // After a release: once, scrolls the body so the focus's line and handle, and the other
  // handle where it shows, stand above the action bar; first lengthens the body's end when it
  // cannot scroll that far.
  void _uncoverSoon();
  // `grown`: whether this release lengthened the end already.
  CvStep _uncoverFocus(bool& grown);
  void _applyEndSpace();

  ScreenContext _context;
  std::function<std::vector<int>()> _listed;
  std::function<UnitLook(int)> _look;
  PassageScrollController _controller;
  std::map<int, std::u16string> _texts;
  PassageSelection _selection;
  // The body. The port and the views hold on to its adjustment, so it goes after them. The
  // scrolled window is the column body's only: a lazy list scrolls itself.
  std::unique_ptr<Gtk::ScrolledWindow> _scroll;
  std::unique_ptr<CvLazyList> _list;
  std::vector<int> _rowUnits;  // the lazy list's row -> unit
  std::unique_ptr<PassageScrollPort> _port;
  // The records wrap the scope and go after it.
  std::unique_ptr<RecordRead> _read;
  std::unique_ptr<RecordProgress> _progress;
  PassageScope _scope;
  Gtk::Overlay _stack;
  Gtk::Box _column{Gtk::ORIENTATION_VERTICAL};
  PassageActionBar _bar;
  PassageSelectionHandles _handles{_stack};
  PassageNotifier::Listener _holdListener;
  PassageNotifier::Listener _releaseListener;
  PassageNotifier::Listener _roomListener;
  int _tabInset = 0;  // the media's bottom inset, below the body's end space
  int _barRoom = 0;   // added to the end space while the selection needs it to clear the bar
  CvDeferredBuild _afterRelease{_context, CvDeferredBuild::kStepATurn};
  bool _disposed = false;
  Rgba _linkAccent;  // the accent the units' links were made in
};

}  // namespace cv
