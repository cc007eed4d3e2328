// The about, licences, licence text and open-source pages.
#include "screens/settings/about_screens.h"

#include <glib.h>

#include <algorithm>
#include <memory>

#include "build_config.h"
#include "l10n.h"
#include "platform/asset_bundle.h"
#include "platform/worker_pool.h"
#include "routes/screen_registry.h"
#include "screens/settings/licenses_model.h"
#include "screens/settings/settings_model.h"
#include "widgets/cv_navigator.h"
#include "widgets/cv_theme_host.h"
#include "widgets/cv_wrap_label.h"
#include "screens/settings/launch_external.h"

namespace cv {
namespace {

// Phosphor (regular) code points.
constexpr char32_t kBookOpenGlyph = 0xE0E6;
constexpr char32_t kStarGlyph = 0xE46A;
constexpr char32_t kOpenOutGlyph = 0xE5DE;
constexpr char32_t kCodeGlyph = 0xE1BC;
constexpr char32_t kFileTextGlyph = 0xE23A;

// A button with a leading icon; `style`: the button's class.
Gtk::Button& iconButton(const std::string& name, char32_t glyph, const std::string& label, const char* style) {
  // The button is managed, so the container it is appended to takes ownership; the caller has to
  // place the returned reference.
  auto* button = Gtk::make_managed<Gtk::Button>();
  button->set_name(name);
  button->get_style_context()->add_class(style);
  button->set_halign(Gtk::ALIGN_START);
  auto* inner = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 6);
  inner->pack_start(*Gtk::make_managed<CvIcon>(glyph, CvIconFont::phosphorRegular, 16), Gtk::PACK_SHRINK);
  auto* text = Gtk::make_managed<CvWrapLabel>(label);
  text->set_line_wrap(true);
  inner->pack_start(*text, Gtk::PACK_SHRINK);
  button->add(*inner);
  return *button;
}

// Three settings work together: xalign centres the text inside the label, justify centres wrapped
// lines against each other, and halign centres the label in the column. The same label is returned
// so that creation and centring fit in one expression.
Gtk::Label& centred(Gtk::Label& label) {
  label.set_xalign(0.5);
  label.set_justify(Gtk::JUSTIFY_CENTER);
  label.set_halign(Gtk::ALIGN_CENTER);
  return label;
}

// The about screen's badge: a filled circle in the primary container colour behind its child.
class Badge : public Gtk::Box {
 protected:
  // The radius is half the shorter side, so the circle stays whole in an oblong allocation: 80 by
  // 80 gives radius 40 around (40, 40), and 100 by 80 still gives 40. The colour is read from the
  // theme at each draw instead of being stored.
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override {
    const Gdk::RGBA fill = cvRgba(cvThemeOf(*this).colors.primaryContainer);
    const double w = get_allocated_width(), h = get_allocated_height();
    cr->set_source_rgba(fill.get_red(), fill.get_green(), fill.get_blue(), fill.get_alpha());
    cr->arc(w / 2, h / 2, std::min(w, h) / 2, 0, 2 * G_PI);
    cr->fill();
    // The base class draws the child, so it has to come after the fill or the circle would cover
    // the icon.
    return Gtk::Box::on_draw(cr);
  }
};

}  // namespace

// Spinner, text and failure label are all put in the column at once, and visibility picks between
// them: the spinner shows until the read completes, then either the text or the failure message
// takes its place.
LicenseTextScreen::LicenseTextScreen(ScreenContext& context, const std::string& title,
                                     const std::string& assetPath)
    : ColumnPage("LicenseTextScreen", title) {
  _spinner.set_name("licenseTextSpinner");
  _spinner.set_halign(Gtk::ALIGN_CENTER);
  _spinner.set_margin_top(48);
  _spinner.set_size_request(32, 32);
  _spinner.start();
  append(_spinner);
  _text.set_name("licenseText");
  _text.set_editable(false);
  _text.set_cursor_visible(false);
  _text.set_monospace(true);
  _text.set_wrap_mode(Gtk::WRAP_WORD_CHAR);
  _text.get_style_context()->add_class("cv-body-small");
  // Keeps the show_all at the end of the constructor from revealing the empty text view beside the
  // spinner; the failure label is held back in the same way.
  _text.set_no_show_all(true);
  append(_text);
  _failure.set_name("licenseTextFailure");
  _failure.set_no_show_all(true);
  _failure.set_line_wrap(true);
  _failure.get_style_context()->add_class("cv-muted");
  _failure.set_margin_top(24);
  append(_failure);
  AssetBundle& bundle = context.bundle;
  // The worker only reads the asset and touches no widget. The path is captured by copy because
  // the parameter is a reference that may be gone by the time the job runs; the bundle is captured
  // by reference and has to outlive the read.
  runOnWorker([&bundle, assetPath] {
    return bundle.loadString(assetPath);
  }).onComplete(*this, [this, assetPath](const Future<std::optional<std::string>>& read) {
    _spinner.stop();
    _spinner.hide();
    // Both levels are checked: the future may hold no value, and the optional inside it may be
    // empty. A file that was read but has no content still counts as success and shows an empty
    // text.
    if (read.hasValue() && read.value()) {
      _text.get_buffer()->set_text(*read.value());
      _text.show();
      return;
    }
    g_debug("licence text %s could not be read", assetPath.c_str());
    _failure.set_text(L::get("licenseTextUnreadable"));
    _failure.show();
  });
  show_all();
}

