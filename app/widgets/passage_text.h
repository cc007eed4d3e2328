// One selectable unit of a prose screen: its styled text with the whole-unit highlight, note
// ranges and icons, word marks, tinted matches and the selection laid over it, and the
// press-and-hold, drag and click gestures of passage selection.
#pragma once

#include <gtkmm.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app_state.h"
#include "platform/scoped_connection.h"
#include "text/layout_paragraph.h"
#include "widgets/cv_rich_text.h"
#include "widgets/passage_selection.h"
#include "widgets/passage_text_model.h"
#include "widgets/span_tree.h"

namespace cv {

class PassageScope;

// The reading text's base that a unit's span is flattened over: the serif at 17 px and 1.5
// lines, in the page's ink. Prose shown without a unit view takes it too, to look the same.
RichStyle passageBaseStyle(const Theme& theme);

// Main thread only. Without a PassageScope above it, shows the span as plain text with no
// gestures and no annotations. `span` must spell `text` exactly (UTF-16 units).
class PassageText : public Gtk::Overlay {
 public:
  static constexpr char32_t kNoteGlyph = 0xE745;  // edit_note

  PassageText(int unit, std::u16string text, Span span, std::vector<TextRange> matches = {});
  ~PassageText() override;

  int unit() const { return _unit; }
  CvRichText& textView() { return _text; }
  // The inline note icons' click targets, in note order.
  std::vector<Gtk::Button*> noteButtons() const { return _noteButtons; }

  // The gesture handlers, in the text view's coordinates; the gestures call them.
  void holdStarted(double x, double y);
  void holdMoved(double x, double y);
  void holdEnded();
  void clicked(double x, double y);

  // Re-derives every overlay from the selection and the state and lays the text out again.
  void restyle();
  // Shows a new span of the same text (links recoloured for a new theme, say). It must spell
  // the unit's text exactly.
  void setSpan(Span span);
  // The scope's state changed: lays the text out again only when what it shows differs.
  void stateChanged();
  // The scope is going away before this view: forget it.
  void scopeGone(PassageScope& scope);
  // How many times the text has been laid out (for tests and benchmarks).
  int builds() const { return _builds; }

 protected:
  void on_hierarchy_changed(Gtk::Widget* previous) override;
  void on_map() override;
  void on_unmap() override;

 private:
  CvPoint _global(double x, double y) const;
  void _attachScope();
  void _registerTargets();
  void _followLink(const std::optional<WordSelection>& selection);
  void _selectionChanged();
  std::optional<TextRange> _selectedHere(const std::optional<WordSelection>& selection) const;
  void _unregisterTargets();
  void _openNote(const std::string& key, const std::string& title);
  bool _iconPosition(Gtk::Widget* widget, Gdk::Rectangle& rect);
  void _detachScope();
  PassageUnitLayers _layers() const;
  void _show(PassageUnitLayers layers);

  int _unit;
  std::u16string _plain;
  Span _span;
  std::vector<TextRange> _matches;
  CvRichText _text;
  LayoutParagraph _paragraph;
  PassageScope* _scope = nullptr;
  std::shared_ptr<LayoutKey> _key;
  // The handle link this text is the target of while it holds an end of the selection; it
  // lives in the selection, which outlives its views.
  HandleLink* _link = nullptr;
  // The part of this unit the shown text marks as selected.
  std::optional<TextRange> _shownSelection;
  PassageNotifier::Listener _selectionListener;
  // What the shown text was built from, to tell whether a state change alters it.
  std::optional<PassageUnitLayers> _shown;
  PassageNotes _notes;
  std::vector<std::unique_ptr<Gtk::Button>> _ownedButtons;
  std::vector<Gtk::Button*> _noteButtons;
  std::vector<ScopedConnection> _clicks;  // one per note button
  std::vector<int> _noteOffsets;
  Glib::RefPtr<Gtk::GestureLongPress> _press;
  Glib::RefPtr<Gtk::GestureDrag> _drag;
  bool _holding = false;
  int _builds = 0;
};

}  // namespace cv
