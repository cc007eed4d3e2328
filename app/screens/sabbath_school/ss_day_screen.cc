// The Sabbath School day reader.
#include "screens/sabbath_school/ss_day_screen.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "data/repository.h"
#include "l10n.h"
#include "models/sabbath_school.h"
#include "platform/frame_scheduler.h"
#include "platform/text.h"
#include "routes/screen_registry.h"
#include "screens/sabbath_school/ss_backdrop_model.h"
#include "screens/sabbath_school/ss_blocks_model.h"
#include "screens/sabbath_school/ss_day_strip.h"
#include "screens/sabbath_school/ss_views.h"
#include "share_gtk.h"
#include "text/reading_fonts_model.h"
#include "text/rich_measure.h"
#include "theme.h"
#include "widgets/cv_drawing_cache.h"
#include "widgets/cv_icon.h"
#include "widgets/cv_icon_button.h"
#include "widgets/cv_layout.h"
#include "widgets/cv_navigator.h"
#include "widgets/cv_rich_text.h"
#include "screens/sabbath_school/cv_section_card.h"
#include "widgets/cv_theme_host.h"
#include "widgets/display_settings.h"
#include "widgets/note_editor.h"
#include "widgets/passage_text.h"
#include "widgets/picture_loader.h"
#include "widgets/prose_links.h"
#include "widgets/swipe_navigator.h"

namespace cv {
namespace {

constexpr char32_t kDisplayGlyph = 0xE6EE;   // Phosphor text-aa
constexpr char32_t kShareGlyph = 58376;
constexpr char32_t kNoteGlyph = 0xE745;      // Material edit_note
constexpr char32_t kTeacherGlyph = 0xE80C;   // Material school
constexpr char32_t kCaretLeft = 0xE138;
constexpr char32_t kCaretRight = 0xE13A;
constexpr double kParallax = 0.5;
constexpr double kScrim = 0.35;
constexpr double kFadeCap = 30;
constexpr double kBarHeight = 56;
constexpr double kCurtainLift = 0.22;
// The band (the plate's height) reaches this far below the header.
constexpr double kBandBelowHeader = 30;
constexpr int kMaxWidth = 640;
// The body's first text starts below the plate, clear of its fade.
constexpr CvInsets kBodyInsets{20, kBandBelowHeader + 4, 20, 0};

const Theme& themeOf(const ScreenContext& c) { return c.theme.theme(); }

// How tall a lesson block's view stands at least, in px, for the parts that fill the first
// screen: its text in its view's style, measured at the body's width by the measurer the units'
// views share (its word widths are theirs to reuse). Quotes lose a little width to their rule
// and links may set bolder, so the real view is as tall or taller. A paragraph the measurer has
// no answer for is guessed from its length.
class BlockHeights {
 public:
  BlockHeights(ScreenContext& context, double width, double scale)
      : _width(width),
        _scale(scale),
        _theme(context.theme.theme()),
        _families(readingFamilyList(context.state.typeface())),
        _measure(RichMeasure::forContext(context.navigator.get_pango_context())) {}

  double low(const LessonBlock& block) const {
    RichRun run;
    run.text = ssUnitText(block);
    run.style = ssBlockStyle(block, _families, _theme).applyTo(passageBaseStyle(_theme));
    const std::size_t chars = run.text.size();
    RichText text;
    text.runs.push_back(std::move(run));
    if (_width > 0) {
      if (auto size = _measure->measure(text, _width, _scale)) return size->height;
    }
    return ssBlockHeightLow(chars, _width, 17 * _scale);
  }

 private:
  double _width, _scale;
  const Theme& _theme;
  std::vector<std::string> _families;
  std::shared_ptr<RichMeasure> _measure;
};

}  // namespace

namespace detail {

// The header's lines and strip, drawn at the curtain's opacity and lifted by 0.22 × s through
// their allocations (so clicks land where they are drawn); its own place stays. Once faded its
// strip takes no clicks (the strip asks faded()). It reports its height with its margins.
class SsCurtain : public Gtk::Box {
 public:
  explicit SsCurtain(std::function<void(int)> measured)
      : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 6), _measured(std::move(measured)) {
    set_name("ss-day-curtain");
  }
  void setEffect(double opacity, double lift) {
    if (opacity != _opacity) {
      _opacity = opacity;
      set_opacity(opacity);
      _faded = opacity <= 0.01;
    }
    if (lift != _lift) {
      _lift = lift;
      queue_allocate();
    }
  }
  bool faded() const { return _faded; }

