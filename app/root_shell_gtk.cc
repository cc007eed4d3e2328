// The root shell: tabs, tab bar, More sheet, storage banner, back and the link subscription.
#include "root_shell_gtk.h"

#include <glib.h>

#include <cstdio>
#include <optional>
#include <string>

#include <utility>
#include <vector>

#include "data/repository.h"
#include "l10n.h"
#include "platform/clock.h"
#include "platform/frame_scheduler.h"
#include "platform/future.h"
#include "screens/plans/plan_run.h"
#include "screens/shell_routes.h"
#include "routes/screen_registry.h"
#include "widgets/cv_bottom_sheet.h"
#include "widgets/cv_icon.h"

namespace cv {
namespace {

// The tab roots and the More destinations, by their names in the screen registry.
struct TabDef {
  const char* labelKey;
  char32_t glyph;
  const char* root;
};

constexpr TabDef kTabs[RootShell::kTabCount] = {
    {"home", 0xE2C2, "HomeScreen"},
    {"bible", 0xE0E4, "BibleScreen"},
    {"hymns", 0xE33C, "HymnalsHubScreen"},
    {"lesson", 0xE472, "SabbathSchoolScreen"},
};
constexpr char32_t kMoreGlyph = 0xE1FE;
constexpr char32_t kWarningGlyph = 0xE4E0;

struct MoreEntry {
  const char* labelKey;
  char32_t glyph;
  const char* screen;
};

constexpr MoreEntry kMoreEntries[] = {
    {"readingPlans", 0xE712, "PlansScreen"},
    {"bibleDoctrines", 0xE62C, "LessonsScreen"},
    {"fundamentalBeliefs", 0xE6A2, "BeliefsScreen"},
    {"pelkLibrary", 0xE758, "PelkLibraryScreen"},
    {"saved", 0xE0EA, "SavedScreen"},
    {"settings", 0xE272, "SettingsScreen"},
};

std::vector<CvTabItem> tabItems() {
  std::vector<CvTabItem> items;
  for (const TabDef& t : kTabs) items.emplace_back(L::get(t.labelKey), t.glyph, true, std::string("tab_") + t.labelKey);
  items.emplace_back(L::get("more"), kMoreGlyph, false, "tab_more");
  return items;
}

}  // namespace

RootShell::RootShell(const ScreenContext& context, engine::LinkStream* links)
    : _context(context),
      _state(context.state),
      _links(links),
      _banner(kWarningGlyph, CvIconFont::phosphorRegular, L::get("storageFull"), L::get("dismiss")),
      _bar(tabItems()) {
  set_name("RootShell");

  _banner.set_name("storageBanner");
  _banner.signal_action().connect(sigc::mem_fun(*this, &RootShell::_dismissBanner));
  _banner.set_no_show_all(true);

  _tabs.set_name("tabViewport");
  _tabs.set_transition_type(Gtk::STACK_TRANSITION_TYPE_NONE);
  // Only the tab shown is measured: a homogeneous stack would lay every tab's pages out again
  // on each restyle (a text-scale step, a theme change) and on the first frame.
  _tabs.set_homogeneous(false);
  _tabContexts.reserve(kTabCount);
  for (int i = 0; i < kTabCount; ++i) {
    auto* nav = Gtk::make_managed<CvNavigator>();
    ScreenContext& tab = _tabContexts.emplace_back(_context.on(*nav));
    Gtk::Widget* root = buildScreen(kTabs[i].root, tab);
    g_assert(root != nullptr);  // every tab root is registered
    nav->setRootPage(*root);
    nav->set_name(std::string("tabStack_") + kTabs[i].labelKey);
    _tabs.add(*nav, kTabs[i].labelKey);
    _navs[static_cast<std::size_t>(i)] = nav;
  }
  _viewport.add(_tabs);
  _viewport.set_vexpand(true);

  // The window's minimum height is measured at its minimum width; without a floor on the
  // width the banner's wrapped text would count as one word a line and stretch the window.
  _body.set_size_request(kMinWidth, -1);
  _body.pack_start(_banner, Gtk::PACK_SHRINK);
  _body.pack_start(_viewport, Gtk::PACK_EXPAND_WIDGET);
  add(_body);

  // The bar floats over the bottom of the tabs, so pages scroll under it.
  _bar.setSelected(_tab);
  _bar.signal_activated().connect(sigc::mem_fun(*this, &RootShell::chooseEntry));
  _bar.set_no_show_all(true);
  add_overlay(_barLayer);
  set_overlay_pass_through(_barLayer, true);
  // Its height follows the text scale.
  _bar.signal_size_allocate().connect([this](Gtk::Allocation&) { _viewport.setBottomInset(tabBarHeight()); });

  show_all();
  _bar.show();
  _tabs.set_visible_child(*_navs[0]);
  // The tabs not shown are hidden, so a restyle skips them too; each restyles when shown. They
  // stay hidden through a show_all above them (the app root shows the shell so).
  for (std::size_t i = 1; i < _navs.size(); ++i) {
    _navs[i]->hide();
    _navs[i]->set_no_show_all(true);
  }
  _updateChrome();
  _warningWatch = _state.select<bool>([](const AppState& s) { return s.storageWarning(); },
                                      [this](const bool&) { _updateChrome(); });

  _planRunOpener = [](ScreenContext& stack, const PlanDef& plan, const ChapterRun& run, int day) {
    openPlanRun(stack, plan, run, day);
  };
  // A reminder set before the shell existed is taken as well.
  _reminderWatch = _state.listen([this] { _watchReminder(); });
  _watchReminder();

  if (_links != nullptr && g_getenv(kTestRunMarker) == nullptr) {
    _linkSubscription = _links->subscribe([this](const std::string& link) { _openLink(link); });
  }
}

RootShell::~RootShell() {
  if (_links != nullptr && _linkSubscription != 0) _links->unsubscribe(_linkSubscription);
  _linkSubscription = 0;
}

void RootShell::selectTab(int index) {
  if (index < 0 || index >= kTabCount || index == _tab) return;
  CvNavigator& leaving = *_navs[static_cast<std::size_t>(_tab)];
  _tab = index;
  CvNavigator& shown = *_navs[static_cast<std::size_t>(index)];
  shown.set_no_show_all(false);
  shown.show();
  _tabs.set_visible_child(shown);
  leaving.hide();
  leaving.set_no_show_all(true);
  _bar.setSelected(index);
}

void RootShell::chooseEntry(int index) {
  if (index == kMore) {
    openMore();
  } else if (index == _tab) {
    currentNavigator().popToRoot();
  } else {
    selectTab(index);
  }
}

CvBottomSheet* RootShell::openMore() {
  // The stack that holds the shell: its pages cover the whole shell, tab bar included.
  CvNavigator* root = &_context.navigator;
  auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  column->set_name("moreSheet");
  column->set_margin_top(4);
  column->set_margin_bottom(16);
  auto* sheet = Gtk::make_managed<CvBottomSheet>(*column, true);
  sheet->setMaxHeightFraction(1.0);
  for (const MoreEntry& entry : kMoreEntries) {
    auto* button = Gtk::make_managed<Gtk::Button>();
    button->set_name(std::string("more_") + entry.labelKey);
    button->set_relief(Gtk::RELIEF_NONE);
    button->get_style_context()->add_class("cv-list-row");
    button->get_style_context()->add_class("cv-more-entry");
    auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 16);
    row->set_margin_start(12);
    row->set_margin_end(12);
    row->set_margin_top(6);
    row->set_margin_bottom(6);
    auto* icon = Gtk::make_managed<CvIcon>(entry.glyph, CvIconFont::phosphorRegular, 24);
    icon->get_style_context()->add_class("cv-primary");
    auto* label = Gtk::make_managed<Gtk::Label>(L::get(entry.labelKey));
    label->get_style_context()->add_class("cv-row-title");
    label->set_xalign(0);
    label->set_hexpand(true);
    row->pack_start(*icon, Gtk::PACK_SHRINK);
    row->pack_start(*label, Gtk::PACK_EXPAND_WIDGET);
    button->add(*row);
    const char* screen = entry.screen;
    button->signal_clicked().connect([this, sheet, screen] {
      if (!sheet->isOpen()) return;
      sheet->close();
      openScreen(screen, _context);
    });
    column->pack_start(*button, Gtk::PACK_SHRINK);
  }
  column->show_all();
  root->present(*sheet);
  return sheet;
}

