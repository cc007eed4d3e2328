// The chapter reader of library books.
#include "screens/library/pelk_chapter_screen.h"

#include <algorithm>
#include <cmath>

#include "data/item_keys.h"
#include "data/repository.h"
#include "l10n.h"
#include "platform/frame_scheduler.h"
#include "platform/text.h"
#include "routes/screen_registry.h"
#include "screens/library/pelk_focus.h"
#include "share_gtk.h"
#include "theme.h"
#include "widgets/cv_icon.h"
#include "widgets/cv_layout.h"
#include "widgets/cv_lazy_list.h"
#include "widgets/cv_theme_host.h"
#include "widgets/cv_wrap_label.h"
#include "widgets/display_settings.h"
#include "widgets/note_action.h"
#include "widgets/note_card.h"
#include "widgets/passage_host_page.h"
#include "text/reading_fonts_model.h"
#include "widgets/swipe_navigator.h"

namespace cv {
namespace {

// Builds the reading page for one chapter: it waits for the book, fills a lazy list with the
// paragraphs between a header and a footer, and can scroll to a given paragraph. _loaded stores
// the book and calls _showChapter, which makes a new host page and points _host and _footer into
// it. continueDay takes the same path for the next run of a plan day, while go replaces the whole
// screen. Handlers for state, theme and scrolling test _host first, since it is null before a
// chapter is shown and after continueDay fails to find one. Scrolling is a chain of steps, one a
// frame, because row positions settle only as rows are built.
constexpr char32_t kSearchGlyph = 0xE8B6;       // Material "search"
constexpr char32_t kDisplayGlyph = 0xE262;      // Material "text_fields"
constexpr char32_t kShareGlyph = 0xE80D;        // Material "share"
constexpr char32_t kChevronLeft = 0xE5CB;       // Material "chevron_left"
constexpr char32_t kChevronRight = 0xE5CC;      // Material "chevron_right"
constexpr char32_t kForwardGlyph = 0xE5C8;      // Material "arrow_forward"
constexpr char32_t kCheckGlyph = 0xE5CA;        // Material "check"
constexpr char32_t kCheckCircleGlyph = 0xE86C;  // Material "check_circle"
// Bounds a reveal, so a row whose place keeps shifting cannot request frames without end.
constexpr int kMaxRevealAttempts = 24;
// The share of the page left free above the target: on a page of 800 pixels it lands 96 below the
// top.
constexpr double kRevealAlignment = 0.12;
constexpr double kReadingWidth = 640;

std::string lookup(std::string_view key) { return L::get(key); }

// The button is managed, so the container it is packed into owns it; a pointer kept to it is good
// only until that container lets go of it.
Gtk::Button& iconButton(const std::string& name, const std::string& label, char32_t glyph, bool glyphAfter,
                        const char* style) {
  auto* button = Gtk::make_managed<Gtk::Button>();
  button->set_name(name);
  button->get_style_context()->add_class(style);
  auto* box = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 6);
  box->set_halign(Gtk::ALIGN_CENTER);
  auto* icon = Gtk::make_managed<CvIcon>(glyph, CvIconFont::material, 18);
  auto* text = Gtk::make_managed<Gtk::Label>(label);
  if (glyphAfter) {
    box->pack_start(*text, Gtk::PACK_SHRINK);
    box->pack_start(*icon, Gtk::PACK_SHRINK);
  } else {
    box->pack_start(*icon, Gtk::PACK_SHRINK);
    box->pack_start(*text, Gtk::PACK_SHRINK);
  }
  button->add(*box);
  return *button;
}

}  // namespace