 protected:
  void on_size_allocate(Gtk::Allocation& allocation) override {
    if (_lift != 0) {
      Gtk::Allocation moved = allocation;
      moved.set_y(allocation.get_y() - int(std::lround(_lift)));
      Gtk::Box::on_size_allocate(moved);
      set_allocation(allocation);
    } else {
      Gtk::Box::on_size_allocate(allocation);
    }
    const int height = allocation.get_height() + get_margin_top() + get_margin_bottom();
    if (height != _height) {
      _height = height;
      if (_measured) _measured(_height);
    }
  }

 private:
  std::function<void(int)> _measured;
  double _opacity = 1, _lift = 0;
  bool _faded = false;
  int _height = -1;
};

// The page-coloured background that the bar gains as the curtain fades, with a soft lower edge.
// It is allocated its tallest (the bar and the widest edge) once; a scroll step only redraws the
// box of the bar's height plus the edge, so it never asks for a new layout. It has no window of
// its own: the overlay lets presses through its layer, and a window would take those over the
// text under the soft edge.
class SsDayBarVeil : public Gtk::Widget {
 public:
  static constexpr double kMaxFeather = 40;
  explicit SsDayBarVeil(CvThemeHost& host) : _host(host) {
    set_has_window(false);
    set_name("ss-day-bar-veil");
    set_valign(Gtk::ALIGN_START);
    set_size_request(-1, int(kBarHeight + kMaxFeather));
  }
  void setEffect(double c, double feather) {
    if (c == _c && feather == _f) return;
    _c = c;
    _f = std::clamp(feather, 0.0, kMaxFeather);
    queue_draw();
  }
  bool drawsNothing() const { return 1 - _c <= 0; }
  // The height of the box it draws: the bar's and the soft edge's.
  double drawnHeight() const { return kBarHeight + _f; }

 protected:
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override {
    if (drawsNothing()) return true;
    const double h = drawnHeight();
    const Rgb s = _host.theme().colors.surface;
    const double a = 1 - _c;
    auto g = Cairo::LinearGradient::create(0, 0, 0, h);
    g->add_color_stop_rgba(0, s.r / 255.0, s.g / 255.0, s.b / 255.0, a);
    g->add_color_stop_rgba(std::clamp(kBarHeight / (_f + kBarHeight), 0.0, 1.0), s.r / 255.0, s.g / 255.0,
                           s.b / 255.0, a);
    g->add_color_stop_rgba(1, s.r / 255.0, s.g / 255.0, s.b / 255.0, 0);
    cr->rectangle(0, 0, get_allocated_width(), h);
    cr->set_source(g);
    cr->fill();
    return true;
  }

 private:
  CvThemeHost& _host;
  double _c = 1, _f = 0;
};

}  // namespace detail

using detail::SsCurtain;
using detail::SsDayBarVeil;

std::map<int, std::u16string> SsDayScreen::_textsFor(const SsWeek& week, int dayIndex) {
  std::map<int, std::u16string> texts;
  const SsDay& day = week.days()[std::size_t(dayIndex)];
  const auto& blocks = day.blocks();
  for (int p = 0; p < static_cast<int>(blocks.size()); ++p) {
    if (auto unit = ssDayBlockUnit(p)) texts.emplace(*unit, ssUnitText(blocks[std::size_t(p)]));
  }
  if (ssInsideStoryDay(week) == dayIndex) {
    const auto& story = week.insideStory()->blocks();
    for (std::size_t k = 0; k < story.size(); ++k) texts.emplace(kSsStoryUnitBase + int(k), ssUnitText(story[k]));
  }
  return texts;
}

