// The Strong's sheet: loads the King James text, the Strong's index and the lexicon in turn,
// then shows the verse with its tagged words and the card of the selected code.
#include "screens/bible/strongs_sheet.h"
#include "widgets/cv_wrap_label.h"

#include <gtkmm.h>

#include <map>
#include <string>

#include "app_state.h"
#include "data/repository.h"
#include "l10n.h"
#include "platform/text.h"
#include "routes/screen_context.h"
#include "routes/screen_registry.h"
#include "share_gtk.h"
#include "widgets/cv_bottom_sheet.h"
#include "widgets/cv_icon.h"
#include "widgets/cv_icon_button.h"
#include "widgets/cv_navigator.h"
#include "widgets/cv_rich_text.h"
#include "widgets/cv_state_view.h"
#include "widgets/cv_theme_host.h"
#include "widgets/cv_toast_host.h"
#include "widgets/passage_sheet_model.h"
#include "text/reading_fonts_model.h"
#include "screens/bible/strongs_sheet_model.h"

namespace cv {
namespace {

// Shows one verse with tappable words and a card for the chosen code in a bottom sheet that fills
// in when its data arrives. The constructor puts up a loading view and calls _load, which hands
// its results to _loaded; that splits the verse into segments, makes the tap handlers, picks the
// first selection and has _showBody replace the loading view. From then on a tap goes through
// _select, which redraws verse and card from _selected. App state and style changes redraw text
// but leave the card as it is.
constexpr char32_t kTranslateGlyph = 0xE8E2;  // Material "translate"
constexpr char32_t kSearchGlyph = 0xE8B6;     // Material "search"
constexpr char32_t kCopyGlyph = 0xE14D;       // Material "content_copy"
constexpr char32_t kShareGlyph = 0xE80D;      // Material "share"
constexpr double kMaxHeight = 0.85;
constexpr int kSide = 20;

std::string upper(const std::string& s) { return text::toU8(text::toUpper(text::toU16(s))); }

// The label is managed, so the container it is packed into owns it. A word wider than the line is
// broken inside, which keeps long text from widening the sheet.
Gtk::Label& label(const std::string& text, std::initializer_list<const char*> classes, const char* name = nullptr) {
  auto* l = Gtk::make_managed<CvWrapLabel>(text);
  l->set_xalign(0);
  l->set_line_wrap(true);
  l->set_line_wrap_mode(Pango::WRAP_WORD_CHAR);
  for (const char* c : classes) l->get_style_context()->add_class(c);
  if (name != nullptr) l->set_name(name);
  return *l;
}

// Main thread only. Lives on the sheet's navigator; every wait checks that it is still open.
class StrongsSheet : public CvBottomSheet {
 public:
  // The base is given a Gtk::Box as its content, and that alone makes the static_cast for _box
  // valid; another widget type there would break it.
  StrongsSheet(const ScreenContext& context, int book, int chapter, int verse, std::optional<int> codeId)
      : CvBottomSheet(*Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL), false),
        _context(context),
        _book(book),
        _chapter(chapter),
        _verse(verse),
        _codeId(codeId),
        _box(static_cast<Gtk::Box&>(content())) {
    set_name("StrongsSheet");
    setMaxHeightFraction(kMaxHeight);

    auto* header = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
    header->set_margin_start(kSide);
    header->set_margin_end(kSide);
    header->set_margin_bottom(12);
    auto* icon = Gtk::make_managed<CvIcon>(kTranslateGlyph, CvIconFont::material, 24);
    icon->get_style_context()->add_class("cv-primary");
    icon->set_valign(Gtk::ALIGN_CENTER);
    header->pack_start(*icon, Gtk::PACK_SHRINK);
    auto* texts = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
    _title.set_name("strongsTitle");
    _title.set_xalign(0);
    _title.set_ellipsize(Pango::ELLIPSIZE_END);
    _title.get_style_context()->add_class("cv-title-medium");
    texts->pack_start(_title, Gtk::PACK_SHRINK);
    texts->pack_start(label(L::get("strongsAction"), {"cv-body-small", "cv-muted"}), Gtk::PACK_SHRINK);
    header->pack_start(*texts, Gtk::PACK_EXPAND_WIDGET);
    _box.pack_start(*header, Gtk::PACK_SHRINK);
    _box.pack_start(*Gtk::make_managed<Gtk::Separator>(Gtk::ORIENTATION_HORIZONTAL), Gtk::PACK_SHRINK);
    _box.pack_start(_body, Gtk::PACK_EXPAND_WIDGET);
    auto* loading = Gtk::make_managed<CvStateView>();
    loading->set_name("strongsLoading");
    _body.pack_start(*loading, Gtk::PACK_EXPAND_WIDGET);
    _box.show_all();

    // Closing and destruction are separate moments: onComplete is tied to the object, so a closed
    // sheet that still exists could receive a load result. The flag is what those callbacks test.
    signal_closed().connect([this](const std::any&) {
      _closed = true;
      // Taps end with the sheet: the handlers in the verse's runs do nothing from now on.
      _recognizers.clear();
      _sub.reset();
    });
    _refreshTitle();
    // The title depends on the primary version's language and the verse on the typeface, and both
    // can change while the sheet is open. Before the body exists only the title has anything to
    // update.
    _sub = _context.state.listen([this] {
      _refreshTitle();
      _refreshVerse();
    });
    _load();
  }