// Everything _loaded touches, from _noteSlot to _stack and _swipe, is in place before the book is
// requested, since a book that is ready at once is shown within this constructor.
PelkChapterScreen::PelkChapterScreen(ScreenContext& context, Options options)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
      _context(context),
      _code(std::move(options.code)),
      _ch(options.chapter),
      _paragraph(options.paragraph),
      _query(std::move(options.query)),
      _reading(std::move(options.reading)),
      _search(kSearchGlyph, L::get("searchInBook")),
      _display(kDisplayGlyph, L::get("display")),
      _share(kShareGlyph, L::get("share")) {
  set_name("PelkChapterScreen");
  get_style_context()->add_class("cv-page");
  // Without a query the terms stay empty: no matches are tinted and a reveal aims at the
  // paragraph's top.
  if (_query) _terms = bibleSearchTerms(text::trim(*_query));
  _typeface = _context.state.typeface();

  const PelkBookRef* entry = _context.state.repo().pelkBook(_code);
  _bar.setTitle(entry != nullptr ? text::toU8(entry->title()) : _code);
  _bar.titleLabel().set_ellipsize(Pango::ELLIPSIZE_END);
  _search.set_name("pelkChapterSearch");
  _search.signal_clicked().connect([this] {
    ScreenArgs args{{"code", _code}};
    if (_query) args.set("query", text::toU8(*_query));
    openScreen("PelkBookSearchScreen", _context, args);
  });
  _display.set_name("pelkChapterDisplay");
  _display.signal_clicked().connect([this] { showDisplaySettings(*this, _context.state); });
  _share.set_name("pelkChapterShare");
  // Off until _showChapter has a chapter to share; continueDay turns it off again when the next
  // chapter does not exist.
  _share.set_sensitive(false);
  _share.signal_clicked().connect([this] {
    if (_chapterOf() != nullptr) shareFrom(_context, shareText());
  });
  _actions.pack_start(_search, Gtk::PACK_SHRINK);
  _actions.pack_start(_noteSlot, Gtk::PACK_SHRINK);
  _actions.pack_start(_display, Gtk::PACK_SHRINK);
  _actions.pack_start(_share, Gtk::PACK_SHRINK);
  _bar.addAction(_actions);
  _noteSlot.append(*Gtk::make_managed<NoteAction>(_context.state, pelkKey(_code, _ch), _bar.title()));
  pack_start(_bar, Gtk::PACK_SHRINK);

  // Previous and next chapter by fling and arrow keys, in chapter mode only.
  _swipe = Gtk::make_managed<SwipeNavigator>(_hostBox, std::function<void()>{}, std::function<void()>{});
  _swipe->setKeyScope(*this);
  _state.showLoading(L::get("loading"));
  _stack.add(_state, "state");
  _stack.add(*_swipe, "chapter");
  _stack.set_vexpand(true);
  pack_start(_stack, Gtk::PACK_EXPAND_WIDGET);
  // A GtkStack switches only to a child that is itself visible, so the children are shown before
  // the loading page is chosen.
  show_all();
  _stack.set_visible_child(_state);

  pelkFocusOnMap(*this, *_swipe);
  const Future<BookPtr> future = _context.state.repo().pelkLibrary().book(_code);
  // A failed read is passed on as a null book, which _loaded turns into the error page.
  if (future.isReady()) {
    _loaded(future.hasValue() ? future.value() : nullptr);
  } else {
    future.onComplete(*this, [this](const Future<BookPtr>& f) { _loaded(f.hasValue() ? f.value() : nullptr); });
  }
  _sub = _context.state.listen([this] { _stateChanged(); });
  // The citation colour comes from the theme when a row's look is made, so the rows must be made
  // again after a change.
  _themeWatch = _context.theme.signal_changed().connect([this] {
    if (_host != nullptr) _host->reloadRows();
  });
}

// The handler is a plain lambda over this, which sigc++ does not track; left connected, a later
// theme change would call a destroyed screen.
PelkChapterScreen::~PelkChapterScreen() { _themeWatch.disconnect(); }

bool PelkChapterScreen::consumeBack() { return _host != nullptr && _host->consumeBack(); }

// Null without a book and for a number outside 1 to the chapter count. The pointer leads into
// _book and must not be kept beyond it.
const PelkChapter* PelkChapterScreen::_chapterOf() const {
  if (!_book || _ch < 1 || _ch > static_cast<int>(_book->chapters().size())) return nullptr;
  return &_book->chapters()[static_cast<std::size_t>(_ch - 1)];
}