PassageHostPage::Setup SsDayScreen::_setupFor(const ScreenContext& context,
                                              const detail::SsDayPlace& place) {
  const SsDay& day = place._week.days()[std::size_t(place._dayIndex)];
  const SsDayTexts texts = ssDayTexts(place._quarter, place._week, day);
  Setup setup;
  setup.info = PassageInfo{texts.noteKey, "ss", texts.scopeTitle,
                           [&day](int unit) { return ssDayHighlightIndex(day, unit); }};
  setup.body = Body::column;
  setup.readKey = texts.noteKey;
  setup.progressKey = texts.noteKey;
  setup.units = [&place, &day] { return ssDayUnits(day, place._trailingOpen, _storyOf(place)); };
  setup.openRef = [](const ScreenContext& c, const RefMatch& ref) { ssOpenRef(c, ref); };
  setup.look = [context, &day, story = _storyOf(place)](int unit) {
    const LessonBlock* block = ssDayBlockOf(day, story, unit);
    return block != nullptr ? ssUnitLook(context, *block) : UnitLook{};
  };
  return setup;
}

SsDayScreen::SsDayScreen(const ScreenContext& context, const SsWeek& week, int dayIndex,
                         const SsQuarter& quarter)
    : SsDayPlace(week, dayIndex, quarter),
      PassageHostPage(context, _setupFor(context, *this), _textsFor(week, dayIndex)),
      _texts(ssDayTexts(quarter, week, week.days()[std::size_t(dayIndex)])),
      _barView(std::string(), CvAppBar::Back::automatic) {
  set_name("SsDayScreen");
  ScreenContext& ctx = this->context();

  // The column runs full width: the header bleeds to the edges, the rest keeps the page insets.
  Gtk::Box& col = column();
  col.set_margin_start(0);
  col.set_margin_end(0);
  col.set_spacing(0);
  col.pack_start(_header(), false, false);
  _body = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 14);
  _body->set_name("ss-day-body");
  cvBindPagePadding(*_body, kBodyInsets, kMaxWidth);
  col.pack_start(*_body, false, false);

  // The body's parts in reading order, each with a low guess of its height: those that the
  // first screenful shows are built now, the rest after the first frame (the passage units of
  // the later ones are listed and have their texts all along; a view joins the selection as it
  // is built).
  const SsDay& today = day();
  const double scale = ctx.theme.textScale();
  // The page takes the navigator's size; a navigator not laid out yet (its tab just chosen)
  // has the window's.
  Gtk::Allocation viewport = ctx.navigator.get_allocation();
  if (viewport.get_width() <= 1 || viewport.get_height() <= 1) {
    if (Gtk::Widget* top = ctx.navigator.get_toplevel()) viewport = top->get_allocation();
  }
  // The body's text runs between the insets the body takes from its media scope (at a text
  // scale its column widens); a scope not laid out yet gives the plain insets, in the first
  // layout as here.
  const CvInsets inset = cvPagePadding(ctx.navigator, kBodyInsets, kMaxWidth);
  const double width = viewport.get_width() - inset.left - inset.right;
  struct Part {
    double low;  // px
    std::function<Gtk::Widget&()> build;
    std::function<double()> lowLater = {};  // the guess, worked out when it is needed
  };
  std::vector<Part> parts;
  if (_dayIndex == 0 && !_week.memoryText().empty()) {
    parts.push_back({120 * scale, [this]() -> Gtk::Widget& {
                       return ssMemoryCard(this->context(), _week, &_inReading);
                     }});
  }
  const auto& blocks = today.blocks();
  const int start = ssTrailingSectionStart(blocks);
  const int end = start < 0 ? static_cast<int>(blocks.size()) : start;
  const BlockHeights heights(ctx, width, scale);
  for (int p = 0; p < end; ++p) {
    const LessonBlock* block = &blocks[std::size_t(p)];
    parts.push_back(
        {0, [this, block, p]() -> Gtk::Widget& { return _block(*block, ssDayBlockUnit(p)); },
         [&heights, block] { return heights.low(*block); }});
  }
  parts.push_back({40 * scale, [this]() -> Gtk::Widget& { return _noteRow(); }});
  if (start >= 0) parts.push_back({40 * scale, [this, start]() -> Gtk::Widget& { return _trailing(start); }});
  if (_story()) parts.push_back({40 * scale, [this]() -> Gtk::Widget& { return _insideStory(); }});
  parts.push_back({40 * scale, [this]() -> Gtk::Widget& { return _pager(); }});
  const SsQuarter* teacherQuarter = ssTeacherQuarter(ctx.state.repo(), _quarter);
  const SsWeek* teacherWeek = ssTeacherWeek(ctx.state.repo(), _quarter, _week);
  if (teacherQuarter && teacherWeek) {
    parts.push_back({40 * scale, [this, teacherQuarter, teacherWeek]() -> Gtk::Widget& {
                       std::string names;
                       for (const SsDay& section : teacherWeek->days()) {
                         if (!names.empty()) names += " \u00B7 ";
                         names += text::u8(section.dayName());
                       }
                       auto* card = Gtk::make_managed<CvSectionCard>(kTeacherGlyph, L::get("teacherGuide"), names, false);
                       card->set_name("ss-teacher-card");
                       card->signal_activated().connect([this, teacherQuarter, teacherWeek] {
                         openScreen("SsTeacherScreen", this->context(),
                                    ssWeekArgs(*teacherQuarter, *teacherWeek));
                       });
                       return *card;
                     }});
  }
  // The header counts with its fixed part (the bar's inset, the strip, the margins and the
  // spacing) and its three texts at one line each, no taller than their font sizes; the body
  // with its top margin and the spacing between its parts.
  const double header = kBarHeight + 8 + 10 + 58 + 16 + 3 * 6 + (9 + 28 + 9) * scale;
  const double fold = viewport.get_height() - header - _body->get_margin_top();
  double filled = 0;
  for (Part& part : parts) {
    if (filled < fold) {
      _body->pack_start(part.build(), false, false);
      filled += (part.lowLater ? part.lowLater() : part.low) + _body->get_spacing();
    } else {
      _later.push_back(std::move(part.build));
    }
  }

  // The day bar and its veil lie over the body.
  _veil = Gtk::make_managed<SsDayBarVeil>(ctx.theme);
  stack().add_overlay(*_veil);
  stack().set_overlay_pass_through(*_veil, true);
  _firstTitle.set_text(_texts.barTitle);
  _secondTitle.set_text(text::u8(today.title()));
  _secondTitle.set_name("ss-day-bar-title");
  for (Gtk::Label* l : {&_firstTitle, &_secondTitle}) {
    l->set_xalign(0);
    l->set_halign(Gtk::ALIGN_START);  // at the bar's start, whatever the cell's width
    l->set_ellipsize(Pango::ELLIPSIZE_END);
    l->set_single_line_mode(true);
    l->get_style_context()->add_class("cv-title-medium");
    l->set_no_show_all(true);  // shown while its opacity is above 0
  }
  // Both titles share one cell, so they overlap while they cross-fade.
  _firstTitle.set_hexpand(true);
  _secondTitle.set_hexpand(true);
  _barTitles.attach(_firstTitle, 0, 0);
  _barTitles.attach(_secondTitle, 0, 0);
  _barTitles.set_hexpand(true);
  _barTitles.set_halign(Gtk::ALIGN_FILL);
  _barTitles.set_valign(Gtk::ALIGN_CENTER);
  _barView.setTitleWidget(&_barTitles);
  _barView.set_name("ss-day-bar");
  _barView.set_valign(Gtk::ALIGN_START);
  // The bar is see-through: the veil below it gives it its background once scrolled.
  ssClearBarBackground(_barView);
  auto& display = _barView.addIconAction(kDisplayGlyph, L::get("display"), [this] {
    showDisplaySettings(*this, this->context().state);
  });
  display.icon().setFont(CvIconFont::phosphorRegular);
  display.set_name("ss-day-display");
  auto& share = _barView.addIconAction(kShareGlyph, L::get("share"), [this] {
    const SsDay* d = &day();
    shareFrom(this->context(), ssShareText({d}));
  });
  share.icon().setFont(CvIconFont::phosphorRegular);
  share.set_name("ss-day-share");
  stack().add_overlay(_barLayer);
  // An overlay child at the overlay's top edge gets the "top" class on its first allocation,
  // which would style it and everything in it once more in the first frame. The veil and the
  // bar always stand there, so they carry it from the start.
  for (Gtk::Widget* w : {static_cast<Gtk::Widget*>(_veil), static_cast<Gtk::Widget*>(&_barLayer)})
    w->get_style_context()->add_class(GTK_STYLE_CLASS_TOP);
  _barView.show_all();
  // The first title, the back arrow and the actions take the blend from the light ink to the
  // page's ink as the curtain fades; the second title is in the page's ink.
  const auto barInk = [this](double, double) { return _barFg; };
  ssDrawLabelInk(_firstTitle, barInk);
  ssDrawLabelInk(_secondTitle, [this](double, double) {
    return std::optional<Rgb>(themeOf(this->context()).colors.onSurface);
  });
  ssEachIconButton(_barView, [&barInk](CvIconButton& button) { ssDrawLabelInk(button.icon(), barInk); });

  // Swipes and arrow keys move between the days; the page wraps its content in the navigator.
  std::vector<Gtk::Widget*> children = get_children();
  if (!children.empty()) {
    Gtk::Widget* outer = children.front();
    remove(*outer);
    _swipe = Gtk::make_managed<SwipeNavigator>(
        *outer, [this] { openDay(_dayIndex + 1); }, [this] { openDay(_dayIndex - 1); });
    _swipe->setKeyScope(*this);
    pack_start(*_swipe, true, true);
  }

  // The plate is painted under the column, in the scrolled window's coordinates.
  scrollable().signal_draw().connect(
      [this](const Cairo::RefPtr<Cairo::Context>& cr) {
        const double opacity = ssPlateOpacity(_s, _r);
        if (opacity <= 0) return false;
        const Cairo::RefPtr<Cairo::Surface>& plate =
            _composedPlate(scrollable().get_allocated_width());
        if (!plate) return false;
        // Whole device pixels, so the composed plate is copied as it is, never resampled.
        const int device = std::max(1, scrollable().get_scale_factor());
        cr->save();
        cr->translate(0, -std::round(kParallax * _s * device) / device);
        cr->rectangle(0, 0, _plateW, _plateH);
        cr->clip();
        cr->set_source(plate, 0, 0);
        cr->paint_with_alpha(opacity);
        cr->restore();
        return false;
      },
      false);
  const int deviceScale = std::max(1, get_scale_factor());
  loadPicture(ctx, ssWeekPlate(_week.number()), 1280 * deviceScale, 420 * deviceScale)
      .onComplete(*this, [this](const Future<Glib::RefPtr<Gdk::Pixbuf>>& f) {
        if (f.hasValue() && f.value()) {
          _plate = f.value();
          scrollable().queue_draw();
        }
      });
  // A new page height is followed after the layout that brought it.
  _viewportWatch = scrollable().signal_size_allocate().connect([this](Gtk::Allocation& a) {
    if (a.get_height() == _viewportHeight) return;
    _viewportHeight = a.get_height();
    _extentFit = this->context().timers.idle([this] {
      _fitExtent();
      return false;
    });
  });
  if (auto adjustment = this->adjustment()) {
    _scrollWatch = adjustment->signal_value_changed().connect([this] { _scrolled(); });
  }
  _listener = ctx.state.listen([this] {
    _noteChanged();
    if (_inReading.follow(this->context().state.typeface())) restyleUnits();
  });
  _themeWatch = ctx.theme.signal_changed().connect([this] {
    _barFg.reset();
    _applyEffects();
    scrollable().queue_draw();
  });
  show_all();
  _applyEffects();
  for (std::size_t i = 0; i < _later.size(); ++i)
    _laterBuild.queueOnce([this] { _buildNextPart(); });
}

