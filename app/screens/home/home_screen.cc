// The Home dashboard.
#include "screens/home/home_screen.h"

#include <gdk/gdkkeysyms.h>
#include <langinfo.h>

#include <cmath>
#include <cstdio>
#include <cstring>

#include "data/repository.h"
#include "l10n.h"
#include "platform/clock.h"
#include "platform/frame_scheduler.h"
#include "platform/future.h"
#include "platform/text.h"
#include "routes/screen_registry.h"
#include "screens/plans/plan_run.h"
#include "share_gtk.h"
#include "text/reading_fonts_model.h"
#include "widgets/cv_layout.h"
#include "widgets/cv_page_keys.h"
#include "widgets/cv_theme_host.h"
#include "widgets/cv_verse_card.h"
#include "widgets/cv_wrap_label.h"
#include "widgets/frame_ticks.h"
#include "widgets/picture_loader.h"
#include "widgets/reminders_blocked.h"

namespace cv {
namespace {

const TextLookup kText = [](std::string_view key) { return L::get(key); };
const std::vector<std::string> kSerif{"PTSerif", "Lato", "AtkinsonHyperlegible"};
constexpr int kTodayOffset = 12;
constexpr double kScrollMs = 450;

using ColorFn = std::function<Rgb(const Theme&)>;
const ColorFn kAccent = [](const Theme& t) { return tokensOf(t).accent; };
const ColorFn kOnSurface = [](const Theme& t) { return t.colors.onSurface; };

std::string upper(const std::string& s) { return text::toU8(text::toUpper(text::toU16(s))); }

const CvTextColor kMutedText = CvTextColor::token(&CvTokens::muted);
const CvTextColor kAccentText = CvTextColor::token(&CvTokens::accent);
const CvTextColor kOnSurfaceText = CvTextColor::scheme(&ColorScheme::onSurface);

CvTextLook look(double size, int weight, CvTextColor color, std::vector<std::string> families = {},
                double letterSpacing = 0) {
  return CvTextLook{.families = std::move(families),
                    .size = size,
                    .weight = weight,
                    .color = color,
                    .letterSpacing = letterSpacing};
}

// The kickers' label: 9, semi-bold, spaced, in the accent colour.
const CvTextLook kKickerLook = look(9, 600, kAccentText, {}, 1.53);

// One text (part "text"), wrapped; past `maxLines` (0: none) cut with an ellipsis.
CvTextBlock& textBlock(const std::string& text, CvTextLook look, int maxLines = 0) {
  return *Gtk::make_managed<CvTextBlock>(std::vector<CvTextPart>{
      CvTextPart{.key = "text", .text = text, .look = std::move(look), .maxLines = maxLines}});
}

// A kicker row: the label in upper case wrapping in the width the trailing view (if any) leaves
// it, 10 before that view at the end; both centred on the row's height.
Gtk::Box& kickerRow(const std::string& label, Gtk::Widget* trailing) {
  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 10);
  row->set_name("homeKicker");
  CvTextBlock& text = textBlock(upper(label), kKickerLook);
  text.set_name("homeKickerLabel");
  row->pack_start(text, Gtk::PACK_EXPAND_WIDGET);
  if (trailing != nullptr) {
    trailing->set_valign(Gtk::ALIGN_CENTER);
    row->pack_start(*trailing, Gtk::PACK_SHRINK);
  }
  return *row;
}

// The card look of the dashboard: plain (a border in the token border colour) or an invitation
// (a border in the dimmed accent over a faint primary gradient from the top left).
void drawCard(Gtk::Widget& w, const Cairo::RefPtr<Cairo::Context>& cr, bool invitation) {
  const Theme& theme = cvThemeOf(w);
  const int width = w.get_allocated_width(), height = w.get_allocated_height();
  const Rgb p = theme.colors.primary;
  const Rgb s = theme.colors.surfaceContainerLow;
  const Rgb border = invitation ? cvDimmedAccent(theme.brightness) : tokensOf(theme).border;
  const std::string key =
      std::string(invitation ? "invitationCard|" + p.hex() : "card|" + s.hex()) + "|" +
      border.hex();
  cvHomeKeptPaint(w, cr, key, width, height, [=](const Cairo::RefPtr<Cairo::Context>& c) {
    cvRoundedRectPath(c, 0.5, 0.5, width - 1, height - 1, 16);
    if (invitation) {
      auto g = Cairo::LinearGradient::create(0, 0, width, height);
      g->add_color_stop_rgba(0, p.r / 255.0, p.g / 255.0, p.b / 255.0, 0.10);
      g->add_color_stop_rgba(1, p.r / 255.0, p.g / 255.0, p.b / 255.0, 0.02);
      c->set_source(g);
    } else {
      c->set_source_rgb(s.r / 255.0, s.g / 255.0, s.b / 255.0);
    }
    c->fill_preserve();
    c->set_source_rgb(border.r / 255.0, border.g / 255.0, border.b / 255.0);
    c->set_line_width(1);
    c->stroke();
  });
}

// A card that takes no input: a box holding one child across its width, with no window.
class CardBox : public Gtk::Box {
 public:
  explicit CardBox(bool invitation) : Gtk::Box(Gtk::ORIENTATION_VERTICAL), _invitation(invitation) {}

 protected:
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override {
    drawCard(*this, cr, _invitation);
    return Gtk::Box::on_draw(cr);
  }

 private:
  bool _invitation;
};

class TapCard : public CvActivatableRow {
 public:
  explicit TapCard(bool invitation) : _invitation(invitation) {}

 protected:
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override {
    drawCard(*this, cr, _invitation);
    return CvActivatableRow::on_draw(cr);
  }

