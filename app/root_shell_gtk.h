// The root shell: four tabs with their own navigation stacks, the floating tab bar with the
// More sheet, the storage-full banner, system back, and the incoming-link subscription.
#pragma once

#include <gtkmm.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "app_state.h"
#include "storage_notice.h"
#include "cv_engine/services.h"
#include "models/plan.h"
#include "routes/screen_context.h"
#include "widgets/cv_banner.h"
#include "widgets/cv_floating_tab_bar.h"
#include "widgets/cv_layout.h"
#include "widgets/cv_navigator.h"
#include "widgets/cv_overlay_layer.h"

namespace cv {

class CvBottomSheet;

// Main thread only. Created once when start-up ends; lives until the app ends. The services of
// `context` and the link stream must outlive it.
class RootShell : public Gtk::Overlay {
 public:
  static constexpr int kTabCount = 4;
  // The narrowest the shell lays out, in logical pixels.
  static constexpr int kMinWidth = 320;
  static constexpr int kHome = 0, kBible = 1, kHymns = 2, kLesson = 3, kMore = 4;
  // When this variable is present in the environment (any value), incoming links are not
  // subscribed to: a test run must not receive the links of the desktop.
  static constexpr const char* kTestRunMarker = "CORVELLA_TEST_RUN";

  // `context.navigator` is the stack that will hold the shell (the root stack); the screens of
  // the More sheet are pushed there. `links` may be null (no incoming links).
  RootShell(const ScreenContext& context, engine::LinkStream* links);
  ~RootShell() override;

  int currentTab() const { return _tab; }
  // Makes `index` (0..3) the current tab; its stack keeps the page it showed last.
  void selectTab(int index);
  CvNavigator& tabNavigator(int index) const { return *_navs.at(static_cast<std::size_t>(index)); }
  CvNavigator& currentNavigator() const { return tabNavigator(_tab); }
  // What the screens of tab `index` (0..3) are given.
  ScreenContext& tabContext(int index) { return _tabContexts.at(static_cast<std::size_t>(index)); }
  // What the screens above the shell (on the root stack) are given.
  ScreenContext& rootContext() { return _context; }

  // A tab bar entry was chosen: More opens the sheet, the current tab pops to its root,
  // another tab becomes current.
  void chooseEntry(int index);
  // Opens the More sheet on the root stack. Returns the sheet (owned by that navigator).
  CvBottomSheet* openMore();

  // A system back request that no route above the shell took: pops the current tab, and at
  // its root asks the platform to close the application. Always handled.
  bool handleBack();
  // How the application is closed; by default the toplevel window is closed.
  void setQuitHandler(std::function<void()> quit) { _quit = std::move(quit); }

  // Space an on-screen keyboard covers at the bottom (the desktop reports none). While it is
  // above 0 the tab bar and the storage banner are hidden.
  void setKeyboardInset(int inset);
  // Space the system's bars cover at the bottom of the window.
  void setSystemBottomInset(int inset);

  bool linkSubscribed() const { return _linkSubscription != 0; }

  // Pushes the page that reads one run of a plan day on `context`'s stack. The default opens
  // the reader for a Bible run and the library chapter reader for a book run.
  using PlanRunOpener = std::function<void(ScreenContext& context, const PlanDef& plan, const ChapterRun& run, int day)>;
  void setPlanRunOpener(PlanRunOpener opener) { _planRunOpener = std::move(opener); }

  CvFloatingTabBar& tabBar() { return _bar; }
  CvBanner& storageBanner() { return _banner; }
  bool bannerShown() const { return _banner.get_visible(); }
  // Height the tab bar takes at the bottom of the shell, insets included (0 when hidden).
  int tabBarHeight() const;
  sigc::signal<void()>& signal_chrome_changed() { return _chromeChanged; }

 private:
  bool _popCurrentTab();
  bool _keyboardUp() const { return _keyboardInset > 0; }
  void _openLink(const std::string& link);
  void _openReminder(const std::string& payload);
  // A pending reminder is taken after the next frame while the shell is shown.
  void _watchReminder();
  void _updateChrome();
  // The banner's action: dismisses the notice it shows (see StorageNotice).
  void _dismissBanner();
  void _requestQuit();

  ScreenContext _context;
  AppState& _state;
  engine::LinkStream* _links;
  std::vector<ScreenContext> _tabContexts;
  int _tab = kHome;
  std::array<CvNavigator*, kTabCount> _navs{};
  unsigned _linkSubscription = 0;
  PlanRunOpener _planRunOpener;
  bool _reminderQueued = false;
  AppState::Subscription _reminderWatch;
  std::function<void()> _quit;
  int _keyboardInset = 0;
  // The start-up notice of how the store opened was dismissed; it is shown once a session.
  bool _openNoticeDismissed = false;
  StorageNotice::Kind _bannerKind = StorageNotice::Kind::none;

  Gtk::Box _body{Gtk::ORIENTATION_VERTICAL};
  CvBanner _banner;
  CvMediaScope _viewport;
  Gtk::Stack _tabs;
  CvFloatingTabBar _bar;
  CvOverlayLayer _barLayer{_bar};
  AppState::Subscription _warningWatch;
  sigc::signal<void()> _chromeChanged;
};

}  // namespace cv
