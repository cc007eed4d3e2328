// The folder sheet and the folder dialogs.
#include "screens/saved/folder_picker.h"

#include "app_state.h"
#include "l10n.h"
#include "screens/saved/saved_glyphs.h"
#include "screens/saved/saved_model.h"
#include "widgets/cv_icon.h"
#include "widgets/cv_navigator.h"
#include "widgets/cv_theme_host.h"

namespace cv {
namespace {

// Runs the folder dialogs as chains of futures: a function presents a managed sheet or dialog on
// the outermost navigator, then acts on an optional answer, where an empty one means that nothing
// was chosen. FolderPickerSheet answers with a string that showFolderPicker turns into a state
// change or into a second dialog for a new folder. FolderNameDialog checks the name before it
// closes, so creating and renaming get a name that passed. As the user may take any time to
// answer, the continuations that change state first check that the page or navigator is still
// alive.
constexpr double kPickerMaxHeight = 0.7;
constexpr int kDialogWidth = 360;

// A function because FolderPickerSheet needs the box for its base constructor, before its own body
// runs. The box is managed, so the container that takes it owns it.
Gtk::Box& makeColumn() { return *Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL); }

// One choice of the picker: icon, one-line name, optional check mark.
Gtk::Button& pickerRow(const std::string& name, const std::string& widgetName, char32_t glyph, bool current,
                       bool primaryIcon) {
  auto* button = Gtk::make_managed<Gtk::Button>();
  button->set_name(widgetName);
  button->set_relief(Gtk::RELIEF_NONE);
  button->get_style_context()->add_class("cv-list-row");
  auto* line = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 16);
  line->set_margin_start(8);
  line->set_margin_end(8);
  auto* icon = Gtk::make_managed<CvIcon>(glyph, CvIconFont::material, 22);
  if (primaryIcon) icon->get_style_context()->add_class("cv-primary");
  line->pack_start(*icon, Gtk::PACK_SHRINK);
  auto* label = Gtk::make_managed<Gtk::Label>(name);
  label->set_xalign(0);
  // A long name is cut with an ellipsis instead of widening the row, which leaves room for the
  // check mark at the end.
  label->set_ellipsize(Pango::ELLIPSIZE_END);
  label->get_style_context()->add_class("cv-row-title");
  line->pack_start(*label, Gtk::PACK_EXPAND_WIDGET);
  if (current) {
    auto* check = Gtk::make_managed<CvIcon>(saved_glyphs::kCheck, CvIconFont::material, 22);
    check->set_name("folderCurrent");
    check->get_style_context()->add_class("cv-primary");
    line->pack_end(*check, Gtk::PACK_SHRINK);
  }
  button->add(*line);
  return *button;
}

// Whether `page` (the page that opened a sheet) still lives and stands on its navigator.
bool stillShown(const LifeToken& life, Gtk::Widget* page, CvNavigator* navigator) {
  // The order matters: page may be dereferenced only after life has confirmed that it exists. Any
  // index from 0 up counts, so the page need not be the top one.
  return life.alive() && navigator->pageIndexOf(*page) >= 0;
}

// excludeId is the folder being renamed, so that its own present name doesn't count as a clash; a
// new folder passes nullopt.
Future<std::optional<std::string>> folderNameDialog(ScreenContext& context, const std::string& titleKey,
                                                    const std::string& initial,
                                                    std::optional<std::string> excludeId) {
  auto* dialog = Gtk::make_managed<FolderNameDialog>(context.state, titleKey, initial, std::move(excludeId));
  return context.outermostNavigator().presentFor<std::string>(*dialog);
}

}  // namespace

