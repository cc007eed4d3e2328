// The note editor, the note cards and the note button on a real X display: styles following
// the cursor, save, cancel, delete and blank saves, the compact layout, the cards a passage
// lists, and screenshots of the editor and a card.
#include <gtest/gtest.h>
#include <gdk/gdkkeysyms.h>
#include <gtkmm.h>

#include <string>
#include <vector>

#include "data/item_keys.h"
#include "platform/text.h"
#include "support/app_harness.h"
#include "support/ui_support.h"
#include "widgets/cv_dialog.h"
#include "widgets/note_action.h"
#include "widgets/note_card.h"
#include "widgets/note_editor.h"
#include "widgets/note_editor_model.h"

namespace cv {
namespace {

using test::AppWindow;
using test::findByName;
using test::runUntil;

// A null widget counts as not selected, so a wrong name passes an EXPECT_FALSE; the tests also
// expect true for the same names.
bool selected(Gtk::Widget* w) { return w != nullptr && w->get_style_context()->has_class("cv-selected"); }

// Builds a note with one span per run, in the order given. Masks combine with |, and without a
// reference the note's ref stays empty. The same helper makes both the stored notes and the
// expected ones.
RichNote styled(std::vector<std::pair<std::u16string, int>> runs, std::optional<std::string> ref = std::nullopt) {
  RichNote note;
  note.ref = std::move(ref);
  for (const auto& [t, mask] : runs) note.spans.push_back(makeNoteSpan(t, mask));
  return note;
}

// The editor open above a page of the current tab.
struct Editor {
  // Pushes a fresh page, opens the editor over it and pumps the main loop until the text field
  // holds the focus, since keys sent earlier would go elsewhere. The wait's result is dropped
  // here, so a test that needs the field checks view() itself.
  Editor(AppWindow& w, const std::string& key, const std::string& title,
         std::optional<std::string> reference = std::nullopt)
      : win(w) {
    page = Gtk::make_managed<Gtk::Label>("page");
    w.pushPage(*page);
    done = showNoteEditor(*page, w.state(), key, title, reference);
    runUntil([&] { return w.root().hasModal() && view() != nullptr && view()->is_focus(); }, 3000);
  }
  // Looked up anew on each call, so it is null once the editor has closed; find() then returns
  // null as well.
  CvModal* modal() { return win.root().topModal(); }
  Gtk::Widget* find(const std::string& name) { return modal() ? findByName(*modal(), name) : nullptr; }
  Gtk::TextView* view() { return dynamic_cast<Gtk::TextView*>(find("noteField")); }
  // Dereferences view() unchecked: call it only while the editor is open.
  Glib::RefPtr<Gtk::TextBuffer> buffer() { return view()->get_buffer(); }
  // Offsets count characters, not bytes or UTF-16 units. Placing the cursor also drops any
  // selection.
  void cursorAt(int offset) { buffer()->place_cursor(buffer()->get_iter_at_offset(offset)); }
  // Emits the button's signal directly, with no pointer event. The ASSERT leaves only this helper,
  // so the calling test runs on after a missing button.
  void click(const std::string& name) {
    auto* b = dynamic_cast<Gtk::Button*>(find(name));
    ASSERT_NE(b, nullptr) << name;
    b->clicked();
  }
  // Waits for both signs of the end: the modal gone from the root and the future from
  // showNoteEditor ready. Tests read the stored note only after this.
  bool closed() {
    return runUntil([&] { return !win.root().hasModal() && done.isReady(); }, 3000);
  }
  // Looks at the character that follows the offset: in "plain bold", offset 6 is the "b". The tag
  // must be in the buffer's table under this name.
  bool taggedAt(int offset, const char* tag) {
    return buffer()->get_iter_at_offset(offset).has_tag(buffer()->get_tag_table()->lookup(tag));
  }

