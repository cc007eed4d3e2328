// Saved items on real widgets: the entry opener, the folder picker and dialogs, the saved screen
// and the reading history, on the fixture content and on the bundled content.
#include <gtest/gtest.h>
#include <gtkmm.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app_state.h"
#include "corvella_app_gtk.h"
#include "data/item_keys.h"
#include "data/repository.h"
#include "root_shell_gtk.h"
#include "routes/screen_registry.h"
#include "screens/bible/bible_reader_screen.h"
#include "screens/entry_opener.h"
#include "screens/saved/folder_picker.h"
#include "screens/placeholders/placeholder_screen.h"
#include "screens/saved/reading_history_screen.h"
#include "screens/saved/saved_entry_row.h"
#include "screens/saved/saved_screen.h"
#include "support/app_harness.h"
#include "support/ui_support.h"
#include "support/x_pointer.h"
#include "widgets/cv_navigator.h"
#include "widgets/cv_theme_host.h"

namespace cv {
namespace {

using test::findByName;
using test::runUntil;

// The routes a list asked to open, in order.
struct Recorder {
  // Rows append here in the order they were activated, so the size counts the openings so far and
  // an index picks out what one gesture asked for.
  std::vector<ScreenRoute> routes;
  EntryOpener opener() {
    // The lambda holds this Recorder's address, so the Recorder must not be copied or moved while
    // a screen can still call the opener. It pushes no page, which leaves the screen under test on
    // top after each opening.
    return [this](ScreenContext&, const ScreenRoute& route) { routes.push_back(route); };
  }
};

// A window on the fixture content (or `data`) with the Home tab chosen and no transitions.
struct SavedWindow {
  test::AppWindow w;
  explicit SavedWindow(int width = 560, int height = 900, const std::string& data = {}) : w(width, height, data) {
    // The helpers below work on the Home tab's context, so that tab has to be the chosen one
    // before open() waits for a page to be mapped.
    w.app->shell()->selectTab(RootShell::kHome);
  }
  ScreenContext& home() { return w.app->shell()->tabContext(RootShell::kHome); }
  // Pages go on the tab's own navigator, but modals are looked up on the outermost one; asking
  // home().navigator for a dialog could miss it.
  CvNavigator& top() { return home().outermostNavigator(); }
  AppState& state() { return w.state(); }
  template <class T>
  T& open(T* page) {
    EXPECT_NE(page, nullptr);
    home().navigator.push(*page);
    // The main loop has to run before a pushed page is mapped. Waiting here lets the tests click
    // on and read the page as soon as open() returns.
    EXPECT_TRUE(runUntil([page] { return page->get_mapped(); }));
    return *page;
  }
  // Passing the Recorder's opener replaces the screen's default one, which would push real pages.
  // The managed page belongs to the container that takes it, so the returned reference is good
  // only while the page is on the navigator.
  SavedScreen& saved(Recorder& r) { return open(Gtk::make_managed<SavedScreen>(home(), r.opener())); }
  CvModal* modal() { return top().topModal(); }
  // Waits for a modal named `name` and gives it.
  CvModal* waitModal(const std::string& name) {
    CvModal* found = nullptr;
    runUntil([&] {
      // Read again on each poll because one modal can give way to another: after "folderNew" the
      // top modal may still be the picker for a moment before it is the name dialog.
      found = top().topModal();
      return found != nullptr && found->get_name() == name && found->get_mapped();
    });
    // The result of the wait is not kept, so the name is compared once more: after a timeout
    // `found` may be null or a different modal, and both must come back as null.
    return found != nullptr && found->get_name() == name ? found : nullptr;
  }
  template <class T>
  T* inModal(const std::string& name) {
    // Null stands for three cases: no modal is open, nothing in it has that name, or the widget is
    // of another type. Tests use it to show that a choice is absent, as with "folderNew" at the
    // folder cap.
    CvModal* m = modal();
    return m ? dynamic_cast<T*>(findByName(*m, name)) : nullptr;
  }
  bool noModal() {
    // Gives false if a modal is still there when the wait runs out, so callers assert on the
    // result before they open the next one.
    return runUntil([&] { return !top().hasModal(); });
  }
};

// Real pointer input at the widget's centre: a press and release of `button`.
void pointAtCentre(Gtk::Widget& widget) {
  // The centre comes from the allocation, so the widget must already be laid out; before that the
  // point would not be its middle. Dividing by 2.0 keeps the half pixel: a width of 35 gives 17.5.
  test::pointerMoveTo(widget, widget.get_allocated_width() / 2.0, widget.get_allocated_height() / 2.0);
}
void clickCentre(Gtk::Widget& widget, unsigned button = 1) {
  pointAtCentre(widget);
  // The release follows at once, which makes this a click. A press and hold is tested by sending
  // the press alone and running the main loop before the release.
  test::pointerButton(true, button);
  test::pointerButton(false, button);
}

TEST(EntryOpener, PushesTheRegisteredScreenOrAStandInNamedAfterIt) {
  SavedWindow s;
  CvNavigator& nav = s.home().navigator;
  // Counts are taken relative to this depth, so the test does not depend on how many pages the
  // Home tab starts with.
  const int depth = nav.pageCount();

  openEntryRoute(s.home(), {"BibleReaderScreen", {{"book", "43"}, {"chapter", "3"}, {"verse", "5"}}});
  // The count is checked without waiting: openEntryRoute must push before it returns.
  ASSERT_EQ(nav.pageCount(), depth + 1);
  EXPECT_NE(dynamic_cast<BibleReaderScreen*>(&nav.topPage()), nullptr);

  openEntryRoute(s.home(), {"NotBuiltYetScreen", {{"number", "3"}}});
  ASSERT_EQ(nav.pageCount(), depth + 2);
  auto* standIn = dynamic_cast<PlaceholderScreen*>(&nav.topPage());
  ASSERT_NE(standIn, nullptr);
  EXPECT_EQ(standIn->get_name(), "NotBuiltYetScreen");
  EXPECT_EQ(standIn->appBar().title(), "NotBuiltYetScreen");
  ASSERT_TRUE(runUntil([&] { return standIn->get_mapped(); }));
}

TEST(SavedScreen, RowsOpenTheirRoutesAndEveryGestureOpensThePicker) {
  SavedWindow s;
  AppState& state = s.state();
  state.toggleBookmark("hymn:new:12");
  // Verse numbers in the state count from zero while routes count from one: the 4 here becomes
  // verse "5" in the route checked below.
  state.setVerseBookmarks("bible:43:3", {4}, true);
  // The note's key holds a zero-based verse range, so 2-4 opens at verse "3". It gets a row of its
  // own although the chapter already has one for its bookmark, hence three rows.
  state.setRichNote("bible:43:3:2-4", RichNote::plain(u"Born again"));
  Recorder r;
  SavedScreen& screen = s.saved(r);
  ASSERT_EQ(screen.view().shown.size(), 3u);
  // The view lists the entries before the row widgets need exist, and entryRow() can give null
  // until then. Waiting for the last row covers the ones before it.
  ASSERT_TRUE(runUntil([&] { return screen.entryRow(2) != nullptr && screen.entryRow(2)->get_mapped(); }));
  EXPECT_EQ(screen.entryRow(0)->title().get_text(), "12 · Morning Has Come");
  EXPECT_EQ(screen.entryRow(1)->title().get_text(), "John 3");
  EXPECT_EQ(screen.entryRow(2)->subtitle().get_text(), "Holy Bible · Born again");
  // Hymns, then the Bible: each section under its heading, in capitals.
  auto* heading = dynamic_cast<Gtk::Label*>(findByName(*screen.rowWidget(1), "savedSection"));
  ASSERT_NE(heading, nullptr);
  EXPECT_EQ(heading->get_text(), "BIBLE");
  // Only the first row of a section carries the heading; row 2 is in the same Bible section as row
  // 1.
  EXPECT_EQ(findByName(*screen.rowWidget(2), "savedSection"), nullptr);

  // A click, Enter and Space ask for the entry's route.
  clickCentre(screen.entryRow(1)->area());
  ASSERT_EQ(r.routes.size(), 1u);
  EXPECT_EQ(r.routes[0], (ScreenRoute{"BibleReaderScreen", {{"book", "43"}, {"chapter", "3"}, {"verse", "5"}}}));
  // Keys go to the focused widget, so the row's area has to take the focus before Enter and Space
  // are sent.
  screen.entryRow(2)->area().grab_focus();
  s.w.sendKey(GDK_KEY_Return);
  s.w.sendKey(GDK_KEY_space);
  ASSERT_EQ(r.routes.size(), 3u);
  EXPECT_EQ(r.routes[2].args.text("verse"), "3");
  EXPECT_FALSE(s.top().hasModal());

  // Press and hold, a right click, the Menu key and the folder button open the picker.
  Gtk::Widget& area = screen.entryRow(0)->area();
  pointAtCentre(area);
  // The button stays down while waitModal runs the main loop, which gives the hold time to be
  // recognised.
  test::pointerButton(true);
  ASSERT_NE(s.waitModal("folderPicker"), nullptr);
  // The release arrives with the picker already open. If the row still took it for a click, a
  // fourth route would be recorded.
  test::pointerButton(false);
  EXPECT_EQ(r.routes.size(), 3u) << "the hold opens nothing else";
  EXPECT_EQ(s.inModal<Gtk::Label>("folderPickerItem")->get_text(), "12 · Morning Has Come");
  ASSERT_TRUE(s.top().dismissTopModal());
  ASSERT_TRUE(s.noModal());

  clickCentre(area, GDK_BUTTON_SECONDARY);
  ASSERT_NE(s.waitModal("folderPicker"), nullptr);
  s.w.sendKey(GDK_KEY_Escape);
  ASSERT_TRUE(s.noModal());

  area.grab_focus();
  s.w.sendKey(GDK_KEY_Menu);
  ASSERT_NE(s.waitModal("folderPicker"), nullptr);
  ASSERT_TRUE(s.top().dismissTopModal());
  ASSERT_TRUE(s.noModal());

  auto* folderButton = dynamic_cast<Gtk::Button*>(findByName(*screen.entryRow(1), "savedEntryFolder"));
  ASSERT_NE(folderButton, nullptr);
  EXPECT_TRUE(folderButton->get_mapped()) << "every row shows its folder button";
  // This emits the button's signal directly, without the pointer. The item label checked next must
  // name row 1, showing that the picker belongs to the button's own row and not to the row used
  // just before.
  folderButton->clicked();
  ASSERT_NE(s.waitModal("folderPicker"), nullptr);
  EXPECT_EQ(s.inModal<Gtk::Label>("folderPickerItem")->get_text(), "John 3");
  ASSERT_TRUE(s.top().dismissTopModal());
  // Still three routes: none of the four ways to the picker also opened an entry.
  EXPECT_EQ(r.routes.size(), 3u);

  // The history button asks for the history screen.
  screen.historyButton().clicked();
  ASSERT_EQ(r.routes.size(), 4u);
  EXPECT_EQ(r.routes[3].screen, "ReadingHistoryScreen");
}

TEST(SavedScreen, FilingFoldersAndTheirMenu) {
  SavedWindow s;
  AppState& state = s.state();
  state.toggleBookmark("hymn:new:12");
  state.setVerseBookmarks("bible:43:3", {4}, true);
  Recorder r;
  SavedScreen& screen = s.saved(r);
  ASSERT_TRUE(runUntil([&] { return screen.entryRow(1) != nullptr; }));
  ASSERT_NE(screen.newFolderChip(), nullptr);
  // With no folders there are no filter chips at all, only the chip for a new folder. The first
  // folder brings three chips at once.
  EXPECT_TRUE(screen.folderChips().empty());
  // The pointer is kept to tell an updated row from a rebuilt one after the filing below.
  SavedEntryRow* kept = screen.entryRow(1);

  // The picker: "New folder…" then Cancel leaves the key where it was.
  screen.pickFolderFor(1);
  ASSERT_NE(s.waitModal("folderPicker"), nullptr);
  s.inModal<Gtk::Button>("folderNew")->clicked();
  ASSERT_NE(s.waitModal("folderNameDialog"), nullptr);
  s.inModal<Gtk::Button>("folderNameCancel")->clicked();
  ASSERT_TRUE(s.noModal());
  EXPECT_TRUE(state.folders().empty());
  // Cancelling the name dialog ends the whole filing, so neither a folder nor an assignment is
  // left behind.
  EXPECT_EQ(state.folderOf("bible:43:3"), std::nullopt);

  // "New folder…" with a name files the key in the new folder.
  screen.pickFolderFor(1);
  ASSERT_NE(s.waitModal("folderPicker"), nullptr);
  s.inModal<Gtk::Button>("folderNew")->clicked();
  ASSERT_NE(s.waitModal("folderNameDialog"), nullptr);
  auto* dialog = dynamic_cast<FolderNameDialog*>(s.modal());
  ASSERT_NE(dialog, nullptr);
  // Enter is sent as a real key further down and would miss the dialog if the field did not have
  // the focus yet.
  ASSERT_TRUE(runUntil([&] { return dialog->field().is_focus(); }));
  dialog->field().set_text("  Sermons  ");
  // The counter takes the text as typed, spaces included: 2 + 7 + 2 = 11. Trimming comes at
  // submit, so the stored name is "Sermons".
  EXPECT_EQ(dialog->counter().get_text(), "11/40");
  s.w.sendKey(GDK_KEY_Return);  // Enter submits
  ASSERT_TRUE(s.noModal());
  // Creating the folder and filing the key are two changes, so the wait asks for both before
  // anything is read.
  ASSERT_TRUE(runUntil([&] { return state.folders().size() == 1u && state.folderOf("bible:43:3"); }));
  // A copy, since the folder list changes later in the test. The id stays valid for lookups after
  // the rename, while this copy's name remains "Sermons".
  const Folder sermons = state.folders()[0];
  EXPECT_EQ(sermons.name, "Sermons");
  EXPECT_EQ(state.folderOf("bible:43:3"), sermons.id);
  // The row was updated in place, its folder button now filled.
  EXPECT_EQ(screen.entryRow(1), kept);
  EXPECT_EQ(kept->subtitle().get_text(), "Sermons · Holy Bible · 1 bookmarked");
  // One folder makes three chips because two fixed ones come first; the folder's own chip is
  // therefore at index 2.
  ASSERT_EQ(screen.folderChips().size(), 3u);

  // A folder chip filters; the menu renames and deletes the chosen folder.
  screen.folderChips()[2]->clicked();
  EXPECT_EQ(screen.folderFilter(), FolderFilter::folder(sermons.id));
  EXPECT_EQ(screen.view().shown.size(), 1u);
  EXPECT_TRUE(screen.folderMenu().get_visible());
  EXPECT_EQ(screen.folderMenu().get_tooltip_text(), "Sermons");
  // A toggle button switches itself off on a second click, so the screen has to set it active
  // again or the filter would have no chosen chip.
  screen.folderChips()[2]->clicked();  // clicking the chosen chip keeps it
  EXPECT_TRUE(screen.folderChips()[2]->get_active());
  EXPECT_EQ(screen.folderFilter(), FolderFilter::folder(sermons.id));

  screen.renameItem().clicked();
  ASSERT_NE(s.waitModal("folderNameDialog"), nullptr);
  dialog = dynamic_cast<FolderNameDialog*>(s.modal());
  EXPECT_EQ(dialog->field().get_text(), "Sermons");
  // Names are compared without regard to case, so the check for a clash has to leave out the
  // folder being renamed, or this change would be refused.
  dialog->field().set_text("SERMONS");  // its own name in another case
  s.inModal<Gtk::Button>("folderNameSave")->clicked();
  ASSERT_TRUE(s.noModal());
  ASSERT_TRUE(runUntil([&] { return state.folders()[0].name == "SERMONS"; }));
  EXPECT_EQ(screen.folderMenu().get_tooltip_text(), "SERMONS");

  // A clash is refused in place until the text changes.
  state.createFolder("Église");
  showCreateFolderDialog(s.home());
  ASSERT_NE(s.waitModal("folderNameDialog"), nullptr);
  dialog = dynamic_cast<FolderNameDialog*>(s.modal());
  // The comparison also ignores accents: "eglise" clashes with "Église".
  dialog->field().set_text("eglise");
  dialog->submit();
  EXPECT_TRUE(dialog->error().get_visible());
  EXPECT_EQ(dialog->error().get_text(), "A folder with that name already exists");
  EXPECT_TRUE(s.top().hasModal());
  // An edit hides the error without judging the new text; the name is checked again only at the
  // next submit.
  dialog->field().set_text("eglise ");
  EXPECT_FALSE(dialog->error().get_visible());
  dialog->field().set_text("   ");
  dialog->submit();  // blank: nothing happens
  EXPECT_TRUE(s.top().hasModal());
  s.w.sendKey(GDK_KEY_Escape);
  ASSERT_TRUE(s.noModal());
  // The two folders are the renamed one and "Église"; neither the refused name nor the blank one
  // added a third.
  EXPECT_EQ(state.folders().size(), 2u);

  // Filing from the picker and "No folder".
  screen.setFolderFilter(FolderFilter::everything());
  screen.pickFolderFor(0);
  ASSERT_NE(s.waitModal("folderPicker"), nullptr);
  // The picker names each folder's button after the folder's id, so the lookup still works
  // although the folder was renamed.
  s.inModal<Gtk::Button>("folder_" + sermons.id)->clicked();
  ASSERT_TRUE(s.noModal());
  ASSERT_TRUE(runUntil([&] { return state.folderOf("hymn:new:12") == sermons.id; }));
  screen.pickFolderFor(0);
  ASSERT_NE(s.waitModal("folderPicker"), nullptr);
  // The mark for the current folder can be looked for now because the hymn has just been filed.
  EXPECT_NE(s.inModal<Gtk::Widget>("folderCurrent"), nullptr);
  s.inModal<Gtk::Button>("folderNone")->clicked();
  ASSERT_TRUE(s.noModal());
  ASSERT_TRUE(runUntil([&] { return !state.folderOf("hymn:new:12"); }));

  // Delete: Cancel, Escape and the scrim keep the folder; Delete removes it and shows all.
  screen.setFolderFilter(FolderFilter::folder(sermons.id));
  screen.deleteItem().clicked();
  ASSERT_NE(s.waitModal("deleteFolderDialog"), nullptr);
  EXPECT_EQ(static_cast<CvDialog*>(s.modal())->titleLabel().get_text(), "Delete folder · SERMONS");
  s.inModal<Gtk::Button>("deleteFolderCancel")->clicked();
  ASSERT_TRUE(s.noModal());
  screen.deleteItem().clicked();
  ASSERT_NE(s.waitModal("deleteFolderDialog"), nullptr);
  s.w.sendKey(GDK_KEY_Escape);
  ASSERT_TRUE(s.noModal());
  screen.deleteItem().clicked();
  ASSERT_NE(s.waitModal("deleteFolderDialog"), nullptr);
  ASSERT_TRUE(s.top().dismissTopModal());  // as the scrim does
  ASSERT_TRUE(s.noModal());
  // Checked only after all three ways out, so a deletion by any one of them would show here.
  EXPECT_NE(state.folderById(sermons.id), nullptr);
  screen.deleteItem().clicked();
  ASSERT_NE(s.waitModal("deleteFolderDialog"), nullptr);
  s.inModal<Gtk::Button>("deleteFolderConfirm")->clicked();
  ASSERT_TRUE(s.noModal());
  ASSERT_TRUE(runUntil([&] { return state.folderById(sermons.id) == nullptr; }));
  // The filter must not keep pointing at a folder that no longer exists, so the screen falls back
  // to all entries and hides the menu that acted on it.
  EXPECT_EQ(screen.folderFilter(), FolderFilter::everything());
  EXPECT_FALSE(screen.folderMenu().get_visible());
  // Deleting a folder also clears the assignments to it, so no item refers to a missing id.
  EXPECT_EQ(state.folderOf("bible:43:3"), std::nullopt);
}

TEST(SavedScreen, AFolderDeletedElsewhereShowsAllFolders) {
  SavedWindow s;
  AppState& state = s.state();
  state.toggleBookmark("hymn:new:12");
  const Folder f = state.createFolder("Youth");
  state.setItemFolder("hymn:new:12", f.id);
  Recorder r;
  SavedScreen& screen = s.saved(r);
  screen.setFolderFilter(FolderFilter::folder(f.id));
  EXPECT_TRUE(screen.folderMenu().get_visible());
  // The change goes through the state and not through the screen. The checks follow without a
  // wait, so the screen has to update itself during this call.
  state.deleteFolder(f.id);
  // The view's effective filter is what the list really uses; it is everything once the folder
  // asked for is gone.
  EXPECT_EQ(screen.view().effective, FolderFilter::everything());
  EXPECT_FALSE(screen.folderMenu().get_visible());
  EXPECT_TRUE(screen.folderChips().empty());
  // The hymn remains saved and is listed again without a folder.
  EXPECT_EQ(screen.view().shown.size(), 1u);
}

// The chosen folder's menu is drawn: its icon is mapped, has room and paints, and a click of the
// real pointer on it opens the menu with its two items.
TEST(SavedScreen, TheChosenFoldersMenuShowsItsIconAndOpensOnAClick) {
  SavedWindow s;
  AppState& state = s.state();
  state.toggleBookmark("hymn:new:12");
  const Folder f = state.createFolder("Youth");
  state.setItemFolder("hymn:new:12", f.id);
  Recorder r;
  SavedScreen& screen = s.saved(r);
  ASSERT_EQ(screen.folderChips().size(), 3u);
  screen.folderChips()[2]->clicked();
  Gtk::MenuButton& menu = screen.folderMenu();
  ASSERT_TRUE(runUntil([&] { return menu.get_mapped(); }));
  Gtk::Widget* icon = menu.get_child();
  ASSERT_NE(icon, nullptr);
  // A mapped widget can still have no size, and then nothing would be painted, so the wait asks
  // for a width as well.
  ASSERT_TRUE(runUntil([&] { return icon->get_mapped() && icon->get_allocated_width() > 0; }));
  EXPECT_GT(icon->get_allocated_height(), 0);
  // The flat button draws nothing of its own: what is opaque is the icon's glyph.
  const auto image = test::drawnAtFrameEnd(menu);
  ASSERT_TRUE(image);
  int ink = 0;
  for (int y = 0; y < image->get_height(); ++y) {
    // Rows are stepped by the stride, not by four times the width, because a surface may pad each
    // row.
    const unsigned char* line = image->get_data() + y * image->get_stride();
    // Each pixel takes four bytes with the alpha at offset 3 on a little-endian machine: x = 2
    // reads byte 11. Pixels more than about half opaque count as ink, which leaves out faint
    // edges.
    for (int x = 0; x < image->get_width(); ++x) ink += line[4 * x + 3] > 128 ? 1 : 0;
  }
  EXPECT_GT(ink, 20) << "the folder glyph paints";

  clickCentre(menu);
  // The items are mapped only while the menu is open, so this shows that the click reached the
  // button.
  ASSERT_TRUE(runUntil([&] { return screen.renameItem().get_mapped(); }));
  EXPECT_TRUE(screen.deleteItem().get_mapped());
  screen.renameItem().clicked();
  ASSERT_NE(s.waitModal("folderNameDialog"), nullptr);
  s.w.sendKey(GDK_KEY_Escape);
  ASSERT_TRUE(s.noModal());
}

// At the folder cap neither the picker nor the folder bar offers a new folder; renaming works.
TEST(SavedScreen, FiftyFoldersOfferNoNewFolder) {
  SavedWindow s;
  AppState& state = s.state();
  state.toggleBookmark("hymn:new:12");
  // The number keeps the names distinct; equal names would clash and the count would stop short of
  // the cap.
  for (int i = 1; i <= 50; ++i) state.createFolder("Folder " + std::to_string(i));
  Recorder r;
  SavedScreen& screen = s.saved(r);
  EXPECT_EQ(screen.newFolderChip(), nullptr);
  // Fifty folders and the two fixed chips make 52.
  EXPECT_EQ(screen.folderChips().size(), 52u);
  screen.pickFolderFor(0);
  ASSERT_NE(s.waitModal("folderPicker"), nullptr);
  EXPECT_EQ(s.inModal<Gtk::Button>("folderNew"), nullptr);
  ASSERT_TRUE(s.top().dismissTopModal());
  ASSERT_TRUE(s.noModal());
  showRenameFolderDialog(s.home(), state.folders()[49]);
  ASSERT_NE(s.waitModal("folderNameDialog"), nullptr);
  auto* dialog = dynamic_cast<FolderNameDialog*>(s.modal());
  dialog->field().set_text("Last");
  dialog->submit();
  // The folder is read back at the same index, so renaming "Folder 50" to "Last" must not move it
  // in the list.
  ASSERT_TRUE(runUntil([&] { return state.folders()[49].name == "Last"; }));
}

// A short window with large text: the name dialog's buttons move under the field and the
// counter goes.
TEST(FolderNameDialog, CompactOnAShortWindowWithLargeText) {
  SavedWindow s(560, 380);
  // The scale is set before the dialog is opened, so the dialog is laid out with large text from
  // the start.
  s.state().setTextScale(1.5);
  showCreateFolderDialog(s.home());
  ASSERT_NE(s.waitModal("folderNameDialog"), nullptr);
  auto* dialog = dynamic_cast<FolderNameDialog*>(s.modal());
  // Whether the dialog is compact may be settled only as it is laid out, so the test waits for it
  // before it looks at the counter.
  ASSERT_TRUE(runUntil([&] { return dialog->compact(); }));
  EXPECT_FALSE(dialog->counter().get_visible());
  test::saveScreenshot(s.w.window, "saved_folder_dialog_compact", 200);
  s.w.sendKey(GDK_KEY_Escape);
  ASSERT_TRUE(s.noModal());
  EXPECT_TRUE(s.state().folders().empty());
}

TEST(ReadingHistoryScreen, RowsOpenRemoveAndOnlyYesClears) {
  SavedWindow s;
  AppState& state = s.state();
  // The verse given to recordRead is passed on unchanged: 16 becomes "16" in the route below,
  // whereas bookmarks are shifted by one.
  state.recordRead("bible:43:3", std::nullopt, 16);
  // No content matches this key. It stays in the stored history but gets no row, which is why the
  // screen lists two entries while the state holds three.
  state.recordRead("nope:1");
  state.recordRead("hymn:new:12");
  Recorder r;
  auto& screen = s.open(Gtk::make_managed<ReadingHistoryScreen>(s.home(), r.opener()));
  ASSERT_EQ(screen.entries().size(), 2u);
  ASSERT_TRUE(runUntil([&] { return screen.entryRow(1) != nullptr && screen.entryRow(1)->get_mapped(); }));
  EXPECT_TRUE(screen.clearButton().get_visible());
  // The newest entry comes first: the hymn, read last, is row 0 and John 3 is row 1.
  clickCentre(screen.entryRow(1)->area());
  ASSERT_EQ(r.routes.size(), 1u);
  EXPECT_EQ(r.routes[0], (ScreenRoute{"BibleReaderScreen", {{"book", "43"}, {"chapter", "3"}, {"verse", "16"}}}));

  // Cancel, Escape and the scrim keep the history.
  for (int way = 0; way < 3; ++way) {
    screen.clearButton().clicked();
    ASSERT_NE(s.waitModal("clearHistoryDialog"), nullptr);
    if (way == 0) s.inModal<Gtk::Button>("clearHistoryCancel")->clicked();
    if (way == 1) s.w.sendKey(GDK_KEY_Escape);
    if (way == 2) s.top().dismissTopModal();
    ASSERT_TRUE(s.noModal());
    // Three includes the entry that has no row, so this checks the stored history and not just the
    // visible list.
    EXPECT_EQ(state.readingHistory().size(), 3u);
  }

  // Removing the listed rows leaves the empty view; the unresolvable entry keeps the action.
  for (int i = 0; i < 2; ++i) {
    // Row 0 is taken both times because the remaining row moves up after the first removal.
    auto* remove = dynamic_cast<Gtk::Button*>(findByName(*screen.entryRow(0), "historyRemove"));
    ASSERT_NE(remove, nullptr);
    remove->clicked();
    // After the first removal one entry is left and its row must exist before the next pass uses
    // it. After the second the size is 0 and there is no row to wait for.
    ASSERT_TRUE(runUntil([&] { return screen.entries().size() == static_cast<std::size_t>(1 - i) &&
                                      (i == 1 || screen.entryRow(0) != nullptr); }));
  }
  EXPECT_FALSE(screen.listShown());
  EXPECT_EQ(screen.stateView().label().get_text(), "Chapters and hymns you read show up here");
  // The list is empty but the stored history is not, so there is still something to clear.
  EXPECT_TRUE(screen.clearButton().get_visible());

  screen.clearButton().clicked();
  ASSERT_NE(s.waitModal("clearHistoryDialog"), nullptr);
  s.inModal<Gtk::Button>("clearHistoryConfirm")->clicked();
  ASSERT_TRUE(s.noModal());
  ASSERT_TRUE(runUntil([&] { return state.readingHistory().empty(); }));
  EXPECT_FALSE(screen.clearButton().get_visible());
}

// On the bundled content, real keys of every kind open their real screens through the registry.
TEST(SavedScreen, BundledEntriesOpenTheirScreens) {
  SavedWindow s(560, 900, std::string(CV_BUNDLE_DIR) + "/data");
  AppState& state = s.state();
  state.setVerseBookmarks("bible:43:3", {15}, true);
  state.setHighlight("bible:43:3", 2);
  state.setRichNote("bible:43:3:15-15", RichNote::plain(u"For God so loved the world"));
  // No opener is passed, so the screen uses its default one and the click below pushes a real
  // page.
  auto& screen = s.open(Gtk::make_managed<SavedScreen>(s.home()));
  // The bookmark and the highlight share the chapter's key and make one row; the note has its own
  // key and makes the second.
  ASSERT_EQ(screen.view().shown.size(), 2u);
  ASSERT_TRUE(runUntil([&] { return screen.entryRow(0) != nullptr && screen.entryRow(0)->get_mapped(); }));
  EXPECT_EQ(screen.entryRow(0)->title().get_text(), "John 3");
  CvNavigator& nav = s.home().navigator;
  const int depth = nav.pageCount();
  clickCentre(screen.entryRow(0)->area());
  ASSERT_EQ(nav.pageCount(), depth + 1);
  EXPECT_NE(dynamic_cast<BibleReaderScreen*>(&nav.topPage()), nullptr);
}

// The real item keys of every kind of bundled content, each with the screen it opens: a hymn,
// a lesson, a belief, a library book and a church-programme book chapter, a devotional day, a
// Sabbath School quarter, day and teacher week, and a Bible chapter beyond John 3.
std::vector<std::pair<std::string, std::string>> bundledKeys(const ContentRepository& repo) {
  std::vector<std::pair<std::string, std::string>> out;
  // Each kind is added only if the content has it, so a missing kind shortens the list instead of
  // failing here. The test that uses the keys checks for the kinds it requires.
  if (!repo.hymns().empty()) out.push_back({hymnKey("new", repo.hymns().back().number()), "HymnDetailScreen"});
  if (!repo.lessonsEn().empty()) out.push_back({lessonKey(repo.lessonsEn().front().number()), "LessonDetailScreen"});
  if (!repo.beliefsEn().empty()) out.push_back({beliefKey(repo.beliefsEn().back().number()), "BeliefDetailScreen"});
  bool library = false, guide = false;
  for (const PelkBookRef& b : repo.pelkBooks()) {
    // The reference selects which flag this book sets, so one loop takes the first usable book of
    // each kind: without an author it counts as a library book, with one as a guide.
    bool& seen = b.author().empty() ? library : guide;
    if (seen || b.chapters() < 1) continue;
    seen = true;
    // The key names the last chapter, so the highest chapter number is what has to resolve.
    out.push_back({pelkKey(b.code(), b.chapters()), "PelkChapterScreen"});
  }
  if (!repo.devotionalRefs().empty()) {
    out.push_back({devotionKey(repo.devotionalRefs().front().code(), 2, 29), "DevotionalDayScreen"});
  }
  bool day = false, teacher = false;
  for (const SsQuarterRef& ref : repo.ssQuarterRefs()) {
    const SsQuarter* q = repo.ssQuarter(ref.lang(), ref.id());
    // A quarter that cannot be loaded or has no weeks is passed over, and a later one can still
    // supply the keys.
    if (q == nullptr || q->weeks().empty()) continue;
    const SsWeek& week = q->weeks().back();
    if (ref.lang().ends_with("-teacher")) {
      if (teacher) continue;
      teacher = true;
      out.push_back({"ssteach:" + ref.lang() + ":" + ref.id() + ":" + std::to_string(week.number()), "SsTeacherScreen"});
    } else if (!day && !week.days().empty()) {
      day = true;
      out.push_back({ssDayKey(ref.lang(), ref.id(), week.number(), week.days().back().number()), "SsDayScreen"});
      out.push_back({ssQuarterKey(ref.lang(), ref.id()), "SabbathSchoolScreen"});
    }
  }
  // Added without a condition, so the list is never empty.
  out.push_back({bibleKey(19, 119), "BibleReaderScreen"});
  return out;
}

// The page an entry opened on the Home tab, once it is shown; null when none was pushed.
Gtk::Widget* openedPage(CvNavigator& nav, int depth) {
  // The count is tested first, so topPage() is asked only once exactly one page has been added.
  // Two pages pushed by one opening would also end in null.
  if (!runUntil([&] { return nav.pageCount() == depth + 1 && nav.topPage().get_mapped(); })) return nullptr;
  return &nav.topPage();
}

// Saved and read on the bundled content, each kind of entry opens its own screen through the
// registry (never a stand-in), from the saved list and from the reading history alike.
TEST(SavedScreen, EveryBundledKindOpensItsScreenFromSavedAndHistory) {
  SavedWindow s(560, 900, std::string(CV_BUNDLE_DIR) + "/data");
  AppState& state = s.state();
  const auto keys = bundledKeys(state.repo());
  for (const char* screen : {"HymnDetailScreen", "LessonDetailScreen", "BeliefDetailScreen", "PelkChapterScreen",
                             "DevotionalDayScreen", "SsDayScreen"}) {
    // Without this check a kind missing from the bundle would be skipped by the loops below and
    // the test would still pass.
    EXPECT_TRUE(std::any_of(keys.begin(), keys.end(), [&](const auto& k) { return k.second == screen; }))
        << "the bundle holds no content for " << screen;
  }
  for (const auto& [key, screen] : keys) {
    if (key.starts_with("bible:")) {
      state.setVerseBookmarks(key, {4}, true);
    } else {
      // Book chapters and lesson days are kept by a highlight; the rest by a bookmark.
      state.toggleBookmark(key);
      // toggleBookmark may leave some kinds without a bookmark, so the result is looked up and a
      // highlight is set where none was made. Either way the key ends up saved.
      if (!state.isBookmarked(key)) state.setHighlight(key, 0);
    }
  }
  CvNavigator& nav = s.home().navigator;
  auto& saved = s.open(Gtk::make_managed<SavedScreen>(s.home()));
  ASSERT_EQ(saved.view().shown.size(), keys.size()) << "every bundled key resolves";
  // Taken with the saved screen already on the stack: an opened entry is at depth + 1, and going
  // back must return to exactly this depth.
  const int depth = nav.pageCount();
  for (const auto& [key, screen] : keys) {
    SCOPED_TRACE(key);
    int row = -1;
    for (std::size_t i = 0; i < saved.view().shown.size(); ++i) {
      // `shown` holds indexes into `entries`, and a row number is a position in `shown`. If
      // shown[0] is 3, row 0 displays entries[3]. The search is needed because the screen sorts
      // entries in its own order, not that of `keys`.
      if (saved.view().entries[static_cast<std::size_t>(saved.view().shown[i])].key == key) row = static_cast<int>(i);
    }
    ASSERT_GE(row, 0);
    saved.openRow(row);
    Gtk::Widget* page = openedPage(nav, depth);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->get_name(), screen);
    EXPECT_EQ(dynamic_cast<PlaceholderScreen*>(page), nullptr);
    nav.pop();
    // The next opening is measured from this depth, so the page must be gone and the list visible
    // again first.
    ASSERT_TRUE(runUntil([&] { return nav.pageCount() == depth && saved.get_mapped(); }));
  }
  nav.pop();
  ASSERT_TRUE(runUntil([&] { return nav.pageCount() == depth - 1; }));