void PelkChapterScreen::_loaded(BookPtr book) {
  // Set for a failed load too: it marks the end of loading, not a chapter on show.
  _done = true;
  _book = std::move(book);
  if (_chapterOf() == nullptr) {
    _state.showError(L::get("bookUnavailable"));
    return;
  }
  _showChapter();
  // The read is recorded once the chapter is known to exist, so a chapter past the book's
  // end never replaces the book's real last read.
  _context.state.recordRead(pelkKey(_code, _ch), pelkPrefix(_code));
  const PelkChapter& chapter = *_chapterOf();
  const int count = static_cast<int>(chapter.paragraphs().size());
  // The page opens at its top, so paragraph 0 needs no scrolling, and an index past the end is
  // ignored.
  if (!_revealed && _paragraph && *_paragraph > 0 && *_paragraph < count) {
    _revealed = true;
    _reveal(*_paragraph);
  }
}

// Needs _chapterOf() to be non-null, which both callers check first. The new host is complete
// before _hostBox is cleared of the old one, and _share and _swipe are set again for the current
// mode.
void PelkChapterScreen::_showChapter() {
  const PelkChapter& chapter = *_chapterOf();
  const int count = static_cast<int>(chapter.paragraphs().size());
  // Stays empty when the run index lies outside the day's runs, and the whole chapter is then
  // shown.
  std::optional<ChapterRun> run;
  if (_reading && _reading->runIndex >= 0 && _reading->runIndex < static_cast<int>(_reading->runs.size())) {
    run = _reading->runs[static_cast<std::size_t>(_reading->runIndex)];
  }
  _span = pelkParagraphSpan(count, _reading ? run : std::nullopt);
  const std::string label = pelkChapterLabel(*_book, _ch, lookup);
  const std::string key = pelkKey(_code, _ch);

  std::map<int, std::u16string> texts;
  // Units are paragraph indexes plus one, so paragraph 0 is unit 1. Every paragraph goes in here,
  // even when a run lists only some of them as rows.
  for (int i = 0; i < count; ++i) texts.emplace(i + 1, chapter.paragraphs()[static_cast<std::size_t>(i)]);
  PassageHostPage::Setup setup;
  setup.info = PassageInfo{key, "pelk", text::toU8(_book->title()) + " \u00B7 " + label,
                           [](int unit) -> std::optional<int> { return unit - 1; }};
  setup.body = PassageHostPage::Body::lazyList;
  setup.progressKey = key;
  const PelkParagraphSpan span = _span;
  // The closure takes a copy, so this host keeps its rows when continueDay changes _span. {2, 4}
  // gives units 3, 4 and 5; the {0, -1} of an empty chapter gives none.
  setup.units = [span] {
    std::vector<int> units;
    for (int p = span.first; p <= span.last; ++p) units.push_back(p + 1);
    return units;
  };
  const std::vector<std::u16string>* paragraphs = &chapter.paragraphs();
  BookPtr keep = _book;  // the paragraphs live as long as the book
  setup.look = [this, paragraphs, keep](int unit) {
    PassageHostPage::UnitLook look;
    const std::u16string& t = (*paragraphs)[static_cast<std::size_t>(unit - 1)];
    std::vector<std::string> families;
    // The order is the order of preference: the chosen family first, then its fallbacks. With
    // neither, the style keeps its default families.
    if (auto family = readingFontFamily(_typeface)) families.push_back(*family);
    for (const std::string& f : readingFontFallback(_typeface)) families.push_back(f);
    if (!families.empty()) look.style.families = families;
    if (pelkIsCitation(t)) {
      look.style.size = 13.5;
      look.style.lineHeight = 1.45;
      look.style.italic = true;
      look.style.color = Rgba{tokensOf(_context.theme.theme()).muted};
      look.spaceBelow = 16;
    } else {
      look.style.size = 17.5;
      look.style.lineHeight = 1.6;
    }
    if (!_terms.empty()) {
      if (auto spans = bibleSearchSpans(t, _terms)) look.matches = std::move(*spans);
    }
    return look;
  };
  auto* host = Gtk::make_managed<PassageHostPage>(_context, std::move(setup), std::move(texts));
  host->set_name("pelkChapterHost");
  host->list().set_name("pelkParagraphs");
  cvBindPagePadding(host->list(), CvInsets{0, 0, 0, 0}, kReadingWidth);
  host->list().setHeader(_header(label));
  auto footer = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  footer->set_name("pelkChapterFooter");
  footer->set_margin_start(20);
  footer->set_margin_end(20);
  footer->set_margin_top(8);
  // The list owns this box once setFooter has taken its parent, so _footer is valid only as long
  // as the host is.
  _footer = Gtk::make_managed<CvRowBox>(Gtk::ORIENTATION_VERTICAL);
  footer->pack_start(*_footer, Gtk::PACK_SHRINK);
  footer->show_all();
  host->list().setFooter(std::move(footer));
  // The new box is empty, so the remembered key has to go. Moving from run 0 to run 1 of 3 gives
  // the key "0" both times, and _fillFooter would otherwise return early and leave the footer
  // blank.
  _shownFooter.clear();
  _fillFooter();

  _hostBox.clear();
  _hostBox.append(*host, Gtk::PACK_EXPAND_WIDGET);
  _host = host;
  // continueDay can change _ch within one screen, so the action is made anew; the old one would
  // stay bound to the previous chapter's key.
  _noteSlot.clear();
  _noteSlot.append(*Gtk::make_managed<NoteAction>(_context.state, key, _bar.title()));
  _share.set_sensitive(true);
  // Flings are off in a plan day: go passes no reading on, so a swipe would drop out of the plan.
  if (_reading) {
    _swipe->setActions({}, {});
  } else {
    _swipe->setActions([this] { if (_book && _ch < static_cast<int>(_book->chapters().size())) go(_ch + 1); },
                       [this] { if (_ch >= 2) go(_ch - 1); });
  }
  _stack.set_visible_child(*_swipe);
}

