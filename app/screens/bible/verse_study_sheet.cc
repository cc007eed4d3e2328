// The verse study sheet: header, tab segments, the tab's body and the credit footer.
#include "screens/bible/verse_study_sheet.h"

#include "data/repository.h"
#include "l10n.h"
#include "platform/text.h"
#include "routes/screen_registry.h"
#include "share_gtk.h"
#include "screens/bible/commentary_list.h"
#include "screens/bible/compare_list.h"
#include "screens/bible/cross_ref_list.h"
#include "widgets/cv_icon_button.h"
#include "widgets/cv_navigator.h"
#include "widgets/cv_theme_host.h"
#include "screens/bible/study_views.h"

namespace cv {
namespace {

// Shows the study material for a verse, a verse range or a chapter under three tabs: cross
// references, commentary and a comparison of versions. The constructor builds the frame once;
// after that _refresh does the updating, taking a snapshot of the data, settling the tab and
// bringing the title, segments, body and credit in line with it. Changes in the app state and
// presses on a segment both end in _refresh. Following a link in the body closes this sheet and
// opens the reader or another study sheet in its place.
constexpr char32_t kOpenBookGlyph = 0xEA19;  // menu_book
constexpr char32_t kLinkGlyph = 0xE157;      // link
constexpr char32_t kCompareGlyph = 0xE915;   // compare_arrows
constexpr char32_t kShareGlyph = 0xE80D;     // share
constexpr double kSegmentTextSize = 14;      // logical pixels at text scale 1

struct TabFace {
  StudyTab tab;
  char32_t glyph;
  // The text key for both the segment's tooltip and the subtitle shown while the tab is open.
  const char* key;
  const char* name;
};
// The order must match the values of StudyTab, because _refresh finds the subtitle by using the
// tab's value as an index. It is also the order of the segments on screen.
constexpr std::array<TabFace, 3> kTabs = {{{StudyTab::crossRefs, kLinkGlyph, "crossReferences", "studyTabCrossRefs"},
                                           {StudyTab::commentary, kOpenBookGlyph, "pelkCommentary", "studyTabCommentary"},
                                           {StudyTab::compare, kCompareGlyph, "compareVersions", "studyTabCompare"}}};

// The base class needs its content before this class has any members, so the box is made here and
// fetched back through content() to become _root.
Gtk::Box& makeRoot() { return *Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL); }

}  // namespace

