// The doctrine course: list and page.
#include "screens/devotion/lessons_screen.h"

#include "data/item_keys.h"
#include "data/repository.h"
#include "l10n.h"
#include "platform/text.h"
#include "routes/screen_registry.h"
#include "share_gtk.h"
#include "widgets/cv_navigator.h"
#include "widgets/cv_paint.h"
#include "widgets/cv_theme_host.h"
#include "widgets/highlight_palette_model.h"
#include "widgets/note_action.h"
#include "widgets/note_card.h"

namespace cv {
namespace {


// Builds the doctrine course's two screens: a list of quarter cards whose rows open a lesson by
// number, and the page of that lesson. The list takes its quarters from the English lessons once,
// at construction, builds a card when asked for its row index, and on a state change updates just
// the bookmark marks. The page resolves its lesson again on each state or language change,
// rebuilds its column when the text, the edit mark or the typeface differs, and otherwise only
// updates bookmark, note heading and highlights. The list finds its cards, rows and marks by
// widget name, so the names given while building must match those searched for.
void markFavourite(CvIcon& icon, bool favourite, char32_t otherwise) {
  icon.setGlyph(favourite ? devotion_glyphs::kBookmark : otherwise);
  if (favourite) {
    icon.get_style_context()->add_class("cv-secondary");
  } else {
    icon.get_style_context()->remove_class("cv-secondary");
  }
}

// The widget named `name` at or below `w`, or null.
Gtk::Widget* namedIn(Gtk::Widget& w, const std::string& name) {
  // Searches depth first, the widget itself before its children, and stops at the first match. A
  // name that repeats, such as "lessonMark" in each lesson row, therefore has to be searched from
  // its own row and not from the whole card.
  if (w.get_name() == name) return &w;
  if (auto* c = dynamic_cast<Gtk::Container*>(&w)) {
    for (Gtk::Widget* child : c->get_children()) {
      if (Gtk::Widget* found = namedIn(*child, name)) return found;
    }
  }
  return nullptr;
}

}  // namespace

// ---- the list ----

LessonsScreen::LessonsScreen(ScreenContext& context)
    : DevotionListPage(L::get("bibleDoctrinesBilingual")), _context(context),
      _quarters(lessonQuarters(context.state.repo().lessonsEn())) {
  set_name("LessonsScreen");
  list().set_name("lessonsList");
  setRows([this](int index) { return _buildQuarter(index); });
  setListInsets(8, 16);
  show_all();
  // One list row per quarter: row i shows _quarters[i], and both quarterCard and _buildQuarter
  // count on that. _quarters is not regrouped later, and it holds plain pointers to lessons it
  // does not own, so those must outlive the screen.
  resetRows(static_cast<int>(_quarters.size()));
  showList();
  _watch = _context.state.listen([this] { _refreshMarks(); });
}

Gtk::Expander* LessonsScreen::quarterCard(int quarter) const {
  // A row's index equals its quarter's place in _quarters, not the quarter number: with quarters
  // 1, 2 and 4, quarter 4 is row 2. The result is null for an unknown quarter and also for one
  // whose row has no widget at the moment.
  for (std::size_t i = 0; i < _quarters.size(); ++i) {
    Gtk::Widget* row = _quarters[i].quarter == quarter ? rowWidget(static_cast<int>(i)) : nullptr;
    if (row != nullptr) return dynamic_cast<Gtk::Expander*>(namedIn(*row, "quarter_" + std::to_string(quarter)));
  }
  return nullptr;
}

CvActivatableRow* LessonsScreen::lessonRow(int number) const {
  // Goes through the rows that have a widget and looks for the lesson's name inside each. Null can
  // thus mean an unknown number or a lesson whose card is not built, so callers have to check.
  for (int i = 0; i < rowCount(); ++i) {
    Gtk::Widget* row = rowWidget(i);
    Gtk::Widget* found = row != nullptr ? namedIn(*row, "lesson_" + std::to_string(number)) : nullptr;
    if (found != nullptr) return dynamic_cast<CvActivatableRow*>(found);
  }
  return nullptr;
}

std::unique_ptr<Gtk::Widget> LessonsScreen::_buildQuarter(int index) {
  const LessonQuarter& q = _quarters[static_cast<std::size_t>(index)];
  auto card = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 0);
  card->get_style_context()->add_class("cv-card");
  card->set_margin_bottom(12);
  auto& expander = *Gtk::make_managed<Gtk::Expander>();
  expander.set_name("quarter_" + std::to_string(q.quarter));
  auto& head = *Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
  head.set_margin_top(10);
  head.set_margin_bottom(10);
  auto& badge = *Gtk::make_managed<Gtk::Label>("Q" + std::to_string(q.quarter));
  badge.get_style_context()->add_class("cv-version-badge");
  badge.set_size_request(40, 40);
  head.pack_start(badge, Gtk::PACK_SHRINK);
  auto& titles = *Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
  titles.set_valign(Gtk::ALIGN_CENTER);
  auto& title = devotionMarkupLabel("<b>" + Glib::Markup::escape_text(L::get("quarter") + " " + std::to_string(q.quarter)) + "</b>");
  titles.pack_start(title, Gtk::PACK_SHRINK);
  // front() needs a quarter with at least one lesson. The theme of the first lesson stands for the
  // whole quarter, and an empty theme leaves just the heading.
  const std::u16string& theme = q.lessons.front()->quarterTheme();
  if (!theme.empty()) titles.pack_start(devotionLabel(text::u8(theme), {"cv-variant", "cv-body-small"}), Gtk::PACK_SHRINK);
  head.pack_start(titles, Gtk::PACK_EXPAND_WIDGET);
  expander.set_label_widget(head);
  expander.set_label_fill(true);

