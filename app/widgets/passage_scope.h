// The scope around a prose screen's body that carries its passage selection with the passage's
// item key, edition, title and unit-to-index mapping; the views below it find it among their
// ancestors. It holds the passage's one AppState listener and theme watch for every unit view
// below it. Also the GTK scrollable behind the selection's scroll controller, and the opener
// of references tapped in prose.
#pragma once

#include <gtkmm.h>

#include <functional>
#include <memory>
#include <vector>

#include "app_state.h"
#include "data/bible_reference.h"
#include "platform/scoped_connection.h"
#include "routes/screen_context.h"
#include "widgets/passage_selection.h"
#include "widgets/passage_text_model.h"

namespace cv {

class CvLazyList;
class PassageText;

// Opens the Bible reader at a reference tapped in prose.
using BibleRefOpener = std::function<void(const ScreenContext&, const RefMatch&)>;

// Main thread only. Keeps its own copy of the context; borrows the selection, which the host
// owns and which outlives the scope.
class PassageScope : public Gtk::EventBox {
 public:
  // `openRef`: where a tapped reference goes; none opens the reader screen by name at the
  // book, chapter and verse (1 without a verse).
  PassageScope(const ScreenContext& context, PassageSelection& selection, PassageInfo info,
               BibleRefOpener openRef = {});
  ~PassageScope() override;

  // The nearest scope above `widget`, or null.
  static PassageScope* maybeOf(const Gtk::Widget& widget);

  ScreenContext& context() { return _context; }
  const ScreenContext& context() const { return _context; }
  PassageSelection& selection() const { return _selection; }
  const PassageInfo& info() const { return _info; }

  void openRef(const RefMatch& ref) const;

  // The passage's notes on selected words, ordered by anchor; taken once per state change for
  // every unit view of the scope.
  const std::shared_ptr<const std::vector<PassageNote>>& notes() const { return _notes; }

  // A unit view below the scope joins its state and theme changes while it is attached.
  void addUnitView(PassageText& view);
  void removeUnitView(PassageText& view);
  const std::vector<PassageText*>& unitViews() const { return _views; }

 private:
  void _stateChanged();
  void _themeChanged();

  ScreenContext _context;
  PassageSelection& _selection;
  PassageInfo _info;
  BibleRefOpener _openRef;
  std::shared_ptr<const std::vector<PassageNote>> _notes;
  std::vector<PassageText*> _views;
  AppState::Subscription _stateListener;
  ScopedConnection _themeWatch;
};

// The scrollable behind a scroll controller: a Gtk::ScrolledWindow or a CvLazyList, attached
// while the port lives; each change of its vertical offset notifies the controller.
class PassageScrollPort final : public ScrollPort {
 public:
  PassageScrollPort(Gtk::ScrolledWindow& window, PassageScrollController& controller);
  PassageScrollPort(CvLazyList& list, PassageScrollController& controller);
  ~PassageScrollPort() override;
  PassageScrollPort(const PassageScrollPort&) = delete;
  PassageScrollPort& operator=(const PassageScrollPort&) = delete;

  double offset() const override;
  double maxOffset() const override;
  void jumpTo(double offset) override;
  std::optional<CvRect> globalBox() const override;
  // A tick callback on the scrolled window's frame clock.
  Timer eachFrame(std::function<bool(double frameMs)> tick) override;
  // The vertical offset as GTK holds it.
  Glib::RefPtr<Gtk::Adjustment> adjustment() const { return _adjustment; }
  Gtk::Widget& widget() const { return _widget; }

 private:
  PassageScrollPort(Gtk::Widget& widget, Glib::RefPtr<Gtk::Adjustment> adjustment,
                    PassageScrollController& controller);

  Gtk::Widget& _widget;
  Glib::RefPtr<Gtk::Adjustment> _adjustment;
  PassageScrollController& _controller;
  ScopedConnection _changed;
};

// The global box of a widget in toplevel coordinates, or nullopt while it is not shown or has
// no size.
std::optional<CvRect> toplevelBoxOf(const Gtk::Widget& widget);

// Opens the reader screen by name at a reference's book, chapter and verse (1 without a
// verse); nothing is pushed while no reader is registered.
void openProseRef(const ScreenContext& context, const RefMatch& ref);

}  // namespace cv