 private:
  bool _invitation;
};

Gtk::Box& column(int spacing, int padding) {
  auto* box = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, spacing);
  box->set_margin_start(padding);
  box->set_margin_end(padding);
  box->set_margin_top(padding);
  box->set_margin_bottom(padding);
  return *box;
}

Gtk::Widget& icon(char32_t cp, ColorFn color, double size = 16, CvIconFont font = CvIconFont::phosphorRegular) {
  auto* i = Gtk::make_managed<CvIcon>(cp, font, size);
  i->setColor(color(cvThemeOf(*i)));
  i->signal_style_updated().connect([i, color] { i->setColor(color(cvThemeOf(*i))); });
  return *i;
}

// An outlined action (a thin outline round the primary-coloured label), optionally with an icon.
CvOutlinedAction& outlined(const std::string& label, std::optional<char32_t> glyph,
                           const std::string& name) {
  auto* b = Gtk::make_managed<CvOutlinedAction>(label, glyph);
  b->set_name(name);
  return *b;
}

// A flat button with its label, optionally after an icon in the primary colour.
Gtk::Button& textButton(const std::string& label, std::optional<char32_t> glyph,
                        const std::string& name) {
  auto* b = Gtk::make_managed<Gtk::Button>();
  b->set_relief(Gtk::RELIEF_NONE);
  b->set_name(name);
  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 6);
  row->set_halign(Gtk::ALIGN_CENTER);
  if (glyph) row->pack_start(icon(*glyph, [](const Theme& t) { return t.colors.primary; }), Gtk::PACK_SHRINK);
  auto* l = Gtk::make_managed<Gtk::Label>(label);
  l->set_ellipsize(Pango::ELLIPSIZE_END);
  row->pack_start(*l, Gtk::PACK_SHRINK);
  b->add(*row);
  return *b;
}

std::string isoDate(const CivilDate& d) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", d.year, d.month, d.day);
  return buf;
}

double easeOutCubic(double t) {
  const double u = 1 - t;
  return 1 - u * u * u;
}

}  // namespace

std::string homeTime530() {
  const char* fmt = nl_langinfo(T_FMT);
  const bool twelve = fmt != nullptr && (std::strstr(fmt, "%p") || std::strstr(fmt, "%r") || std::strstr(fmt, "%I") ||
                                         std::strstr(fmt, "%l"));
  GDateTime* t = g_date_time_new_local(2000, 1, 1, 5, 30, 0);
  gchar* s = g_date_time_format(t, twelve ? "%-l:%M %p" : "%-H:%M");
  std::string out = s != nullptr ? s : "5:30";
  g_free(s);
  g_date_time_unref(t);
  return out;
}

HomeScreen::HomeScreen(ScreenContext& context) : _context(context), _rule(48, 1), _homeRule(48, 1) {
  set_name("HomeScreen");
  _open = [this](const std::string& screen, const ScreenArgs& args) { openScreen(screen, _context, args); };
  _openRun = [this](const PlanDef& plan, const ChapterRun& run, int day) { openPlanRun(_context, plan, run, day); };

  // The pinned top zone: header and week, scrolling within at most half the body.
  const Brightness b = _context.theme.brightness();
  _toggle = Gtk::make_managed<CvIconAction>(homeToggleIcon(b), L::get("darkMode"),
                                            CvIconAction::Look::outlined, kAccent);
  _toggle->set_name("homeThemeToggle");
  _toggle->signal_activated().connect(
      [this] { _context.state.setThemeMode(homeToggleTarget(_context.theme.brightness())); });
  auto* settings = Gtk::make_managed<CvIconAction>(57970, L::get("settings"),
                                                   CvIconAction::Look::outlined, kAccent);
  settings->set_name("homeSettings");
  settings->signal_activated().connect([this] { _open("SettingsScreen", {}); });
  // The date line above the greeting, 4 apart, in the width the actions leave; the actions
  // at the end, 10 after the texts and 8 apart, each centred on the header's height.
  _headerText.setParts({CvTextPart{.key = "dateLine", .look = kKickerLook, .maxLines = 1},
                        CvTextPart{.key = "greeting",
                                   .look = look(26, 400, kOnSurfaceText, kSerif),
                                   .gapAbove = 4}});
  _headerText.set_valign(Gtk::ALIGN_START);
  _header.set_name("homeHeader");
  _header.set_spacing(8);
  _header.pack_start(_headerText, Gtk::PACK_EXPAND_WIDGET);
  _toggle->set_margin_start(2);
  _header.pack_start(*_toggle, Gtk::PACK_SHRINK);
  _header.pack_start(*settings, Gtk::PACK_SHRINK);
  // The page padding binding owns all four margins: the space above the header and around the
  // week is given to it.
  cvBindPagePadding(_header, {20, 16, 20, 0});
  _header.set_valign(Gtk::ALIGN_START);
  _topBox.set_valign(Gtk::ALIGN_START);
  _topBox.pack_start(_header, Gtk::PACK_SHRINK);
  _weekSlot.set_name("homeWeek");
  cvBindPagePadding(_weekSlot, {20, 14, 20, 14});
  _topBox.pack_start(_weekSlot, Gtk::PACK_SHRINK);
  _top.set_name("homeTopZone");
  // The week strip's bars expand inside their slots; that must not make the zone take a share
  // of the list's height (it would stand centred in it, with empty bands around).
  _top.set_vexpand(false);
  _top.pack_start(_topBox, Gtk::PACK_SHRINK);
  _page.pack_start(_top, Gtk::PACK_SHRINK);

  cvBindPagePadding(_rule, {0, 0, 0, 0});
  _page.pack_start(_rule, Gtk::PACK_SHRINK);

  // The list.
  _list.set_name("homeList");
  _list.set_vexpand(true);
  _listBox.set_margin_top(16);
  cvBindBottomInset(_listBox, 24);
  for (CvRowBox* slot : {&_verseSlot, &_devotionSlot}) {
    cvBindPagePadding(*slot, {20, 0, 20, 0});
    _listBox.pack_start(*slot, Gtk::PACK_SHRINK);
  }
  _verseSlot.set_name("homeVerse");
  _devotionSlot.set_name("homeDevotion");
  _homeRule.set_name("homeRule");
  cvBindPagePadding(_homeRule, {0, 14, 0, 18});
  _listBox.pack_start(_homeRule, Gtk::PACK_SHRINK);
  _todaySlot.set_name("todaysReading");
  _railSlot.set_name("continueReading");
  _modulesSlot.set_name("homeModules");
  for (CvRowBox* slot : {&_todaySlot, &_railSlot}) {
    cvBindPagePadding(*slot, {20, 0, 20, 0});
    _listBox.pack_start(*slot, Gtk::PACK_SHRINK);
  }
  // Each section's rows stand 10 apart (the library's 12), and the library 20 below the rail.
  _weekSlot.set_spacing(10);
  _railSlot.set_spacing(10);
  _modulesSlot.set_spacing(12);
  cvBindPagePadding(_modulesSlot, {20, 20, 20, 0});
  _listBox.pack_start(_modulesSlot, Gtk::PACK_SHRINK);
  _list.add(_listBox);
  cvBindPageKeys(*this, [this] { return _list.get_vadjustment(); });
  // The screen paints the one background, glow included, fixed behind both zones: their
  // bodies paint none, so nothing of it scrolls with their content.
  _page.pack_start(_list, Gtk::PACK_EXPAND_WIDGET);
  add(_page);

  _themeChanged = _context.theme.signal_changed().connect([this] {
    _shown.run("theme", [this] {
      _toggle->setGlyph(homeToggleIcon(_context.theme.brightness()));
      _verseSig.clear();
      _buildVerse();
      _todaySig.clear();
      _buildToday();
    });
  });
  _sub = _context.state.listen([this] { _shown.run("state", [this] { _refresh(); }); });
  _refresh();
  show_all();
  _deferred.inFirstLayout([this] { return _buildFirstScreen(); });
}

