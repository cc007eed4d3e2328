// A stack of routes: pages, and above them bottom sheets and dialogs that return a result.
#pragma once

#include <gtkmm.h>

#include <any>
#include <functional>
#include <optional>
#include <vector>

#include "platform/future.h"
#include "platform/timer.h"
#include "widgets/cv_modal.h"

namespace cv {

// A page that may answer a back request itself, for example by clearing a selection first.
class CvBackVeto {
 public:
  virtual ~CvBackVeto() = default;
  // True when the page consumed the request and stays.
  virtual bool consumeBack() = 0;

 protected:
  CvBackVeto() = default;
  CvBackVeto(const CvBackVeto&) = default;
  CvBackVeto& operator=(const CvBackVeto&) = default;
};

// Main thread only. Pages and modals handed in must be managed (Gtk::make_managed); the
// navigator owns them from then on and destroys each one when it is popped.
class CvNavigator : public Gtk::Overlay {
 public:
  explicit CvNavigator(Gtk::Widget& rootPage);
  // A navigator whose first page comes later, from setRootPage, so the page can be built with
  // the navigator it lives on. Nothing else may be called before that.
  CvNavigator();
  ~CvNavigator() override;

  // Sets the first page of a navigator made without one; once only.
  void setRootPage(Gtk::Widget& rootPage);

  // Pages. While a modal is open the page stands above it (and above every open modal), so a
  // sheet can open a page and be back when that page is popped; otherwise it goes on the stack.
  void push(Gtk::Widget& page);
  // Puts `page` in the place of the top page (a neighbour opened from a page, say): the old
  // page goes as on a pop, the depth stays. A page standing above the modals is replaced
  // there. At the root, with no page above it, `page` is pushed instead: the root stays.
  void replace(Gtk::Widget& page);
  // Pushes `page`; the future completes, later on the main loop, once the page is gone: popped
  // (when it is destroyed after its transition), replaced, or taken down with the navigator.
  Future<void> pushUntilPopped(Gtk::Widget& page);
  // Pops the top route: a page standing above the modals, else the top modal, else the top
  // page. False at the root.
  bool pop();
  // A back request: like pop(), except that a top page that is a CvBackVeto may consume it
  // (true then, nothing popped). popToRoot() asks no page.
  bool requestPop();
  // Closes every modal and pops every page above the first (those above modals included).
  void popToRoot();
  int pageCount() const { return static_cast<int>(_pages.size()); }
  Gtk::Widget& rootPage() const { return *_pages.front(); }
  Gtk::Widget& topPage() const { return *_pages.back(); }
  const std::vector<Gtk::Widget*>& pages() const { return _pages; }
  // The index of the page that holds `w` (0 for the root; a page standing above the modals
  // counts after the stack's pages), or -1 when no page of this navigator holds it.
  int pageIndexOf(const Gtk::Widget& w) const;

  // Modals: shown above the pages, each over its own scrim. The future completes, later on the
  // main loop, with the value the modal closed with (empty when dismissed).
  Future<std::any> present(CvModal& modal);
  // The same, typed: nullopt when dismissed.
  template <class T>
  Future<std::optional<T>> presentFor(CvModal& modal) {
    return present(modal).then([](const std::any& r) { return cvResultAs<T>(r); });
  }
  bool hasModal() const { return !_modals.empty(); }
  CvModal* topModal() const { return _modals.empty() ? nullptr : _modals.back(); }
  int modalCount() const { return static_cast<int>(_modals.size()); }
  // Closes the top modal when it is dismissible (Escape, scrim). False when none was closed.
  bool dismissTopModal();

  // Pages pushed while a modal was open, bottom first. Closing a modal also pops the pages
  // that stand above it.
  int abovePageCount() const { return static_cast<int>(_above.size()); }
  Gtk::Widget* topAbovePage() const { return _above.empty() ? nullptr : _above.back().page; }
  // Whether the top route is such a page (rather than a modal).
  bool pageOnTop() const { return !_above.empty() && _above.back().modalsBelow == _modals.size(); }

  // A system back request: the top modal (when dismissible), else the top page. At the root,
  // asks the root back handler (the shell pops its tab there and decides about quitting).
  // True when something handled it.
  bool handleBack();
  void setRootBackHandler(std::function<bool()> handler) { _rootBack = std::move(handler); }

  // Emitted after any push, pop or modal change.
  sigc::signal<void()>& signal_changed() { return _changed; }

  // Page transitions (0 turns them off, as tests may do).
  void setTransitionDuration(int ms);

  // The navigator nearest above `w`, or the outermost one.
  static CvNavigator* of(const Gtk::Widget& w);
  static CvNavigator* rootOf(const Gtk::Widget& w);

 private:
  friend class CvModal;
  void closeModal(CvModal& modal, std::any result);
  void forgetModal(CvModal& modal);
  void flushRemoved();
  bool positionPanel(Gtk::Overlay& layer, CvModal& modal, Gdk::Rectangle& rect);
  void pushAbove(Gtk::Widget& page);
  void popAbove();
  void scheduleFlush();

  Gtk::Stack _stack;
  std::vector<Gtk::Widget*> _pages;
  std::vector<CvModal*> _modals;
  std::vector<Gtk::Overlay*> _layers;      // one per open modal, in the same order
  std::vector<Gtk::Overlay*> _deadLayers;  // layers of closed modals, removed later
  std::vector<Gtk::Widget*> _leaving;  // popped pages kept until the transition ends
  struct AbovePage {
    Gtk::EventBox* layer;  // the page's full-size, opaque holder in the overlay
    Gtk::Widget* page;
    std::size_t modalsBelow;  // the modals open when it was pushed
  };
  std::vector<AbovePage> _above;
  std::vector<Gtk::EventBox*> _deadAbove;  // holders of popped above-pages, removed later
  Timer _removeTimer;
  int _transitionMs = 200;
  std::function<bool()> _rootBack;
  sigc::signal<void()> _changed;
};

}  // namespace cv