  auto& rows = *Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 0);
  rows.set_margin_bottom(6);
  for (const Lesson* lesson : q.lessons) {
    const int number = lesson->number();
    auto& row = *Gtk::make_managed<CvActivatableRow>();
    row.set_name("lesson_" + std::to_string(number));
    auto& line = *Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
    line.set_margin_top(8);
    line.set_margin_bottom(8);
    line.set_margin_start(4);
    line.set_margin_end(8);
    auto& lead = *Gtk::make_managed<Gtk::Label>(std::to_string(lesson->lessonInQuarter()));
    lead.get_style_context()->add_class("cv-variant");
    lead.set_size_request(28, -1);
    line.pack_start(lead, Gtk::PACK_SHRINK);
    // A review lesson keeps its fixed display title as it is; other titles are recased for the
    // list, so "THE WORD OF GOD" shows as "The Word Of God".
    const std::u16string shownTitle = lesson->review() ? lessonDisplayTitle(*lesson) : lessonTitleCase(lesson->title());
    auto& name = devotionLabel(text::u8(shownTitle));
    name.set_hexpand(true);
    line.pack_start(name, Gtk::PACK_EXPAND_WIDGET);
    auto& mark = *Gtk::make_managed<CvIcon>(devotion_glyphs::kChevronRight, CvIconFont::material, 18);
    markFavourite(mark, _context.state.favLessons().contains(number), devotion_glyphs::kChevronRight);
    line.pack_start(mark, Gtk::PACK_SHRINK);
    mark.set_name("lessonMark");
    row.add(line);
    row.signal_activated().connect([this, number] {
      openScreen("LessonDetailScreen", _context, {{"number", std::to_string(number)}});
    });
    rows.pack_start(row, Gtk::PACK_SHRINK);
  }
  expander.add(rows);
  // The open state lives in _expanded and not in the widget, so a card built again comes back as
  // it was left. It is applied before the handler below is connected, which keeps the handler from
  // asking the list to remeasure while the card is still being built.
  expander.set_expanded(_expanded.count(q.quarter) > 0);
  expander.property_expanded().signal_changed().connect([this, &expander, quarter = q.quarter] {
    if (expander.get_expanded()) {
      _expanded.insert(quarter);
    } else {
      _expanded.erase(quarter);
    }
    list().remeasure();  // the card changed height
  });
  expander.set_margin_start(12);
  expander.set_margin_end(12);
  card->pack_start(expander, Gtk::PACK_SHRINK);
  card->show_all();
  return card;
}

// Brings the marks of built rows in line with the favourites. Lessons without a row are skipped
// without loss, because _buildQuarter reads the favourites itself when their card is made.
void LessonsScreen::_refreshMarks() {
  for (const LessonQuarter& q : _quarters) {
    for (const Lesson* lesson : q.lessons) {
      CvActivatableRow* row = lessonRow(lesson->number());
      auto* mark = row != nullptr ? dynamic_cast<CvIcon*>(namedIn(*row, "lessonMark")) : nullptr;
      if (mark != nullptr) markFavourite(*mark, _context.state.favLessons().contains(lesson->number()), devotion_glyphs::kChevronRight);
    }
  }
}

