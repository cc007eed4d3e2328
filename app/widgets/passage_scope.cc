// The passage scope, the scrolled list as a scroll port with its frame ticks, and the prose
// reference opener.
#include "widgets/passage_scope.h"

#include <memory>

#include "screens/screen_registry.h"
#include "widgets/frame_ticks.h"

namespace cv {

PassageScope::PassageScope(ScreenContext& context, PassageSelection& selection, PassageInfo info)
    : _context(context), _selection(selection), _info(std::move(info)) {
  set_name("passage-scope");
  set_visible_window(false);
}

PassageScope* PassageScope::maybeOf(const Gtk::Widget& widget) {
  for (const Gtk::Widget* w = widget.get_parent(); w; w = w->get_parent()) {
    if (auto* scope = dynamic_cast<const PassageScope*>(w)) return const_cast<PassageScope*>(scope);
  }
  return nullptr;
}

std::optional<CvRect> toplevelBoxOf(const Gtk::Widget& widget) {
  if (!widget.get_mapped()) return std::nullopt;
  const Gtk::Widget* top = widget.get_toplevel();
  if (!top || !top->get_is_toplevel()) return std::nullopt;
  const auto alloc = widget.get_allocation();
  if (alloc.get_width() <= 1 || alloc.get_height() <= 1) return std::nullopt;
  int x = 0, y = 0;
  if (!const_cast<Gtk::Widget&>(widget).translate_coordinates(*const_cast<Gtk::Widget*>(top), 0, 0, x, y)) {
    return std::nullopt;
  }
  return CvRect{static_cast<double>(x), static_cast<double>(y), static_cast<double>(alloc.get_width()),
                     static_cast<double>(alloc.get_height())};
}

PassageScrollPort::PassageScrollPort(Gtk::ScrolledWindow& window, PassageScrollController& controller)
    : _window(window), _controller(controller) {
  _changed = _window.get_vadjustment()->signal_value_changed().connect([this] { _controller.notify(); });
  _controller.attach(this);
}

PassageScrollPort::~PassageScrollPort() {
  _changed.disconnect();
  _controller.detach(this);
}

double PassageScrollPort::offset() const { return _window.get_vadjustment()->get_value(); }

double PassageScrollPort::maxOffset() const {
  auto adj = _window.get_vadjustment();
  return std::max(0.0, adj->get_upper() - adj->get_page_size());
}

void PassageScrollPort::jumpTo(double offset) { _window.get_vadjustment()->set_value(offset); }

std::optional<CvRect> PassageScrollPort::globalBox() const { return toplevelBoxOf(_window); }

Timer PassageScrollPort::eachFrame(std::function<bool(double frameMs)> tick) {
  return frameTicks(_window, std::move(tick));
}

namespace {

BibleRefOpener& installedOpener() {
  static BibleRefOpener opener;
  return opener;
}

}  // namespace

void setBibleRefOpener(BibleRefOpener opener) { installedOpener() = std::move(opener); }

void openProseRef(ScreenContext& context, const RefMatch& ref) {
  if (const auto& opener = installedOpener()) {
    opener(context, ref);
    return;
  }
  // Tolerates a reader that is not registered (nothing is pushed then).
  openScreen("BibleReaderScreen", context,
             {{"book", std::to_string(ref.book.number())},
              {"chapter", std::to_string(ref.chapter)},
              {"verse", std::to_string(ref.verse.value_or(1))}});
}

}  // namespace cv
