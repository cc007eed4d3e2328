// The devotional screen.
#include "screens/devotion/devotional_day_screen.h"

#include "data/devotionals.h"
#include "data/item_keys.h"
#include "data/repository.h"
#include "l10n.h"
#include "platform/text.h"
#include "routes/screen_registry.h"
#include "screens/devotion/devotional_day_model.h"
#include "share_gtk.h"
#include "widgets/cv_icon.h"
#include "widgets/cv_icon_button.h"
#include "widgets/cv_state_view.h"
#include "widgets/verse_grid_model.h"

namespace cv {
namespace {


// A button holding an icon and a one-line label, the icon before or after it.
Gtk::Button& iconTextButton(char32_t glyph, const std::string& label, bool iconFirst, const char* style) {
  auto& button = *Gtk::make_managed<Gtk::Button>();
  button.get_style_context()->add_class(style);
  auto& box = *Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 6);
  auto& icon = *Gtk::make_managed<CvIcon>(glyph, CvIconFont::material, 18);
  auto& text = *Gtk::make_managed<Gtk::Label>(label);
  // Ellipsizing lets the label shrink below its natural width, so a long translation does not
  // force the button wider.
  text.set_ellipsize(Pango::ELLIPSIZE_END);
  text.set_single_line_mode(true);
  if (iconFirst) box.pack_start(icon, Gtk::PACK_SHRINK);
  box.pack_start(text, Gtk::PACK_EXPAND_WIDGET);
  if (!iconFirst) box.pack_start(icon, Gtk::PACK_SHRINK);
  box.set_halign(Gtk::ALIGN_CENTER);
  button.add(box);
  return button;
}

}  // namespace

// The progress key starts empty because the day is not known until _refresh finds a devotional.
// The menu is built before _refresh, which marks the current item in it, and _open comes last to
// record the day or start the load.
DevotionalDayScreen::DevotionalDayScreen(ScreenContext& context, std::string code, CivilDate date)
    : DevotionPage(context.state, L::get("todaysDevotion"), ""), _context(context), _code(std::move(code)),
      _date(date) {
  set_name("DevotionalDayScreen");
  appBar().addIconAction(devotion_glyphs::kShare, L::get("share"), [this] { share(); }).set_name("devotionalShare");
  _buildMenu();
  // Both directions stay set for good, since stepping wraps round at either end.
  swipe().setActions([this] { step(+1); }, [this] { step(-1); });
  _watch = _context.state.listen([this] { _refresh(); });
  _refresh();
  _open();
}

std::shared_ptr<const Devotional> DevotionalDayScreen::_devotional() const {
  std::shared_ptr<const Devotional> d = _context.state.repo().devotional(_code);
  // Callers index days() on any non-null result, so an empty devotional is treated like one that
  // is not loaded.
  return d != nullptr && !d->isEmpty() ? d : nullptr;
}

// The pointer leads into the devotional, but the shared pointer taken here ends with the call. It
// is good only while something else still holds that devotional, so use it at once and do not
// store it.
const DevotionalDay* DevotionalDayScreen::shownDay() const {
  const auto d = _devotional();
  return d ? &d->days()[devotionShownIndex(*d, _index, _date)] : nullptr;
}

void DevotionalDayScreen::_open() {
  // Asks the repository and not _devotional(), so a devotional that is loaded but empty is not
  // requested again.
  if (_context.state.repo().devotional(_code) != nullptr) {
    _record();
    return;
  }
  // The callback ignores its argument and both calls look the devotional up afresh; _record does
  // nothing if there is still no day to show.
  _context.state.repo().loadDevotional(_code).onComplete(*this, [this](const auto&) {
    _refresh();
    _record();
  });
}

void DevotionalDayScreen::_record() {
  const DevotionalDay* day = shownDay();
  if (day == nullptr) return;
  // The key uses the day's own month and day and not _date, so after a step, or for a substitute
  // reading, the day on screen is the one recorded.
  _context.state.recordRead(devotionItemKey(_code, day->month(), day->day()), devotionCollapsePrefix(_code));
}

void DevotionalDayScreen::step(int delta) {
  const auto d = _devotional();
  if (!d) return;
  // From the first step on, the position and no longer _date decides the day, which also takes the
  // leap-day note away.
  _index = devotionStep(*d, _index, _date, delta);
  _refresh();
  _record();
}

void DevotionalDayScreen::switchTo(const std::string& code) {
  if (code == _code) return;
  _context.state.setDevotional(code).onComplete(*this, [this, code](const auto&) {
    // _code changes only after the state has answered, and only when the repository holds the
    // devotional or at least lists it; otherwise the page stays on the old one.
    if (_context.state.repo().devotional(code) == nullptr && !_context.state.repo().devotionalRef(code)) return;
    _code = code;
    // Dropping the stepped position makes the new devotional open at its reading for _date, not at
    // a place counted in the old one's days.
    _index.reset();
    _refresh();
    _record();
  });
}

