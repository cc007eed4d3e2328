// The passage preview sheet: follows the state on every notification, asks once per version
// for a Bible that is not in memory, and shows the passage or "Loading…" until it is there.
#include "widgets/passage_sheet.h"

#include <gtkmm.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>

#include "app_state.h"
#include "data/repository.h"
#include "l10n.h"
#include "platform/text.h"
#include "routes/screen_context.h"
#include "routes/screen_registry.h"
#include "widgets/cv_bottom_sheet.h"
#include "widgets/cv_icon.h"
#include "widgets/cv_icon_button.h"
#include "widgets/cv_navigator.h"
#include "widgets/cv_rich_text.h"
#include "widgets/cv_state_view.h"
#include "widgets/cv_theme_host.h"
#include "widgets/passage_sheet_model.h"
#include "text/reading_fonts_model.h"
#include "widgets/verse_grid_model.h"
#include "widgets/version_sheet.h"

namespace cv {
namespace {

constexpr char32_t kCloseGlyph = 0xE5CD;     // Material "close"
constexpr char32_t kDropDownGlyph = 0xE5C5;  // Material "arrow_drop_down"
constexpr char32_t kBookGlyph = 0xE0E6;      // Phosphor open book
// Share of the height given to placement() that the sheet may take; the product is floored, so 801
// gives a cap of 680.
constexpr double kMaxHeight = 0.85;
constexpr double kVersionButtonSize = 13;
// Keeps the header button from growing with large text scales: at a scale of 1.5 the label is set
// at 13 * 1.2 = 15.6, not 19.5.
constexpr double kVersionButtonMaxScale = 1.2;

// Main thread only.
class PassageSheet : public CvBottomSheet {
 public:
  // Builds the widgets once, fills them through _refresh() and then subscribes to the state. The
  // context and match are copies, so the caller's two objects may go away while the sheet is up.
  // _box is a typed reference to the content box handed to the base.
  PassageSheet(const ScreenContext& context, RefMatch match)
      : CvBottomSheet(*Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL), false),
        _context(context),
        _match(std::move(match)),
        _box(static_cast<Gtk::Box&>(content())) {
    set_name("passageSheet");
    setMaxHeightFraction(kMaxHeight);

    auto* header = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    header->set_margin_start(8);
    header->set_margin_end(12);
    auto* close = Gtk::make_managed<CvIconButton>(kCloseGlyph, L::get("closeSheet"));
    close->set_name("passageClose");
    close->signal_clicked().connect([this] { dismiss(); });
    header->pack_start(*close, Gtk::PACK_SHRINK);
    _version.set_name("passageVersion");
    _versionLabel.set_name("passageVersionLabel");
    _version.set_relief(Gtk::RELIEF_NONE);
    _version.get_style_context()->add_class("cv-text-button");
    auto* versionRow = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 2);
    versionRow->pack_start(_versionLabel, Gtk::PACK_SHRINK);
    versionRow->pack_start(*Gtk::make_managed<CvIcon>(kDropDownGlyph, CvIconFont::material, 20), Gtk::PACK_SHRINK);
    _version.add(*versionRow);
    _version.signal_clicked().connect([this] { showBibleVersionPicker(_context); });
    header->pack_end(_version, Gtk::PACK_SHRINK);
    _box.pack_start(*header, Gtk::PACK_SHRINK);

    _title.set_name("passageTitle");
    _title.set_xalign(0);
    _title.set_line_wrap(true);
    _title.set_lines(2);
    _title.set_ellipsize(Pango::ELLIPSIZE_END);
    _title.set_margin_start(20);
    _title.set_margin_end(20);
    _title.set_margin_bottom(12);
    _title.get_style_context()->add_class("cv-title-medium");
    _box.pack_start(_title, Gtk::PACK_SHRINK);
    _box.pack_start(*Gtk::make_managed<Gtk::Separator>(Gtk::ORIENTATION_HORIZONTAL), Gtk::PACK_SHRINK);