FolderPickerSheet::FolderPickerSheet(const AppState& state, const std::string& key, const std::string& title)
    : CvBottomSheet(makeColumn(), true) {
  set_name("folderPicker");
  setMaxHeightFraction(kPickerMaxHeight);
  // The cast holds because the content is the box from makeColumn given to the base class above.
  auto& column = static_cast<Gtk::Box&>(content());
  column.set_margin_bottom(12);

  auto* heading = Gtk::make_managed<Gtk::Label>(L::get("moveToFolder"));
  heading->set_name("folderPickerTitle");
  heading->set_xalign(0);
  heading->set_margin_start(24);
  heading->set_margin_end(24);
  heading->get_style_context()->add_class("cv-sheet-title");
  column.pack_start(*heading, Gtk::PACK_SHRINK);
  auto* subtitle = Gtk::make_managed<Gtk::Label>(title);
  subtitle->set_name("folderPickerItem");
  subtitle->set_xalign(0);
  subtitle->set_margin_start(24);
  subtitle->set_margin_end(24);
  subtitle->set_margin_bottom(12);
  subtitle->set_ellipsize(Pango::ELLIPSIZE_END);
  subtitle->get_style_context()->add_class("cv-muted");
  column.pack_start(*subtitle, Gtk::PACK_SHRINK);
  column.pack_start(*Gtk::make_managed<Gtk::Separator>(Gtk::ORIENTATION_HORIZONTAL), Gtk::PACK_SHRINK);

  // An item without a folder has no value here, which puts the check mark on the "no folder" row
  // and makes the comparison with each folder id below false.
  const std::optional<std::string> current = state.folderOf(key);
  Gtk::Button& none = pickerRow(L::get("noFolder"), "folderNone", saved_glyphs::kFolderOff, !current, false);
  none.signal_clicked().connect([this] { close(std::string()); });
  column.pack_start(none, Gtk::PACK_SHRINK);
  for (const Folder& f : state.folders()) {
    const bool here = current == f.id;
    Gtk::Button& row = pickerRow(f.name, "folder_" + f.id, saved_glyphs::kFolder, here, here);
    // The id is copied into the handler, since f refers to an element of the state's list that may
    // have changed by the time of the click.
    row.signal_clicked().connect([this, id = f.id] { close(id); });
    column.pack_start(row, Gtk::PACK_SHRINK);
  }
  // At the folder cap the row is left out, so "+" can't be chosen.
  if (static_cast<int>(state.folders().size()) < kMaxFolders) {
    Gtk::Button& add = pickerRow(L::get("newFolder") + "…", "folderNew", saved_glyphs::kNewFolder, false, false);
    // Wrapped in std::string so that the answer has the type that presentFor<std::string> expects,
    // not a character pointer.
    add.signal_clicked().connect([this] { close(std::string("+")); });
    column.pack_start(add, Gtk::PACK_SHRINK);
  }
  column.show_all();
}

// The typed null pointer selects the base constructor that takes a widget as body. The real body
// follows through setBody, because _column is not yet constructed when the base class is.
FolderNameDialog::FolderNameDialog(const AppState& state, const std::string& titleKey, const std::string& initial,
                                   std::optional<std::string> excludeId)
    : CvDialog(L::get(titleKey), static_cast<Gtk::Widget*>(nullptr)), _state(state), _excludeId(std::move(excludeId)) {
  set_name("folderNameDialog");
  setContentWidth(kDialogWidth);

  _label.set_text(L::get("folderName"));
  _label.set_xalign(0);
  _label.set_margin_bottom(4);
  _label.get_style_context()->add_class("cv-body-small");
  _label.get_style_context()->add_class("cv-muted");
  _column.pack_start(_label, Gtk::PACK_SHRINK);

  _field.set_name("folderNameField");
  _field.set_max_length(kFolderNameMax);
  _field.set_input_hints(Gtk::INPUT_HINT_UPPERCASE_SENTENCES);
  // Enter is handled by signal_activate below, which calls submit and so runs the same check as
  // the Save button.
  _field.set_activates_default(false);
  _field.get_style_context()->add_class("cv-field");
  // The text is set after the length limit, so the limit applies to it too, and before
  // signal_changed is connected, so _changed first runs at the end, when the counter and error
  // line are ready.
  _field.set_text(initial);
  _field.signal_changed().connect([this] { _changed(); });
  _field.signal_activate().connect([this] { submit(); });
  _column.pack_start(_field, Gtk::PACK_SHRINK);

  _under.set_margin_top(4);
  _error.set_name("folderNameError");
  _error.set_xalign(0);
  _error.set_line_wrap(true);
  _error.get_style_context()->add_class("cv-error");
  _error.get_style_context()->add_class("cv-body-small");
  // Keeps the error line hidden when show_all runs on the column below; only a name clash in
  // submit shows it.
  _error.set_no_show_all(true);
  _under.pack_start(_error, Gtk::PACK_EXPAND_WIDGET);
  _counter.set_name("folderNameCounter");
  _counter.set_xalign(1);
  _counter.set_valign(Gtk::ALIGN_START);
  _counter.get_style_context()->add_class("cv-body-small");
  _counter.get_style_context()->add_class("cv-muted");
  _under.pack_end(_counter, Gtk::PACK_SHRINK);
  _column.pack_start(_under, Gtk::PACK_SHRINK);
  _column.show_all();
  setBody(_column);

  // The empty std::any carries no name, so cancelling changes no folder.
  addAction(L::get("cancel"), std::any()).set_name("folderNameCancel");
  addButton(L::get("save"), Style::filled, [this] { submit(); }).set_name("folderNameSave");

  setCompactRule([this](int height) { return folderDialogCompact(height, cvTextScaleOf(*this)); });
  // Compact mode gives up the counter to save height; the length limit of the field still applies.
  signal_compact_changed().connect([this](bool compact) { _counter.set_visible(!compact); });
  _changed();
}