HomeScreen::~HomeScreen() { _themeChanged.disconnect(); }

LocalDateTime HomeScreen::_now() const { return _context.clock.nowLocal(); }

void HomeScreen::_refresh() {
  const HomeHeaderView header = homeHeader(_now(), kText);
  _headerText.setText("dateLine", upper(header.dateLine));
  _headerText.setText("greeting", header.greeting);
  _buildWeek();
  _buildVerse();
  _buildDevotion();
  _buildToday();
  if (_railLive) _buildRail();
  if (_modulesLive) _buildModules();
}

void HomeScreen::_buildForWidth() {
  if (_modulesLive) _buildModules();
  _buildVerse();
}

void HomeScreen::_buildBelow() {
  _deferred.flush();
  while (_buildBelowStep()) {}
}

bool HomeScreen::_buildBelowStep() {
  if (!_railLive) {
    _railLive = true;
    _buildRail();
  } else if (!_railRest.empty()) {
    const int first = static_cast<int>(_rail->size());
    for (std::size_t i = 0; i < _railRest.size(); ++i)
      _appendRailCard(_railRest[i], first + static_cast<int>(i));
    _railRest.clear();
  } else if (!_modulesLive) {
    _modulesLive = true;
    _buildModules();
  }
  return !complete() || !_railRest.empty();
}

void HomeScreen::on_hierarchy_changed(Gtk::Widget* previous) {
  CvHomeBackground::on_hierarchy_changed(previous);
  // Landed in a window that has its size: the sections that follow the width are built at it
  // now, so the first layout is already the one kept. (Taken out of the window: nothing.)
  Gtk::Widget* top = get_toplevel();
  if (top != nullptr && top->get_is_toplevel()) _buildForWidth();
}

bool HomeScreen::_buildFirstScreen() {
  // The size of the page, or while it has none (not laid out yet) of the nearest container
  // that has one.
  const Gtk::Widget* sized = this;
  while (sized != nullptr && sized->get_allocated_width() <= 1) sized = sized->get_parent();
  if (sized == nullptr) return false;
  const int width = sized->get_allocated_width(), height = sized->get_allocated_height();
  _buildForWidth();
  int ruleMin = 0, ruleNatural = 0;
  _rule.get_preferred_height(ruleMin, ruleNatural);
  const int listHeight = height - _topZoneHeight(width, height) - ruleNatural;
  // The rail and the modules, in order: each in this layout while the sections above it leave
  // room in the list, the rest after this frame, one section a turn.
  bool more = !complete();
  while (more) {
    int listMin = 0, listNatural = 0;
    _listBox.get_preferred_height_for_width(width, listMin, listNatural);
    // Where the next section would start: the list's height less its bottom inset.
    if (listNatural - _listBox.get_margin_bottom() >= listHeight) break;
    more = _buildBelowStep();
  }
  if (more) _deferred.queue([this] { return _buildBelowStep() ? CvStep::again : CvStep::done; });
  return true;
}

int HomeScreen::_topZoneHeight(int width, int height) {
  int min = 0, natural = 0;
  _topBox.get_preferred_height_for_width(std::max(1, width), min, natural);
  const int zone = std::clamp(natural, 1, std::max(1, height / 2));
  if (natural > zone && _topScroll == nullptr) _scrollTopZone();
  return zone;
}