// The picture under its scrim and fade, w × band, composed once for the size, the picture and
// the page colour it was made for; a scroll step only moves it and sets its opacity.
const Cairo::RefPtr<Cairo::Surface>& SsDayScreen::_composedPlate(int width) {
  const int h = static_cast<int>(std::ceil(_r));
  const int scale = std::max(1, scrollable().get_scale_factor());
  const Rgb surface = themeOf(context()).colors.surface;
  if (width <= 0 || h <= 0) {
    _plateSurface.clear();
    return _plateSurface;
  }
  if (_plateSurface && _plateW == width && _plateH == h && _plateScale == scale &&
      _platePicture == _plate && _plateColour == surface) {
    return _plateSurface;
  }
  _plateW = width;
  _plateH = h;
  _plateScale = scale;
  _platePicture = _plate;
  _plateColour = surface;
  // Kept in the drawing cache for the next day page of the same week (the strip, the pager and
  // the swipes replace one day's page by another's), by the picture's source and size; before
  // the picture has come, the scrim and fade alone.
  const std::string picture = _plate ? ssWeekPlate(_week.number()) + '|' +
                                           std::to_string(_plate->get_width()) + 'x' +
                                           std::to_string(_plate->get_height())
                                     : std::string();
  const CvDrawingCache::SurfaceKey key{"ssPlate|" + picture, width, h, scale, surface};
  _plateSurface = CvDrawingCache::app().surface(key, [&] {
    auto image = Cairo::ImageSurface::create(Cairo::FORMAT_ARGB32, width * scale, h * scale);
    cairo_surface_set_device_scale(image->cobj(), scale, scale);
    auto cr = Cairo::Context::create(image);
    // The scrim first, then the picture under it: the same pixels as the scrim over the picture,
    // in one pass of the scaled picture.
    cr->set_operator(Cairo::OPERATOR_SOURCE);
    cr->set_source_rgba(0, 0, 0, kScrim);
    cr->paint();
    cr->set_operator(Cairo::OPERATOR_DEST_OVER);
    ssPaintCover(cr, _plate, width, h, Cairo::FILTER_BILINEAR);
    cr->set_operator(Cairo::OPERATOR_OVER);
    // The fade into the page colour covers the rows below its stop only; above it is clear.
    const double stop = ssPlateFadeStop(h, kFadeCap);
    auto g = Cairo::LinearGradient::create(0, 0, 0, h);
    g->add_color_stop_rgba(0, surface.r / 255.0, surface.g / 255.0, surface.b / 255.0, 0);
    g->add_color_stop_rgba(stop, surface.r / 255.0, surface.g / 255.0, surface.b / 255.0, 0);
    g->add_color_stop_rgba(1, surface.r / 255.0, surface.g / 255.0, surface.b / 255.0, 1);
    cr->set_source(g);
    const double fadeTop = std::floor(stop * h);
    cr->rectangle(0, fadeTop, width, h - fadeTop);
    cr->fill();
    return CvDrawingCache::Surface(image);
  });
  return _plateSurface;
}