bool RootShell::_popCurrentTab() {
  CvNavigator* nav = _navs[static_cast<std::size_t>(_tab)];
  return nav != nullptr && nav->requestPop();
}

bool RootShell::handleBack() {
  if (!_popCurrentTab()) _requestQuit();
  return true;
}

void RootShell::_requestQuit() {
  if (_quit) {
    _quit();
    return;
  }
  // Closing the window ends the application as the window manager's close would, with the
  // widgets and the state torn down in order (pending store writes finish first).
  if (auto* window = dynamic_cast<Gtk::Window*>(get_toplevel()); window != nullptr && gtk_widget_is_toplevel(GTK_WIDGET(window->gobj()))) {
    window->close();
  } else if (GApplication* app = g_application_get_default()) {
    g_application_quit(app);
  }
}

void RootShell::setKeyboardInset(int inset) {
  if (inset == _keyboardInset) return;
  _keyboardInset = inset;
  _updateChrome();
}

void RootShell::setSystemBottomInset(int inset) {
  _bar.setSystemBottomInset(inset);
  _viewport.setBottomInset(tabBarHeight());
  _chromeChanged.emit();
}

int RootShell::tabBarHeight() const {
  if (!_bar.get_visible()) return 0;
  int minimum = 0, natural = 0;
  _bar.get_preferred_height(minimum, natural);
  return natural;
}