void DevotionalDayScreen::openInBible() {
  const DevotionalDay* day = shownDay();
  if (day == nullptr || !day->verseKey()) return;
  const auto& key = *day->verseKey();
  const BibleBook* book = _context.state.repo().bibleBook(key[0]);
  // The verse count is asked for only when the book is known; for a null book the 0 does not
  // matter, as no target comes back.
  const std::optional<DevotionBibleTarget> target =
      devotionBibleTarget(key, book, book != nullptr ? bibleVerseCount(_context.state, key[0], key[1]) : 0);
  if (!target) return;
  ScreenArgs args{{"book", std::to_string(target->book)}, {"chapter", std::to_string(target->chapter)}};
  // A key of 19, 23, 1 sends book and chapter only, while 19, 23, 4 adds the verse, provided the
  // chapter has at least four.
  if (target->verse) args.set("verse", std::to_string(*target->verse));
  openScreen("BibleReaderScreen", _context, args);
}

void DevotionalDayScreen::share() {
  // Held to the end of the call, which keeps `day` valid while the text is made from it.
  const auto d = _devotional();
  const DevotionalDay* day = shownDay();
  if (!d || day == nullptr) return;
  shareFrom(_context, text::u8(devotionShareText(*d, *day)));
}

void DevotionalDayScreen::_buildMenu() {
  const auto& refs = _context.state.repo().devotionalRefs();
  // With fewer than two devotionals there is nothing to choose; _menu then stays null, which
  // _refresh tests for.
  if (refs.size() < 2) return;
  _menu = Gtk::make_managed<Gtk::MenuButton>();
  _menu->set_name("devotionalMenu");
  _menu->set_tooltip_text(L::get("chooseDevotional"));
  _menu->set_relief(Gtk::RELIEF_NONE);
  _menu->get_style_context()->add_class("cv-icon-button");
  _menu->add(*Gtk::make_managed<CvIcon>(devotion_glyphs::kBook, CvIconFont::material, 24));
  Gtk::RadioMenuItem::Group group;
  for (const DevotionalRef& ref : refs) {
    auto& item = *Gtk::make_managed<Gtk::RadioMenuItem>(group, text::u8(ref.title()));
    item.set_name("devotional_" + ref.code());
    // A change toggles both the item left and the item chosen, so only the active one switches.
    // _syncingMenu mutes the toggles that _refresh itself causes.
    item.signal_toggled().connect([this, &item, code = ref.code()] {
      if (!_syncingMenu && item.get_active()) switchTo(code);
    });
    _menuItems.append(item);
  }
  // The items hang in a popup menu and not under the button, so showing the button would not show
  // them.
  _menuItems.show_all();
  _menu->set_popup(_menuItems);
  appBar().addAction(*_menu);
  _menu->show_all();
}

void DevotionalDayScreen::_refresh() {
  const auto d = _devotional();
  if (_menu != nullptr) {
    // set_active emits toggled, so the flag is up during the loop to keep a mark set by code from
    // counting as the user's choice. The item is found by the widget name _buildMenu gave it, so
    // both places must form that name alike.
    _syncingMenu = true;
    for (Gtk::Widget* child : _menuItems.get_children()) {
      if (auto* item = dynamic_cast<Gtk::RadioMenuItem*>(child)) {
        if (item->get_name() == "devotional_" + _code) item->set_active(true);
      }
    }
    _syncingMenu = false;
  }
  if (!d) {
    if (!progress().key().empty()) progress().setKey("");
    // A real key contains colons, so this word cannot be mistaken for one, and a spinner already
    // shown is left running.
    if (_shownKey == "loading") return;
    _shownKey = "loading";
    appBar().setTitle(L::get("todaysDevotion"));
    column().clear();
    auto& spinner = *Gtk::make_managed<CvStateView>();
    spinner.showLoading();
    spinner.set_vexpand(true);
    column().append(spinner, Gtk::PACK_EXPAND_WIDGET);
    return;
  }
  const int shown = devotionShownIndex(*d, _index, _date);
  const DevotionalDay& day = d->days()[shown];
  // The note belongs only to a day picked by the date; once the user has stepped, _index is set
  // and the note goes.
  _noteShown = !_index && devotionIsSubstitute(*d, _date);
  const std::string itemKey = devotionItemKey(_code, day.month(), day.day());
  // Compared first because _refresh also runs on state notices that leave the day unchanged.
  if (progress().key() != itemKey) progress().setKey(itemKey);
  // Position 58 of code "x" with the note and typeface "serif" gives "x:58:n:serif". A change in
  // any of the four rebuilds the column; other notices end at the comparison below. Something new
  // that alters the column's content has to join this key, or it will not show.
  const std::string key = _code + ":" + std::to_string(shown) + ":" + (_noteShown ? "n" : "") + ":" +
                          _context.state.typeface();
  if (key == _shownKey) return;
  _shownKey = key;
  _rebuild(*d);
}