  // Opening the real screens above may have recorded reads of its own, so the history is emptied
  // and then filled with just these keys.
  state.clearReadingHistory();
  for (const auto& [key, screen] : keys) state.recordRead(key);
  auto& history = s.open(Gtk::make_managed<ReadingHistoryScreen>(s.home()));
  const int historyDepth = nav.pageCount();
  for (const auto& [key, screen] : keys) {
    SCOPED_TRACE("history " + key);
    int row = -1;
    for (std::size_t i = 0; i < history.entries().size(); ++i) {
      if (history.entries()[i].key == key) row = static_cast<int>(i);
    }
    ASSERT_GE(row, 0) << "the history lists it";
    history.openRow(row);
    Gtk::Widget* page = openedPage(nav, historyDepth);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->get_name(), screen);
    nav.pop();
    ASSERT_TRUE(runUntil([&] { return nav.pageCount() == historyDepth && history.get_mapped(); }));
  }
}

// A folder chosen: its chip selected and its menu in the app bar, closed and open.
TEST(SavedScreenshots, AFolderChosenWithItsMenu) {
  for (bool dark : {false, true}) {
    const std::string suffix = dark ? "_dark" : "_light";
    // Each pass has its own window and state. The three chips expected below depend on it, since a
    // folder left from the first pass would add another.
    SavedWindow s(560, 900, std::string(CV_BUNDLE_DIR) + "/data");
    // Both the desktop's preference and the app's mode are fixed, so the picture does not depend
    // on the settings of the machine.
    s.w.app->theme().overrideDesktopDark(dark);
    s.w.app->theme().setMode(dark ? ThemeMode::dark : ThemeMode::light);
    AppState& state = s.state();
    state.setHighlight("bible:19:23", 0);
    state.setVerseBookmarks("bible:43:3", {16}, true);
    const Folder f = state.createFolder("Sermons");
    state.setItemFolder("bible:19:23", f.id);
    auto& screen = s.open(Gtk::make_managed<SavedScreen>(s.home()));
    ASSERT_EQ(screen.folderChips().size(), 3u);
    screen.folderChips()[2]->clicked();
    ASSERT_TRUE(runUntil([&] { return screen.folderMenu().get_mapped(); }));
    test::saveScreenshot(s.w.window, "saved_folder_chosen" + suffix, 300);
    // Setting the button active opens the menu without the pointer, so no hover effect gets into
    // the picture.
    screen.folderMenu().set_active(true);
    ASSERT_TRUE(runUntil([&] { return screen.renameItem().get_mapped(); }));
    test::saveScreenshot(s.w.window, "saved_folder_menu" + suffix, 300);
    // The menu is closed before the window goes away at the end of the pass.
    screen.folderMenu().set_active(false);
  }
}

