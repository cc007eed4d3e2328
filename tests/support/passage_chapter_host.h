// A small book-chapter reader on the passage hosting contract, for the UI tests and the
// benchmarks: the scope around a stack of the scrolling units, the selection handles and the
// action bar, and the pointer points of a unit's characters.
#pragma once

#include <gtkmm.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "data/item_keys.h"
#include "data/repository.h"
#include "cv_tokens.h"
#include "widgets/cv_rich_text.h"
#include "widgets/cv_theme_host.h"
#include "widgets/passage_action_bar.h"
#include "widgets/passage_scope.h"
#include "widgets/passage_selection_handles.h"
#include "widgets/passage_text.h"
#include "widgets/prose_links.h"

namespace cv::test {

// A chapter reader on the hosting contract: a heading (not a unit), units 1..3, a collapsible
// closing section whose heading (unit 4) is never a unit and whose paragraphs 5..6 are listed
// only while it is open. Or, in the long mode, every text a unit (Psalm 119's 176 verses).
class ChapterHost : public Gtk::Box {
 public:
  enum class Mode { book, teacher, longChapter };

  // `texts`: unit -> text; in the short modes units 1..3, then 5 and 6 of the closing section.
  ChapterHost(ScreenContext& context, Mode mode, std::map<int, std::u16string> texts)
      : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
        _context(context),
        _selection(
            _controller, [this](int u) { return textOf(u); }, [this] { return units(); }),
        _port(_scroll, _controller),
        _scope(context, _selection,
               PassageInfo{pelkKey("SC", 2), "pelk", "Steps to Christ \u00B7 Chapter 2",
                           mode == Mode::teacher ? std::function<std::optional<int>(int)>{}
                                                 : [](int u) -> std::optional<int> { return u - 1; }}) {
    set_name("passage-host");
    _texts = std::move(texts);
    _column.set_margin_start(20);
    _column.set_margin_end(20);
    _column.set_spacing(14);
    auto* heading = Gtk::make_managed<Gtk::Label>("Chapter 2 \u2014 The Sinner\u2019s Need of Christ");
    heading->set_xalign(0);
    heading->set_margin_top(16);
    _column.pack_start(*heading, false, false);
    const auto& books = context.state.repo().bibleBooks();
    const Rgba accent{tokensOf(context.theme.theme()).accent};
    auto addUnit = [&](int unit) {
      const std::u16string& text = _texts.at(unit);
      Span span = proseLinkSpan(books, text, SpanStyle{}, accent, true,
                                [this](const RefMatch& ref) { openProseRef(_context, ref); });
      auto* view = Gtk::make_managed<PassageText>(unit, text, std::move(span));
      _units[unit] = view;
      return view;
    };
    for (const auto& [unit, text] : _texts) {
      if (unit > 4 && mode != Mode::longChapter) break;
      _column.pack_start(*addUnit(unit), false, false);
    }
    if (mode != Mode::longChapter) {
      _toggle.set_label("Additional Reading");
      _toggle.set_name("closing-section-toggle");
      _toggle.signal_clicked().connect([this] { setOpen(!_open); });
      _column.pack_start(_toggle, false, false);
      _closing.set_spacing(14);
      _closing.pack_start(*addUnit(5), false, false);
      _closing.pack_start(*addUnit(6), false, false);
      _closing.set_no_show_all(true);
      _column.pack_start(_closing, false, false);
    }
    _scroll.add(_column);
    _scroll.set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
    _scroll.set_vexpand(true);
    _stack.add(_scroll);
    _bar.set_valign(Gtk::ALIGN_END);
    _bar.set_margin_bottom(96);  // above the window's floating tab bar
    _stack.add_overlay(_bar);
    _scope.add(_stack);
    pack_start(_scope, true, true);
    show_all();
    for (auto* child : _closing.get_children()) child->show_all();
  }
  ~ChapterHost() override { _selection.dispose(); }

  std::optional<std::u16string> textOf(int unit) const {
    auto it = _texts.find(unit);
    if (it == _texts.end()) return std::nullopt;
    return it->second;
  }
  std::vector<int> units() const {
    std::vector<int> out;
    for (const auto& [unit, text] : _texts) {
      if (unit < 5 || _open || _texts.size() > 10) out.push_back(unit);
    }
    return out;
  }
  void setOpen(bool open) {
    _open = open;
    if (open) _closing.show(); else _closing.hide();
  }

  PassageSelection& selection() { return _selection; }
  PassageActionBar& bar() { return _bar; }
  SelectionHandles& handles() { return *_handles.handles(); }
  Gtk::Overlay& stack() { return _stack; }
  PassageText& unit(int n) { return *_units.at(n); }
  Gtk::ScrolledWindow& scroll() { return _scroll; }
  const std::string& itemKey() const { return _scope.info().itemKey; }

  // A point of `unit`'s text, as the gesture on `from`'s text reports it.
  std::pair<double, double> pointIn(int from, int unit, int offset) {
    CvRichText& source = this->unit(from).textView();
    CvRichText& target = this->unit(unit).textView();
    const TextBox box = target.layout().charBox(offset);
    const auto [gx, gy] = target.toToplevel(box.x + box.width / 2, box.y + box.height / 2);
    return source.fromToplevel(gx, gy);
  }
  void holdAt(int unit, int offset) {
    const auto [x, y] = pointIn(unit, unit, offset);
    this->unit(unit).holdStarted(x, y);
    _held = unit;
  }
  void dragTo(int unit, int offset) {
    const auto [x, y] = pointIn(_held, unit, offset);
    this->unit(_held).holdMoved(x, y);
  }
  void clickAt(int unit, int offset) {
    const auto [x, y] = pointIn(unit, unit, offset);
    this->unit(unit).clicked(x, y);
  }

 private:
  ScreenContext& _context;
  PassageScrollController _controller;
  std::map<int, std::u16string> _texts;
  PassageSelection _selection;
  Gtk::ScrolledWindow _scroll;
  PassageScrollPort _port;
  PassageScope _scope;
  Gtk::Overlay _stack;
  Gtk::Box _column{Gtk::ORIENTATION_VERTICAL};
  Gtk::Button _toggle;
  Gtk::Box _closing{Gtk::ORIENTATION_VERTICAL};
  PassageActionBar _bar;
  PassageSelectionHandles _handles{_stack};
  std::map<int, PassageText*> _units;
  bool _open = false;
  int _held = 0;
};

}  // namespace cv::test