VerseStudySheet::VerseStudySheet(const ScreenContext& context, StudyTarget target, StudyTab requested)
    : CvBottomSheet(makeRoot(), false),
      _context(context),
      _target(target),
      _requested(requested),
      _shown(requested),
      _root(static_cast<Gtk::Box&>(content())) {
  set_name("VerseStudySheet");
  setMaxHeightFraction(kMaxHeight);

  auto* header = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
  header->set_margin_start(20);
  header->set_margin_end(12);
  header->set_margin_bottom(10);
  auto* icon = Gtk::make_managed<CvIcon>(kOpenBookGlyph, CvIconFont::material, 24);
  icon->get_style_context()->add_class("cv-primary");
  header->pack_start(*icon, Gtk::PACK_SHRINK);
  auto* texts = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
  _title.set_name("studyTitle");
  _title.set_xalign(0);
  _title.set_ellipsize(Pango::ELLIPSIZE_END);
  _title.set_lines(1);
  _title.get_style_context()->add_class("cv-title-medium");
  _subtitle.set_name("studySubtitle");
  _subtitle.set_xalign(0);
  _subtitle.set_ellipsize(Pango::ELLIPSIZE_END);
  _subtitle.get_style_context()->add_class("cv-body-small");
  _subtitle.get_style_context()->add_class("cv-muted");
  texts->pack_start(_title, Gtk::PACK_SHRINK);
  texts->pack_start(_subtitle, Gtk::PACK_SHRINK);
  header->pack_start(*texts, Gtk::PACK_EXPAND_WIDGET);
  auto* shareIcon = Gtk::make_managed<CvIcon>(kShareGlyph, CvIconFont::material, 22);
  _share.add(*shareIcon);
  _share.set_name("studyShare");
  _share.set_relief(Gtk::RELIEF_NONE);
  _share.set_valign(Gtk::ALIGN_CENTER);
  _share.get_style_context()->add_class("cv-icon-button");
  _share.set_tooltip_text(L::get("shareAll"));
  _share.signal_clicked().connect([this] { _shareTab(); });
  header->pack_end(_share, Gtk::PACK_SHRINK);
  _root.pack_start(*header, Gtk::PACK_SHRINK);

  // The tab segments: linked toggle buttons, one selected, each an icon and its count.
  auto* segments = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL);
  segments->set_name("studyTabs");
  segments->get_style_context()->add_class("linked");
  segments->set_halign(Gtk::ALIGN_CENTER);
  segments->set_margin_bottom(10);
  for (std::size_t i = 0; i < kTabs.size(); ++i) {
    const TabFace& face = kTabs[i];
    Segment& seg = _segments[i];
    seg.button = Gtk::make_managed<Gtk::ToggleButton>();
    seg.button->set_name(face.name);
    seg.button->set_tooltip_text(L::get(face.key));
    seg.button->set_mode(false);
    auto style = seg.button->get_style_context();
    style->add_class("cv-segment");
    if (i == 0) style->add_class("cv-first");
    if (i + 1 == kTabs.size()) style->add_class("cv-last");
    auto* inner = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 6);
    seg.icon = Gtk::make_managed<CvIcon>(face.glyph, CvIconFont::material, 18);
    seg.count = Gtk::make_managed<Gtk::Label>("0");
    inner->pack_start(*seg.icon, Gtk::PACK_SHRINK);
    inner->pack_start(*seg.count, Gtk::PACK_SHRINK);
    inner->set_halign(Gtk::ALIGN_CENTER);
    seg.button->add(*inner);
    seg.button->set_size_request(88, -1);
    const StudyTab tab = face.tab;
    // Also fires when _refresh sets the buttons, which _syncing filters out. A press on the
    // selected segment switches it off in GTK; it still reaches _pick, and the refresh switches it
    // on again.
    seg.button->signal_toggled().connect([this, tab] {
      if (_syncing) return;
      _pick(tab);
    });
    segments->pack_start(*seg.button, Gtk::PACK_SHRINK);
  }
  _root.pack_start(*segments, Gtk::PACK_SHRINK);
  _root.pack_start(*Gtk::make_managed<Gtk::Separator>(Gtk::ORIENTATION_HORIZONTAL), Gtk::PACK_SHRINK);

  _bodyHolder.set_name("studyBody");
  // A minimum height, so the sheet does not collapse around a short list or the loading view.
  _bodyHolder.set_size_request(-1, 220);
  _root.pack_start(_bodyHolder, Gtk::PACK_EXPAND_WIDGET);

  _credit.set_name("crossRefCredit");
  _credit.set_text(crossRefCredit());
  _credit.set_line_wrap(true);
  _credit.set_xalign(0);
  _credit.set_margin_start(20);
  _credit.set_margin_end(20);
  _credit.set_margin_top(8);
  _credit.set_margin_bottom(12);
  _credit.get_style_context()->add_class("cv-body-small");
  _credit.get_style_context()->add_class("cv-muted");
  // Leaves the label out of show_all; _refresh alone decides when it is visible.
  _credit.set_no_show_all(true);
  _root.pack_start(_credit, Gtk::PACK_SHRINK);
  _root.show_all();

  _applySegmentScale();
  _context.theme.signal_changed().connect(sigc::mem_fun(*this, &VerseStudySheet::_applySegmentScale));

  // Fills the sheet with what is already loaded. The listener is added next, before the loads are
  // started, so that none of their notifications is missed.
  _refresh();
  _sub = _context.state.listen([this] { _refresh(); });
  // Started once, here; each notifies when it ends, and the sheet follows.
  _context.state.ensureStudyData();
  _context.state.ensureCrossRefs();
  _context.state.ensureBibleLoaded("kjv");
}

VerseStudySheet::~VerseStudySheet() = default;

// Null while the loading view or another tab is shown, so callers can use it as the test for
// whether this list is up. The two methods below work the same way.
CrossRefList* VerseStudySheet::crossRefList() const {
  return _body == Body::crossRefs ? dynamic_cast<CrossRefList*>(_bodyWidget) : nullptr;
}
CommentaryList* VerseStudySheet::commentaryList() const {
  return _body == Body::commentary ? dynamic_cast<CommentaryList*>(_bodyWidget) : nullptr;
}
BibleCompareList* VerseStudySheet::compareList() const {
  return _body == Body::compare ? dynamic_cast<BibleCompareList*>(_bodyWidget) : nullptr;
}