void HomeScreen::on_size_allocate(Gtk::Allocation& allocation) {
  // A new width: the sections that follow it are built again once this frame is drawn.
  if (allocation.get_width() != _width) {
    _width = allocation.get_width();
    _deferred.queueOnce([this] { _buildForWidth(); });
  }
  // The top zone is as tall as its content at this width, at most half the body; taller content
  // scrolls within it, in a scrolled window made after this frame. The height is set before the
  // page is laid out, so this layout already uses it; an unchanged height queues nothing, so no
  // layout follows from it.
  int min = 0, natural = 0;
  _topBox.get_preferred_height_for_width(std::max(1, allocation.get_width()), min, natural);
  const int height = std::clamp(natural, 1, std::max(1, allocation.get_height() / 2));
  if (natural > height && _topScroll == nullptr) {
    _deferred.queueOnce([this] { _topZoneHeight(get_allocated_width(), get_allocated_height()); });
  }
  if (_topScroll != nullptr && height != _topHeight) {
    _topHeight = height;
    _topScroll->set_min_content_height(height);
  }
  CvHomeBackground::on_size_allocate(allocation);
}

void HomeScreen::_scrollTopZone() {
  auto* scroll = Gtk::make_managed<Gtk::ScrolledWindow>();
  scroll->set_name("homeTopScroll");
  scroll->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  scroll->set_shadow_type(Gtk::SHADOW_NONE);
  scroll->set_vexpand(false);
  _top.remove(_topBox);
  auto* body = Gtk::make_managed<CvScrollBody>();
  body->add(_topBox);
  scroll->add(*body);
  _top.pack_start(*scroll, Gtk::PACK_SHRINK);
  scroll->show_all();
  _topScroll = scroll;
}

void HomeScreen::on_map() {
  CvHomeBackground::on_map();
}

// ---- week ----

void HomeScreen::_buildWeek() {
  std::optional<HomeWeekView> week = homeWeek(_context.state, _now(), kText);
  std::string sig = "none";
  if (week) {
    sig = week->sabbathLabel + "|" + std::to_string(week->today);
    for (bool r : week->read) sig += r ? '1' : '0';
    if (week->programme) {
      sig += "p";
      for (bool r : *week->programme) sig += r ? '1' : '0';
    }
  }
  if (sig == _weekSig) return;
  _weekSig = sig;
  _weekSlot.clear();
  if (!week) return;
  Gtk::Widget* trailing = nullptr;
  CvTextBlock& sabbath = textBlock(week->sabbathLabel, look(11, 500, kMutedText), 1);
  sabbath.set_name("sabbathLabel");
  if (week->programme) {
    auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 10);
    row->set_name("programmeLegend");
    auto* legend = Gtk::make_managed<CvSwatchAction>("VadAdoru27", cvProgrammeBarColor);
    legend->set_name("programmeLegendButton");
    const std::string a11y = "VadAdoru27 · " + L::get("todaysReading");
    legend->setAccessible(a11y, Atk::ROLE_PUSH_BUTTON);
    legend->set_tooltip_text(a11y);
    legend->signal_activated().connect([this] { showTodaysReading(); });
    row->pack_start(*legend, Gtk::PACK_SHRINK);
    row->pack_start(sabbath, Gtk::PACK_SHRINK);
    trailing = row;
  } else {
    trailing = &sabbath;
  }
  Gtk::Box& kicker = kickerRow(L::get("thisWeek"), trailing);
  kicker.show_all();
  _weekSlot.append(kicker);
  auto* strip = Gtk::make_managed<CvWeekStrip>();
  strip->set(CvWeekStrip::Fields{week->letters, std::vector<bool>(week->read.begin(), week->read.end()), week->today,
                                 week->programme});
  _weekSlot.append(*strip);
}

// ---- verse of the day ----

void HomeScreen::_buildVerse() {
  std::optional<HomeVerseView> verse = homeVerse(_context.state);
  // The card's width: the page's less its insets. Before the page has a width nothing is built:
  // a card at a guessed size would be built again at the real one.
  const double media = cvMediaOf(*this).width;
  const double gutter = cvGutter(*this);
  if (!std::isfinite(media) || media <= 0 || !std::isfinite(gutter)) return;
  const int width = std::max(1, static_cast<int>(std::lround(media - 2 * (gutter + 20))));
  int size = 23;
  if (verse) {
    // The fit lays the verse out up to three times: only when what it measures changed.
    const double scale = cvTextScaleOf(*this);
    std::string fitKey = text::toU8(verse->text) + "|" + verse->family.value_or("") + "|" + std::to_string(scale) +
                         "|" + std::to_string(width);
    for (const std::string& f : verse->fallback) fitKey += "|" + f;
    if (fitKey != _fitKey) {
      _fitSize = cvFitVerseSize(*this, verse->family,
                                verse->family ? std::optional<std::vector<std::string>>(verse->fallback) : std::nullopt,
                                verse->text, scale, width);
      _fitKey = std::move(fitKey);
    }
    size = _fitSize;
  }
  const std::string sig = verse ? text::toU8(verse->text) + "|" + verse->reference + "|" + verse->family.value_or("") +
                                      "|" + std::to_string(size)
                                : "none";
  if (sig == _verseSig) return;
  _verseSig = sig;
  _verseSlot.clear();
  if (!verse) return;
  auto* share =
      Gtk::make_managed<CvIconAction>(58376, L::get("share"), CvIconAction::Look::flat, kOnSurface);
  share->set_name("verseShare");
  const std::string shareText = verse->shareText;
  share->signal_activated().connect([this, shareText] { shareFrom(_context, shareText); });
  CvVerseCard::Fields f;
  f.kicker = L::get("dailyVerse");
  f.text = verse->text;
  f.icon = 58806;
  f.reference = upper(verse->reference);
  f.trailing = share;
  f.fontSize = size;
  f.lineHeight = 1.33;
  f.maxLines = 5;
  f.fontFamily = verse->family;
  if (verse->family) f.fontFallback = verse->fallback;
  auto* card = Gtk::make_managed<CvVerseCard>(std::move(f));
  card->set_margin_bottom(18);
  card->show_all();
  _verseSlot.append(*card);
}