 protected:
  void on_style_updated() override {
    CvBottomSheet::on_style_updated();
    // The runs carry theme colours and a text scale fixed when the text was built, so a style
    // change needs a new text.
    _refreshVerse();
  }

 private:
  using BiblePtr = ContentRepository::BiblePtr;
  using StrongsPtr = ContentRepository::StrongsPtr;
  using LexiconPtr = ContentRepository::LexiconPtr;

  // The King James text first, then the index and the lexicon together.
  void _load() {
    _context.state.repo().ensureBible("kjv").onComplete(*this, [this](const Future<BiblePtr>& f) {
      if (_closed) return;
      ContentRepository& repo = _context.state.repo();
      // A failed load and a load that gives a null pointer both fall back to what the repository
      // returns directly.
      _bible = f.hasValue() && *f.peek() ? *f.peek() : repo.bible("kjv");
      const Bible::Chapter& verses = _bible->chapter(_book, _chapter);
      // Verse 16 is at index 15 and needs a chapter of at least 16 verses; a number outside the
      // chapter gives an empty text. The text is copied because the callbacks below run later.
      const std::u16string text = _verse >= 1 && static_cast<std::size_t>(_verse) <= verses.size()
                                      ? verses[static_cast<std::size_t>(_verse) - 1]
                                      : std::u16string();
      // Asked for before the wait on the index, so neither load waits for the other. The nested
      // callbacks then call _loaded once, with both results, whichever finishes first.
      Future<LexiconPtr> lexicon = repo.strongsLexicon();
      repo.strongs().onComplete(*this, [this, text, lexicon](const Future<StrongsPtr>& s) {
        lexicon.onComplete(*this, [this, text, s](const Future<LexiconPtr>& l) {
          if (_closed) return;
          // A failed index or lexicon is replaced by an empty one, so the sheet still gets a body
          // and does not stay on the loading view.
          _loaded(text, s.hasValue() && *s.peek() ? *s.peek() : StrongsIndex::empty(),
                  l.hasValue() && *l.peek() ? *l.peek() : StrongsLexicon::empty());
        });
      });
    });
  }

