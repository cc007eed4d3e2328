// Every KJV verse that uses one Strong's code, under book headings, the words carrying the code
// in bold; a tap opens the reader at the verse.
#pragma once

#include <gtkmm.h>

#include <memory>
#include <string>
#include <vector>

#include "app_state.h"
#include "data/strongs.h"
#include "models/bible.h"
#include "platform/future.h"
#include "screens/screen_context.h"
#include "widgets/cv_app_bar.h"
#include "widgets/cv_lazy_list.h"
#include "widgets/reference_suggestions_model.h"

namespace cv {

// Main thread only. Loads the KJV and the Strong's index when built and keeps both for its
// life, so a memory-pressure eviction never empties an open list. When both are in memory
// already, the list shows in the screen's first frame.
//
// A code in more than kMaxListRows verses (H3068: 5,519) puts several consecutive entries in
// one list row, so the list never holds more than kMaxListRows rows.
class StrongsOccurrencesScreen : public Gtk::Box {
 public:
  static constexpr int kMaxListRows = 768;

  // `codeIndex` below 0 looks the code up by `title` ("H3068") once the index has loaded.
  StrongsOccurrencesScreen(ScreenContext& context, int codeIndex, std::string title);

  bool loaded() const { return _index != nullptr; }
  const std::vector<StrongsVerse>& verses() const { return _verses; }
  int codeIndex() const { return _codeIndex; }
  CvLazyList& list() { return _list; }
  Gtk::Label& countLabel() { return _count; }
  // Entries (verses) per list row: 1 up to kMaxListRows verses, more above.
  int entriesPerRow() const { return _perRow; }
  // The list row holding entry `i`.
  int rowOfEntry(int i) const { return i / _perRow; }
  // Entry `i`'s item (heading, entry, divider) while its list row is built, else null.
  Gtk::Widget* entryWidget(int i) const;

 private:
  void _load();
  void _takeKjv(const Future<std::shared_ptr<const Bible>>& kjv);
  void _takeIndex(const Future<std::shared_ptr<const StrongsIndex>>& index);
  void _loaded(std::shared_ptr<const StrongsIndex> index);
  void _refresh();
  std::unique_ptr<Gtk::Widget> _buildRow(int row);
  std::unique_ptr<Gtk::Widget> _buildEntry(int i);

  ScreenContext _context;
  int _codeIndex;
  std::string _title;
  std::shared_ptr<const Bible> _kjv;
  std::shared_ptr<const StrongsIndex> _index;
  std::vector<StrongsVerse> _verses;
  int _perRow = 1;
  BookNameLanguage _language = BookNameLanguage::english;
  std::string _typeface;
  CvAppBar _bar;
  Gtk::Label _count;
  Gtk::Stack _stack;
  Gtk::Box _loading{Gtk::ORIENTATION_VERTICAL, 16};
  Gtk::Spinner _spinner;
  CvLazyList _list;
  AppState::Subscription _sub;
};

}  // namespace cv
