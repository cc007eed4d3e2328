// The note editor's styled-text model (typing, toggles, pastes, emoji), note keys of verse and
// word notes, a passage's anchored notes and the compact rule.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "data/item_keys.h"
#include "support/app_state_harness.h"
#include "platform/text.h"
#include "widgets/note_editor_model.h"

namespace cv {
namespace {

using detail::NoteController;
using text::u16;
using Sel = NoteController::Selection;

constexpr int B = note_mask::bold;
constexpr int I = note_mask::italic;
constexpr int U = note_mask::underline;

// What a text field reports when the user types `s` over the selection.
void type(NoteController& c, std::string_view s) {
  const std::u16string in = u16(s);
  const Sel sel = c.selection();
  std::u16string t = c.text();
  // The offsets are cast to unsigned, so the selection must lie inside the text: a start of -1
  // would become a huge position and make replace throw.
  t.replace(static_cast<std::size_t>(sel.start()), static_cast<std::size_t>(sel.end() - sel.start()), in);
  const int at = sel.start() + static_cast<int>(in.size());
  // The controller is handed the whole new text and a caret behind the insertion, never the edit
  // itself, so it has to work out what changed. Typing "xyz" at 3 in "abcdef" passes "abcxyzdef"
  // with the caret at 6.
  c.setValue(t, {at, at});
}
void cursor(NoteController& c, int at) { c.setSelection({at, at}); }
void select(NoteController& c, int a, int b) { c.setSelection({a, b}); }

NoteController plainNote(std::string_view s) {
  const RichNote note = RichNote::plain(u16(s));
  // The note dies when this returns, so the controller must not read through the pointer
  // afterwards.
  return NoteController(&note);
}

// One scenario on a fresh "abcdef": the edit to make and the runs expected after it. Neighbouring
// characters of equal mask are expected as one run.
struct EditCase {
  const char* name;
  std::function<void(NoteController&)> edit;
  std::vector<NoteRun> runs;
};

TEST(NoteController, EditsKeepEachCharactersStyle) {
  const std::vector<EditCase> cases = {
      {"Bold at a cursor in plain text, then typing",
       [](NoteController& c) {
         // A toggle with nothing selected changes no character. It sets a pending mask, which the
         // next insertion takes.
         cursor(c, 3);
         c.toggleFlag(B);
         type(c, "xyz");
       },
       {{u"abc", 0}, {u"xyz", B}, {u"def", 0}}},
      {"a moved cursor forgets the pending style and continues the one before it",
       [](NoteController& c) {
         cursor(c, 3);
         c.toggleFlag(B);
         type(c, "xy");
         // The text is now "abcxydef". The "1" goes between x and y and turns bold from the x
         // before it; that makes "abcx1ydef", where offset 7 lies just after the plain d.
         cursor(c, 4);  // between the two bold letters
         type(c, "1");
         cursor(c, 7);  // after the plain "d"
         type(c, "2");
       },
       {{u"abc", 0}, {u"x1y", B}, {u"d2ef", 0}}},
      {"Bold over a partly bold range makes all of it bold",
       [](NoteController& c) {
         select(c, 1, 3);
         c.toggleFlag(B);
         // Only b and c of "abcd" are bold here. A toggle clears the flag only when every selected
         // character has it, so this one sets it on all four.
         select(c, 0, 4);
         c.toggleFlag(B);
       },
       {{u"abcd", B}, {u"ef", 0}}},
      {"Bold twice over a range leaves it plain",
       [](NoteController& c) {
         select(c, 1, 3);
         c.toggleFlag(B);
         select(c, 0, 4);
         c.toggleFlag(B);
         // Now all of "abcd" is bold, so the same call clears the flag.
         c.toggleFlag(B);
       },
       {{u"abcdef", 0}}},
      {"typing over a bold word takes the style before the selection",
       [](NoteController& c) {
         select(c, 2, 4);
         c.toggleFlag(B);
         // The replaced "cd" was bold, but the new letters take the mask of the plain b in front
         // of the selection.
         type(c, "XY");
       },
       {{u"abXYef", 0}}},
      {"a paste at the start is plain",
       [](NoteController& c) {
         select(c, 0, 6);
         c.toggleFlag(I);
         // At offset 0 there is no character to continue, so the insertion is plain although all
         // the text after it is italic.
         cursor(c, 0);
         type(c, "pasted ");
       },
       {{u"pasted ", 0}, {u"abcdef", I}}},
      {"a paste at the start after a toggle takes the toggled style",
       [](NoteController& c) {
         cursor(c, 0);
         c.toggleFlag(U);
         type(c, "pasted ");
       },
       {{u"pasted ", U}, {u"abcdef", 0}}},
      {"a deleted range takes its masks with it",
       [](NoteController& c) {
         select(c, 2, 4);
         c.toggleFlag(B | I);
         select(c, 1, 3);
         // Typing nothing over 1..3 removes "bc". The d keeps bold italic only if the masks are
         // removed at the same offsets as the letters.
         type(c, "");
       },
       {{u"a", 0}, {u"d", B | I}, {u"ef", 0}}},
  };
  for (const EditCase& tc : cases) {
    SCOPED_TRACE(tc.name);
    NoteController c = plainNote("abcdef");
    tc.edit(c);
    EXPECT_EQ(c.runs(), tc.runs);
  }
}

TEST(NoteController, AnEmojiKeepsOneMaskWhenANeighbouringEmojiIsTyped) {
  // Both emoji share their high surrogate: a unit-wise prefix would end inside the pair.
  NoteController c = plainNote("😀 great");
  cursor(c, 0);
  c.toggleFlag(B);
  // The old text starts D83D DE00, the new one D83D DE4F D83D DE00. Matching single units would
  // take DE4F D83D as the insertion and put bold on halves of two different emoji.
  type(c, "🙏");
  EXPECT_EQ(c.runs(), (std::vector<NoteRun>{{u"🙏", B}, {u"😀 great", 0}}));
  const RichNote note = *c.toRichNote(std::nullopt);
  EXPECT_EQ(note.plainText(), u"🙏😀 great");

  // Replacing one emoji by another at the end keeps the style before it.
  NoteController d = plainNote("ok 😀");
  select(d, 0, 5);
  d.toggleFlag(I);
  d.setValue(u"ok 🙏", {5, 5});
  EXPECT_EQ(d.runs(), (std::vector<NoteRun>{{u"ok 🙏", I}}));
}

TEST(NoteController, SpansBecomeMasksAndBackUnchanged) {
  RichNote note;
  note.ref = "John 3:16";
  note.spans = {makeNoteSpan(u"For God ", 0), makeNoteSpan(u"so loved 😀", B | I), makeNoteSpan(u" the world", U)};
  NoteController c(&note);
  EXPECT_EQ(c.text(), u"For God so loved 😀 the world");
  // There is one mask per UTF-16 unit, not per character: 8 + 11 + 10 = 29 here, with the emoji
  // counting as two. A new controller's cursor stands at the end.
  EXPECT_EQ(c.marks().size(), c.text().size());
  EXPECT_EQ(c.selection(), (Sel{29, 29}));
  EXPECT_EQ(c.toRichNote(note.ref), note);

  // Adjacent spans of one style come back as one.
  RichNote twice;
  twice.spans = {makeNoteSpan(u"a", B), makeNoteSpan(u"b", B)};
  EXPECT_EQ(NoteController(&twice).toRichNote(std::nullopt)->spans, (std::vector<NoteSpan>{makeNoteSpan(u"ab", B)}));
}

TEST(NoteController, BlankTextGivesNoNoteButOuterSpacesAreKept) {
  // Blank text yields no note even when a reference is supplied.
  EXPECT_EQ(plainNote(" \n\t ").toRichNote("ref"), std::nullopt);
  EXPECT_EQ(NoteController(nullptr).toRichNote(std::nullopt), std::nullopt);
  const std::optional<RichNote> kept = plainNote(" x \n").toRichNote(std::nullopt);
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->plainText(), u" x \n");
}

TEST(NoteController, FlagsAtTheCursorAndOverASelection) {
  RichNote note;
  note.spans = {makeNoteSpan(u"ab", B), makeNoteSpan(u"cd", 0)};
  NoteController c(&note);
  int told = 0;
  c.setOnChanged([&] { ++told; });

  cursor(c, 2);  // after "b": typing continues bold
  EXPECT_TRUE(c.hasFlag(B));
  cursor(c, 3);
  EXPECT_FALSE(c.hasFlag(B));
  select(c, 0, 2);
  EXPECT_TRUE(c.hasFlag(B));
  // Positions 1 and 2 are tested, the bold b and the plain c, so the flag is not held by all of
  // them.
  select(c, 3, 1);  // reversed ends
  EXPECT_FALSE(c.hasFlag(B));
  select(c, 4, 9);  // beyond the text: no position to test
  EXPECT_TRUE(c.hasFlag(B));

  // The selection changes above may have notified too, so the count starts afresh. The single
  // notice expected below comes from moving the cursor.
  told = 0;
  cursor(c, 4);
  c.toggleFlag(I);  // only the pending mask: nobody is told
  EXPECT_EQ(told, 1);
  EXPECT_TRUE(c.hasFlag(I));
  EXPECT_EQ(c.pending(), I);
  cursor(c, 4);  // the same value again changes nothing
  EXPECT_EQ(c.pending(), I);
  cursor(c, 3);
  EXPECT_EQ(c.pending(), std::nullopt);

  c.setSelection({-1, -1});  // no selection: the pending mask, else plain
  EXPECT_FALSE(c.hasFlag(B));
  // With no character to start from, the toggle works on a plain mask and leaves bold alone
  // pending.
  c.toggleFlag(B);
  EXPECT_EQ(c.pending(), B);
}

TEST(NoteKeys, VerseAndWordNotesAreStoredUnderTheirAnchors) {
  const std::string ch = bibleKey(43, 3);
  struct Case {
    const char* name;
    std::string key;
    std::string expected;
  };
  // WordSpan counts verses from 1 and the key from 0, so verse 4 becomes 3. A word key joins the
  // earliest start to the latest end whichever word was picked first; verseAnchor already takes
  // indices from 0.
  const std::vector<Case> cases = {
      {"words from verse 4 offset 10 to verse 6 offset 42",
       wordNoteKey(ch, {WordSpan{4, 10, 14}, WordSpan{6, 38, 42}}), ch + ":3.10-5.42"},
      {"the focus before the anchor", wordNoteKey(ch, {WordSpan{6, 38, 42}, WordSpan{4, 10, 14}}), ch + ":3.10-5.42"},
      {"one verse, focus word first", wordNoteKey(ch, {WordSpan{2, 20, 25}, WordSpan{2, 3, 7}}), ch + ":1.3-1.25"},
      {"verse 0 and negative offsets are raised", wordNoteKey(ch, {WordSpan{0, -4, 2}, WordSpan{0, 1, -1}}),
       ch + ":0.0-0.2"},
      {"verses 7 to 9", anchoredNoteKey(ch, verseAnchor(6, 8)), ch + ":6-8"},
      {"verses given last first", anchoredNoteKey(ch, verseAnchor(8, 6)), ch + ":6-8"},
      {"a negative index is raised", anchoredNoteKey(ch, verseAnchor(-3, 1)), ch + ":0-1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.key, c.expected);
    // Splitting must give back the chapter key, whatever kind of anchor follows it.
    EXPECT_EQ(splitNoteKey(c.key).itemKey, ch);
  }
}

TEST(NoteRuns, EachSpanIsOneRunWithItsFlags) {
  RichNote note;
  note.spans = {makeNoteSpan(u"plain ", 0), makeNoteSpan(u"all", B | I | U), makeNoteSpan(u"", I)};
  // An empty span still yields a run with its mask.
  EXPECT_EQ(richNoteSpan(note), (std::vector<NoteRun>{{u"plain ", 0}, {u"all", B | I | U}, {u"", I}}));
}

// A card's preview of a note: bounded in units and lines, cut on a code point with "…", and
// the whole note when only white space would be left out.
TEST(NoteRuns, ThePreviewIsBoundedAndCutCleanly) {
  // The cases are built from the bound itself, so they survive a change of it as long as it stays
  // at least 300: n - 300 is unsigned and would wrap below that.
  const std::size_t n = kNotePreviewUnits;
  const std::u16string a(n, u'a');
  const std::u16string sixLines = u"1\n2\n3\n4\n5\n6";
  const auto spans = [](std::vector<std::pair<std::u16string, int>> runs) {
    RichNote note;
    for (const auto& [t, mask] : runs) note.spans.push_back(makeNoteSpan(t, mask));
    return note;
  };
  struct Case {
    const char* name;
    RichNote note;
    std::vector<NoteRun> preview;
  };
  // The ellipsis comes on top of the n units and takes the style of the last run kept. With n - 1
  // letters before an emoji, unit n would be its first half, so the cut falls back to n - 1, also
  // when the halves sit in two spans. Line breaks add up over spans: two in "1\n2\n3" and three
  // more up to the 6 make six lines, and the break before 7 cuts.
  const std::vector<Case> cases = {
      {"a short note whole", spans({{u"plain ", 0}, {u"bold", B}}), {{u"plain ", 0}, {u"bold", B}}},
      {"exactly the bound", spans({{a, 0}}), {{a, 0}}},
      {"a megabyte on one line",
       spans({{std::u16string(1 << 20, u'x'), I}}),
       {{std::u16string(n, u'x') + u"\u2026", I}}},
      {"cut inside a later span keeps the styles",
       spans({{a.substr(0, 300), B}, {a, I}}),
       {{a.substr(0, 300), B}, {a.substr(0, n - 300) + u"\u2026", I}}},
      {"no half of a pair",
       spans({{a.substr(1) + u"\U0001F600z", 0}}),
       {{a.substr(1) + u"\u2026", 0}}},
      {"a pair split over two spans",
       spans({{a.substr(1) + u"\xD83D", 0}, {u"\xDE00z", B}}),
       {{a.substr(1) + u"\u2026", 0}}},
      {"white space before the cut goes",
       spans({{a.substr(2) + u" \nb", 0}}),
       {{a.substr(2) + u"\u2026", 0}}},
      {"six lines of many", spans({{sixLines + u"\n7\n8", 0}}), {{sixLines + u"\u2026", 0}}},
      {"line breaks counted over spans",
       spans({{u"1\n2\n3", 0}, {u"\n4\n5\n6\n7", U}}),
       {{u"1\n2\n3", 0}, {u"\n4\n5\n6\u2026", U}}},
      {"six lines then blank ones whole", spans({{sixLines + u"\n\n  \n", 0}}), {{sixLines, 0}}},
      {"blank lines first", spans({{u"\n\n\n\n\n\nlate", 0}}), {{u"\u2026", 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(notePreviewRuns(c.note), c.preview);
  }
}

TEST(NoteEditorCompact, BelowFourHundredTimesTheClampedScale) {
  struct Case {
    double height, inset, scale;
    bool compact;
  };
  // Height less inset is compared strictly: 450 - 60 = 390 is compact, 400 is not. At scale 1.8
  // the limit is 720. Scale 0.5 counts as 1, since 399 is still compact, and scale 9 is capped so
  // that the limit lies above 1500 and not above 1700. A NaN scale must not make 500 compact.
  const std::vector<Case> cases = {
      {380, 0, 1, true},   {400, 0, 1, false},   {399, 0, 0.5, true},  {450, 60, 1, true},
      {700, 0, 1.8, true}, {720, 0, 1.8, false}, {1700, 0, 9, false},  {1500, 0, 9, true},
      {500, 0, std::nan(""), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.height << " - " << c.inset << " at " << c.scale);
    EXPECT_EQ(noteEditorCompact(c.height, c.inset, c.scale), c.compact);
  }
}

class PassageNotesTest : public test::AppStateHarness {};

TEST_F(PassageNotesTest, ListsNonBlankAnchoredNotesInAnchorOrder) {
  AppState& s = start();
  const std::string ch = bibleKey(43, 3);
  const std::string hymn = hymnKey("new", 12);
  // A note on the chapter itself has no anchor and is left out of the list.
  s.setRichNote(ch, RichNote::plain(u"chapter"));
  s.setRichNote(ch + ":2.0-2.5", RichNote::plain(u"words"));
  s.setRichNote(ch + ":2-3", RichNote::plain(u"verses 3-4"));
  s.setRichNote(ch + ":1.7-3.0", RichNote::plain(u"first"));
  s.setRichNote(ch + ":2-2", RichNote::plain(u"verse 3"));
  s.setRichNote(ch + ":notes", RichNote::plain(u"no anchor"));
  s.setRichNote(ch + ":5-4", RichNote::plain(u"reversed"));
  // Chapter 31 begins with the digit of chapter 3, which catches a lookup that compares only the
  // start of the key.
  s.setRichNote(bibleKey(43, 31) + ":1-1", RichNote::plain(u"another chapter"));
  RichNote blank;
  blank.spans = {makeNoteSpan(u"  ", B)};
  s.setRichNote(ch + ":7-7", blank);  // stored as removal
  s.setRichNote(hymn, RichNote::plain(u"hymn"));
  s.setRichNote(hymn + ":1-2", RichNote::plain(u"never listed"));

  std::vector<std::string> keys;
  for (const PassageNote& n : passageNotes(s, ch)) keys.push_back(n.key);
  // Order is by first verse index; at the same index whole-verse anchors precede word anchors, and
  // the shorter verse range comes first. So 2-2 and 2-3 stand before 2.0-2.5, although that one
  // was stored first.
  EXPECT_EQ(keys, (std::vector<std::string>{ch + ":1.7-3.0", ch + ":2-2", ch + ":2-3", ch + ":2.0-2.5"}));
  EXPECT_EQ(passageNotes(s, ch).front().note.plainText(), u"first");
  EXPECT_EQ(passageNotes(s, ch).front().anchor, NoteAnchor::words(1, 7, 3, 0));
  // Hymns list nothing even with a well-formed anchored note stored.
  EXPECT_TRUE(passageNotes(s, hymn).empty());
  EXPECT_TRUE(passageNotes(s, "lesson:3").empty());
  // These keys contain colons, digits and a hyphen themselves, so the anchor has to be told apart
  // from the item key's own parts.
  for (const char* key : {"pelk:DA:12", "ssday:en:2026-01:3:2", "ssteach:en-teacher:2026-01:3"}) {
    s.setRichNote(std::string(key) + ":0-0", RichNote::plain(u"x"));
    EXPECT_EQ(passageNotes(s, key).size(), 1u) << key;
  }
}

}  // namespace
}  // namespace cv
