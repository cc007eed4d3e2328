// The note cards at the end of a passage: its own note, then its notes on verses and words.
#pragma once

#include <gtkmm.h>

#include <string>
#include <vector>

#include "app_state.h"
#include "models/records.h"
#include "widgets/cv_row_box.h"

namespace cv {

// Shows nothing (zero size) when the passage has no note. Rebuilds only when the passage's
// notes change. Tapping a card opens the note editor on that card's note. Main thread only;
// `state` outlives the card.
class NoteCard : public CvRowBox {
 public:
  NoteCard(AppState& state, std::string itemKey, std::string title);

  // The note keys of the cards shown, in order.
  std::vector<std::string> noteKeys() const;
  // Opens the editor as a tap on card `index` does.
  void openCard(std::size_t index);

  // Pango attributes for a note's runs over the UTF-8 form of its text.
  static Pango::AttrList attributesOf(const RichNote& note);

 private:
  struct Shown {
    std::string key;
    std::string title;
    RichNote note;
    bool operator==(const Shown&) const = default;
  };
  std::vector<Shown> _collect() const;
  void _refresh();
  Gtk::Widget& _buildCard(const Shown& shown);

  AppState& _state;
  std::string _itemKey;
  std::string _title;
  std::vector<Shown> _shown;
  AppState::Subscription _watch;
};

}  // namespace cv