  void _loaded(const std::u16string& text, StrongsPtr index, LexiconPtr lexicon) {
    _text = text;
    _segments = segment(_text, index->spansFor(_book, _chapter, _verse));
    // Entry i belongs to segment i, so both vectors must keep the same length and order.
    _recognizers.assign(_segments.size(), nullptr);
    for (std::size_t i = 0; i < _segments.size(); ++i) {
      if (_segments[i].ids.empty()) continue;
      const std::vector<int> codes = _segments[i].ids;
      // The handler keeps its own copy of the codes and does not point into _segments. Its test of
      // _closed also covers a copy of the handler that outlives the clearing of _recognizers.
      _recognizers[i] = std::make_shared<const std::function<void()>>([this, codes] {
        if (!_closed) _select(codes);
      });
    }
    // Must be set before _showBody, which draws the verse and the card from it.
    _selected = strongsFirstSelection(_segments, _codeId);
    // Read before the move below, which leaves the local pointer null.
    _empty = index->isEmpty();
    _index = std::move(index);
    _lexicon = std::move(lexicon);
    _showBody();
  }

  bool _hasTaggedWord() const {
    return std::any_of(_segments.begin(), _segments.end(), [](const TaggedSegment& s) { return !s.ids.empty(); });
  }

  void _showBody() {
    // get_children returns a separate vector, so deleting inside the loop is fine. The widgets
    // inside each child go with it, so the two pointers into the old body are reset before
    // anything else runs.
    for (Gtk::Widget* child : _body.get_children()) delete child;
    _verseView = nullptr;
    _cardHolder = nullptr;
    auto* scroll = Gtk::make_managed<Gtk::ScrolledWindow>();
    scroll->set_name("strongsBody");
    // With no horizontal scrolling the labels have to wrap to the sheet's width. Propagating the
    // natural height makes the scrolled window ask for the height of its content, not for its
    // small minimum.
    scroll->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
    scroll->set_propagate_natural_height(true);
    auto* items = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 14);
    items->set_margin_start(kSide);
    items->set_margin_end(kSide);
    items->set_margin_top(16);
    items->set_margin_bottom(20);
    // An empty index and a verse without any code share one message. In both cases _verseView and
    // _cardHolder stay null, and later refreshes return at once.
    if (_empty || !_hasTaggedWord()) {
      auto& none = label(L::get("strongsNone"), {}, "strongsNone");
      none.set_xalign(0.5);
      none.set_justify(Gtk::JUSTIFY_CENTER);
      none.get_style_context()->add_class("cv-dialog-body");
      none.set_margin_top(12);
      items->pack_start(none, Gtk::PACK_SHRINK);
    } else {
      items->pack_start(label(L::get("strongsTapWord"), {"cv-body-small", "cv-muted"}), Gtk::PACK_SHRINK);
      _verseView = Gtk::make_managed<CvRichText>();
      _verseView->set_name("strongsVerse");
      _verseView->add_events(Gdk::BUTTON_PRESS_MASK | Gdk::BUTTON_RELEASE_MASK);
      // In GTK 3 the widget does not own its gesture, so the reference is kept in a member; a
      // local one would end with this method and taps would stop.
      _tap = Gtk::GestureMultiPress::create(*_verseView);
      _tap->set_button(GDK_BUTTON_PRIMARY);
      _tap->signal_released().connect([this](int, double x, double y) {
        if (_verseView == nullptr) return;
        // The local handler keeps the function alive during the call, because the call can replace
        // the view's text and the runs that carry it.
        if (TapHandler handler = _verseView->tapHandlerAt(x, y)) (*handler)();
      });
      items->pack_start(*_verseView, Gtk::PACK_SHRINK);
      _cardHolder = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
      items->pack_start(*_cardHolder, Gtk::PACK_SHRINK);
      // Both calls return early on a null pointer, so the view and the holder have to be created
      // first.
      _refreshVerse();
      _rebuildCard();
    }
    items->pack_start(label(L::get("strongsDictionary"), {"cv-body-small", "cv-muted"}, "strongsDisclaimer"),
                      Gtk::PACK_SHRINK);
    scroll->add(*items);
    _body.pack_start(*scroll, Gtk::PACK_EXPAND_WIDGET);
    _body.show_all();
  }