// ---- the page ----

// A paragraph block: a click toggles its highlight, drawn behind the text.
class LessonDetailScreen::Paragraph : public CvActivatableRow {
 public:
  // The margins make the row larger than its text by 6 pixels at each side and 3 above and below,
  // so the highlight, which fills the whole row, shows as a border around the words.
  explicit Paragraph(Gtk::Label& text) {
    text.set_margin_start(6);
    text.set_margin_end(6);
    text.set_margin_top(3);
    text.set_margin_bottom(3);
    add(text);
  }
  bool highlighted() const { return _highlighted; }
  void setHighlighted(bool on) {
    // _refresh calls this for each paragraph on any state change; returning when nothing differs
    // keeps unaffected rows from being redrawn.
    if (on == _highlighted) return;
    _highlighted = on;
    queue_draw();
  }

 protected:
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override {
    if (_highlighted) {
      const Rgba fill = highlightColor(cvThemeOf(*this));
      cvSetSource(cr, fill.rgb, fill.alpha);
      cvRoundedRectPath(cr, 0, 0, get_allocated_width(), get_allocated_height(), 6);
      cr->fill();
    }
    // The base class draws the label, so it has to come after the fill; the other way round the
    // highlight would cover the text.
    return CvActivatableRow::on_draw(cr);
  }

 private:
  bool _highlighted = false;
};

LessonDetailScreen::LessonDetailScreen(ScreenContext& context, int number)
    : DevotionPage(context.state, L::get("lesson"), lessonKey(number)), _context(context), _number(number),
      _lang(lessonLangFor(context.state.contentLang(), context.state.repo().hasShonaLessons())),
      _favourite(devotion_glyphs::kBookmarkBorder, L::get("bookmark")) {
  set_name("LessonDetailScreen");
  _shown = lessonShown(_context.state, _number, _lang);
  _found = _shown.has_value();
  // With no lesson in either list the constructor ends here: no actions, no listener and no read
  // record, and _noteAction stays null. The other methods cope because share, edit and _refresh
  // each return while _shown is empty.
  if (!_found) {
    // Set before hiding so that a later show_all on a parent does not bring the bar back.
    appBar().set_no_show_all(true);
    appBar().hide();
    auto& missing = devotionLabel(L::get("lessonNotFound"), {"cv-variant"});
    missing.set_name("lessonNotFound");
    missing.set_halign(Gtk::ALIGN_CENTER);
    missing.set_valign(Gtk::ALIGN_CENTER);
    missing.set_vexpand(true);
    column().append(missing, Gtk::PACK_EXPAND_WIDGET);
    return;
  }
  appBar().setTitle(L::get("lesson") + " " + std::to_string(_shown->shown.lessonInQuarter()));
  _favourite.set_name("lessonFavourite");
  _favourite.signal_clicked().connect([this] { _context.state.toggleFavLesson(_number); });
  appBar().addAction(_favourite);
  _noteAction = Gtk::make_managed<NoteAction>(_context.state, lessonKey(_number),
                                             text::u8(lessonDisplayTitle(_shown->shown)));
  appBar().addAction(*_noteAction);
  appBar().addIconAction(devotion_glyphs::kEdit, L::get("editLesson"), [this] { edit(); }).set_name("lessonEdit");
  appBar().addIconAction(devotion_glyphs::kShare, L::get("share"), [this] { share(); }).set_name("lessonShare");
  const std::vector<Lesson>& english = _context.state.repo().lessonsEn();
  // A direction without a neighbour gets a null action: on the first lesson the -1 lookup is
  // empty, so only the +1 action is set. The lambdas are wrapped in std::function explicitly
  // because the conditional needs one type that nullptr also converts to.
  swipe().setActions(lessonNeighbour(english, _number, +1) ? std::function<void()>([this] { moveBy(+1); }) : nullptr,
                     lessonNeighbour(english, _number, -1) ? std::function<void()>([this] { moveBy(-1); }) : nullptr);
  // Recorded before the listener is attached, so a notification from this call cannot start a
  // refresh of a page still under construction. The _refresh at the end then fills the column for
  // the first time.
  _context.state.recordRead(lessonKey(_number));
  _watch = _context.state.listen([this] { _refresh(); });
  show_all();
  _refresh();
}