OpenSourceLicensesScreen::OpenSourceLicensesScreen(ScreenContext& context)
    : ColumnPage("OpenSourceLicensesScreen", L::get("viewFullLicense")), _context(context) {
  Gtk::Label& name = centred(*Gtk::make_managed<Gtk::Label>(L::get("appName")));
  name.get_style_context()->add_class("cv-title-large");
  name.set_margin_top(16);
  append(name);
  Gtk::Label& version = centred(*Gtk::make_managed<Gtk::Label>(versionText()));
  version.get_style_context()->add_class("cv-muted");
  append(version);
  Gtk::Label& legalese = addParagraph(
      std::string(build::kCopyright) + "\n\n" + L::get("openSourceLegalese"), "cv-body-small");
  legalese.set_name("openSourceLegalese");
  legalese.set_margin_top(12);
  addDivider();
  std::vector<SoftwareNotice> notices;
  // Without a readable index the list starts empty, and the page still shows the icon font's row
  // added below.
  if (std::optional<std::string> index = context.bundle.loadString(kSoftwareIndexPath)) {
    notices = parseSoftwareIndex(*index);
  }
  // The icon font is the app's own entry.
  notices.push_back({"Phosphor Icons", "2.1.1", "", std::string(kPhosphorLicensePath)});
  int i = 0;
  for (const SoftwareNotice& notice : notices) {
    // The separator appears only when there are libraries to name: version "1.0" with libraries
    // "a, b" gives "1.0 · a, b", while the icon font's entry gives just "2.1.1".
    const std::string detail =
        notice.version + (notice.libraries.empty() ? "" : " · " + notice.libraries);
    auto* row = Gtk::make_managed<ColumnRow>("softwareNotice" + std::to_string(i++), kFileTextGlyph,
                                             notice.name, detail);
    // Title and path are copied into the handler, since the notices vector is gone once the
    // constructor returns. They travel as named arguments to the licence text screen.
    row->signal_activated().connect([this, title = notice.name, path = notice.path] {
      openScreen("LicenseTextScreen", _context, {{"title", title}, {"path", path}});
    });
    append(*row);
  }
  show_all();
}

AboutScreen::AboutScreen(ScreenContext& context) : ColumnPage("AboutScreen", L::get("about")), _context(context) {
  auto* circle = Gtk::make_managed<Badge>();
  circle->set_name("aboutBadge");
  circle->set_halign(Gtk::ALIGN_CENTER);
  circle->set_margin_top(24);
  auto* icon = Gtk::make_managed<CvIcon>(kBookOpenGlyph, CvIconFont::phosphorFill, 44);
  icon->get_style_context()->add_class("cv-primary");
  // The margins make room for the circle around the icon: 44 plus 18 on each side is 80, which
  // gives Badge a radius of 40.
  icon->set_margin_top(18);
  icon->set_margin_bottom(18);
  icon->set_margin_start(18);
  icon->set_margin_end(18);
  circle->pack_start(*icon, Gtk::PACK_SHRINK);
  append(*circle);
  Gtk::Label& name = centred(*Gtk::make_managed<Gtk::Label>(L::get("appName")));
  name.set_name("aboutName");
  Pango::AttrList large;
  // Pango takes font sizes in units of 1/PANGO_SCALE point, so 30 points has to be multiplied by
  // the scale. Neither attribute sets a range, so both cover the whole name.
  Pango::Attribute size = Pango::Attribute::create_attr_size(30 * PANGO_SCALE);
  Pango::Attribute heavy = Pango::Attribute::create_attr_weight(Pango::WEIGHT_HEAVY);
  large.insert(size);
  large.insert(heavy);
  name.set_attributes(large);
  name.set_margin_top(12);
  append(name);
  Gtk::Label& version = centred(*Gtk::make_managed<Gtk::Label>(versionText()));
  version.set_name("aboutVersion");
  version.get_style_context()->add_class("cv-muted");
  append(version);
  addHeading(L::get("contentAttribution"));
  addParagraph(L::get("aboutBody") + "\n\n" + L::get("aboutDisclaimer")).set_name("aboutBody");
  addDivider();
  Gtk::Label& again = centred(*Gtk::make_managed<Gtk::Label>(L::get("appName")));
  again.get_style_context()->add_class("cv-secondary");
  Pango::AttrList bold;
  Pango::Attribute weight = Pango::Attribute::create_attr_weight(Pango::WEIGHT_BOLD);
  bold.insert(weight);
  again.set_attributes(bold);
  again.set_margin_top(8);
  append(again);
  Gtk::Label& maker = centred(*Gtk::make_managed<Gtk::Label>(L::get("madeBy") + " " + build::kMaker));
  maker.set_name("aboutMaker");
  append(maker);
  Gtk::Label& review = centred(*Gtk::make_managed<Gtk::Label>(L::get("leaveReview")));
  review.set_line_wrap(true);
  review.set_margin_top(12);
  append(review);
  Gtk::Button& rate = iconButton("aboutRate", kStarGlyph, L::get("rateApp"), "cv-tonal-button");
  // Overrides the start alignment that iconButton gives its buttons, to keep this one in line with
  // the centred labels around it.
  rate.set_halign(Gtk::ALIGN_CENTER);
  rate.set_margin_top(8);
  rate.signal_clicked().connect(sigc::mem_fun(*this, &AboutScreen::_review));
  append(rate);
  Gtk::Label& copyright = centred(*Gtk::make_managed<Gtk::Label>(build::kCopyright));
  copyright.set_name("aboutCopyright");
  copyright.get_style_context()->add_class("cv-muted");
  copyright.get_style_context()->add_class("cv-body-small");
  copyright.set_margin_top(16);
  append(copyright);
  show_all();
}