  void _select(const std::vector<int>& codes) {
    const std::optional<int> next = strongsNextSelection(codes, _selected);
    // A tap that leaves the selection as it was, including none staying none, rebuilds nothing.
    if (next == _selected) return;
    _selected = next;
    _refreshVerse();
    _rebuildCard();
  }

  void _refreshTitle() {
    const ContentRepository& repo = _context.state.repo();
    const auto version = repo.versionFor(_context.state.bibleLang());
    const BookNameLanguage language = passageNameLanguage(version ? version->language() : "en");
    const BibleBook* book = repo.bibleBook(_book);
    // A book the repository does not list is shown by number: book 43, chapter 3, verse 16 gives
    // "43 3:16 (KJV)".
    const std::u16string title = book != nullptr ? strongsSheetTitle(*book, language, _chapter, _verse)
                                                 : text::toU16(std::to_string(_book) + " " + std::to_string(_chapter) +
                                                               ":" + std::to_string(_verse) + " (KJV)");
    // The title is escaped because a "&" or "<" in it would make the markup invalid. get_label
    // returns the markup with its tags, so it can be compared with the new string, while get_text
    // would leave the tags out and not match.
    const std::string markup = "<b>" + Glib::Markup::escape_text(text::toU8(title)) + "</b>";
    if (_title.get_label() != markup) _title.set_markup(markup);
  }

  // Builds the whole text anew, so selection, typeface, theme colours and text scale are all taken
  // as they stand now. It does nothing until _showBody has made the view, so the listener and the
  // style hook can call it at any time.
  void _refreshVerse() {
    if (_verseView == nullptr) return;
    StrongsVerseInputs in{.text = _text,
                          .segments = _segments,
                          .selected = _selected,
                          .families = readingFamilyList(_context.state.typeface()),
                          .taps = _recognizers};
    _verseView->setText(strongsVerseText(in, cvThemeOf(*this)), cvTextScaleOf(*this));
  }

  // Works out the renderings of a code once and keeps them for the sheet's life, so going back to
  // an earlier word costs only a lookup. The returned reference survives later insertions because
  // std::map does not move its elements. _index and _bible must be set first.
  const std::vector<StrongsRendering>& _renderingsOf(int code) {
    auto it = _renderings.find(code);
    if (it == _renderings.end()) it = _renderings.emplace(code, strongsRenderings(*_index, *_bible, code)).first;
    return it->second;
  }

  void _rebuildCard() {
    if (_cardHolder == nullptr) return;
    for (Gtk::Widget* child : _cardHolder->get_children()) delete child;
    // Without a selection the holder stays empty, since the old card is already gone.
    if (!_selected || !_index) return;
    const int codeIndex = *_selected;
    const std::string code = _index->codeAt(codeIndex);
    // Null when the lexicon lacks the code. The pointer is used only while the card is built; the
    // button handlers capture strings instead.
    const StrongsEntry* entry = (*_lexicon)[code];

    auto* card = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
    card->set_name("strongsCard");
    card->get_style_context()->add_class("cv-strongs-card");

    auto* head = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 10);
    auto* codeLabel = Gtk::make_managed<Gtk::Label>();
    codeLabel->set_name("strongsCode");
    codeLabel->set_markup("<span size='x-large' weight='heavy'>" + Glib::Markup::escape_text(code) + "</span>");
    head->pack_start(*codeLabel, Gtk::PACK_SHRINK);
    auto* chip = Gtk::make_managed<Gtk::Label>(L::get(StrongsIndex::isGreek(code) ? "greek" : "hebrew"));
    chip->set_name("strongsLanguage");
    chip->get_style_context()->add_class("cv-chip");
    chip->set_valign(Gtk::ALIGN_CENTER);
    head->pack_start(*chip, Gtk::PACK_SHRINK);
    card->pack_start(*head, Gtk::PACK_SHRINK);