void SsDayScreen::_buildNextPart() {
  const std::function<Gtk::Widget&()> make = std::move(_later[_laterNext]);
  _later[_laterNext++] = nullptr;
  Gtk::Widget& part = make();
  _body->pack_start(part, false, false);
  part.show_all();
}

SsDayScreen::~SsDayScreen() {
  _scrollWatch.disconnect();
  _viewportWatch.disconnect();
  _themeWatch.disconnect();
  _listener.reset();
}

const SsDay& SsDayScreen::day() const { return _week.days()[std::size_t(_dayIndex)]; }

const std::vector<LessonBlock>* SsDayScreen::_storyOf(const detail::SsDayPlace& place) {
  if (ssInsideStoryDay(place._week) != place._dayIndex) return nullptr;
  return &place._week.insideStory()->blocks();
}

void SsDayScreen::openDay(int index) {
  if (index < 0 || index >= static_cast<int>(_week.days().size()) || index == _dayIndex) return;
  replaceScreen("SsDayScreen", context(), ssDayArgs(_quarter, _week, index));
}

Gtk::Widget& SsDayScreen::_header() {
  _curtain = Gtk::make_managed<SsCurtain>([this](int h) { _measured(h); });
  SsCurtain* content = _curtain;
  content->set_margin_top(int(kBarHeight) + 8);
  content->set_margin_bottom(16);
  cvBindPagePadding(*content, CvInsets{20, int(kBarHeight) + 8, 20, 16}, kMaxWidth);
  content->pack_start(ssText(_texts.weekLine, ssKickerLook(kSsLight)), false, false);
  CvTextBlock& title =
      _inReading.add(ssText(text::u8(day().title())),
                     {.size = 28, .weight = 700, .color = CvTextColor::fixed(kSsLight)});
  title.set_name("ss-day-title");
  content->pack_start(title, false, false);
  content->pack_start(ssText(_texts.kicker, ssKickerLook(kSsDimmed)), false, false);
  Gtk::Widget& strip = _strip();
  strip.set_margin_top(10);
  content->pack_start(strip, false, false);
  return *_curtain;
}