  // A reference, so the AppWindow has to outlive the Editor; the tests declare it first.
  AppWindow& win;
  Gtk::Label* page = nullptr;
  Future<void> done;
};

TEST(NoteEditor, BoldFollowsTheCursorAndTypedTextTakesThePendingStyle) {
  AppWindow w;
  const std::string key = bibleKey(43, 3);
  // "plain " takes offsets 0 to 5 and "bold" 6 to 9, which the offsets below rely on.
  w.state().setRichNote(key, styled({{u"plain ", 0}, {u"bold", note_mask::bold}}));
  Editor e(w, key, "John 3");
  ASSERT_NE(e.view(), nullptr);
  EXPECT_EQ(dynamic_cast<Gtk::Label*>(e.find("noteHeading"))->get_text(), "John 3");
  EXPECT_TRUE(e.taggedAt(7, "bold"));
  EXPECT_FALSE(e.taggedAt(2, "bold"));

  EXPECT_TRUE(selected(e.find("noteBold")));  // the cursor starts at the end, after "bold"
  e.cursorAt(3);
  EXPECT_FALSE(selected(e.find("noteBold")));
  // Between "bo" and "ld", with bold on both sides.
  e.cursorAt(8);
  EXPECT_TRUE(selected(e.find("noteBold")));

  // The arrow keys move the cursor; typed keys land at it.
  e.cursorAt(6);  // after "plain ": plain
  // At this boundary the next character is bold but the one before is a plain space: the button
  // follows the character before the cursor.
  EXPECT_FALSE(selected(e.find("noteBold")));
  // With nothing selected the click changes no text; it only sets the style that the next typed
  // characters take.
  e.click("noteItalic");
  EXPECT_TRUE(selected(e.find("noteItalic")));
  // Two keys, because the pending style must outlast the first insertion. The letters land at
  // offsets 6 and 7 and push "bold" to 8 to 11.
  for (guint k : {GDK_KEY_x, GDK_KEY_y}) w.sendKey(k);
  EXPECT_EQ(e.buffer()->get_text(), "plain xybold");
  EXPECT_TRUE(e.taggedAt(6, "italic"));
  EXPECT_TRUE(e.taggedAt(7, "italic"));
  EXPECT_FALSE(e.taggedAt(8, "italic"));
  w.sendKey(GDK_KEY_Right);  // into "bold": the pending style is forgotten
  EXPECT_FALSE(selected(e.find("noteItalic")));
  EXPECT_TRUE(selected(e.find("noteBold")));

  // An emoji typed next to styled text keeps one style.
  e.cursorAt(0);
  // Again a pending style, this time at the very start, where no character precedes the cursor.
  e.click("noteUnderline");
  // The emoji is one character in the buffer but a surrogate pair in the note's UTF-16 text, so
  // both halves have to end up in the same span.
  e.buffer()->insert_interactive_at_cursor("🙏");
  e.click("noteSave");
  ASSERT_TRUE(e.closed());
  const RichNote* saved = w.state().richNote(key);
  ASSERT_NE(saved, nullptr);
  // Compares the note as a whole: neighbouring styles must neither merge nor spill over, and "xy"
  // is italic without taking bold from the text after it.
  EXPECT_EQ(*saved, styled({{u"🙏", note_mask::underline},
                            {u"plain ", 0},
                            {u"xy", note_mask::italic},
                            {u"bold", note_mask::bold}}));
}

TEST(NoteEditor, SaveCancelAndDeleteOfNonBlankNotes) {
  AppWindow w;
  // The anchor counts verses from 0, so ":2-2" goes with the reference "John 3:3".
  const std::string key = bibleKey(43, 3) + ":2-2";
  {
    // The last argument is the reference, which the save stores along with the text, as checked
    // below.
    Editor e(w, key, "John 3:3", std::string("John 3:3"));
    EXPECT_EQ(e.find("noteDelete"), nullptr) << "no note yet";
    EXPECT_TRUE(e.find("noteHint")->get_visible());
    e.buffer()->insert_interactive_at_cursor("Born again", true);
    EXPECT_FALSE(e.find("noteHint")->get_visible());
    e.click("noteSave");
    ASSERT_TRUE(e.closed());
  }
  ASSERT_NE(w.state().richNote(key), nullptr);
  EXPECT_EQ(w.state().richNote(key)->plainText(), u"Born again");
  EXPECT_EQ(w.state().richNote(key)->ref, "John 3:3");
  {
    // Without a reference the heading is the stored note's reference; Cancel keeps the note.
    Editor e(w, key, "Card title");
    EXPECT_EQ(dynamic_cast<Gtk::Label*>(e.find("noteHeading"))->get_text(), "John 3:3");
    ASSERT_NE(e.find("noteDelete"), nullptr);
    // Alters the buffer only; the store must still hold "Born again" after Cancel.
    e.buffer()->set_text("changed");
    e.click("noteCancel");
    ASSERT_TRUE(e.closed());
  }
  EXPECT_EQ(w.state().richNote(key)->plainText(), u"Born again");
  {
    Editor e(w, key, "Card title");
    e.click("noteDelete");
    ASSERT_TRUE(e.closed());
  }
  EXPECT_EQ(w.state().richNote(key), nullptr);

  // A blank note at opening has no Delete; a blank save removes a stored note.
  RichNote blank = styled({{u"  \n ", 0}});
  // Stores real text first, so the blank save has something to remove.
  w.state().setRichNote(key, RichNote::plain(u"text"));
  {
    Editor e(w, key, "t");
    // Spaces, newlines and tabs alone count as blank, so saving them leaves no entry rather than
    // an empty note.
    e.buffer()->set_text(" \n\t ");
    e.click("noteSave");
    ASSERT_TRUE(e.closed());
  }
  EXPECT_EQ(w.state().richNote(key), nullptr);
}

// Runs the editor once on each side of the switch: 380 pixels high must give the compact layout,
// 900 the normal one.
TEST(NoteEditor, CompactLayoutInALowWindow) {
  for (int height : {380, 900}) {
    SCOPED_TRACE(height);
    AppWindow w(560, height);
    Editor e(w, bibleKey(1, 1), "Genesis 1");
    auto* dialog = dynamic_cast<CvDialog*>(e.modal());
    ASSERT_NE(dialog, nullptr);
    const bool compact = height < 400;
    // The layout depends on the height the dialog gets, so the switch is waited for before the
    // button's place is checked.
    EXPECT_TRUE(runUntil([&] { return dialog->compact() == compact; }, 3000));
    Gtk::Widget* body = e.find("noteEditorBody");
    Gtk::Widget* save = e.find("noteSave");
    ASSERT_NE(save, nullptr);
    // Compact: the buttons sit in the scrolling content below the field; else in the action row.
    EXPECT_EQ(save->is_ancestor(*body->get_parent()), compact);
    // The lower edge of Save in window coordinates. Until the button is mapped and its position
    // can be translated, the result is 1048576, far above either height, so the wait below cannot
    // pass early.
    const auto bottom = [&] {
      int x = 0, y = 0;
      if (!save->get_mapped() || !save->translate_coordinates(w.window, 0, 0, x, y)) return 1 << 20;
      return y + save->get_allocated_height();
    };
    EXPECT_TRUE(runUntil([&] { return bottom() <= height; }, 3000)) << "the buttons stay in the window: " << bottom();
    if (compact) w.screenshot("note_editor_compact");
    e.click("noteCancel");
    EXPECT_TRUE(e.closed());
  }
}

TEST(NoteCards, ListThePassageNoteThenItsAnchoredNotes) {
  AppWindow w;
  AppState& s = w.state();
  const std::string ch = bibleKey(43, 3);
  const std::string hymn = hymnKey("new", 12);
  // Anchors are listed by number: 5 comes before 15, though as plain strings ":15" would sort
  // before ":5".
  s.setRichNote(ch + ":5.0-5.9", styled({{u"words", 0}}, "John 3:6"));
  s.setRichNote(ch + ":15-16", styled({{u"Whosoever ", 0}, {u"believeth", note_mask::bold}}, "John 3:16-17"));
  // Shares the chapter's prefix, but its suffix is no verse range, so no card lists it.
  s.setRichNote(ch + ":no-anchor", RichNote::plain(u"skipped"));
  s.setRichNote(hymn, RichNote::plain(u"The hymn's own note"));
  s.setRichNote(hymn + ":0-1", RichNote::plain(u"not listed for a hymn"));

  auto* page = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  auto* chapter = Gtk::make_managed<NoteCard>(s, ch, "John 3");
  auto* hymnCard = Gtk::make_managed<NoteCard>(s, hymn, "Hymn 12");
  auto* empty = Gtk::make_managed<NoteCard>(s, bibleKey(1, 1), "Genesis 1");
  page->set_margin_start(16);
  page->set_margin_end(16);
  page->pack_start(*chapter, Gtk::PACK_SHRINK);
  page->pack_start(*hymnCard, Gtk::PACK_SHRINK);
  page->pack_start(*empty, Gtk::PACK_SHRINK);
  w.pushPage(*page);

  // Read without pumping the main loop: a card knows its keys as soon as it is built.
  EXPECT_EQ(chapter->noteKeys(), (std::vector<std::string>{ch + ":5.0-5.9", ch + ":15-16"}));
  EXPECT_EQ(hymnCard->noteKeys(), (std::vector<std::string>{hymn}));
  EXPECT_TRUE(empty->noteKeys().empty());
  EXPECT_FALSE(empty->get_visible()) << "no note: nothing shown";
  EXPECT_TRUE(chapter->get_visible());

  // A new passage note comes first, at once.
  s.setRichNote(ch, styled({{u"On the new birth", note_mask::italic}}));
  EXPECT_EQ(chapter->noteKeys(), (std::vector<std::string>{ch, ch + ":5.0-5.9", ch + ":15-16"}));
  // Collects the reference lines in card order. Three cards give only two labels, so refs[1]
  // belongs to the third card, ":15-16".
  std::vector<Gtk::Label*> refs;
  for (Gtk::Widget* child : chapter->get_children()) {
    if (auto* ref = dynamic_cast<Gtk::Label*>(findByName(*child, "noteCardRef"))) refs.push_back(ref);
  }
  ASSERT_EQ(refs.size(), 2u) << "the passage note has no reference line";
  EXPECT_EQ(refs[1]->get_text(), "John 3:16-17");
  // Gives the cards time to be laid out before the screenshot; the test does not fail if they stay
  // lower.
  runUntil([&] { return chapter->get_allocated_height() > 100; }, 2000);
  const std::string shot = w.screenshot("note_cards_light");
  EXPECT_TRUE(Glib::file_test(shot, Glib::FILE_TEST_EXISTS));

  // Tapping a card opens the editor on that note, headed by its reference.
  chapter->openCard(2);
  ASSERT_TRUE(runUntil([&] { return w.root().hasModal(); }, 2000));
  auto* heading = dynamic_cast<Gtk::Label*>(findByName(*w.root().topModal(), "noteHeading"));
  ASSERT_NE(heading, nullptr);
  EXPECT_EQ(heading->get_text(), "John 3:16-17");
  auto* del = dynamic_cast<Gtk::Button*>(findByName(*w.root().topModal(), "noteDelete"));
  ASSERT_NE(del, nullptr);
  del->clicked();
  ASSERT_TRUE(runUntil([&] { return !w.root().hasModal(); }, 2000));
  EXPECT_EQ(chapter->noteKeys(), (std::vector<std::string>{ch, ch + ":5.0-5.9"}));
}

// A note of any length shows a few lines on its card, laid out from a bounded text; the editor
// a tap opens holds all of it.
TEST(NoteCards, AHugeNoteShowsABoundedPreview) {
  AppWindow w;
  AppState& s = w.state();
  const std::string ch = bibleKey(43, 3);
  // Each repeat is 30 UTF-16 units but 29 characters, the emoji being a surrogate pair. The loop
  // stops after 6667 repeats, at 200010 units and 193343 characters.
  std::u16string huge;
  while (huge.size() < 200000) huge += u"For God so loved the world \U0001F600 ";
  s.setRichNote(ch + ":15-15", styled({{huge, 0}}, "John 3:16"));
  auto* card = Gtk::make_managed<NoteCard>(s, ch, "John 3");
  w.pushPage(*card);
  ASSERT_TRUE(runUntil([&] { return card->get_allocated_height() > 40; }, 20000));
  auto* body = dynamic_cast<Gtk::Label*>(findByName(*card, "noteCardText"));
  ASSERT_NE(body, nullptr);
  const Glib::ustring shown = body->get_text();
  // The limit is in UTF-16 units while size() counts characters, which are never more than the
  // units. The extra 1 is the ellipsis.
  EXPECT_LE(shown.size(), kNotePreviewUnits + 1);
  // More than 100 characters rules out a preview that is nearly empty; the ellipsis marks that
  // text was cut.
  EXPECT_TRUE(shown.size() > 100 && shown.raw().ends_with("\u2026")) << shown.size();
  // Counts lines after wrapping, so this bounds the card's height and not just its text.
  EXPECT_LE(body->get_layout()->get_line_count(), 24);

  card->openCard(0);
  ASSERT_TRUE(runUntil([&] { return w.root().hasModal(); }, 20000));
  auto* field = dynamic_cast<Gtk::TextView*>(findByName(*w.root().topModal(), "noteField"));
  ASSERT_NE(field, nullptr);
  // Both sides count characters, so the full 193343 are expected in the field.
  EXPECT_EQ(std::size_t(field->get_buffer()->get_char_count()),
            Glib::ustring(text::toU8(huge)).size());
  dynamic_cast<Gtk::Button*>(findByName(*w.root().topModal(), "noteCancel"))->clicked();
  EXPECT_TRUE(runUntil([&] { return !w.root().hasModal(); }, 20000));
}

TEST(NoteAction, FlipsWithThePassageNote) {
  AppWindow w;
  AppState& s = w.state();
  const std::string key = hymnKey("new", 3);
  auto* page = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  auto* action = Gtk::make_managed<NoteAction>(s, key, "Hymn 3");
  page->pack_start(*action, Gtk::PACK_SHRINK);
  w.pushPage(*page);
  EXPECT_FALSE(action->showsNote());
  EXPECT_EQ(action->icon().glyph(), NoteAction::kAddNoteGlyph);
  EXPECT_EQ(action->get_tooltip_text(), "Note");

  s.setRichNote(key, RichNote::plain(u"sung at a wedding"));
  EXPECT_TRUE(action->showsNote());
  EXPECT_EQ(action->icon().glyph(), NoteAction::kHasNoteGlyph);
  s.setRichNote(key + ":0-0", RichNote::plain(u"an anchored note is not the passage's"));
  // Blank text counts as no note, and the anchored note stored just before must not keep the
  // button in its "has note" state.
  s.setRichNote(key, RichNote::plain(u"   "));
  EXPECT_FALSE(action->showsNote());

  action->clicked();  // opens the editor on the passage note
  ASSERT_TRUE(runUntil([&] { return w.root().hasModal(); }, 2000));
  auto* heading = dynamic_cast<Gtk::Label*>(findByName(*w.root().topModal(), "noteHeading"));
  ASSERT_NE(heading, nullptr);
  EXPECT_EQ(heading->get_text(), "Hymn 3");
  w.sendKey(GDK_KEY_Escape);
  EXPECT_TRUE(runUntil([&] { return !w.root().hasModal(); }, 2000));
}

TEST(NoteEditor, Screenshot) {
  AppWindow w;
  const std::string key = bibleKey(43, 3) + ":15-16";
  w.state().setRichNote(key, styled({{u"For God so loved the world ", 0},
                                     {u"that he gave", note_mask::bold},
                                     {u" his only begotten Son 🙏 ", 0},
                                     {u"whosoever", note_mask::italic | note_mask::underline}},
                                    "John 3:16-17"));
  // The stored reference heads the editor here, not the title passed in.
  Editor e(w, key, "John 3");
  const std::string shot = w.screenshot("note_editor_light");
  EXPECT_TRUE(Glib::file_test(shot, Glib::FILE_TEST_EXISTS));
}

}  // namespace
}  // namespace cv