void FolderNameDialog::on_map() {
  CvDialog::on_map();
  // Focus waits for an idle moment after mapping. Grabbing it can select the whole text, so the
  // cursor is then moved to the end (-1), which lets typing extend a name instead of replacing it.
  // Returning false makes this run once.
  _focusSoon = Timer::idle([this] {
    _field.grab_focus();
    _field.set_position(-1);
    return false;
  });
}

void FolderNameDialog::_changed() {
  // The length is in characters, not bytes: "Été" counts as 3 and shows "3/40".
  _counter.set_text(std::to_string(_field.get_text_length()) + "/" + std::to_string(kFolderNameMax));
  // An error belongs to the name that was submitted, so the first edit removes it.
  if (_error.get_visible()) {
    _error.set_text("");
    _error.hide();
  }
}

// Checks against the folders as they are at this moment. A blank name leaves the dialog open
// without a message, a clash leaves it open with the error line, and a valid name closes it with
// check.name, which may differ from the raw text by its trimming.
void FolderNameDialog::submit() {
  const FolderNameCheck check = checkFolderName(_state.folders(), _field.get_text().raw(), _excludeId);
  switch (check.kind) {
    case FolderNameCheck::Kind::blank:
      return;
    case FolderNameCheck::Kind::clash:
      _error.set_text(L::get("folderExists"));
      _error.show();
      return;
    case FolderNameCheck::Kind::ok:
      close(check.name);
      return;
  }
}

Future<void> showFolderPicker(ScreenContext& context, const std::string& key, const std::string& title) {
  AppState& state = context.state;
  CvNavigator* navigator = &context.navigator;
  // The page is noted before the sheet opens, so the later checks concern the page that asked and
  // not whatever is on top when the answer arrives.
  Gtk::Widget* page = &navigator->topPage();
  const LifeToken life(*page);
  auto* sheet = Gtk::make_managed<FolderPickerSheet>(state, key, title);
  return context.outermostNavigator().presentFor<std::string>(*sheet).then(
      [context, &state, key, life, page, navigator](const std::optional<std::string>& choice) mutable -> Future<void> {
        // Filing in an existing folder or taking the item out needs only a living page. Opening
        // another dialog also needs the page to be on its navigator, hence the stricter stillShown
        // below.
        if (!choice || !life.alive()) return Future<void>::ready();
        if (choice->empty()) {
          state.setItemFolder(key, std::nullopt);
        } else if (*choice != "+") {
          state.setItemFolder(key, *choice);
        } else if (stillShown(life, page, navigator)) {
          // Returning the inner future makes the outer one finish only after the name dialog is
          // answered. The page can go away during this second wait, so life is checked again
          // before the item is filed.
          return showCreateFolderDialog(context).then(
              [&state, key, life](const std::optional<Folder>& folder) {
                if (folder && life.alive()) state.setItemFolder(key, folder->id);
              });
        }
        return Future<void>::ready();
      });
}

Future<std::optional<Folder>> showCreateFolderDialog(ScreenContext& context) {
  AppState& state = context.state;
  // Checked here as well as in the picker, since this function can be called directly and folders
  // may have been added since the sheet was built.
  if (static_cast<int>(state.folders().size()) >= kMaxFolders) return Future<std::optional<Folder>>::ready(std::nullopt);
  // The stack outlives nothing the answer touches: once it is gone the app is closing.
  return folderNameDialog(context, "newFolder", "", std::nullopt)
      .then(whileAlive(context.navigator, [&state](const std::optional<std::string>& name) -> std::optional<Folder> {
        if (!name) return std::nullopt;
        return state.createFolder(*name);
      }));
}

Future<void> showRenameFolderDialog(ScreenContext& context, const Folder& folder) {
  AppState& state = context.state;
  return folderNameDialog(context, "renameFolder", folder.name, folder.id)
      .then(whileAlive(context.navigator, [&state, id = folder.id](const std::optional<std::string>& name) {
        if (name) state.renameFolder(id, *name);
      }));
}

Future<bool> confirmDeleteFolder(ScreenContext& context, const Folder& folder) {
  auto* dialog = Gtk::make_managed<CvDialog>(L::get("deleteFolder") + " · " + folder.name, L::get("deleteFolderWarn"));
  dialog->set_name("deleteFolderDialog");
  dialog->addAction(L::get("cancel"), false).set_name("deleteFolderCancel");
  Gtk::Button& del = dialog->addAction(L::get("delete"), true, CvDialog::Style::filled);
  del.set_name("deleteFolderConfirm");
  del.get_style_context()->add_class("cv-danger");
  return context.outermostNavigator().presentFor<bool>(*dialog).then(
      [](const std::optional<bool>& yes) { return yes.value_or(false); });
}

}  // namespace cv
