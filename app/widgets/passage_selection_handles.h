// The selection handles of a prose screen: the shared selection handles shown for the scope's
// passage selection, as the layer of the passage stack right above the scrolling content.
#pragma once

#include <gtkmm.h>

#include <memory>

#include "platform/scoped_connection.h"
#include "widgets/passage_selection.h"
#include "widgets/selection_handles.h"

namespace cv {

class PassageScope;

// Main thread only. Made by the host for its passage stack (the overlay over the scrolling
// units, inside the PassageScope) and destroyed before the stack. While the stack is under a
// scope, the handles join the stack as its first layers above the content (below the action
// bar); only their hit boxes take input. Outside a scope it shows nothing. The scope's
// selection must outlive it.
class PassageSelectionHandles : public sigc::trackable {
 public:
  explicit PassageSelectionHandles(Gtk::Overlay& stack);
  ~PassageSelectionHandles();
  PassageSelectionHandles(const PassageSelectionHandles&) = delete;
  PassageSelectionHandles& operator=(const PassageSelectionHandles&) = delete;

  // The shared handles while the stack is under a scope, else null.
  SelectionHandles* handles() { return _handles.get(); }

 private:
  void _attachScope();
  void _update();
  SelectionHandlesInputs _inputs();

  Gtk::Overlay& _stack;
  PassageScope* _scope = nullptr;
  std::unique_ptr<SelectionHandles> _handles;
  Glib::RefPtr<Gtk::Adjustment> _adjustment;
  PassageNotifier::Listener _selectionListener;
  PassageNotifier::Listener _scrollListener;
  ScopedConnection _hierarchy;
  ScopedConnection _themeChanged;
};

}  // namespace cv