    auto* loading = Gtk::make_managed<CvStateView>();
    loading->set_name("passageLoading");
    _loading = loading;
    _body.pack_start(*loading, Gtk::PACK_EXPAND_WIDGET);
    _text.set_name("passageBody");
    _text.set_margin_start(20);
    _text.set_margin_end(20);
    _text.set_margin_top(14);
    _text.set_margin_bottom(14);
    // No horizontal scrolling, so the paragraph has to wrap at the sheet's width; what does not
    // fit in height scrolls.
    _scroll.set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
    _scroll.set_propagate_natural_height(true);
    _textHolder.pack_start(_text, Gtk::PACK_SHRINK);
    _scroll.add(_textHolder);
    _body.pack_start(_scroll, Gtk::PACK_EXPAND_WIDGET);
    _box.pack_start(_body, Gtk::PACK_EXPAND_WIDGET);
    _box.pack_start(*Gtk::make_managed<Gtk::Separator>(Gtk::ORIENTATION_HORIZONTAL), Gtk::PACK_SHRINK);

    auto* readInFull = Gtk::make_managed<Gtk::Button>();
    readInFull->set_name("passageReadInFull");
    readInFull->set_relief(Gtk::RELIEF_NONE);
    readInFull->get_style_context()->add_class("cv-text-button");
    readInFull->set_margin_start(12);
    readInFull->set_margin_end(12);
    readInFull->set_margin_top(6);
    readInFull->set_margin_bottom(10);
    auto* readRow = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    readRow->set_halign(Gtk::ALIGN_CENTER);
    readRow->pack_start(*Gtk::make_managed<CvIcon>(kBookGlyph, CvIconFont::phosphorRegular, 18), Gtk::PACK_SHRINK);
    readRow->pack_start(*Gtk::make_managed<Gtk::Label>(L::get("readInFull")), Gtk::PACK_SHRINK);
    readInFull->add(*readRow);
    readInFull->signal_clicked().connect([this] { _readInFull(); });
    _box.pack_start(*readInFull, Gtk::PACK_SHRINK);
    _box.show_all();
    // Set after show_all(), which would otherwise skip these two and leave the text inside the
    // scroller hidden. From here on a show_all() on a parent passes them by, so _refresh() decides
    // which of the two is visible.
    _scroll.set_no_show_all(true);
    _loading->set_no_show_all(true);

    // Ends the state subscription when the sheet closes, so a later notification does not refresh
    // a sheet that still exists but is no longer open.
    signal_closed().connect([this](const std::any&) { _sub.reset(); });
    _refresh();
    _sub = _context.state.listen([this] { _refresh(); });
  }

 protected:
  // The scroller's own measure takes the paragraph unwrapped; the sheet asks for the
  // paragraph's height at the sheet's width instead, within the usual cap.
  Gdk::Rectangle placement(int width, int height) override {
    Gdk::Rectangle r = CvBottomSheet::placement(width, height);
    if (!_scroll.get_visible()) return r;
    int smin = 0, snat = 0, tmin = 0, tnat = 0;
    _scroll.get_preferred_height_for_width(r.get_width(), smin, snat);
    const int textWidth = std::max(1, r.get_width() - _text.get_margin_start() - _text.get_margin_end());
    _text.get_preferred_height_for_width(textWidth, tmin, tnat);
    const int wanted = r.get_height() - snat + tnat + _text.get_margin_top() + _text.get_margin_bottom();
    const int cap = static_cast<int>(std::floor(height * maxHeightFraction()));
    // The sheet grows from its usual height up to the cap: with a usual 300 and a window height of
    // 800 the cap is 680, so a wanted 578 is kept and 900 becomes 680. The inner max keeps the
    // bounds in order when the usual height already exceeds the cap, since std::clamp needs low <=
    // high.
    const int h = std::clamp(wanted, r.get_height(), std::max(r.get_height(), cap));
    return Gdk::Rectangle(r.get_x(), height - h, r.get_width(), h);
  }

  void on_style_updated() override {
    CvBottomSheet::on_style_updated();
    // A style update during construction would find _loading still null, and _refresh()
    // dereferences it. Later updates rebuild the text, since the theme's colours and the text
    // scale are fixed into it.
    if (_built) _refresh();
  }