CvActivatableRow* LessonDetailScreen::paragraph(int index) const {
  // The map holds just the blocks drawn as paragraphs, so the index of a "day" or "head" block
  // gives null, as does one out of range.
  const auto it = _paragraphs.find(index);
  return it == _paragraphs.end() ? nullptr : it->second;
}

void LessonDetailScreen::chooseLang(const std::string& lang) {
  if (lang == _lang) return;
  _lang = lang;
  // The page is redrawn before the choice is stored. If storing it then notifies this page's
  // listener, the second _refresh computes the same key and does not rebuild.
  _refresh();
  _context.state.setContentLang(lang);
}

void LessonDetailScreen::moveBy(int delta) {
  const std::optional<int> next = lessonNeighbour(_context.state.repo().lessonsEn(), _number, delta);
  if (!next) return;
  replaceScreen("LessonDetailScreen", _context, {{"number", std::to_string(*next)}});
}

void LessonDetailScreen::share() {
  if (_shown) shareFrom(_context, text::u8(lessonShareText(_shown->shown)));
}

void LessonDetailScreen::edit() {
  if (!_shown) return;
  openScreen("LessonEditScreen", _context, {{"number", std::to_string(_number)}, {"lang", _lang}});
}

void LessonDetailScreen::_refresh() {
  _shown = lessonShown(_context.state, _number, _lang);
  if (!_shown) return;
  const bool favourite = _context.state.favLessons().contains(_number);
  markFavourite(_favourite.icon(), favourite, devotion_glyphs::kBookmarkBorder);
  const Lesson& l = _shown->shown;
  // The note's heading is the title shown, which an edit changes.
  if (_noteAction != nullptr) _noteAction->setTitle(text::u8(lessonDisplayTitle(l)));
  // The key gathers what _rebuild bakes into widgets and may change while the page is open. The
  // "e" after the language marks an edit, so saving an edit with unchanged text still brings up
  // the edited mark, and the typeface is included because it is fixed in the labels' attributes.
  // Highlights are left out on purpose: a click on a paragraph then recolours its row and leaves
  // the column standing.
  std::string key = _lang + (_shown->edited ? "\ne" : "\n") + text::u8(l.title()) + "\n" + text::u8(l.memoryVerse()) +
                    "\n" + text::u8(l.aim()) + "\n" + _context.state.typeface();
  for (const LessonBlock& b : l.blocks()) key += "\n" + b.type() + ":" + text::u8(b.text());
  if (key != _shownKey) {
    _shownKey = key;
    _rebuild();
  }
  // The block key is made from number and language together, so the highlights looked up here
  // belong to the language now on the page.
  const std::string blockKey = lessonBlockKey(_number, _lang);
  for (const auto& [index, row] : _paragraphs) row->setHighlighted(_context.state.isHighlighted(blockKey, index));
}