// ---- devotion ----

void HomeScreen::_buildDevotion() {
  std::optional<HomeDevotionView> d = homeDevotion(_context.state, kText);
  // The bookmark is not part of what the card is built from: a toggle changes the button alone.
  const std::string sig = d ? d->kicker + "|" + d->devotionalTitle + "|" + text::toU8(d->title) + "|" + d->shownDayNote + "|" +
                                  (d->excerpt ? text::toU8(d->excerpt->cap + u"|" + d->excerpt->rest) : "") + "|" +
                                  d->bookmarkKey
                            : "none";
  if (sig == _devotionSig) {
    if (d && _bookmark != nullptr) _bookmark->setChecked(d->bookmarked);
    return;
  }
  _devotionSig = sig;
  _devotionSlot.clear();
  _bookmark = nullptr;
  if (!d) return;
  auto* card = Gtk::make_managed<CardBox>(true);
  card->set_name("devotionCard");
  Gtk::Box& body = column(10, 16);
  Gtk::Widget* devotional =
      d->devotionalTitle.empty() ? nullptr : &textBlock(d->devotionalTitle, look(11, 500, kMutedText), 1);
  body.pack_start(kickerRow(d->kicker, devotional), Gtk::PACK_SHRINK);
  body.pack_start(textBlock(text::toU8(d->title), look(19, 600, kOnSurfaceText, kSerif)), Gtk::PACK_SHRINK);
  if (!d->shownDayNote.empty()) {
    Gtk::Widget& note = textBlock(d->shownDayNote, look(12, 500, kMutedText));
    note.set_name("devotionShownDay");
    body.pack_start(note, Gtk::PACK_SHRINK);
  }
  if (d->excerpt) {
    const double excerptSize = 13.5;
    CvTextBlock& excerpt = textBlock(text::toU8(d->excerpt->rest), look(excerptSize, 400, kMutedText), 4);
    if (!d->excerpt->cap.empty()) {
      // The letter in a line box 1.05 times its size, level with the excerpt's top, 6 before it.
      CvTextLook cap = look(excerptSize * 1.5 * 1.5, 600, kAccentText, kSerif);
      cap.style = CvFontStyle::normal;
      cap.lineHeight = 1.05;
      excerpt.setLead(CvTextLead{.text = text::toU8(d->excerpt->cap),
                                 .look = std::move(cap),
                                 .gap = 6,
                                 .align = CvTextLead::Align::top});
      excerpt.set_name("dropCap");
    }
    body.pack_start(excerpt, Gtk::PACK_SHRINK);
  }
  auto* actions = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 10);
  CvOutlinedAction& read = outlined(L::get("readNow"), std::nullopt, "devotionReadNow");
  const std::string code = d->code;
  read.signal_activated().connect([this, code] {
    _open("DevotionalDayScreen", {{"code", code}, {"date", isoDate(_now().date)}});
  });
  actions->pack_start(read, Gtk::PACK_EXPAND_WIDGET);
  auto* mark = Gtk::make_managed<CvIconAction>(57578, L::get("bookmark"), CvIconAction::Look::flat,
                                               kOnSurface);
  mark->set_name("devotionBookmark");
  mark->setChecked(d->bookmarked);
  _bookmark = mark;
  const std::string key = d->bookmarkKey;
  mark->signal_activated().connect([this, key] { _context.state.toggleBookmark(key); });
  actions->pack_start(*mark, Gtk::PACK_SHRINK);
  body.pack_start(*actions, Gtk::PACK_SHRINK);
  card->add(body);
  card->set_margin_bottom(4);
  card->show_all();
  _devotionSlot.append(*card);
}

// ---- today's reading ----

void HomeScreen::_openToday(const PlanDef& plan, const std::optional<ChapterRun>& run, int day) {
  if (run) _openRun(plan, *run, day);
}

Gtk::Widget& HomeScreen::_planCard(const HomePlanCard& c) {
  auto* card = Gtk::make_managed<TapCard>(false);
  card->set_name("planCard");
  Gtk::Box& body = column(6, 16);
  auto* head = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 6);
  const ColorFn secondary = [](const Theme& t) { return t.colors.secondary; };
  head->pack_start(icon(59316, secondary, 14), Gtk::PACK_SHRINK);
  head->pack_start(textBlock(upper(L::get("todaysReading")),
                             look(9, 600, CvTextColor::scheme(&ColorScheme::secondary), {}, 1.53), 1),
                   Gtk::PACK_SHRINK);
  body.pack_start(*head, Gtk::PACK_SHRINK);
  body.pack_start(textBlock(c.title, look(16, 700, kOnSurfaceText), 1), Gtk::PACK_SHRINK);
  body.pack_start(textBlock(c.line, look(12.5, 400, CvTextColor::scheme(&ColorScheme::onSurfaceVariant)), 2),
                  Gtk::PACK_SHRINK);
  const PlanDef plan = c.plan;
  if (c.day && c.run) {
    Gtk::Button& resume = textButton(L::get("resumePlan"), 57574, "planResume");
    resume.set_halign(Gtk::ALIGN_START);
    const ChapterRun run = *c.run;
    const int day = *c.day;
    resume.signal_clicked().connect([this, plan, run, day] { _openRun(plan, run, day); });
    body.pack_start(resume, Gtk::PACK_SHRINK);
  }
  card->add(body);
  card->signal_activated().connect([this, plan] { _open("PlanDetailScreen", {{"plan", plan.id}}); });
  return *card;
}

