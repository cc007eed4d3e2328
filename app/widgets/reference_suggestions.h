// The go-to-reference card shown above search results, and opening the reader at a parsed
// reference.
#pragma once

#include <gtkmm.h>

#include <string>
#include <vector>

#include "app_state.h"
#include "data/bible_reference.h"
#include "routes/screen_args.h"
#include "routes/screen_context.h"
#include "widgets/cv_row_box.h"
#include "widgets/reference_suggestions_model.h"

namespace cv {

// The verse counts of the Bibles in memory, as the card and the reader's opening verse use them.
VerseCountFn verseCountIn(const AppState& app);

// The reader's arguments for m: "book", "chapter", and "verse" unless the chapter's top.
ScreenArgs bibleRefArgs(const VerseCountFn& verseCount, const RefMatch& m);

// Pushes the Bible reader on `context`'s stack at m's book and chapter, and at its verse moved
// into the chapter (none for verse 1, which opens the chapter at its top). The end verse is not
// passed. Returns the reader's page, or nullptr when no reader is registered.
Gtk::Widget* openBibleRef(ScreenContext& context, const RefMatch& m);

// Main thread only. Shows nothing for a blank query; the not-found line (when asked for) for a
// text shaped like a reference that names no book; else a card with one row per candidate,
// and a tap on a row opens it. Follows the state (names by the primary version's language,
// verse counts of the Bibles in memory).
class ReferenceSuggestions : public Gtk::Box {
 public:
  ReferenceSuggestions(ScreenContext& context, bool showNotFound);

  // The field's text and its candidates (usually parseBibleReference of it).
  void setQuery(std::vector<RefMatch> matches, const Glib::ustring& query);

  const ReferenceSuggestionsView& view() const { return _view; }
  // The row buttons, in candidate order.
  const std::vector<Gtk::Button*>& rowButtons() const { return _rowButtons; }

 private:
  void _refresh();

  ScreenContext _context;
  bool _showNotFound;
  std::vector<RefMatch> _matches;
  std::u16string _query;
  ReferenceSuggestionsView _view;
  bool _first = true;
  Gtk::Box _notFound{Gtk::ORIENTATION_HORIZONTAL, 8};
  Gtk::Box _card{Gtk::ORIENTATION_VERTICAL};
  Gtk::Label _header;
  CvRowBox _rows{Gtk::ORIENTATION_VERTICAL};
  std::vector<Gtk::Button*> _rowButtons;
  AppState::Subscription _sub;
};

}  // namespace cv