std::unique_ptr<Gtk::Widget> PelkChapterScreen::_header(const std::string& label) {
  auto header = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 6);
  header->set_name("pelkChapterHeader");
  header->set_margin_start(20);
  header->set_margin_end(20);
  header->set_margin_bottom(14);
  const int total = static_cast<int>(_book->chapters().size());
  // Outside a plan, an untitled chapter shows its position both here and as the title, since
  // pelkChapterLabel falls back to the same text.
  const std::string kickerText = _reading ? _reading->label : pelkPositionLabel(_ch, total, lookup);
  _kicker = Gtk::make_managed<Gtk::Label>(text::toU8(text::toUpper(text::toU16(kickerText))));
  _kicker->set_name("pelkChapterKicker");
  _kicker->set_xalign(0);
  _kicker->get_style_context()->add_class("cv-pelk-kicker");
  auto* title = Gtk::make_managed<CvWrapLabel>(label);
  title->set_name("pelkChapterTitle");
  title->set_xalign(0);
  title->set_line_wrap(true);
  title->get_style_context()->add_class("cv-pelk-chapter-title");
  header->pack_start(*_kicker, Gtk::PACK_SHRINK);
  header->pack_start(*title, Gtk::PACK_SHRINK);
  header->pack_start(*Gtk::make_managed<NoteCard>(_context.state, pelkKey(_code, _ch), label), Gtk::PACK_SHRINK);
  header->show_all();
  return header;
}

// Sums up which footer is due: "chapter" outside a plan, else the PelkDayFooter value in digits. A
// plan the state does not know counts as not held. On the last run of a held plan whose day is
// done the key is "3", for endDone.
std::string PelkChapterScreen::_footerKey() const {
  if (!_reading) return "chapter";
  const PlanProgress* progress = _context.state.planById(_reading->planId);
  const bool done = progress != nullptr && progress->done.count(_reading->day) > 0;
  return std::to_string(static_cast<int>(pelkDayFooter(_reading->runIndex, static_cast<int>(_reading->runs.size()),
                                                       progress != nullptr, done)));
}