 private:
  void _refresh() {
    AppState& app = _context.state;
    const ContentRepository& repo = app.repo();
    const auto version = repo.versionFor(app.bibleLang());
    // With no version for the current Bible language the sheet falls back to the "kjv" key and
    // English book names, and the button's abbreviation stays empty.
    const std::string key = version ? version->key() : std::string("kjv");
    const std::string language = version ? version->language() : std::string("en");
    const ContentRepository::BiblePtr bible = repo.bibleIfLoaded(key);
    // One request per version and sheet: a version with no loadable Bible answers at once and
    // notifies, so asking again on that notification would never end.
    if (!bible && _requested.insert(key).second) app.ensureBibleLoaded(key);

    // Static, so that the reference `verses` has something lasting to bind to while no Bible is in
    // memory.
    static const Bible::Chapter kNone;
    const Bible::Chapter& verses = bible ? bible->chapter(_match.book.number(), _match.chapter) : kNone;
    // The loaded chapter gives the verse count; before it is there, or when it is empty,
    // bibleVerseCount() answers instead, so the title can be clamped while the text is still
    // loading.
    const int count = !verses.empty() ? static_cast<int>(verses.size())
                                      : bibleVerseCount(app, _match.book.number(), _match.chapter);
    const PassageRange range = passageRange(_match, count);

    const std::string title = text::toU8(passageTitle(_match, passageNameLanguage(language), range));
    const std::string titleMarkup = "<b>" + Glib::Markup::escape_text(title) + "</b>";
    // A notification that leaves the title as it was does not touch the label, which spares GTK a
    // new layout. get_label() returns the markup as it was set, so the two strings compare
    // directly.
    if (_title.get_label() != titleMarkup) _title.set_markup(titleMarkup);

    const double scale = std::min(cvTextScaleOf(*this), kVersionButtonMaxScale);
    const std::string abbreviation = version ? version->abbreviation() : std::string();
    // Pango reads font_size in 1/1024 of a point: a scale of 1 gives 13 * 1024 = 13312, and the
    // cap of 1.2 gives 15974 after truncation.
    const std::string versionMarkup = "<span font_size='" + std::to_string(static_cast<int>(kVersionButtonSize * scale * 1024)) +
                                      "' weight='bold'>" + Glib::Markup::escape_text(abbreviation) + "</span>";
    if (_versionLabel.get_label() != versionMarkup) _versionLabel.set_markup(versionMarkup);

    if (bible) {
      _text.setText(passageBodyText(verses, range, readingFamilyList(app.typeface()),
                                    text::toU16(L::get("verseOmitted")), cvThemeOf(*this)),
                    cvTextScaleOf(*this));
      // One of the two is visible after a refresh; placement() reads the scroller's visibility to
      // decide whether to measure the paragraph.
      _loading->hide();
      _scroll.show();
    } else {
      _scroll.hide();
      _loading->show();
    }
    _built = true;
  }

  void _readInFull() {
    // A click that arrives once the sheet is no longer open would otherwise push another reader.
    if (!isOpen()) return;
    AppState& app = _context.state;
    const VerseCountFn count = [&app](int book, int chapter) { return bibleVerseCount(app, book, chapter); };
    const std::optional<int> verse = openVerseFor(count, _match);
    ScreenArgs args{{"book", std::to_string(_match.book.number())}, {"chapter", std::to_string(_match.chapter)}};
    if (verse) args.set("verse", std::to_string(*verse));
    // Copied before close(), so that what is used afterwards is local and nothing is read from a
    // sheet that closing may have released.
    const ScreenContext origin = _context;
    close();
    ScreenContext target = origin;
    openScreen("BibleReaderScreen", target, args);
  }

  ScreenContext _context;
  RefMatch _match;
  Gtk::Box& _box;
  Gtk::Button _version;
  Gtk::Label _versionLabel;
  Gtk::Label _title;
  Gtk::Box _body{Gtk::ORIENTATION_VERTICAL};
  Gtk::Widget* _loading = nullptr;
  Gtk::ScrolledWindow _scroll;
  Gtk::Box _textHolder{Gtk::ORIENTATION_VERTICAL};
  CvRichText _text;
  std::set<std::string> _requested;
  bool _built = false;
  // Declared last, so it is destroyed first: the subscription goes before the widgets that
  // _refresh() writes to.
  AppState::Subscription _sub;
};

}  // namespace

Future<void> showPassageSheet(ScreenContext& context, const RefMatch& match) {
  auto* sheet = Gtk::make_managed<PassageSheet>(context, match);
  return context.outermostNavigator().present(*sheet).then([](const std::any&) {});
}

}  // namespace cv
