// The page frame of the devotional, belief and lesson pages.
#include "screens/devotion/devotion_page.h"

#include <gdk/gdkkeysyms.h>

#include <algorithm>

#include "l10n.h"
#include "widgets/cv_page_keys.h"
#include "text/reading_fonts_model.h"
#include "widgets/cv_wrap_label.h"

namespace cv {

// Builds the frame that the devotion pages share, and the labels they fill it with. The column
// sits in the inset box, that in the scroller, then come the swipe navigator and the progress
// recorder, below the app bar. The swipe actions start out null and the column empty; the screens
// supply both. The free functions return managed widgets, which belong to the container they are
// added to.
DevotionPage::DevotionPage(AppState& state, const std::string& title, std::string progressKey)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL), _bar(title) {
  get_style_context()->add_class("cv-page");
  _bar.titleLabel().set_ellipsize(Pango::ELLIPSIZE_END);
  _scroller.set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  _scroller.set_vexpand(true);
  // The page padding (which centres the column at 640) sets every margin when the width
  // changes, so the bottom inset goes on the box around the column.
  cvBindPagePadding(_column, CvInsets{16, 12, 16, 0}, 640);
  cvBindBottomInset(_inset, 24);
  _inset.pack_start(_column, Gtk::PACK_SHRINK);
  _scroller.add(_inset);
  _swipe = Gtk::make_managed<SwipeNavigator>(_scroller, nullptr, nullptr);
  // The arrows turn the page also while an app-bar button holds the focus (one just clicked,
  // or reached with Tab): the whole page is the navigator's key scope.
  _swipe->setKeyScope(*this);
  _swipe->add_events(Gdk::KEY_PRESS_MASK);
  // The false connects the handler ahead of the widget's default one, so a key that _onKey takes
  // stops there.
  _swipe->signal_key_press_event().connect(sigc::mem_fun(*this, &DevotionPage::_onKey), false);
  cvBindPageKeys(*this, [this] { return _scroller.get_vadjustment(); });
  _progress = Gtk::make_managed<RecordProgress>(state, std::move(progressKey), *_swipe);
  _progress->set_vexpand(true);
  pack_start(_bar, Gtk::PACK_SHRINK);
  pack_start(*_progress, Gtk::PACK_EXPAND_WIDGET);
  show_all();
}

// The page itself must be focusable, or the grab in on_map could not give it the focus.
DevotionListPage::DevotionListPage(const std::string& title) : CvListPage(title) { set_can_focus(true); }

void DevotionListPage::on_map() {
  CvListPage::on_map();
  focusPageUnlessInside(*this);
}

bool DevotionPage::_onKey(GdkEventKey* event) {
  // The arrows move the focus between the buttons and rows; on the page itself they scroll.
  if (!_swipe->has_focus()) return false;
  int direction = 0;
  switch (event->keyval) {
    case GDK_KEY_Down: case GDK_KEY_KP_Down: direction = 1; break;
    case GDK_KEY_Up: case GDK_KEY_KP_Up: direction = -1; break;
    default: return false;
  }
  Gtk::Adjustment& adj = *_scroller.get_vadjustment().get();
  // The furthest position is the upper bound less the visible height. The max matters when the
  // content is shorter than the view, because std::clamp needs its low bound not above its high
  // one. With 1000 px of content in a 600 px view the end is 400, so Down from 380 asks for 428
  // and gets 400.
  const double end = std::max(adj.get_lower(), adj.get_upper() - adj.get_page_size());
  adj.set_value(std::clamp(adj.get_value() + direction * 48.0, adj.get_lower(), end));
  // Also true at either end, so the key does not go on to move the focus.
  return true;
}

void focusPageUnlessInside(Gtk::Widget& page) {
  // A page not yet placed in a window yields null here, which then counts as nothing having the
  // focus.
  auto* top = dynamic_cast<Gtk::Window*>(page.get_toplevel());
  Gtk::Widget* focus = top != nullptr ? top->get_focus() : nullptr;
  if (focus == nullptr || !focus->is_ancestor(page)) page.grab_focus();
}

namespace {

Gtk::Label& wrapLabel(const std::string& text, bool markup, std::initializer_list<const char*> classes) {
  auto& label = *Gtk::make_managed<CvWrapLabel>();
  label.set_xalign(0);
  label.set_line_wrap(true);
  // Breaks between words, and inside a word only when it is too long for a line, so one long word
  // cannot widen the page.
  label.set_line_wrap_mode(Pango::WRAP_WORD_CHAR);
  if (markup) {
    label.set_markup(text);
  } else {
    label.set_text(text);
  }
  const auto style = label.get_style_context();
  for (const char* c : classes) style->add_class(c);
  return label;
}

}  // namespace

Gtk::Label& devotionLabel(const std::string& plain, std::initializer_list<const char*> classes) {
  return wrapLabel(plain, false, classes);
}

Gtk::Label& devotionMarkupLabel(const std::string& markup, std::initializer_list<const char*> classes) {
  return wrapLabel(markup, true, classes);
}

Pango::AttrList readingAttributes(const std::string& typeface, bool italic) {
  Pango::AttrList attrs;
  Pango::FontDescription desc;
  const std::vector<std::string> families = readingFamilyList(typeface);
  // With no family listed, the description names none and the label keeps the family of its style.
  if (!families.empty()) desc.set_family(joinFamilies(families));
  if (italic) desc.set_style(Pango::STYLE_ITALIC);
  // Neither attribute gets a start or end index, so both cover the whole text of whichever label
  // they are set on.
  auto font = Pango::Attribute::create_attr_font_desc(desc);
  attrs.insert(font);
  auto scale = Pango::Attribute::create_attr_scale(1.12);
  attrs.insert(scale);
  return attrs;
}

Gtk::Box& languageSwitch(const std::string& lang, std::function<void(const std::string&)> onChoose) {
  auto& box = *Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 0);
  box.set_name("languageSwitch");
  box.set_halign(Gtk::ALIGN_START);
  Gtk::RadioButton::Group group;
  const std::pair<const char*, const char*> segments[] = {{"en", "english"}, {"sn", "shona"}};
  for (const auto& [value, key] : segments) {
    auto& button = *Gtk::make_managed<Gtk::RadioButton>(group, L::get(key));
    button.set_mode(false);
    button.set_name(std::string("lang_") + value);
    button.get_style_context()->add_class("cv-segment");
    button.get_style_context()->add_class(std::string(value) == "en" ? "cv-first" : "cv-last");
    // Set before this button's handler is connected, so the initial selection is not reported.
    // With `lang` "sn", activating the second button switches the first one off; its handler is
    // already connected but ignores the signal, because that button is no longer active.
    button.set_active(lang == value);
    button.signal_toggled().connect([&button, v = std::string(value), onChoose] {
      if (button.get_active()) onChoose(v);
    });
    box.pack_start(button, Gtk::PACK_SHRINK);
  }
  return box;
}

}  // namespace cv