void PelkChapterScreen::_fillFooter() {
  if (_footer == nullptr || !_book) return;
  const std::string key = _footerKey();
  // _stateChanged calls this for any change of state, so an equal key leaves the present buttons
  // alone.
  if (key == _shownFooter) return;
  _shownFooter = key;
  _footer->clear();
  // These pointed at the widgets just cleared; the branches below set only the ones this footer
  // has.
  _prev = _next = _continue = _mark = _whole = nullptr;
  _dayDone = nullptr;
  const int total = static_cast<int>(_book->chapters().size());
  if (!_reading) {
    auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
    row->set_homogeneous(true);
    row->set_margin_top(16);
    _prev = &iconButton("pelkPreviousChapter", L::get("chapter"), kChevronLeft, false, "cv-outlined-button");
    _prev->set_sensitive(_ch >= 2);
    _prev->signal_clicked().connect([this] { go(_ch - 1); });
    _next = &iconButton("pelkNextChapter", L::get("chapter"), kChevronRight, true, "cv-outlined-button");
    _next->set_sensitive(_ch < total);
    _next->signal_clicked().connect([this] { go(_ch + 1); });
    row->pack_start(*_prev, Gtk::PACK_EXPAND_WIDGET);
    row->pack_start(*_next, Gtk::PACK_EXPAND_WIDGET);
    _footer->append(*row);
  } else {
    _footer->append(*Gtk::make_managed<Gtk::Separator>());
    // The key is numeric here, as std::stoi needs: _footerKey gives "chapter" only without a
    // reading, and that case is handled above.
    const PelkDayFooter state = static_cast<PelkDayFooter>(std::stoi(key));
    if (state == PelkDayFooter::continueDay) {
      _continue = &iconButton("planContinue", L::get("continueReading"), kForwardGlyph, false, "cv-filled-button");
      _continue->set_margin_top(16);
      _continue->set_halign(Gtk::ALIGN_CENTER);
      _continue->signal_clicked().connect([this] { continueDay(); });
      _footer->append(*_continue);
    } else {
      auto* end = Gtk::make_managed<Gtk::Label>(L::get("planEndOfDay"));
      end->set_name("planEndOfDay");
      end->set_margin_top(16);
      end->get_style_context()->add_class("cv-pelk-end-of-day");
      _footer->append(*end);
      // A plan that is not held matches neither branch and gets the end label alone.
      if (state == PelkDayFooter::endDone) {
        auto* done = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
        done->set_name("planDayDone");
        done->set_halign(Gtk::ALIGN_CENTER);
        done->set_margin_top(8);
        auto* icon = Gtk::make_managed<CvIcon>(kCheckCircleGlyph, CvIconFont::material, 20);
        icon->get_style_context()->add_class("cv-primary");
        auto* label = Gtk::make_managed<Gtk::Label>();
        // Escaped because a translation holding & or < would make the markup invalid.
        label->set_markup("<b>" + Glib::Markup::escape_text(L::get("planDayDone")) + "</b>");
        done->pack_start(*icon, Gtk::PACK_SHRINK);
        done->pack_start(*label, Gtk::PACK_SHRINK);
        _dayDone = done;
        _footer->append(*done);
      } else if (state == PelkDayFooter::endMark) {
        _mark = &iconButton("planMarkDay",
                            L::get("markComplete") + " \u00B7 " + L::get("blockDay") + " " + std::to_string(_reading->day),
                            kCheckGlyph, false, "cv-filled-button");
        _mark->set_margin_top(8);
        _mark->set_halign(Gtk::ALIGN_CENTER);
        _mark->signal_clicked().connect([this] {
          _context.state.setPlanDay(_reading->planId, _reading->day, true);
          // Goes back only with a page beneath this one; at index 0 the screen stays open.
          if (_context.navigator.pageIndexOf(*this) > 0) _context.navigator.pop();
        });
        _footer->append(*_mark);
      }
    }
    auto* whole = Gtk::make_managed<Gtk::Button>(L::get("readWholeChapter"));
    whole->set_name("planReadWholeChapter");
    whole->get_style_context()->add_class("cv-text-button");
    whole->set_relief(Gtk::RELIEF_NONE);
    whole->set_halign(Gtk::ALIGN_CENTER);
    whole->set_margin_top(8);
    // No reading is passed, so the new screen shows the full chapter with its previous and next
    // buttons. The run's first paragraph goes along as the place to open at, counted from 0.
    whole->signal_clicked().connect([this] {
      openScreen("PelkChapterScreen", _context,
                 {{"code", _code}, {"chapter", std::to_string(_ch)}, {"paragraph", std::to_string(_span.first)}});
    });
    _whole = whole;
    _footer->append(*whole);
  }
  auto* credit = Gtk::make_managed<CvWrapLabel>(text::toU8(pelkCreditLine(*_book)));
  credit->set_name("pelkCredit");
  credit->set_line_wrap(true);
  credit->set_justify(Gtk::JUSTIFY_CENTER);
  credit->set_margin_top(24);
  credit->get_style_context()->add_class("cv-pelk-credit");
  _footer->append(*credit);
  // The rows are made after the page was first shown: their buttons' insides too.
  _footer->show_all();
}