BibleBook VerseStudySheet::_book() const {
  if (const BibleBook* b = _context.state.repo().bibleBook(_target.book)) return *b;
  // Stands in until the repository knows the book, so that the title and link can still be built:
  // book 43 is then named "43".
  const std::u16string number = text::u16(std::to_string(_target.book));
  return BibleBook(_target.book, "", number, number, number, 0);
}

void VerseStudySheet::_applySegmentScale() {
  // The text grows with the user's setting only up to the cap, since the segments sit side by side
  // in one row.
  const double scale = std::min(_context.theme.textScale(), kMaxSegmentTextScale);
  for (Segment& seg : _segments) {
    Pango::AttrList attrs;
    // Pango counts absolute sizes in units of 1/PANGO_SCALE: at scale 1 this is 14 * 1024 = 14336.
    Pango::Attribute size = Pango::Attribute::create_attr_size_absolute(
        static_cast<int>(kSegmentTextSize * scale * PANGO_SCALE));
    attrs.insert(size);
    seg.count->set_attributes(attrs);
  }
}

void VerseStudySheet::_pick(StudyTab tab) {
  // Kept apart from _requested, so that resolveStudyTab can tell the user's choice from the tab
  // the sheet was opened with.
  _picked = tab;
  _refresh();
}

void VerseStudySheet::_refresh() {
  const ContentRepository& repo = _context.state.repo();
  _snapshot = studySnapshot(repo, _target);
  _language = studyLanguage(repo, _context.state.bibleLang());
  // Needs the new counts, so it comes after the snapshot. It runs on each refresh, so the tab
  // shown can change as data arrives.
  _shown = resolveStudyTab(_requested, _picked, _snapshot.counts);

  const BibleBook book = _book();
  // set_markup parses its text, so an ampersand or angle bracket in a name has to be escaped.
  _title.set_markup("<b>" + Glib::Markup::escape_text(text::u8(studyTitle(book, _target, _language))) + "</b>");
  _subtitle.set_text(L::get(kTabs[static_cast<std::size_t>(_shown)].key));
  // set_active emits the toggled signal. Without this flag each change below would count as a
  // press and start another refresh from inside this one.
  _syncing = true;
  for (std::size_t i = 0; i < kTabs.size(); ++i) {
    Segment& seg = _segments[i];
    const int count = _snapshot.counts.of(kTabs[i].tab);
    seg.count->set_text(std::to_string(count));
    // A tab with nothing to show can't be pressed.
    seg.button->set_sensitive(count > 0);
    seg.button->set_active(kTabs[i].tab == _shown);
  }
  _syncing = false;

  switch (_shown) {
    case StudyTab::crossRefs:
      if (!_snapshot.crossRefsLoaded) {
        // A loading view already in place is kept, so notifications that arrive meanwhile do not
        // rebuild it.
        if (_body != Body::loading) _setBody(Body::loading, makeStudyLoading(L::get("loading")));
      } else if (CrossRefList* list = crossRefList(); list != nullptr && list->refs() == _snapshot.refs) {
        // The same references as before: the list stays and only takes on the language. Building a
        // new one would lose the reader's place in it.
        list->refresh(_language);
      } else {
        _setBody(Body::crossRefs, *Gtk::make_managed<CrossRefList>(
                                      _context, _snapshot.refs, _language,
                                      [this](int b, int c, int v) { _openPassage(b, c, v); }));
      }
      break;
    case StudyTab::commentary:
      if (!_snapshot.commentaryLoaded) {
        if (_body != Body::loading) _setBody(Body::loading, makeStudyLoading(L::get("loading")));
      } else if (CommentaryList* list = commentaryList(); list == nullptr || !(list->comments() == _snapshot.comments)) {
        // Built anew only when no commentary list is up or its comments differ from the snapshot;
        // otherwise it is left as it is.
        _setBody(Body::commentary,
                 *Gtk::make_managed<CommentaryList>(_context.state, _snapshot.comments,
                                                    [this](const std::u16string& r) { _openStudyOn(r); }));
      }
      break;
    case StudyTab::compare:
      if (BibleCompareList* list = compareList()) {
        // This list is given the context and the verse rather than snapshot data, so it can be
        // updated in place.
        list->refresh();
      } else {
        _setBody(Body::compare, *Gtk::make_managed<BibleCompareList>(_context, _target.book, _target.chapter,
                                                                     _target.verse));
      }
      break;
  }
  _credit.set_visible(_shown == StudyTab::crossRefs);
}