void RootShell::_updateChrome() {
  const bool keyboard = _keyboardUp();
  const StorageNotice notice = StorageNotice::of(_state.storeOpening(), _openNoticeDismissed, _state.storageWarning());
  _bannerKind = notice.kind;
  if (notice.kind != StorageNotice::Kind::none && notice.message != _banner.message()) _banner.setMessage(notice.message);
  _banner.set_visible(notice.kind != StorageNotice::Kind::none && !keyboard);
  _bar.set_visible(!keyboard);
  // Pages scroll under the bar; what must stay clear of it (a bottom bar) reads this inset.
  _viewport.setBottomInset(tabBarHeight());
  _chromeChanged.emit();
}

void RootShell::_dismissBanner() {
  // With no usable store the one message covers the failed writes too.
  if (_bannerKind == StorageNotice::Kind::recovered || _bannerKind == StorageNotice::Kind::unusable) {
    _openNoticeDismissed = true;
  }
  if (_bannerKind == StorageNotice::Kind::writeFailed || _bannerKind == StorageNotice::Kind::unusable) {
    _state.acknowledgeStorageWarning();
  }
  _updateChrome();
}

void RootShell::_openLink(const std::string& link) {
  // Hidden under a page of the root stack, the shell still takes links; taken down, it does not.
  if (!get_mapped() && !get_visible() && get_parent() == nullptr) return;
  const std::optional<ScreenArgs> args = readerArgsForLink(link, _state.repo().bibleBooks());
  if (!args) return;
  selectTab(kBible);
  CvNavigator* bible = _navs[kBible];
  if (bible == nullptr) return;
  bible->popToRoot();
  openScreen("BibleReaderScreen", tabContext(kBible), *args);
}

void RootShell::_watchReminder() {
  if (_reminderQueued || !_state.pendingReminder()) return;
  _reminderQueued = true;
  _context.frames.afterNextFrame(whileAlive(*this, [this] {
    _reminderQueued = false;
    if (!get_mapped()) return;
    if (std::optional<std::string> payload = _state.takePendingReminder()) _openReminder(*payload);
  }));
  queue_draw();  // the step waits for a frame, and nothing else may draw one
}

void RootShell::_openReminder(const std::string& payload) {
  selectTab(kHome);
  CvNavigator* home = _navs[kHome];
  if (home == nullptr) return;
  home->popToRoot();
  ScreenContext& context = tabContext(kHome);
  const ReminderRoute route = reminderRoute(payload, _state.repo().pelkBooks(), _context.clock.nowLocal());
  switch (route.kind) {
    case ReminderRoute::Kind::planRun:
      if (_planRunOpener) _planRunOpener(context, *route.plan, route.run, route.day);
      break;
    case ReminderRoute::Kind::devotion: {
      const LocalDateTime now = _context.clock.nowLocal();
      char date[16];
      std::snprintf(date, sizeof date, "%04d-%02d-%02d", now.date.year, now.date.month, now.date.day);
      openScreen("DevotionalDayScreen", context, {{"code", _state.devotionalCode()}, {"date", date}});
      break;
    }
    case ReminderRoute::Kind::none:
      break;
  }
}

}  // namespace cv