void PelkChapterScreen::_stateChanged() {
  if (_host == nullptr) return;
  if (_context.state.typeface() != _typeface) {
    // Stored before the rows reload, because the look callback reads _typeface from the screen.
    _typeface = _context.state.typeface();
    _host->reloadRows();
  }
  // Needed without a typeface change too: the plan may have been started or its day marked on
  // another screen, which changes the key.
  _fillFooter();
}

// Passes neither the query nor a paragraph, so the new chapter opens at its top with no tinted
// matches. Numbers outside the book are ignored.
void PelkChapterScreen::go(int n) {
  if (!_book || n < 1 || n > static_cast<int>(_book->chapters().size())) return;
  replaceScreen("PelkChapterScreen", _context, {{"code", _code}, {"chapter", std::to_string(n)}});
}

void PelkChapterScreen::continueDay() {
  // The size is cast before 1 is taken off: an empty list of runs gives -1 and returns, where
  // unsigned arithmetic would wrap to a huge number.
  if (!_reading || _reading->runIndex >= static_cast<int>(_reading->runs.size()) - 1) return;
  // Done while _host still points at the page being left, before _showChapter puts another in its
  // place.
  if (_host != nullptr) _host->selection().clear();
  _reading = _reading->next();
  _ch = _reading->runs[static_cast<std::size_t>(_reading->runIndex)].fromChapter;
  if (_chapterOf() == nullptr) {
    // Reset before the box is cleared, so a later state or theme change, or a reveal step still
    // waiting, finds null and not a removed widget.
    _host = nullptr;
    _footer = nullptr;
    _hostBox.clear();
    _share.set_sensitive(false);
    _state.showError(L::get("bookUnavailable"));
    _stack.set_visible_child(_state);
    return;
  }
  _showChapter();
  _context.state.recordRead(pelkKey(_code, _ch), pelkPrefix(_code));
  _host->adjustment()->set_value(0);
}

// Shares the full chapter even when a plan run shows only part of it, and gives an empty string
// when there is no chapter.
std::string PelkChapterScreen::shareText() const {
  const PelkChapter* chapter = _chapterOf();
  return chapter != nullptr ? text::toU8(pelkShareText(*_book, *chapter)) : std::string();
}

// The rows have no positions until the list has been laid out, so the first step waits for a
// frame; the draw request makes sure one comes.
void PelkChapterScreen::_reveal(int paragraph) {
  _attempts = 0;
  const int unit = paragraph + 1;
  _context.frames.afterNextFrame(whileAlive(*this, [this, unit] { _revealStep(unit); }));
  queue_draw();
}

