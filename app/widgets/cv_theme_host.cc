// Theme application through a screen-wide CSS provider.
#include "widgets/cv_theme_host.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <utility>
#include <vector>

namespace cv {
namespace {

// Each attached host with its root. Main thread only.
std::vector<std::pair<const GtkWidget*, CvThemeHost*>>& attachedRoots() {
  static auto* roots = new std::vector<std::pair<const GtkWidget*, CvThemeHost*>>();
  return *roots;
}

void forgetRoot(const CvThemeHost* host) {
  auto& roots = attachedRoots();
  std::erase_if(roots, [host](const auto& r) { return r.second == host; });
}

// Above the user's and the desktop theme's rules, below anything a widget adds itself.
constexpr guint kPriority = GTK_STYLE_PROVIDER_PRIORITY_APPLICATION;

// The toolkit keeps one legacy default style, which no widget draws with, and recomputes its
// colours for every state from a context of its own after each style sheet load: some thirty
// style look-ups that match no node and so go through every rule of every sheet, a few times
// per load. Its handler is blocked once for the process (the style is marked then).
void quietLegacyDefaultStyle() {
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  GtkStyle* style = gtk_widget_get_default_style();
  G_GNUC_END_IGNORE_DEPRECATIONS
  if (style == nullptr || g_object_get_data(G_OBJECT(style), "cv-quiet") != nullptr) return;
  GtkStyleContext* context = nullptr;
  g_object_get(style, "context", &context, nullptr);
  if (context == nullptr) return;
  const guint blocked =
      g_signal_handlers_block_matched(context, G_SIGNAL_MATCH_DATA, 0, 0, nullptr, nullptr, style);
  g_object_unref(context);
  if (blocked > 0) g_object_set_data(G_OBJECT(style), "cv-quiet", style);
}

// The desktop's text scaling (Xft DPI / 96), 1 when unset.
double desktopTextScale() {
  auto settings = Gtk::Settings::get_default();
  if (!settings) return 1.0;
  const int dpi = settings->property_gtk_xft_dpi().get_value();  // 1024 × dots per inch, or -1
  if (dpi <= 0) return 1.0;
  return dpi / 1024.0 / 96.0;
}

}  // namespace

CvThemeHost::CvThemeHost(Glib::RefPtr<Gdk::Screen> screen)
    : _screen(std::move(screen)), _provider(Gtk::CssProvider::create()), _sizes(Gtk::CssProvider::create()) {
  _theme = buildTheme(Brightness::light);
  if (_screen) {
    Gtk::StyleContext::add_provider_for_screen(_screen, _provider, kPriority);
    Gtk::StyleContext::add_provider_for_screen(_screen, _sizes, kPriority);
    quietLegacyDefaultStyle();
  }
  if (auto settings = Gtk::Settings::get_default()) {
    auto changed = [this] { restyle(false); };
    _settingsWatch.push_back(settings->property_gtk_application_prefer_dark_theme().signal_changed().connect(changed));
    _settingsWatch.push_back(settings->property_gtk_theme_name().signal_changed().connect(changed));
    _settingsWatch.push_back(settings->property_gtk_xft_dpi().signal_changed().connect([this] {
      _systemScale = desktopTextScale();
      restyle(false);
    }));
  }
  _systemScale = desktopTextScale();
  restyle(true);
}

CvThemeHost::~CvThemeHost() {
  for (auto& c : _settingsWatch) c.disconnect();
  _colorSchemeWatch.disconnect();
  if (_screen) {
    Gtk::StyleContext::remove_provider_for_screen(_screen, _sizes);
    Gtk::StyleContext::remove_provider_for_screen(_screen, _provider);
  }
  detach();
}

void CvThemeHost::attachTo(Gtk::Widget& root) {
  detach();
  _root = &root;
  // The latest attachment to a root wins, as it did when the host was kept on the root.
  std::erase_if(attachedRoots(), [&root](const auto& r) { return r.first == root.gobj(); });
  attachedRoots().emplace_back(root.gobj(), this);
  // A weak reference fires when the root is disposed, before its wrapper is deleted (GTK may
  // destroy the root first, and the wrapper's destructor then runs on a disposed object).
  g_object_weak_ref(G_OBJECT(root.gobj()), &CvThemeHost::_onRootDisposed, this);
}

void CvThemeHost::_onRootDisposed(gpointer self, GObject*) {
  auto* host = static_cast<CvThemeHost*>(self);
  forgetRoot(host);
  host->_root = nullptr;
}

void CvThemeHost::detach() {
  if (_root == nullptr) return;
  g_object_weak_unref(G_OBJECT(_root->gobj()), &CvThemeHost::_onRootDisposed, this);
  forgetRoot(this);
  _root = nullptr;
}

CvThemeHost* CvThemeHost::of(const Gtk::Widget& context) {
  // Asked for by every themed widget at each measure and draw: the walk stays in C and compares
  // each ancestor with the few attached roots. A popover belongs where it points, and its
  // parent is its window (or none before it has one), so it is looked for only at the top.
  const auto& roots = attachedRoots();
  auto hostAt = [&roots](const GtkWidget* w) -> CvThemeHost* {
    for (const auto& [root, host] : roots) {
      if (root == w) return host;
    }
    return nullptr;
  };
  GtkWidget* cur = const_cast<GtkWidget*>(context.gobj());
  GtkWidget* below = nullptr;  // the child of `cur` on the way up
  auto hop = [&cur, &below](GtkWidget* popover) {
    GtkWidget* anchor = gtk_popover_get_relative_to(GTK_POPOVER(popover));
    if (anchor == nullptr) return false;
    cur = anchor;
    below = nullptr;
    return true;
  };
  while (cur != nullptr) {
    GtkWidget* parent = gtk_widget_get_parent(cur);
    // `below` was a popover in its window.
    if (parent == nullptr && below != nullptr && GTK_IS_POPOVER(below) && hop(below)) continue;
    if (CvThemeHost* host = hostAt(cur)) return host;
    if (parent == nullptr && GTK_IS_POPOVER(cur) && hop(cur)) continue;
    below = cur;
    cur = parent;
  }
  return nullptr;
}

void CvThemeHost::setMode(ThemeMode mode) {
  if (mode == _mode) return;
  _mode = mode;
  restyle(false);
}

void CvThemeHost::setUserTextScale(double scale) {
  if (scale == _userScale) return;
  _userScale = scale;
  restyle(false);
}

double CvThemeHost::textScale() const { return composeTextScaler(_systemScale, _userScale); }

bool CvThemeHost::desktopPrefersDark() const {
  if (_darkOverride) return *_darkOverride;
  if (_colorScheme != nullptr && _colorScheme->scheme() == DesktopColorScheme::preferDark) return true;
  auto settings = Gtk::Settings::get_default();
  if (!settings) return false;
  if (settings->property_gtk_application_prefer_dark_theme().get_value()) return true;
  std::string name = settings->property_gtk_theme_name().get_value();
  std::transform(name.begin(), name.end(), name.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return name.size() >= 5 && name.compare(name.size() - 5, 5, "-dark") == 0;
}

void CvThemeHost::overrideDesktopDark(std::optional<bool> dark) {
  _darkOverride = dark;
  restyle(false);
}

void CvThemeHost::followColorScheme(ColorSchemeSource* source) {
  _colorSchemeWatch.disconnect();
  _colorScheme = source;
  if (source != nullptr) _colorSchemeWatch = source->signalChanged().connect([this] { restyle(false); });
  restyle(false);
}

void CvThemeHost::restyle(bool force) {
  Brightness b = Brightness::light;
  if (_mode == ThemeMode::dark || (_mode == ThemeMode::system && desktopPrefersDark())) b = Brightness::dark;
  const double scale = textScale();
  if (!force && b == _theme.brightness && scale == _appliedScale) return;
  _theme = buildTheme(b);
  _appliedScale = scale;
  _css = buildThemeCss(_theme, scale);
  // Each sheet is parsed again only when its text changed: a text-scale step parses the sizes.
  ThemeCssSheets sheets = splitThemeCss(_css);
  auto load = [this](const Glib::RefPtr<Gtk::CssProvider>& provider, std::string& loaded,
                     std::string& text) {
    if (text == loaded) return;
    try {
      provider->load_from_data(text);
      // Counted over every host, so no two loads anywhere share a count.
      static unsigned loads = 0;
      _generation = ++loads;
      loaded = std::move(text);
    } catch (const Glib::Error& e) {
      // The generated CSS is tested to parse; a failure keeps the previous look.
      g_debug("theme CSS rejected: %s", e.what().c_str());
    }
  };
  load(_provider, _loaded.base, sheets.base);
  load(_sizes, _loaded.sizes, sheets.sizes);
  _changed.emit();
}

const Theme& cvThemeOf(const Gtk::Widget& context) {
  static const Theme kLight = buildTheme(Brightness::light);
  if (auto* host = CvThemeHost::of(context)) return host->theme();
  return kLight;
}

const CvTokens& cvTokensOf(const Gtk::Widget& context) { return tokensOf(cvThemeOf(context)); }

double cvTextScaleOf(const Gtk::Widget& context) {
  if (auto* host = CvThemeHost::of(context)) return host->textScale();
  return 1.0;
}

Pango::FontDescription cvFontOf(const Gtk::Widget& widget) {
  const Glib::RefPtr<const Gtk::StyleContext> context = widget.get_style_context();
  return context->get_font(context->get_state());
}

Gdk::RGBA cvRgba(const Rgb& color, double alpha) {
  Gdk::RGBA out;
  out.set_rgba(color.r / 255.0, color.g / 255.0, color.b / 255.0, alpha);
  return out;
}

}  // namespace cv