    // Adds a heading at the current end of the card, so the order of calls is the order on screen.
    // It is called only when there is content to follow, which avoids a heading with nothing under
    // it.
    auto section = [&](const char* key) {
      auto& l = label(upper(L::get(key)), {"cv-section-label"});
      l.set_margin_top(6);
      card->pack_start(l, Gtk::PACK_SHRINK);
    };
    if (entry != nullptr) {
      // Holds up to two parts. With both, the line is the first, a middle dot and the second; with
      // one, it is that part alone, without a dot.
      std::vector<std::string> tp;
      if (!entry->t().empty()) tp.push_back(text::toU8(entry->t()));
      if (!entry->p().empty()) tp.push_back(text::toU8(entry->p()));
      if (!entry->w().empty()) {
        auto* w = Gtk::make_managed<Gtk::Label>();
        w->set_name("strongsWord");
        w->set_xalign(0);
        w->set_markup("<span size='xx-large'>" + Glib::Markup::escape_text(text::toU8(entry->w())) + "</span>");
        card->pack_start(*w, Gtk::PACK_SHRINK);
      }
      if (!tp.empty()) {
        std::string line = tp.front();
        if (tp.size() > 1) line += " \u00B7 " + tp.back();
        auto& l = label("", {"cv-muted"}, "strongsPronunciation");
        l.set_markup("<i>" + Glib::Markup::escape_text(line) + "</i>");
        card->pack_start(l, Gtk::PACK_SHRINK);
      }
      const std::u16string definition = entry->fullDefinition();
      if (!definition.empty()) {
        section("strongsDefinition");
        card->pack_start(label(text::toU8(definition), {}, "strongsDefinitionText"), Gtk::PACK_SHRINK);
      }
      if (!entry->k().empty()) {
        section("strongsKjvUsage");
        card->pack_start(label(text::toU8(entry->k()), {}, "strongsUsage"), Gtk::PACK_SHRINK);
      }
    } else {
      card->pack_start(label(L::get("strongsNoEntry"), {"cv-muted"}, "strongsNoEntry"), Gtk::PACK_SHRINK);
    }

    // These come from the index and the Bible, not the lexicon, so they are shown even for a code
    // without an entry.
    const std::vector<StrongsRendering>& renderings = _renderingsOf(codeIndex);
    if (!renderings.empty()) {
      section("strongsRenderedAs");
      auto* flow = Gtk::make_managed<Gtk::FlowBox>();
      flow->set_name("strongsRenderings");
      flow->set_selection_mode(Gtk::SELECTION_NONE);
      flow->set_max_children_per_line(6);
      flow->set_column_spacing(6);
      flow->set_row_spacing(6);
      flow->set_homogeneous(false);
      for (const StrongsRendering& r : renderings) {
        auto* item = Gtk::make_managed<Gtk::Label>(text::toU8(r.word) + " (" + std::to_string(r.count) + ")");
        item->set_name("rendering_" + text::toU8(r.word));
        item->get_style_context()->add_class("cv-chip");
        flow->add(*item);
      }
      card->pack_start(*flow, Gtk::PACK_SHRINK);
    }

