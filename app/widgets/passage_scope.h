// The scope around a prose screen's body that carries its passage selection with the passage's
// item key, edition, title and unit-to-index mapping; the views below it find it among their
// ancestors. Also the GTK scrollable behind the selection's scroll controller, and the opener
// of references tapped in prose.
#pragma once

#include <gtkmm.h>

#include <functional>

#include "data/bible_reference.h"
#include "screens/screen_context.h"
#include "widgets/passage_selection.h"
#include "widgets/passage_text_model.h"

namespace cv {

// Main thread only. Borrows the selection and the context; the host owns both.
class PassageScope : public Gtk::EventBox {
 public:
  PassageScope(ScreenContext& context, PassageSelection& selection, PassageInfo info);

  // The nearest scope above `widget`, or null.
  static PassageScope* maybeOf(const Gtk::Widget& widget);

  ScreenContext& context() const { return _context; }
  PassageSelection& selection() const { return _selection; }
  const PassageInfo& info() const { return _info; }

 private:
  ScreenContext& _context;
  PassageSelection& _selection;
  PassageInfo _info;
};

// The list's Gtk::ScrolledWindow as the scrollable of a scroll controller: attached while it
// lives; each change of its vertical offset notifies the controller.
class PassageScrollPort final : public ScrollPort {
 public:
  PassageScrollPort(Gtk::ScrolledWindow& window, PassageScrollController& controller);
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
  Glib::RefPtr<Gtk::Adjustment> adjustment() const { return _window.get_vadjustment(); }

 private:
  Gtk::ScrolledWindow& _window;
  PassageScrollController& _controller;
  sigc::connection _changed;
};

// The global box of a widget in toplevel coordinates, or nullopt while it is not shown or has
// no size.
std::optional<CvRect> toplevelBoxOf(const Gtk::Widget& widget);

// Opens the Bible reader at a reference tapped in prose. Until the app installs another, it
// opens the reader screen by name at the book, chapter and verse (1 without a verse).
using BibleRefOpener = std::function<void(ScreenContext&, const RefMatch&)>;
void setBibleRefOpener(BibleRefOpener opener);
void openProseRef(ScreenContext& context, const RefMatch& ref);

}  // namespace cv