Gtk::Widget& SsDayScreen::_strip() {
  return *Gtk::make_managed<SsDayStrip>(ssDayStrip(_week, _dayIndex, context().clock.today()),
                                        [this](int index) {
                                          if (_curtain && _curtain->faded()) return;
                                          openDay(index);
                                        });
}

Gtk::Widget& SsDayScreen::_block(const LessonBlock& block, std::optional<int> unit) {
  return ssBlockView(*this, block, unit);
}

Gtk::Widget& SsDayScreen::_noteRow() {
  auto* outer = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  outer->pack_start(*Gtk::make_managed<Gtk::Separator>(Gtk::ORIENTATION_HORIZONTAL), false, false);
  auto* row = Gtk::make_managed<CvActivatableRow>();
  row->set_name("ss-note-row");
  auto* box = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
  box->set_margin_top(12);
  box->set_margin_bottom(12);
  auto* icon = Gtk::make_managed<CvIcon>(kNoteGlyph, CvIconFont::material, 22);
  icon->get_style_context()->add_class("cv-accent");
  box->pack_start(*icon, false, false);
  auto* texts = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
  texts->pack_start(ssText(L::get("addSabbathNote"), {}, {"cv-row-title", "cv-muted"}), false,
                    false);
  _noteSubtitle = &ssText("", {}, {"cv-row-subtitle"}, 2);
  _noteSubtitle->set_name("ss-note-subtitle");
  _noteSubtitle->set_no_show_all(true);
  texts->pack_start(*_noteSubtitle, false, false);
  box->pack_start(*texts, true, true);
  auto* chevron = Gtk::make_managed<CvIcon>(kCaretRight, CvIconFont::phosphorRegular, 18);
  chevron->get_style_context()->add_class("cv-muted");
  box->pack_end(*chevron, false, false);
  row->add(*box);
  row->signal_activated().connect(
      [this] { showNoteEditor(*this, context().state, _texts.noteKey, text::u8(day().title())); });
  outer->pack_start(*row, false, false);
  _noteChanged();
  return *outer;
}