// Reached from the rate button; the app's page opens in an external application, so this screen
// stays where it is in the navigator.
void AboutScreen::_review() { launchExternal(_context, appPageUrl(), LaunchMode::externalApplication); }

// Each credit section becomes a heading, its paragraphs, then whichever buttons apply: one per
// licence text, one for the link, one for the open-source page. A divider may close the section.
LicensesScreen::LicensesScreen(ScreenContext& context)
    : ColumnPage("LicensesScreen", L::get("contentLicenses"), kMaxWidth), _context(context) {
  for (const CreditSection& section : loadCredits(context.bundle)) {
    // The counter is used before it is raised, so the first section is "credit0", and after the
    // loop _sections holds the number shown. The key also prefixes the names of the section's text
    // and link buttons.
    const std::string key = "credit" + std::to_string(_sections++);
    addHeading(section.title).set_name(key);
    for (const std::string& paragraph : section.paragraphs) {
      Gtk::Label& body = addParagraph(paragraph);
      body.set_margin_bottom(8);
      body.set_selectable(true);
      // Has to follow set_selectable, which makes a label focusable; in the other order the
      // paragraphs would become stops for the Tab key.
      body.set_can_focus(false);
    }
    for (const LicenseTextRef& text : section.texts) {
      // The text's title is added only when there is something to tell apart: one text gets the
      // plain label, while two texts titled "A" and "B" get labels ending in " · A" and " · B".
      const std::string label = section.texts.size() > 1 ? L::get("viewFullLicense") + " · " + text.title
                                                         : L::get("viewFullLicense");
      Gtk::Button& button = iconButton(key + "Text", kFileTextGlyph, label, "cv-text-button");
      button.signal_clicked().connect([this, title = text.title, path = text.path] {
        openScreen("LicenseTextScreen", _context, {{"title", title}, {"path", path}});
      });
      append(button);
    }
    if (!section.link.empty()) {
      Gtk::Button& button = iconButton(key + "Link", kOpenOutGlyph, L::get("openInBrowser"), "cv-text-button");
      // The link is copied into the handler because the button outlives the section it was built
      // from.
      button.signal_clicked().connect([this, link = section.link] { _open(link); });
      append(button);
    }
    if (section.openSource) {
      Gtk::Button& button = iconButton("openSourceLicenses", kCodeGlyph, L::get("viewFullLicense"), "cv-text-button");
      button.signal_clicked().connect([this] { showOpenSourceLicenses(_context); });
      append(button);
    }
    // The thick divider takes precedence, so a section never ends with two. Otherwise a thin one
    // follows only a section with a link or a licence text; a section with paragraphs alone, or
    // with just the open-source button, runs on into the next heading.
    if (section.thickDivider) {
      addDivider(3);
    } else if (!section.link.empty() || !section.texts.empty()) {
      addDivider();
    }
  }
  show_all();
}

void LicensesScreen::_open(const std::string& address) {
  launchExternal(_context, address, LaunchMode::externalApplication);
}

// Goes through the registry by name, so a page appears only if the screen is registered under
// exactly this name. The result is dropped, and an unknown name does nothing.
void showOpenSourceLicenses(ScreenContext& context) {
  openScreen("OpenSourceLicensesScreen", context);
}

}  // namespace cv
