// The reader's fonts and the primary Bible's words readied in low-priority idle slices.
#include "screens/bible/reader_warmup.h"

#include <cairomm/context.h>
#include <cairomm/surface.h>
#include <glib.h>
#include <pangomm/layout.h>

#include <iterator>

#include "app_state.h"
#include "data/repository.h"
#include "platform/fonts.h"
#include "platform/text.h"
#include "screens/bible/bible_reader_model.h"
#include "screens/bible/verse_tile.h"
#include "text/rich_layout.h"
#include "theme.h"
#include "widgets/cv_app_bar.h"
#include "widgets/cv_theme_host.h"
#include "text/reading_fonts_model.h"

namespace cv {
namespace {

// Every letter, digit and mark a verse commonly holds, so one layout per style loads the
// glyphs a chapter's first frame would otherwise load one by one.
constexpr const char* kSample =
    "abcdefghijklmnopqrstuvwxyz ABCDEFGHIJKLMNOPQRSTUVWXYZ 0123456789 .,;:!?'-()[] "
    "\xE2\x80\x98\xE2\x80\x99\xE2\x80\x9C\xE2\x80\x9D\xE2\x80\x94\xE2\x80\x93\xC2\xB6";

// The reader's chrome: the app bar's title, the chapter bar's text buttons and the chips (their
// sizes scaled with the text), and its icons: the chips', and the app bar's and chapter bar's.
// Pango measures a line in an icon font with a Latin sample, so the sample also loads the
// fallback it takes.
struct ChromeFont {
  const char* family;
  CvFontSize font;
  bool scaled;
};
constexpr ChromeFont kChrome[] = {
    {"Lato", kAppBarTitleText, true},
    {"Lato", kTextButtonText, true},
    {"Lato", kChipText, true},
    {fonts::kMaterialIcons, {kReaderChipIconSize, 400}, false},
    {fonts::kMaterialIcons, {CvAppBar::kIconSize, 400}, false},
    {fonts::kPhosphorRegular, {CvAppBar::kIconSize, 400}, false},
};

}  // namespace

ReaderWarmup::ReaderWarmup(const AppState& state, const CvThemeHost& theme,
                           Glib::RefPtr<Pango::Context> context)
    : _state(state),
      _theme(theme),
      _context(std::move(context)),
      _measure(RichMeasure::forContext(_context)) {}

ReaderWarmup::~ReaderWarmup() = default;

void ReaderWarmup::update() {
  const std::string& key = _state.repo().primaryKey();
  const double scale = _theme.textScale();
  if (_started && key == _versionKey && _state.typeface() == _typeface && scale == _scale) return;
  const auto bible = _state.repo().bibleIfLoaded(key);
  if (!bible || bible->isEmpty()) return;  // asked again when the load ends
  _idle.cancel();
  _versionKey = key;
  _typeface = _state.typeface();
  _scale = scale;
  _started = true;
  _fontItem = 0;
  _chapters.clear();
  _next = 0;
  for (const auto& [book, chapters] : bible->books()) {
    for (const auto& entry : chapters) _chapters.emplace_back(book, entry.first);
  }
  _idle = Timer::idle([this] { return step(kSliceMs); }, G_PRIORITY_LOW);
}

bool ReaderWarmup::_warmFont(std::size_t item) {
  auto surface = Cairo::ImageSurface::create(Cairo::FORMAT_ARGB32, 64, 64);
  auto cr = Cairo::Context::create(surface);
  if (item < 3) {
    // The verse styles as the reader composes them, one or two faces at a time: body text with
    // the verse number; italics (the words of Christ only change the colour); the bookmark and
    // commentary icons with an omitted verse's note.
    VerseTileInputs t;
    t.verse = 1234567890;
    if (item < 2) t.text = text::toU16(kSample);
    if (item == 1) t.italicRanges = {{0, static_cast<int>(t.text.size())}};
    t.bookmarked = t.hasComment = item == 2;
    t.fontFamily = readingFontFamily(_typeface);
    t.fontFallback = readingFontFallback(_typeface);
    RichLayout layout(_context);
    layout.setText(*VerseTile::paragraphFor(t, _theme.theme()), _scale);
    layout.setWidth(360);
    layout.paint(cr);
    return true;
  }
  if (item - 3 >= std::size(kChrome)) return false;
  const ChromeFont& f = kChrome[item - 3];
  Pango::FontDescription desc;
  desc.set_family(f.family);
  desc.set_absolute_size((f.scaled ? f.font.size * _scale : f.font.size) * PANGO_SCALE);
  desc.set_weight(static_cast<Pango::Weight>(f.font.weight));
  Glib::RefPtr<Pango::Layout> layout = Pango::Layout::create(_context);
  layout->set_font_description(desc);
  layout->set_text(kSample);
  int w = 0, h = 0;
  layout->get_pixel_size(w, h);
  layout->show_in_cairo_context(cr);
  return true;
}

bool ReaderWarmup::step(double budgetMs) {
  const auto bible = _state.repo().bibleIfLoaded(_versionKey);
  if (!bible) {
    _next = _chapters.size();
    return false;
  }
  // One font item per slice: a face's first loading can take a few milliseconds.
  if (_fontItem != kFontsDone) {
    _fontItem = _warmFont(_fontItem) ? _fontItem + 1 : kFontsDone;
    if (_fontItem != kFontsDone) return true;
  }
  const RedLetter& italics = _state.repo().italicsFor(_versionKey);
  const std::optional<std::string> family = readingFontFamily(_typeface);
  const std::vector<std::string> fallback = readingFontFallback(_typeface);
  const Theme& theme = _theme.theme();
  const gint64 until = g_get_monotonic_time() + static_cast<gint64>(budgetMs * 1000);
  std::vector<RichText> paragraphs;
  std::vector<const RichText*> all;
  const VerseTags untagged;
  while (!done() && g_get_monotonic_time() < until) {
    const auto [book, chapter] = _chapters[_next++];
    const Bible::Chapter& verses = bible->chapter(book, chapter);
    paragraphs.clear();
    paragraphs.reserve(verses.size());
    for (std::size_t i = 0; i < verses.size(); ++i) {
      VerseTileInputs t;
      t.index = static_cast<int>(i);
      t.verse = t.index + 1;
      t.text = verses[i];
      for (const auto& [s, e] : italics.verse(book, chapter, t.verse))
        t.italicRanges.push_back({s, e});
      t.fontFamily = family;
      t.fontFallback = fallback;
      paragraphs.push_back(verseParagraph(t, untagged, theme));
    }
    all.clear();
    for (const RichText& p : paragraphs) all.push_back(&p);
    _measure->prepare(all, _scale);
  }
  return !done();
}

}  // namespace cv
