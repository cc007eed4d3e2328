// The in-book search.
#include "screens/library/pelk_book_search_screen.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "data/repository.h"
#include "l10n.h"
#include "platform/frame_scheduler.h"
#include "platform/future.h"
#include "platform/text.h"
#include "platform/timer.h"
#include "routes/screen_registry.h"
#include "screens/library/pelk_chapter_model.h"
#include "screens/library/pelk_focus.h"
#include "text/rich_layout.h"
#include "text/rich_measure.h"
#include "theme.h"
#include "widgets/cv_activatable_row.h"
#include "widgets/cv_paint.h"
#include "widgets/cv_rich_text.h"
#include "widgets/cv_text_block.h"
#include "widgets/cv_theme_host.h"
#include "widgets/search_header.h"

namespace cv {
namespace {

std::string lookup(std::string_view key) { return L::get(key); }

// A result tile's padding above its heading and below its snippet, and the gap between them.
constexpr int kTilePadY = 10;
constexpr int kTileGap = 4;

// A hit's heading: its chapter, in the small bold capitals of the library's kickers.
const CvTextLook kHitHeadingLook{.size = 12,
                                 .weight = 700,
                                 .color = CvTextColor::scheme(&ColorScheme::secondary),
                                 .letterSpacing = 1.2};

// The snippet's text and its tinted matches.
std::pair<RichStyle, RichStyle> snippetStyles(const Theme& theme) {
  RichStyle base;
  base.families = {"Lato"};
  base.size = 15;
  base.lineHeight = 1.4;
  base.color = Rgba{theme.colors.onSurface};
  RichStyle tint = base;
  tint.weight = 700;
  tint.background = Rgba{theme.colors.tertiary, 0.3};
  return {base, tint};
}

// Styles a row made before the list holds it as one of the list's children: its sizes, taken
// between frames, are then in the fonts it is shown in, and joining the list restyles nothing
// (a row styled on its own is styled again, measured again and drawn twice once shown).
void styleAsRowOf(Gtk::Widget& row, Gtk::Widget& list) {
  row.get_style_context()->set_parent(list.get_style_context());
}

// The letters, figures and marks most snippets are made of, and the ligatures the interface font
// makes of them.
constexpr char16_t kCommonGlyphs[] =
    u"abcdefghijklmnopqrstuvwxyz ABCDEFGHIJKLMNOPQRSTUVWXYZ 0123456789 "
    u".,;:!?'\u2019\u201C\u201D\"-()[]\u2026\u00B7\u2013 fi fl ff ffi ffl";

}  // namespace

PelkBookSearchScreen::PelkBookSearchScreen(ScreenContext& context, std::string code,
                                           std::optional<std::u16string> query)
    : CvListPage(), _context(context), _code(std::move(code)) {
  set_name("PelkBookSearchScreen");
  const PelkBookRef* entry = _context.state.repo().pelkBook(_code);
  list().set_name("pelkSearchResults");
  setRows([this](int i) { return _buildRow(i); });
  setListInsets(0, static_cast<int>(searchListBottomInset(*this, 16)));

  SearchHeaderScaffold::Options o;
  o.title = entry != nullptr ? text::toU8(entry->title()) : _code;
  o.fieldKey = "pelkBookSearchField";
  o.hintText = L::get("searchInBookHint");
  o.autofocus = !query.has_value();
  o.onChanged = [this](const Glib::ustring& t) {
    if (_search) _search->textChanged(text::toU16(t.raw()));
  };
  o.onSubmitted = [this](const Glib::ustring& t) {
    if (_search) _search->run(text::toU16(t.raw()));
  };
  useSearchHeader(std::move(o)).appBar().titleLabel().set_ellipsize(Pango::ELLIPSIZE_END);
  show_all();

  pelkFocusOnMap(*this, list());
  for (int step = 0; step < kWarmSteps; ++step)
    _warmup.queueOnce([this, step] { _warmGlyphs(step); });
  _search = std::make_unique<PelkBookSearch>(_context.state.repo().pelkLibrary().book(_code), _context.timers,
                                             [this] { _changed(); });
  _changed();
  if (query) {
    searchHeader()->field().set_text(text::toU8(*query));
    // The first query runs at once, not after the typing pause.
    if (!text::trim(*query).empty()) _search->run(*query);
  }
}

PelkBookSearchScreen::~PelkBookSearchScreen() { _dropReady(); }

void PelkBookSearchScreen::_changed() {
  const PelkBookSearch& s = *_search;
  if (s.searching() && s.hits().empty()) {
    showEmpty(L::get("searching"));
  } else if (!s.shownQuery().empty()) {
    if (s.hits().empty()) {
      showEmpty(L::get("noResults"));
    } else {
      // A tile's first layout is most of a frame's budget: the frame with new results shows
      // their count, and the tiles of the first screenful are made and laid out between the
      // next frames, one a turn, each listed once it is ready.
      const int generation = ++_generation;
      _dropReady();
      resetRows(1);
      showList();
      // The count row is made and measured in a turn of its own before the frame that shows
      // it, which then lays out no text of its own.
      _countSoon = _context.timers.once(std::chrono::milliseconds(0),
                                        [this, generation] { _prepareCount(generation); });
      _prepareAfterFrame(generation);
    }
  } else {
    showEmpty(L::get("searchInBookEmpty"));
  }
  // Results no longer shown go now, not in the turns that make the next ones' tiles.
  if (!listShown()) {
    _dropReady();
    if (list().rowCount() > 0) resetRows(0);
  }
}

void PelkBookSearchScreen::_prepareCount(int generation) {
  if (generation != _generation || !listShown() || list().isBuilt(0)) return;
  std::unique_ptr<Gtk::Widget> count = _countRow();
  // Measured at the rows' last width; before the list has laid out a row, it measures it.
  if (_rowWidth > 1) {
    int minimum = 0, natural = 0;
    count->get_preferred_width(minimum, natural);
    count->get_preferred_height_for_width(_rowWidth, minimum, natural);
  }
  _ready[0] = std::move(count);
}

bool PelkBookSearchScreen::_prepareNext(int generation) {
  if (generation != _generation || !listShown()) return false;
  const int rows = static_cast<int>(_search->hits().size()) + 1;
  const int next = list().rowCount();
  if (next >= rows) return false;
  // The count row's width is every row's; without it (not laid out yet) the list builds the
  // rest itself.
  const Gtk::Widget* count = list().rowWidget(0);
  const int width = count != nullptr ? count->get_allocated_width() : 0;
  if (width > 1) _rowWidth = width;
  if (next == 1) _filled = list().rowTop(0) + list().rowHeight(0);
  if (width <= 1 || _filled > list().get_allocated_height()) {
    list().setRowCount(rows);
    return false;
  }
  std::unique_ptr<Gtk::Widget> tile = _buildTile(next);
  // Sized as the list will size it, then laid out, so the frame that shows it only paints it.
  int minimum = 0, natural = 0;
  tile->get_preferred_width(minimum, natural);
  tile->get_preferred_height_for_width(width, minimum, natural);
  if (auto* bin = dynamic_cast<Gtk::Bin*>(tile.get())) {
    if (auto* column = dynamic_cast<Gtk::Container*>(bin->get_child())) {
      for (Gtk::Widget* child : column->get_children()) {
        if (auto* text = dynamic_cast<CvRichText*>(child)) text->layout().height();
      }
    }
  }
  _filled += natural;
  _ready[next] = std::move(tile);
  list().setRowCount(next + 1);
  return true;
}

void PelkBookSearchScreen::_prepareAfterFrame(int generation) {
  // A few a frame, each in a turn of its own: the frame that lists them still maps and paints
  // each.
  _tiles.clear();
  _tiles.queue([this, generation, made = 0]() mutable {
    if (!_prepareNext(generation)) return CvStep::done;
    return ++made % kTilesPerFrame == 0 ? CvStep::nextFrame : CvStep::again;
  });
}

void PelkBookSearchScreen::_warmGlyphs(int step) {
  // Each step draws the common glyphs of one of the tiles' fonts on a surface like the window's,
  // so their shapes are rendered and cached before results come: the frame that shows the first
  // results of a session then renders few glyphs of its own. One font a step, below redraw. The
  // surface holds the whole sample: a glyph drawn outside it is not rendered.
  Glib::RefPtr<Gdk::Window> window = get_window();
  if (!window) return;
  const double scale = cvTextScaleOf(*this);
  auto canvas = [&](double width, double height) {
    return Cairo::Context::create(window->create_similar_surface(
        Cairo::CONTENT_COLOR_ALPHA, std::clamp(static_cast<int>(std::ceil(width)), 1, 4096),
        std::clamp(static_cast<int>(std::ceil(height)), 1, 256)));
  };
  if (step < 2) {
    const auto [base, tint] = snippetStyles(cvThemeOf(*this));
    RichText sample;
    sample.runs.push_back({kCommonGlyphs, step == 0 ? base : tint, nullptr});
    const Glib::RefPtr<Pango::Context> context = create_pango_context();
    // Measured as a snippet is, which also loads what the measure's first batch needs.
    RichMeasure::forContext(context)->measure(sample, 300, scale);
    RichLayout layout(context);
    layout.setText(std::move(sample), scale);
    layout.paint(canvas(layout.width(), layout.height()));
  } else {
    // The tiles' headings, the count row's two lines in the fonts their classes give them, and
    // the message ("Searching…") that a submitted query shows first.
    const bool capitals = step == 2 || step == 4;
    const std::string sample = text::toU8(capitals ? text::toUpper(kCommonGlyphs) : kCommonGlyphs);
    Glib::RefPtr<Pango::Layout> layout =
        step == 5 ? stateView().label().create_pango_layout(sample) : create_pango_layout(sample);
    if (step == 2) {
      const TextFace face = kHitHeadingLook.resolve(CvLookContext::of(*this))->face;
      layout->set_font_description(face.font);
      Pango::AttrList attrs = textFaceAttributes(face);
      layout->set_attributes(attrs);
    } else if (step < 5) {
      Glib::RefPtr<Gtk::StyleContext> style = Gtk::StyleContext::create();
      Gtk::WidgetPath path = get_path();
      path.path_append_type(Gtk::Label::get_type());
      for (const char* name : step == 3 ? std::vector<const char*>{"cv-muted", "cv-body-small"}
                                        : std::vector<const char*>{"cv-pelk-kicker"}) {
        path.iter_add_class(-1, name);
      }
      style->set_path(path);
      style->set_parent(get_style_context());
      PangoFontDescription* font = nullptr;
      gtk_style_context_get(style->gobj(), GTK_STATE_FLAG_NORMAL, GTK_STYLE_PROPERTY_FONT, &font,
                            nullptr);
      if (font != nullptr) {
        layout->set_font_description(Pango::FontDescription(font, true));
        pango_font_description_free(font);
      }
    }
    int w = 0, h = 0;
    layout->get_pixel_size(w, h);
    layout->show_in_cairo_context(canvas(w, h));
  }
}

bool PelkBookSearchScreen::allRowsListed() const {
  return list().rowCount() == static_cast<int>(_search->hits().size()) + 1;
}

std::unique_ptr<Gtk::Widget> PelkBookSearchScreen::_countRow() {
  auto box = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 4);
  box->set_margin_top(8);
  box->set_margin_bottom(8);
  auto* count = Gtk::make_managed<Gtk::Label>(pelkResultCount(_search->total(), lookup));
  count->set_name("pelkSearchCount");
  count->set_xalign(0);
  count->get_style_context()->add_class("cv-pelk-kicker");
  box->pack_start(*count, Gtk::PACK_SHRINK);
  const int kept = static_cast<int>(_search->hits().size());
  if (kept < _search->total()) {
    auto* capped = Gtk::make_managed<CvTextBlock>(std::vector<CvTextPart>{
        {.text = L::fill(L::get("resultsCapped"), "{n}", std::to_string(kept))}});
    capped->setFillsWidth(true);
    capped->set_name("pelkSearchCapped");
    capped->get_style_context()->add_class("cv-muted");
    capped->get_style_context()->add_class("cv-body-small");
    box->pack_start(*capped, Gtk::PACK_SHRINK);
  }
  box->show_all();
  styleAsRowOf(*box, list());
  return box;
}