void SsDayScreen::_noteChanged() {
  if (!_noteSubtitle) return;
  const auto note = context().state.noteFor(_texts.noteKey);
  const std::string shown = note ? text::u8(*note) : std::string();
  if (shown == _noteSubtitle->text("text")) return;
  _noteSubtitle->setText("text", shown);
  _noteSubtitle->set_visible(!shown.empty());
}

Gtk::Widget& SsDayScreen::_trailing(int start) {
  return ssTrailingSection(
      *this, day().blocks(), start, [](int p) { return ssDayBlockUnit(p); },
      [this](bool open) {
        _trailingOpen = open;
        if (!open) selection().clear();
      });
}

Gtk::Widget& SsDayScreen::_insideStory() {
  const SsInsideStory& story = *_week.insideStory();
  auto* box = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 10);
  box->set_name("ss-inside-story");
  box->pack_start(*Gtk::make_managed<Gtk::Separator>(Gtk::ORIENTATION_HORIZONTAL), false, false);
  auto& heading = ssText(text::u8(text::toUpper(text::u16(L::get("insideStory")))), {},
                         {"cv-kicker", "cv-primary"});
  heading.set_margin_top(8);
  box->pack_start(heading, false, false);
  if (!story.title().empty()) {
    box->pack_start(_inReading.add(ssText(text::u8(story.title())), {.size = 20, .weight = 700}),
                    false, false);
  }
  if (!story.byline().empty()) {
    box->pack_start(ssText(text::u8(story.byline()), {.style = CvFontStyle::italic}, {"cv-muted"}),
                    false, false);
  }
  for (std::size_t k = 0; k < story.blocks().size(); ++k) {
    box->pack_start(_block(story.blocks()[k], kSsStoryUnitBase + int(k)), false, false);
  }
  return *box;
}