Gtk::Widget& HomeScreen::_programmeCard(const HomeProgrammeCard& c) {
  auto* card = Gtk::make_managed<TapCard>(!c.joined);
  card->set_name("programmeCard");
  Gtk::Box& body = column(8, 16);
  const PlanDef plan = c.plan;
  const std::optional<ChapterRun> run = c.run;
  const int day = c.day;
  auto* glyph = Gtk::make_managed<CvTextBlock>(std::vector<CvTextPart>{CvTextPart::line(
      "glyph", {CvTextRun::glyph(c.joined ? 59154 : 59022, CvIconFont::phosphorRegular, 16, kAccentText)})});
  body.pack_start(kickerRow(c.kicker, glyph), Gtk::PACK_SHRINK);
  body.pack_start(textBlock(c.title, look(19, 600, kOnSurfaceText, kSerif), 2), Gtk::PACK_SHRINK);
  body.pack_start(textBlock(c.subtitle, look(12, 400, kMutedText), 2), Gtk::PACK_SHRINK);
  const auto behindLink = [&]() -> Gtk::Widget& {
    auto* link = Gtk::make_managed<Gtk::Button>();
    link->set_relief(Gtk::RELIEF_NONE);
    link->set_name("programmeBehind");
    auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 4);
    row->pack_start(icon(57658, kAccent, 13), Gtk::PACK_SHRINK);
    row->pack_start(textBlock(c.behindLabel, look(12, 600, kAccentText), 1), Gtk::PACK_SHRINK);
    link->add(*row);
    link->signal_clicked().connect([this, plan] { _open("PlanDetailScreen", {{"plan", plan.id}}); });
    return *link;
  };
  if (!c.joined) {
    auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 10);
    auto* today = Gtk::make_managed<Gtk::Label>();
    today->set_xalign(0);
    today->set_ellipsize(Pango::ELLIPSIZE_END);
    today->set_markup(Glib::Markup::escape_text(c.todayLine).raw() + " <b>" + Glib::Markup::escape_text(c.pages).raw() +
                      "</b>");
    today->set_name("programmeToday");
    row->pack_start(*today, Gtk::PACK_EXPAND_WIDGET);
    CvOutlinedAction& read = outlined(L::get("readNow"), 57574, "programmeReadNow");
    read.signal_activated().connect([this, plan, run, day] { _openToday(plan, run, day); });
    row->pack_start(read, Gtk::PACK_SHRINK);
    body.pack_start(*row, Gtk::PACK_SHRINK);
  } else if (c.doneToday) {
    auto* done = Gtk::make_managed<CardBox>(false);
    done->set_name("programmeTodayDone");
    auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    row->set_margin_start(12);
    row->set_margin_end(12);
    row->set_margin_top(10);
    row->set_margin_bottom(10);
    row->pack_start(icon(57732, [](const Theme& t) { return t.colors.primary; }, 16, CvIconFont::phosphorFill),
                    Gtk::PACK_SHRINK);
    auto* label = Gtk::make_managed<CvWrapLabel>();
    label->set_xalign(0);
    label->set_line_wrap(true);
    label->set_name("programmeDoneText");
    // The card is not in the window yet: the colour comes from the theme in force, and a new
    // brightness builds the card again.
    const std::string muted = tokensOf(_context.theme.theme()).muted.hex();
    label->set_markup("<b>" + Glib::Markup::escape_text(c.doneText).raw() + "</b><span foreground=\"" + muted + "\">" +
                      Glib::Markup::escape_text(c.tomorrow).raw() + "</span>");
    row->pack_start(*label, Gtk::PACK_EXPAND_WIDGET);
    done->add(*row);
    body.pack_start(*done, Gtk::PACK_SHRINK);
    if (c.behind > 0) {
      Gtk::Widget& link = behindLink();
      link.set_halign(Gtk::ALIGN_END);
      body.pack_start(link, Gtk::PACK_SHRINK);
    }
  } else {
    auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 10);
    CvOutlinedAction& read =
        outlined(L::get("readTodaysPages"), std::nullopt, "programmeReadToday");
    read.signal_activated().connect([this, plan, run, day] { _openToday(plan, run, day); });
    row->pack_start(read, Gtk::PACK_EXPAND_WIDGET);
    if (c.behind > 0) row->pack_start(behindLink(), Gtk::PACK_SHRINK);
    body.pack_start(*row, Gtk::PACK_SHRINK);
  }
  if (c.reminderPrompt) {
    auto* prompt = Gtk::make_managed<CardBox>(false);
    prompt->set_name("reminderPrompt");
    Gtk::Box& inner = column(8, 12);
    auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 10);
    row->pack_start(icon(0xE0CE, kAccent, 18), Gtk::PACK_SHRINK);
    auto* texts = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 4);
    texts->pack_start(textBlock(L::get("reminderPromptTitle"), look(13, 700, kOnSurfaceText)), Gtk::PACK_SHRINK);
    texts->pack_start(textBlock(c.promptBody, look(12, 400, kMutedText)), Gtk::PACK_SHRINK);
    row->pack_start(*texts, Gtk::PACK_EXPAND_WIDGET);
    inner.pack_start(*row, Gtk::PACK_SHRINK);
    auto* buttons = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 6);
    buttons->set_halign(Gtk::ALIGN_END);
    Gtk::Button& no = textButton(L::get("notNow"), std::nullopt, "reminderPromptNo");
    Gtk::Button& yes = textButton(L::get("turnOn"), std::nullopt, "reminderPromptYes");
    no.signal_clicked().connect([this] { _context.state.dismissReminderPrompt(); });
    yes.signal_clicked().connect([this] {
      _context.state.acceptReminderPrompt().onComplete(*this, [this](const Future<bool>& granted) {
        if (!granted.hasValue() || !granted.value()) showRemindersBlocked(_context);
      });
    });
    buttons->pack_start(no, Gtk::PACK_SHRINK);
    buttons->pack_start(yes, Gtk::PACK_SHRINK);
    inner.pack_start(*buttons, Gtk::PACK_SHRINK);
    prompt->add(inner);
    body.pack_start(*prompt, Gtk::PACK_SHRINK);
  }
  card->add(body);
  card->signal_activated().connect([this, plan] { _open("PlanDetailScreen", {{"plan", plan.id}}); });
  return *card;
}

