// The doctrine lesson editor: title, memory verse, aim and the text blocks of one lesson in one
// language, saved as this device's edit of it.
#pragma once

#include <gtkmm.h>

#include <optional>
#include <string>
#include <vector>

#include "app_state.h"
#include "models/lesson.h"
#include "platform/scoped_connection.h"
#include "routes/screen_context.h"
#include "screens/devotion/lesson_edit_model.h"
#include "widgets/cv_app_bar.h"
#include "widgets/cv_row_box.h"

namespace cv {

// Main thread only. Back discards what was typed.
class LessonEditScreen : public Gtk::Box {
 public:
  // `lesson`: as the lesson page found it, without the user's edit.
  LessonEditScreen(ScreenContext& context, int number, std::string lang, Lesson lesson);

  int blockCount() const { return static_cast<int>(_blocks.size()); }
  Gtk::Entry& titleField() { return _title; }
  // Shown under the title while a save was refused for want of one.
  Gtk::Label& titleError() { return _titleError; }
  Gtk::ScrolledWindow& pageScroller() { return _scroller; }
  Gtk::TextView& blockField(int index) { return *_blocks[static_cast<std::size_t>(index)].field; }
  // Chooses `value` ("p", "head", "day") as a click on its segment does; choosing the selected
  // one again clears the choice, which sets "p".
  void clickBlockType(int index, const std::string& value);
  // The segment selected for block `index`, or "" for a stored type the choice lacks.
  std::string selectedBlockType(int index) const;
  const std::string& blockTypeValue(int index) const { return _blocks[static_cast<std::size_t>(index)].entry.type; }
  Gtk::Widget* revertButton() { return _revert; }
  Gtk::ScrolledWindow& memoryVerseFrame() { return _memoryFrame; }
  Gtk::TextView& memoryVerseField() { return _memoryVerse; }
  Gtk::ScrolledWindow& blockFrame(int index) { return *_blocks[static_cast<std::size_t>(index)].frame; }

  void addParagraph();
  void removeBlock(int index);
  void save();
  void revert();

 protected:
  void on_map() override;

 private:
  struct Block {
    LessonEditEntry entry;
    std::vector<Gtk::ToggleButton*> segments;  // in the order of the type items
    Gtk::TextView* field = nullptr;
    Gtk::ScrolledWindow* frame = nullptr;
    ScopedConnection lineLimits;  // keeps the field's height limits to its lines
  };
  void _rebuildBlocks();
  Gtk::Widget& _blockEditor(std::size_t index);
  void _onTypeToggled(Block& block, std::size_t segment);
  // Keeps `frame` between `minLines` and `maxLines` lines of `view`'s text.
  static sigc::connection _limitLines(Gtk::ScrolledWindow& frame, Gtk::TextView& view, int minLines, int maxLines);
  void _close();
  // Puts `view` in `frame` as an outlined field that grows with its text; the wheel over it goes
  // on to the page wherever the field cannot move that way.
  void _outlineTextField(Gtk::ScrolledWindow& frame, Gtk::TextView& view);

  ScreenContext _context;
  int _number;
  std::string _lang;
  Lesson _lesson;
  bool _revertKeepsIndices = false;
  CvAppBar _bar;
  Gtk::Widget* _revert = nullptr;
  Gtk::ScrolledWindow _scroller;
  Gtk::Box _inset{Gtk::ORIENTATION_VERTICAL};  // holds the bottom inset, the column the padding
  Gtk::Box _column{Gtk::ORIENTATION_VERTICAL, 12};
  Gtk::Entry _title;
  Gtk::Label _titleError;
  Gtk::TextView _memoryVerse;
  Gtk::ScrolledWindow _memoryFrame;
  Gtk::TextView _aim;
  Gtk::ScrolledWindow _aimFrame;
  CvRowBox _blockBox{Gtk::ORIENTATION_VERTICAL, 12};
  std::vector<Block> _blocks;
  bool _syncingTypes = false;
};

}  // namespace cv