Gtk::Widget& SsDayScreen::_pager() {
  const SsDayPagerModel pager = ssDayPager(_week, _dayIndex);
  auto* outer = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  outer->set_name("ss-day-pager");
  outer->set_margin_top(8);
  outer->pack_start(*Gtk::make_managed<Gtk::Separator>(Gtk::ORIENTATION_HORIZONTAL), false, false);
  auto* halves = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL);
  halves->set_homogeneous(false);
  const auto half = [this](const SsPagerSide& side, bool next) -> Gtk::Widget& {
    if (side.label.empty()) {
      auto* blank = Gtk::make_managed<Gtk::Box>();
      blank->set_name(next ? "ss-pager-next-blank" : "ss-pager-prev-blank");
      return *blank;
    }
    auto* button = Gtk::make_managed<CvActivatableRow>();
    button->set_name(next ? "ss-pager-next" : "ss-pager-prev");
    auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    row->set_margin_top(14);
    row->set_margin_bottom(14);
    row->set_margin_start(4);
    row->set_margin_end(4);
    const char* colour = next ? "cv-accent" : "cv-muted";
    auto* chevron = Gtk::make_managed<CvIcon>(next ? kCaretRight : kCaretLeft, CvIconFont::phosphorRegular, 18);
    chevron->get_style_context()->add_class(colour);
    auto* lines = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
    auto& label =
        ssText(text::u8(text::toUpper(text::u16(side.label))), {}, {"cv-kicker", colour}, 1);
    auto& date = ssText(side.date, {}, {"cv-row-subtitle"}, 1);
    // The next day's lines keep to the end of their half.
    if (next) {
      for (CvTextBlock* t : {&label, &date}) t->set_halign(Gtk::ALIGN_END);
    }
    lines->pack_start(label, false, false);
    lines->pack_start(date, false, false);
    if (next) {
      row->pack_start(*lines, true, true);
      row->pack_start(*chevron, false, false);
    } else {
      row->pack_start(*chevron, false, false);
      row->pack_start(*lines, true, true);
    }
    button->add(*row);
    const int target = _dayIndex + (next ? 1 : -1);
    button->signal_activated().connect([this, target] { openDay(target); });
    return *button;
  };
  auto& prev = half(pager.prev, false);
  auto& next = half(pager.next, true);
  halves->pack_start(prev, true, true);
  halves->pack_start(*Gtk::make_managed<Gtk::Separator>(Gtk::ORIENTATION_VERTICAL), false, false);
  halves->pack_start(next, true, true);
  auto group = Gtk::SizeGroup::create(Gtk::SIZE_GROUP_HORIZONTAL);
  group->add_widget(prev);
  group->add_widget(next);
  outer->pack_start(*halves, false, false);
  outer->pack_start(*Gtk::make_managed<Gtk::Separator>(Gtk::ORIENTATION_HORIZONTAL), false, false);
  return *outer;
}

void SsDayScreen::_scrolled() {
  auto adjustment = this->adjustment();
  if (!adjustment) return;
  const double s = ssTrackedOffset(adjustment->get_value(), _r);
  if (s == _s) return;
  _s = s;
  _applyEffects();
}

void SsDayScreen::_measured(int height) {
  if (height == _lastMeasured) return;
  _lastMeasured = height;
  // Reported after the frame of the change, so the effects do not change during layout.
  LifeToken life(*this);
  context().frames.afterNextFrame([this, life, height] {
    if (!life) return;
    _r = height + kBandBelowHeader;
    _h = std::max(double(height), 1.0);
    _applyEffects();
    _fitExtent();
    scrollable().queue_draw();
  });
}

void SsDayScreen::_fitExtent() {
  const int viewport = scrollable().get_allocated_height();
  if (viewport <= 1) return;
  Gtk::Box& col = column();
  const int least =
      viewport + static_cast<int>(std::ceil(_r)) - col.get_margin_top() - col.get_margin_bottom();
  int width = -1, height = -1;
  col.get_size_request(width, height);
  if (height != least) col.set_size_request(width, least);
}

void SsDayScreen::_applyEffects() {
  const double c = ssCurtainOpacity(_s, _h);
  const double t = ssAppBarTitleOpacity(_s, _h);
  if (_curtain) _curtain->setEffect(c, kCurtainLift * _s);
  if (_veil) _veil->setEffect(c, ssDayBarFeather(_s, _h, _r));
  const Theme& theme = themeOf(context());
  const Rgb fg = kSsLight.lerp(theme.colors.onSurface, 1 - c);
  if (_barFg == fg && _barC == c && _barT == t) return;
  // The titles and icons draw in _barFg (the second title in the page's ink): a step only
  // redraws them, their layouts stay.
  _barFg = fg;
  _barC = c;
  _barT = t;
  // A hidden title keeps its old opacity: setting it would compute the label's style for nothing.
  if (c > 0) _firstTitle.set_opacity(c);
  _firstTitle.set_visible(c > 0);
  if (t > 0) _secondTitle.set_opacity(t);
  _secondTitle.set_visible(t > 0);
  _barView.queue_draw();
}

}  // namespace cv