void HomeScreen::_buildToday() {
  const HomeTodaysReading today = homeTodaysReading(_context.state, _now(), kText, homeTime530());
  std::string sig = "none";
  if (const auto* p = std::get_if<HomeProgrammeCard>(&today)) {
    sig = "p|" + p->kicker + p->subtitle + p->doneText + p->tomorrow + p->behindLabel + p->promptBody +
          (p->joined ? "j" : "") + (p->doneToday ? "d" : "") + (p->reminderPrompt ? "r" : "");
  } else if (const auto* c = std::get_if<HomePlanCard>(&today)) {
    sig = "c|" + c->plan.id + "|" + c->title + "|" + c->line + (c->run ? "r" : "");
  }
  if (sig == _todaySig) return;
  _todaySig = sig;
  _todaySlot.clear();
  Gtk::Widget* card = nullptr;
  if (const auto* p = std::get_if<HomeProgrammeCard>(&today)) {
    card = &_programmeCard(*p);
  } else if (const auto* c = std::get_if<HomePlanCard>(&today)) {
    card = &_planCard(*c);
  }
  if (card != nullptr) {
    // On the card: the slot's margins belong to its page padding.
    card->set_margin_bottom(20);
    card->show_all();
    _todaySlot.append(*card);
  }
}

// ---- continue reading ----

namespace {

// How far a wheel event moves the rail, in notches: a sideways wheel, a vertical one with Shift
// held, or a touchpad's motion that is more sideways than vertical. 0 for the plain vertical
// wheel, which is the page's.
double railNotches(const GdkEventScroll& event) {
  const bool shift = (event.state & GDK_SHIFT_MASK) != 0;
  switch (event.direction) {
    case GDK_SCROLL_LEFT: return -1;
    case GDK_SCROLL_RIGHT: return 1;
    case GDK_SCROLL_UP: return shift ? -1 : 0;
    case GDK_SCROLL_DOWN: return shift ? 1 : 0;
    case GDK_SCROLL_SMOOTH: {
      const double dx = std::isfinite(event.delta_x) ? event.delta_x : 0;
      const double dy = std::isfinite(event.delta_y) ? event.delta_y : 0;
      if (shift) return dx != 0 ? dx : dy;
      return std::abs(dx) > std::abs(dy) ? dx : 0;
    }
  }
  return 0;
}

// Moves the rail sideways for `event`. A sideways turn is the rail's whenever it can scroll, also
// at its ends (the page has no sideways motion to give it); the vertical wheel goes on to the page.
bool scrollRailSideways(const Glib::RefPtr<Gtk::Adjustment>& adj, GdkEventScroll* event) {
  const double notches = railNotches(*event);
  if (notches == 0) return false;
  const double max = adj->get_upper() - adj->get_page_size();
  if (max <= adj->get_lower()) return false;
  // The step GTK's own scrolled windows take for one wheel notch.
  const double step = std::pow(std::max(1.0, adj->get_page_size()), 2.0 / 3.0);
  const double to = std::clamp(adj->get_value() + notches * step, adj->get_lower(), max);
  if (std::abs(to - adj->get_value()) >= 0.01) adj->set_value(to);
  return true;
}

}  // namespace

void HomeScreen::_appendRailCard(const HomeRailCard& c, int index) {
  auto* card =
      Gtk::make_managed<CvResumeCard>(c.entry.category, c.kicker, c.entry.title, c.progress);
  card->set_name("resumeCard" + std::to_string(index));
  const ScreenRoute route = c.entry.target;
  card->signal_activated().connect([this, route] { _openEntry(_context, route); });
  // At its own size: a clip-art tile is fitted by its drawn part, which may be a small
  // share of the picture.
  const Future<Glib::RefPtr<Gdk::Pixbuf>> picture =
      loadPicture(_context, cvSectionTile(c.entry.category), 0, 0);
  if (const Glib::RefPtr<Gdk::Pixbuf>* ready = picture.peek()) {
    // Decoded before: drawn in the card's first frame, not one frame later.
    if (*ready) card->setPicture(*ready);
  } else {
    picture.onComplete(*card, [card](const Future<Glib::RefPtr<Gdk::Pixbuf>>& f) {
      if (f.hasValue() && f.value()) card->setPicture(f.value());
    });
  }
  card->show();
  _rail->append(*card);
}