// Returns how far to scroll from the present position, in pixels, where top is the row's offset
// from the list's top. On a page of 800, a row at 500 gives 500 - 96 = 404. A negative result
// scrolls up.
double PelkChapterScreen::_revealOffset(int unit, int top, double page) {
  const double paragraphAt = top - kRevealAlignment * page;
  PassageText* view = _host->unitView(unit);
  const std::optional<std::u16string> text = _host->textOf(unit);
  if (_terms.empty() || view == nullptr || !text) return paragraphAt;
  const auto spans = bibleSearchSpans(*text, _terms);
  int textTop = 0, x = 0;
  if (!spans || spans->empty() ||
      !view->textView().translate_coordinates(_host->list(), 0, 0, x, textTop)) {
    return paragraphAt;
  }
  // A match broken across lines has several boxes, joined here into one extent. A negative
  // hitBottom means no box so far, so the first one sets hitTop outright and is not compared with
  // the initial 0.
  double hitTop = 0, hitBottom = -1;
  for (const TextBox& box :
       view->textView().layout().rangeBoxes(spans->front().start, spans->front().end)) {
    hitTop = hitBottom < 0 ? box.y : std::min(hitTop, box.y);
    hitBottom = std::max(hitBottom, box.y + box.height);
  }
  if (hitBottom < 0) return paragraphAt;
  // Seen from the list's top, the floating tab bar and an action bar cover its bottom.
  double shownBottom = page - cvMediaOf(_host->list()).bottomInset;
  PassageActionBar& bar = _host->bar();
  int barTop = 0;
  if (bar.get_mapped() && bar.translate_coordinates(_host->list(), 0, 0, x, barTop)) {
    shownBottom = std::min(shownBottom, static_cast<double>(barTop));
  }
  // A paragraph taller than the view below its place shows its first match there instead.
  if (textTop + hitBottom - paragraphAt <= shownBottom) return paragraphAt;
  // Example: on a page of 800 whose visible part ends at 700, the row and its text start at 100
  // and the match spans 900 to 920 within the text. Placing the paragraph would scroll by 4 and
  // leave the match ending at 1016, so the result is 100 + 900 - 96 = 904, which puts the match 96
  // below the top.
  return textTop + hitTop - kRevealAlignment * page;
}

// One attempt a frame: a row not yet built is scrolled to, a built one is measured and the
// position corrected. The chain ends when the position holds, the attempts run out, the host is
// gone or the row is not listed.
void PelkChapterScreen::_revealStep(int unit) {
  if (_host == nullptr || ++_attempts > kMaxRevealAttempts) return;
  CvLazyList& list = _host->list();
  // Rows count from the start of the span: with a run from paragraph 4, unit 7 is row 2.
  // Paragraphs outside the run have no row, and the reveal stops.
  const int row = unit - (_span.first + 1);
  if (row < 0 || row >= list.rowCount()) return;
  const auto adjustment = list.vadjustment();
  if (list.get_mapped() && list.isBuilt(row)) {
    Gtk::Widget* widget = list.rowWidget(row);
    int x = 0, y = 0;
    if (widget != nullptr && widget->get_mapped() && widget->translate_coordinates(list, 0, 0, x, y)) {
      // Rows measured on the way may move it again: the next attempt checks where it landed.
      const double page = adjustment->get_page_size();
      const double value = adjustment->get_value();
      // Limited to what the list can scroll: with 3000 pixels of content and a page of 800 the
      // target is at most 2200. A paragraph near the end then settles at that limit, and content
      // shorter than the page gives 0.
      const double target = std::clamp(value + _revealOffset(unit, y, page), 0.0,
                                       std::max(0.0, adjustment->get_upper() - page));
      // A remaining move under one pixel counts as arrived, which also absorbs rounding.
      if (std::abs(target - value) < 1) return;
      adjustment->set_value(target);
    } else {
      list.scrollToRow(row);
    }
  } else if (list.get_mapped()) {
    // An unbuilt row has no widget to measure, so it is brought near first and measured on a later
    // attempt.
    list.scrollToRow(row);
  }
  // Also reached while the list is not mapped; that frame only waits, but still uses up one
  // attempt.
  _context.frames.afterNextFrame(whileAlive(*this, [this, unit] { _revealStep(unit); }));
  list.queue_draw();
}

}  // namespace cv