void DevotionalDayScreen::_rebuild(const Devotional& d) {
  // Dereferenced untested: _refresh calls this only once it has a devotional with days, so there
  // is a day to show.
  const DevotionalDay& day = *shownDay();
  appBar().setTitle(text::u8(d.title()));
  CvRowBox& col = column();
  col.clear();
  const std::string& typeface = _context.state.typeface();

  auto& date = devotionLabel(devotionDateLine(day.month(), day.day()), {"cv-kicker", "cv-secondary"});
  date.set_name("devotionalDate");
  col.append(date);
  auto& title = devotionLabel(text::u8(day.title()), {"cv-title-large"});
  title.set_name("devotionalTitle");
  col.append(title);

  if (_noteShown) {
    auto& note = *Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    note.set_name("leapDayNote");
    note.get_style_context()->add_class("cv-variant");
    note.pack_start(*Gtk::make_managed<CvIcon>(devotion_glyphs::kInfo, CvIconFont::material, 18), Gtk::PACK_SHRINK);
    auto& text = devotionLabel(L::get("leapDayNote"), {"cv-variant"});
    text.set_hexpand(true);
    note.pack_start(text, Gtk::PACK_EXPAND_WIDGET);
    col.append(note);
  }

  auto& verseBox = *Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
  verseBox.set_name("devotionalVerse");
  verseBox.get_style_context()->add_class("cv-card");
  verseBox.set_margin_top(4);
  auto& quote = devotionLabel(text::u8(u"\u201C" + day.verse() + u"\u201D"));
  Pango::AttrList italic = readingAttributes(typeface, true);
  quote.set_attributes(italic);
  quote.set_margin_start(14);
  quote.set_margin_end(14);
  quote.set_margin_top(12);
  verseBox.pack_start(quote, Gtk::PACK_SHRINK);
  auto& reference =
      devotionMarkupLabel("<b>" + Glib::Markup::escape_text(text::u8(u"\u2014 " + day.reference())) + "</b>", {"cv-primary"});
  reference.set_margin_start(14);
  reference.set_margin_end(14);
  // Without a button below, the reference itself keeps 12 px from the card's edge; with one, the
  // button's own margin does that.
  reference.set_margin_bottom(day.verseKey() ? 0 : 12);
  verseBox.pack_start(reference, Gtk::PACK_SHRINK);
  if (day.verseKey()) {
    auto& open = iconTextButton(devotion_glyphs::kBook, L::get("openInBible"), true, "cv-text-button");
    open.set_name("openInBible");
    open.set_halign(Gtk::ALIGN_START);
    open.set_margin_start(6);
    open.set_margin_bottom(6);
    open.signal_clicked().connect([this] { openInBible(); });
    verseBox.pack_start(open, Gtk::PACK_SHRINK);
  }
  col.append(verseBox);

  Pango::AttrList reading = readingAttributes(typeface);
  for (const std::u16string& paragraph : day.paragraphs()) {
    auto& p = devotionLabel(text::u8(paragraph));
    p.set_attributes(reading);
    col.append(p);
  }

  auto& steps = *Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
  // Equal widths for both buttons, however much their labels differ in length.
  steps.set_homogeneous(true);
  auto& previous = iconTextButton(devotion_glyphs::kChevronLeft, L::get("previousDay"), true, "cv-outlined-button");
  previous.set_name("previousDay");
  previous.signal_clicked().connect([this] { step(-1); });
  auto& next = iconTextButton(devotion_glyphs::kChevronRight, L::get("nextDay"), false, "cv-outlined-button");
  next.set_name("nextDay");
  next.signal_clicked().connect([this] { step(+1); });
  steps.pack_start(previous, Gtk::PACK_EXPAND_WIDGET);
  steps.pack_start(next, Gtk::PACK_EXPAND_WIDGET);
  steps.set_margin_top(8);
  col.append(steps);

  auto& footer = devotionLabel(text::u8(d.title()) + " (" + std::to_string(d.year()) + ") \u00B7 Pelk",
                               {"cv-variant", "cv-body-small"});
  footer.set_name("devotionalFooter");
  col.append(footer);
  // GTK 3 widgets start hidden, so rows added to a page already on screen would not appear without
  // this.
  col.show_all();
}

}  // namespace cv