void HomeScreen::_buildRail() {
  std::vector<HomeRailCard> cards = homeRail(_context.state, kText);
  std::string sig = std::to_string(cvTextScaleOf(*this));
  for (const HomeRailCard& c : cards) {
    sig += "|" + c.entry.key + "\x1f" + c.entry.category + "\x1f" + c.kicker + "\x1f" + c.entry.title + "\x1f" +
           (c.progress ? std::to_string(*c.progress) : "-");
  }
  if (sig == _railSig) return;
  _railSig = sig;
  _railSlot.clear();
  _rail = nullptr;
  _railRest.clear();
  if (cards.empty()) return;
  auto* history = Gtk::make_managed<CvIconAction>(57490, L::get("readingHistory"),
                                                  CvIconAction::Look::flat, kAccent);
  history->set_name("railHistory");
  history->set_halign(Gtk::ALIGN_END);
  history->signal_activated().connect([this] { _open("ReadingHistoryScreen", {}); });
  Gtk::Box& kicker = kickerRow(L::get("pickUpAgain"), history);
  kicker.show_all();
  _railSlot.append(kicker);

  auto* rail = Gtk::make_managed<CvResumeRail>(10);
  rail->set_name("resumeRail");
  rail->add_events(Gdk::SCROLL_MASK | Gdk::SMOOTH_SCROLL_MASK);
  rail->signal_scroll_event().connect(
      [rail](GdkEventScroll* event) { return scrollRailSideways(rail->get_hadjustment(), event); },
      false);
  _rail = rail;
  _railRest.clear();
  // Before the first frame only the cards the rail's width shows; the others follow it.
  std::size_t now = cards.size();
  if (!complete()) {
    const double media = cvMediaOf(*this).width;
    const double inner = std::isfinite(media) && media > 0 ? media - 2 * (cvGutter(*this) + 20) : 0;
    now = std::min(now, static_cast<std::size_t>(
                            std::max(1.0, std::ceil((inner + 10) / (CvResumeCard::kWidth + 10)))));
  }
  for (std::size_t i = 0; i < cards.size(); ++i) {
    if (i < now) {
      _appendRailCard(cards[i], static_cast<int>(i));
    } else {
      _railRest.push_back(std::move(cards[i]));
    }
  }
  rail->show_all();
  _railSlot.append(*rail);
}

// ---- modules ----

void HomeScreen::_buildModules() {
  // Built once the page has a width: the columns follow it.
  const double width = cvMediaOf(*this).width;
  if (!std::isfinite(width) || width <= 0) return;
  const int columns = cvGridColumns(2, width, 300, 4);
  const HomeModulesView view = homeModules(_context.state, _now(), kText, homeQuarterDate(_context.state, _now()));
  std::string sig = std::to_string(columns) + "|" + view.count;
  for (const HomeModule& m : view.modules) sig += "|" + m.labelKey + m.subtitle + m.badge.value_or("");
  if (sig == _modulesSig) return;
  _modulesSig = sig;
  _columns = columns;
  _modulesSlot.clear();
  CvTextBlock& count = textBlock(view.count, look(11, 500, kMutedText), 1);
  count.set_name("modulesCount");
  Gtk::Box& kicker = kickerRow(L::get("library"), &count);
  kicker.show_all();
  _modulesSlot.append(kicker);
  auto* grid = Gtk::make_managed<Gtk::Grid>();
  grid->set_name("modulesGrid");
  grid->set_column_homogeneous(true);
  grid->set_column_spacing(12);
  grid->set_row_spacing(12);
  int i = 0;
  for (const HomeModule& m : view.modules) {
    auto* tile = Gtk::make_managed<CvModuleTile>(m.icon, L::get(m.labelKey), m.subtitle, m.badge);
    tile->set_name("module_" + m.labelKey);
    tile->set_hexpand(true);
    const std::string screen = m.screen;
    const ScreenArgs args = m.args;
    tile->signal_activated().connect([this, screen, args] { _open(screen, args); });
    grid->attach(*tile, i % columns, i / columns, 1, 1);
    ++i;
  }
  // A short last row keeps its empty slots.
  for (int c = i % columns; i % columns != 0 && c < columns; ++c) {
    auto* empty = Gtk::make_managed<Gtk::Box>();
    empty->set_hexpand(true);
    grid->attach(*empty, c, i / columns, 1, 1);
  }
  grid->show_all();
  _modulesSlot.append(*grid);
}

// ---- the scroll to today's reading ----

void HomeScreen::showTodaysReading() {
  if (!complete() || _scrollPending) {
    // The list's extent holds every section only from the frame that lays out the last ones.
    _buildBelow();
    if (_scrollPending) return;
    _scrollPending = true;
    LifeToken life(*this);
    _context.frames.afterNextFrame([this, life] {
      if (!life) return;
      _scrollPending = false;
      showTodaysReading();
    });
    queue_resize();
    return;
  }
  Glib::RefPtr<Gtk::Adjustment> adj = _list.get_vadjustment();
  int x = 0, y = 0;
  // Where the section stands in the list's viewport now, so the offset is the value plus it.
  if (!_todaySlot.get_realized() || !_todaySlot.translate_coordinates(_list, 0, 0, x, y)) return;
  const double maxOffset = adj->get_upper() - adj->get_page_size();
  if (maxOffset <= adj->get_lower()) return;
  const double target = std::clamp(adj->get_value() + y - kTodayOffset, adj->get_lower(), maxOffset);
  if (std::abs(target - adj->get_value()) < 0.5) return;
  _from = adj->get_value();
  _to = target;
  _scrollStart = -1;
  _scroll = frameTicks(*this, [this](double frameMs) {
    if (_scrollStart < 0) _scrollStart = frameMs;
    const double t = std::clamp((frameMs - _scrollStart) / kScrollMs, 0.0, 1.0);
    _list.get_vadjustment()->set_value(_from + (_to - _from) * easeOutCubic(t));
    return t < 1;
  });
}

}  // namespace cv