TEST(SavedScreenshots, ListPickerAndDialog) {
  for (int width : {560, 1200}) {
    for (bool dark : {false, true}) {
      const std::string suffix = std::to_string(width) + (dark ? "_dark" : "_light");
      SavedWindow s(width, 900, std::string(CV_BUNDLE_DIR) + "/data");
      s.w.app->theme().overrideDesktopDark(dark);
      s.w.app->theme().setMode(dark ? ThemeMode::dark : ThemeMode::light);
      AppState& state = s.state();
      // Two bookmarked verses, a highlight and a note on one chapter, with a highlight on another,
      // give the list rows with different subtitles.
      state.setVerseBookmarks("bible:43:3", {2, 15}, true);
      state.setHighlight("bible:43:3", 4);
      state.setRichNote("bible:43:3:15-15", RichNote::plain(u"For God so loved the world, that he gave"));
      state.setHighlight("bible:19:23", 0);
      const Folder f = state.createFolder("Sermons");
      state.createFolder("Youth Sabbath");
      state.setItemFolder("bible:19:23", f.id);
      auto& screen = s.open(Gtk::make_managed<SavedScreen>(s.home()));
      test::saveScreenshot(s.w.window, "saved_list_" + suffix, 300);
      screen.pickFolderFor(0);
      ASSERT_NE(s.waitModal("folderPicker"), nullptr);
      test::saveScreenshot(s.w.window, "saved_picker_" + suffix, 300);
      s.inModal<Gtk::Button>("folderNew")->clicked();
      ASSERT_NE(s.waitModal("folderNameDialog"), nullptr);
      auto* dialog = dynamic_cast<FolderNameDialog*>(s.modal());
      // This clashes with "Sermons" apart from case, so the submit is refused and the picture
      // shows the dialog with its error.
      dialog->field().set_text("sermons");
      dialog->submit();
      test::saveScreenshot(s.w.window, "saved_dialog_" + suffix, 300);
      s.w.sendKey(GDK_KEY_Escape);
      // The dialog has to be gone before the history is opened, or it would cover the last
      // picture.
      ASSERT_TRUE(s.noModal());
      state.recordRead("bible:43:3", std::nullopt, 16);
      state.recordRead("bible:19:23");
      // The screen is opened by its registered name, on top of the saved screen, after both reads
      // are recorded.
      openScreen("ReadingHistoryScreen", s.home());
      test::saveScreenshot(s.w.window, "saved_history_" + suffix, 300);
    }
  }
}

}  // namespace
}  // namespace cv