void LessonDetailScreen::_rebuild() {
  const Lesson& l = _shown->shown;
  const std::string& typeface = _context.state.typeface();
  CvRowBox& col = column();
  // _paragraphs holds plain pointers to rows in this column, so the two are cleared together; an
  // entry left behind would point at a removed row. _shown must hold a lesson here, which _refresh
  // checks before calling.
  col.clear();
  _paragraphs.clear();
  if (_context.state.repo().hasShonaLessons()) {
    col.append(languageSwitch(_lang, [this](const std::string& lang) { chooseLang(lang); }));
  }
  col.append(devotionLabel(L::get("quarter") + " " + std::to_string(l.quarter()) + " \u00B7 " + L::get("lesson") +
                               " " + std::to_string(l.lessonInQuarter()),
                           {"cv-secondary", "cv-body-small"}));
  // The title goes into Pango markup, so it is escaped first: "Faith & Works" must arrive as
  // "Faith &amp; Works", or the markup would not parse.
  auto& title = devotionMarkupLabel("<span size=\"x-large\" weight=\"800\">" +
                                    Glib::Markup::escape_text(text::u8(lessonDisplayTitle(l))) + "</span>");
  title.set_name("lessonTitle");
  col.append(title);
  if (_shown->edited) {
    auto& mark = *Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 6);
    mark.set_name("lessonEditedMark");
    mark.pack_start(*Gtk::make_managed<CvIcon>(devotion_glyphs::kEdit, CvIconFont::material, 14), Gtk::PACK_SHRINK);
    auto& text = devotionMarkupLabel("<small><i>" + Glib::Markup::escape_text(L::get("editedLocally")) + "</i></small>");
    mark.pack_start(text, Gtk::PACK_SHRINK);
    mark.get_style_context()->add_class("cv-variant");
    col.append(mark);
  }
  col.append(*Gtk::make_managed<NoteCard>(_context.state, lessonKey(_number), text::u8(lessonDisplayTitle(l))));
  if (!l.memoryVerse().empty()) {
    auto& card = *Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 6);
    card.set_name("lessonMemoryVerse");
    card.get_style_context()->add_class("cv-card");
    auto& head = devotionLabel(text::u8(text::toUpper(text::u16(L::get("memoryVerse")))), {"cv-section-label"});
    auto& verse = devotionLabel(text::u8(l.memoryVerse()));
    Pango::AttrList italic = readingAttributes(typeface, true);
    verse.set_attributes(italic);
    for (Gtk::Label* label : {&head, &verse}) {
      label->set_margin_start(14);
      label->set_margin_end(14);
    }
    head.set_margin_top(12);
    verse.set_margin_bottom(12);
    card.pack_start(head, Gtk::PACK_SHRINK);
    card.pack_start(verse, Gtk::PACK_SHRINK);
    col.append(card);
  }
  if (!l.aim().empty()) {
    auto& aim = *Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    aim.set_name("lessonAim");
    auto& flag = *Gtk::make_managed<CvIcon>(devotion_glyphs::kFlag, CvIconFont::material, 18);
    flag.set_valign(Gtk::ALIGN_START);
    aim.pack_start(flag, Gtk::PACK_SHRINK);
    auto& text = devotionMarkupLabel("<b>" + Glib::Markup::escape_text(L::get("aim")) + ": </b>" +
                                     Glib::Markup::escape_text(text::u8(l.aim())));
    text.set_hexpand(true);
    aim.pack_start(text, Gtk::PACK_EXPAND_WIDGET);
    col.append(aim);
  }
  const std::string blockKey = lessonBlockKey(_number, _lang);
  Pango::AttrList reading = readingAttributes(typeface);
  for (std::size_t i = 0; i < l.blocks().size(); ++i) {
    const LessonBlock& block = l.blocks()[i];
    // The index counts blocks of each type, not just paragraphs: in day, head, text, text the
    // paragraphs are 2 and 3. Highlights are stored under these numbers, so counting differently
    // would move them to other paragraphs.
    const int index = static_cast<int>(i);
    if (block.type() == "day") {
      auto& line = *Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 10);
      line.set_margin_top(8);
      line.pack_start(devotionLabel(text::u8(text::toUpper(block.text())), {"cv-kicker", "cv-secondary"}),
                      Gtk::PACK_SHRINK);
      auto& rule = *Gtk::make_managed<Gtk::Separator>(Gtk::ORIENTATION_HORIZONTAL);
      rule.set_valign(Gtk::ALIGN_CENTER);
      line.pack_start(rule, Gtk::PACK_EXPAND_WIDGET);
      col.append(line);
    } else if (block.type() == "head") {
      auto& head = devotionMarkupLabel("<span size=\"large\" weight=\"bold\">" +
                                       Glib::Markup::escape_text(text::u8(lessonTitleCase(block.text()))) + "</span>");
      head.set_margin_top(6);
      col.append(head);
    } else {
      auto& text = devotionLabel(text::u8(block.text()));
      text.set_attributes(reading);
      auto& row = *Gtk::make_managed<Paragraph>(text);
      row.set_name("block_" + std::to_string(index));
      // blockKey is copied into the handler. It stays right for the row's whole life, since a
      // change of language changes the page's key and builds new rows.
      row.signal_activated().connect([this, blockKey, index] { _context.state.toggleHighlight(blockKey, index); });
      row.setHighlighted(_context.state.isHighlighted(blockKey, index));
      _paragraphs[index] = &row;
      col.append(row);
    }
  }
  // These widgets can be made long after the constructor's show_all, so the column has to show
  // them itself.
  col.show_all();
}

}  // namespace cv