void VerseStudySheet::_setBody(Body kind, Gtk::Widget& widget) {
  // Deleting a widget also takes it out of its container, so _bodyHolder has one child at most.
  // The pointer and the kind are then set together, as the list accessors rely on both.
  if (_bodyWidget != nullptr) delete _bodyWidget;
  _bodyWidget = &widget;
  _body = kind;
  ++_bodyBuilds;
  _bodyHolder.pack_start(widget, Gtk::PACK_EXPAND_WIDGET);
  widget.show();
}

void VerseStudySheet::_shareTab() {
  const ContentRepository& repo = _context.state.repo();
  const BibleBook book = _book();
  const std::u16string title = studyTitle(book, _target, _language);
  const std::string link = studyLink(book, _target);
  // Stays empty when the versions to compare are not ready, and then nothing is shared.
  std::optional<std::string> text;
  switch (_shown) {
    case StudyTab::compare:
      if (compareReady(repo)) text = compareShareText(repo, _target.book, _target.chapter, _target.verse);
      break;
    case StudyTab::commentary:
      text = commentaryShareText(
          title, _snapshot.comments,
          [&repo](std::string_view code) { return repo.studyData().sourceTitleFor(code); }, link);
      break;
    case StudyTab::crossRefs: {
      std::vector<std::u16string> labels;
      // Labelled in the language of the last refresh, the same one the title uses.
      for (const CrossRef& ref : _snapshot.refs) labels.push_back(crossRefLabel(repo, ref, _language));
      text = crossRefShareText(title, labels, link);
      break;
    }
  }
  if (text) shareFrom(_context, *text);
}

void VerseStudySheet::_openPassage(int book, int chapter, int verse) {
  // A copy on the stack, because _context goes away with the sheet and is needed after close.
  ScreenContext context = _context;
  const ScreenArgs args{{"book", std::to_string(book)},
                        {"chapter", std::to_string(chapter)},
                        {"verse", std::to_string(verse)}};
  // Emitted while the sheet still exists, since the signal is one of its members.
  _readerRequested.emit(args);
  // The sheet is destroyed once its route is gone; nothing below touches it.
  close();
  openScreen("BibleReaderScreen", context, args);
}

void VerseStudySheet::_openStudyOn(const std::u16string& reference) {
  const auto match = studyPointerTarget(_context.state.repo().bibleBooks(), reference);
  // A reference that matches no passage leaves the sheet open and unchanged.
  if (!match) return;
  ScreenContext context = _context;
  // Worked out before close and held by value, like the context, so the new sheet needs nothing
  // from this one.
  const StudyTarget target = studyTargetFor(*match);
  close();
  showVerseStudySheet(context, target.book, target.chapter, StudyTab::commentary, target.verse,
                      target.chapterScope);
}

Future<void> showVerseStudySheet(ScreenContext& context, int book, int chapter, StudyTab tab, int verse,
                                 bool chapterScope, std::optional<int> rangeEnd) {
  StudyTarget target;
  target.book = book;
  target.chapter = chapter;
  // A chapter has no verse of its own, so whatever the caller passed is replaced by 1.
  target.verse = chapterScope ? 1 : verse;
  target.chapterScope = chapterScope;
  // A range is kept only if it reaches past the verse: 16 with an end of 18 is a range, while an
  // end of 16 or 10 leaves the single verse.
  if (!chapterScope && rangeEnd && *rangeEnd > verse) target.rangeEnd = rangeEnd;
  auto* sheet = Gtk::make_managed<VerseStudySheet>(context, target, tab);
  // The route's result is dropped; callers learn only that the sheet has closed.
  return context.outermostNavigator().present(*sheet).then([](const std::any&) {});
}

}  // namespace cv