void PelkBookSearchScreen::_dropReady() {
  for (auto& [index, row] : _ready) row->get_style_context()->set_parent({});
  _ready.clear();
}

std::unique_ptr<Gtk::Widget> PelkBookSearchScreen::_buildRow(int index) {
  if (auto ready = _ready.find(index); ready != _ready.end()) {
    std::unique_ptr<Gtk::Widget> row = std::move(ready->second);
    _ready.erase(ready);
    return row;
  }
  return index == 0 ? _countRow() : _buildTile(index);
}

std::unique_ptr<Gtk::Widget> PelkBookSearchScreen::_buildTile(int index) {
  const auto& hits = _search->hits();
  const auto& book = _search->loaded();
  if (!book || index < 1 || index > static_cast<int>(hits.size())) return std::make_unique<Gtk::Box>();
  const PelkSearchHit& hit = hits[static_cast<std::size_t>(index - 1)];
  const PelkChapter& chapter = book->chapters()[static_cast<std::size_t>(hit.chapter - 1)];
  const std::u16string& paragraph = chapter.paragraphs()[static_cast<std::size_t>(hit.paragraph)];
  const Theme& theme = cvThemeOf(*this);

  std::string label = pelkPositionLabel(hit.chapter, static_cast<int>(book->chapters().size()), lookup);
  if (!chapter.title().empty()) label += " \u00B7 " + text::toU8(chapter.title());

  const PelkSnippet snippet = pelkSnippet(paragraph, hit.spans);
  const auto [base, tint] = snippetStyles(theme);
  RichText rich;
  int at = 0;
  for (const TextRange& range : snippet.spans) {
    if (range.start > at) rich.runs.push_back({snippet.text.substr(at, range.start - at), base, nullptr});
    rich.runs.push_back({snippet.text.substr(range.start, range.end - range.start), tint, nullptr});
    at = range.end;
  }
  if (at < static_cast<int>(snippet.text.size())) rich.runs.push_back({snippet.text.substr(at), base, nullptr});
  auto* text = Gtk::make_managed<CvRichText>();
  text->set_name("pelkSearchSnippet");
  text->setMaxLines(4);
  text->setText(std::move(rich), cvTextScaleOf(*this));
  text->set_margin_bottom(kTilePadY);
  const bool rule = index > 1;
  auto* heading = Gtk::make_managed<CvTextBlock>(
      std::vector<CvTextPart>{{.text = text::toU8(text::toUpper(text::toU16(label))),
                               .look = kHitHeadingLook,
                               .maxLines = 1}});
  heading->setFillsWidth(true);
  heading->set_margin_top((rule ? 1 : 0) + kTilePadY);
  auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, kTileGap);
  column->pack_start(*heading, Gtk::PACK_SHRINK);
  column->pack_start(*text, Gtk::PACK_SHRINK);
  auto tile = std::make_unique<CvActivatableRow>();
  tile->set_name("pelkSearchHit");
  tile->add(*column);
  if (rule) {
    // The rule above the heading, drawn under the row's own painting.
    CvActivatableRow* row = tile.get();
    tile->signal_draw().connect(
        [row](const Cairo::RefPtr<Cairo::Context>& cr) {
          cvSetSource(cr, tokensOf(cvThemeOf(*row)).divider);
          cr->rectangle(0, 0, row->get_allocated_width(), 1);
          cr->fill();
          return false;
        },
        false);
  }
  tile->signal_activated().connect([this, index] { openHit(index - 1); });
  tile->show_all();
  styleAsRowOf(*tile, list());
  return tile;
}

void PelkBookSearchScreen::openHit(int i) {
  const auto& hits = _search->hits();
  if (i < 0 || i >= static_cast<int>(hits.size())) return;
  const PelkSearchHit& hit = hits[static_cast<std::size_t>(i)];
  openScreen("PelkChapterScreen", _context,
             {{"code", _code}, {"chapter", std::to_string(hit.chapter)}, {"paragraph", std::to_string(hit.paragraph)},
              {"query", text::toU8(_search->shownQuery())}});
}

}  // namespace cv