    auto* actions = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 4);
    actions->set_margin_top(8);
    const int count = _index->occurrences(codeIndex);
    auto* occurrences = Gtk::make_managed<Gtk::Button>();
    occurrences->set_name("strongsOccurrences");
    occurrences->get_style_context()->add_class("cv-outlined-button");
    auto* inner = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    inner->set_halign(Gtk::ALIGN_CENTER);
    inner->pack_start(*Gtk::make_managed<CvIcon>(kSearchGlyph, CvIconFont::material, 18), Gtk::PACK_SHRINK);
    auto* caption = Gtk::make_managed<CvWrapLabel>(L::get("strongsOccurrences") + " (" + std::to_string(count) + ")");
    // GtkLabel applies a line limit only when wrapping and ellipsizing are both on, so the three
    // settings belong together.
    caption->set_line_wrap(true);
    caption->set_lines(2);
    caption->set_ellipsize(Pango::ELLIPSIZE_END);
    caption->set_justify(Gtk::JUSTIFY_CENTER);
    inner->pack_start(*caption, Gtk::PACK_SHRINK);
    occurrences->add(*inner);
    // With no occurrences the list would be empty, so the button is shown but cannot be pressed.
    occurrences->set_sensitive(count > 0);
    occurrences->signal_clicked().connect([this, code] { _openOccurrences(code); });
    actions->pack_start(*occurrences, Gtk::PACK_EXPAND_WIDGET);
    // Built once and captured by value, so copy and share give the same text.
    const std::string cardText = strongsCardText(code, entry);
    auto* copy = Gtk::make_managed<CvIconButton>(kCopyGlyph, L::get("copy"));
    copy->set_name("strongsCopy");
    copy->signal_clicked().connect([this, cardText] {
      _context.clipboard.setText(cardText);
      _context.toasts.hideCurrent();
      _context.toasts.show(L::get("copied"), std::chrono::seconds(1));
    });
    actions->pack_start(*copy, Gtk::PACK_SHRINK);
    auto* share = Gtk::make_managed<CvIconButton>(kShareGlyph, L::get("share"));
    share->set_name("strongsShare");
    share->signal_clicked().connect([this, cardText] { shareFrom(_context, cardText); });
    actions->pack_start(*share, Gtk::PACK_SHRINK);
    card->pack_start(*actions, Gtk::PACK_SHRINK);

    _cardHolder->pack_start(*card, Gtk::PACK_SHRINK);
    // Widgets start hidden in GTK 3, and a card built after a tap comes too late for the show_all
    // in _showBody.
    _cardHolder->show_all();
  }

  // The occurrences stand above this sheet on its navigator; popping them shows the sheet again.
  void _openOccurrences(const std::string& code) {
    CvNavigator* nav = navigator();
    if (nav == nullptr || _closed) return;
    // The context is rebound to the sheet's own navigator, which decides where the new screen is
    // placed.
    ScreenContext above = _context.on(*nav);
    openScreen("StrongsOccurrencesScreen", above, {{"code", code}});
  }

  ScreenContext _context;
  int _book;
  int _chapter;
  int _verse;
  std::optional<int> _codeId;
  Gtk::Box& _box;
  Gtk::Label _title;
  Gtk::Box _body{Gtk::ORIENTATION_VERTICAL};
  // Not owned: this and _cardHolder point into _body's children and are null while no tagged verse
  // is shown.
  CvRichText* _verseView = nullptr;
  Gtk::Box* _cardHolder = nullptr;
  Glib::RefPtr<Gtk::GestureMultiPress> _tap;

  std::vector<TapHandler> _recognizers;  // by segment; none for untagged ones
  std::map<int, std::vector<StrongsRendering>> _renderings;
  BiblePtr _bible;
  StrongsPtr _index;  // none while loading
  // Starts as the empty lexicon, so it can be dereferenced even before loading ends.
  LexiconPtr _lexicon = StrongsLexicon::empty();
  std::vector<TaggedSegment> _segments;
  std::u16string _text;
  std::optional<int> _selected;
  bool _empty = false;
  bool _closed = false;
  // Declared last and so destroyed first, which ends the listener before the members it reads are
  // gone.
  AppState::Subscription _sub;
};

}  // namespace

Future<void> showStrongsSheet(ScreenContext& context, int book, int chapter, std::optional<int> codeIndex,
                              int verse) {
  auto* sheet = Gtk::make_managed<StrongsSheet>(context, book, chapter, verse, codeIndex);
  // The sheet goes on the outermost navigator. The value it closes with is dropped, so callers
  // learn only that it has ended.
  return context.outermostNavigator().present(*sheet).then([](const std::any&) {});
}

}  // namespace cv
